/*
 * Manages the grips of one target item as a group: creates them, places them on the target's
 * rectangle and fades them in and out together through its own opacity. The set of used locations
 * decides in updateLayout() which grips are placed and which are hidden. After a fade-out the
 * handler hides itself from the event loop, and the resulting visibleChanged() tells the owner
 * that it is no longer needed.
 */
#include "scene/grippointshandler.h"

#include "scene/animation.h"

#include <QPointer>
#include <QPropertyAnimation>

#include <algorithm>

namespace shared {
namespace ui {

namespace {
constexpr int kShowDuration = 100;
constexpr int kHideDuration = 150;
} // namespace

class GripPointsHandlerPrivate
{
public:
    QList<GripPoint *> gripPoints; // child items
    // The state last asked for, not the visibility: during a fade-out it is false while the item
    // is still visible.
    bool shown = false;
    bool hiding = false;
    bool helpLinesSupported = true;
    QSet<GripPoint::Location> usedPoints;
    QPointer<QPropertyAnimation> animation; // deletes itself when stopped
};

GripPointsHandler::GripPointsHandler(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , d(std::make_unique<GripPointsHandlerPrivate>())
{
    // Registered under the qualified name that the signals use, so that the pointer can also
    // travel through queued connections; the static limits this to one call per process.
    static const int gripType = qRegisterMetaType<shared::ui::GripPoint *>("shared::ui::GripPoint*");
    Q_UNUSED(gripType)

    setFlags(QGraphicsItem::ItemHasNoContents | QGraphicsItem::ItemSendsGeometryChanges);
    // Agrees with shown being false: a hideAnimated() before the first showAnimated() returns
    // early.
    setVisible(false);
}

// Ends a running fade, which works on this object's opacity. Stopped before its end, it emits no
// finished().
GripPointsHandler::~GripPointsHandler()
{
    if (d->animation) {
        d->animation->stop();
    }
}

QList<GripPoint *> GripPointsHandler::gripPoints() const
{
    return d->gripPoints;
}

GripPoint *GripPointsHandler::gripPoint(GripPoint::Location location) const
{
    for (GripPoint *point : d->gripPoints) {
        if (point->location() == location) {
            return point;
        }
    }
    return nullptr;
}

// With three grips, index 1 inserts before the second, 3 and -1 append, and 4 appends with a
// warning. The caller places the grip, by updateLayout() or setGripPointPos().
GripPoint *GripPointsHandler::createGripPoint(GripPoint::Location location, int index)
{
    auto *point = new GripPoint(location, this);
    d->usedPoints.insert(location);
    if (index < 0 || index > d->gripPoints.size()) {
        if (index > d->gripPoints.size()) {
            qWarning("shared::ui::GripPointsHandler::createGripPoint(): index out of range, appended");
        }
        d->gripPoints.append(point);
    } else {
        d->gripPoints.insert(index, point);
    }
    return point;
}

void GripPointsHandler::removeGripPoint(GripPoint *point)
{
    if (!point) {
        return;
    }
    // Only a grip from this handler's list is deleted; a pointer to any other is ignored.
    if (d->gripPoints.removeOne(point)) {
        delete point;
    }
}

// Grip positions are relative to the handler, hence the mapping. For a location other than
// Absolute the next updateLayout() moves the grip back to its anchor.
void GripPointsHandler::setGripPointPos(GripPoint *point, const QPointF &scenePos)
{
    if (!point) {
        return;
    }
    point->setPos(mapFromScene(scenePos));
}

void GripPointsHandler::setGripPointPos(GripPoint::Location location, const QPointF &scenePos)
{
    setGripPointPos(gripPoint(location), scenePos);
}

QSet<GripPoint::Location> GripPointsHandler::usedPoints() const
{
    return d->usedPoints;
}

void GripPointsHandler::setUsedPoints(const QSet<GripPoint::Location> &points)
{
    if (points == d->usedPoints) {
        return;
    }
    d->usedPoints = points;
    // A QSet has no defined order; sorting makes the list, and with it the stacking of the grips,
    // the same on every run. For Right and Top it gives Top (0), then Right (3).
    QList<GripPoint::Location> ordered = points.values();
    std::sort(ordered.begin(), ordered.end());
    for (const GripPoint::Location location : qAsConst(ordered)) {
        createGripPoint(location, -1);
    }
    updateLayout();
}

// A grip whose location is not used is hidden but stays in the list, so gripPoint() still finds
// it.
void GripPointsHandler::updateLayout()
{
    for (GripPoint *point : qAsConst(d->gripPoints)) {
        if (d->usedPoints.contains(point->location())) {
            point->setIsUsed(true);
            point->updateLayout();
        } else {
            point->setIsUsed(false);
        }
    }
}

QRectF GripPointsHandler::targetBoundingRect() const
{
    return parentItem() ? parentItem()->boundingRect() : QRectF();
}

// Follows the current shared size: grips of side 8 give 4 + 3 * 8 = 28, so 28 x 28.
QSizeF GripPointsHandler::minSize() const
{
    const qreal side = 4 + 3 * GripPoint::sideSize().width();
    return QSizeF(side, side);
}

bool GripPointsHandler::isHiding() const
{
    return d->hiding;
}

void GripPointsHandler::setSupportHelpLines(bool supported)
{
    d->helpLinesSupported = supported;
}

bool GripPointsHandler::helpLinesSupported() const
{
    return d->helpLinesSupported;
}

QRectF GripPointsHandler::boundingRect() const
{
    return QRectF();
}

void GripPointsHandler::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(painter)
    Q_UNUSED(option)
    Q_UNUSED(widget)
}

void GripPointsHandler::showAnimated()
{
    changeVisibilityAnimated(true);
}

void GripPointsHandler::hideAnimated()
{
    changeVisibilityAnimated(false);
}

void GripPointsHandler::changeVisibilityAnimated(bool shown)
{
    if (d->shown == shown) {
        return;
    }
    // Both flags change before the fade starts, so that grips refuse presses from the first moment
    // of a fade-out.
    d->shown = shown;
    d->hiding = !shown;
    setVisible(true); // also when hiding, so that the fade-out is seen

    // A fade still running would fight the new one over the opacity.
    if (d->animation) {
        d->animation->stop();
    }
    QPropertyAnimation *animation = shown
            ? Animation::createLinearAnimation(this, QStringLiteral("opacity"), 0.0, 1.0, kShowDuration)
            : Animation::createLinearAnimation(this, QStringLiteral("opacity"), 1.0, 0.0, kHideDuration);
    connect(animation, &QPropertyAnimation::finished, this, &GripPointsHandler::opacityAnimationFinished);
    d->animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Hiding is put off to the event loop because visibleChanged() may lead the owner to drop this
// handler, which should not happen while the animation is still emitting. With this object as
// context, the call is discarded if the handler is destroyed first.
void GripPointsHandler::opacityAnimationFinished()
{
    if (d->shown) {
        return;
    }
    // A show that comes before the queued call runs must keep the grips.
    QMetaObject::invokeMethod(
            this,
            [this]() {
                if (!d->shown) {
                    setVisible(false);
                }
            },
            Qt::QueuedConnection);
}

} // namespace ui
} // namespace shared
