/*
 * Provides the common behaviour of scene objects that a user can select, move and resize. Grip
 * drags arrive as signals of a GripPointsHandler created on demand, are sorted into moves and
 * resizes, and end in the onManual hooks, which do nothing here. Layout requests are gathered by a
 * delayed signal and carried out in instantLayoutUpdate(). Changes of the rectangle reach the
 * grips first and then listeners through boundingBoxChanged(). The handler and the highlight
 * overlay are temporary children held by guarded pointers, so code must expect either to be null.
 */
#include "scene/interactiveobjectbase.h"

#include "entitycore/delayedsignal.h"
#include "scene/fuzzycompare.h"
#include "scene/grippointshandler.h"
#include "scene/highlightrectitem.h"

#include <QGraphicsRectItem>
#include <QPainter>
#include <QPointer>

namespace shared {
namespace ui {

namespace {
constexpr int kEnableHighlightDuration = 1000;
constexpr int kDisableHighlightDuration = 250;
} // namespace

class InteractiveObjectBasePrivate
{
public:
    QPointer<GripPointsHandler> gripPointsHandler; // child item
    QRectF boundingRect;
    // The position before the move in progress, kept between the two position notifications in
    // itemChange().
    QPointF previousPosition;
    // True from scheduleLayoutUpdate() until a layout pass has run; further requests in between
    // are dropped.
    bool layoutUpdatePending = false;
    bool highlightable = false;
    QPointer<HighlightRectItem> highlighter; // child item
    QPen selectedPen = QPen(QBrush(Qt::black), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    DelayedSignal *delayedSignal = nullptr; // object child
    QGraphicsRectItem *boundingBoxItem = nullptr; // child item
    InteractiveObjectBase::UserInteraction interactionMode = InteractiveObjectBase::None;
};

InteractiveObjectBase::InteractiveObjectBase(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , d(std::make_unique<InteractiveObjectBasePrivate>())
{
    d->delayedSignal = new DelayedSignal(this);
    connect(d->delayedSignal, &DelayedSignal::triggered, this, &InteractiveObjectBase::instantLayoutUpdate);
}

InteractiveObjectBase::~InteractiveObjectBase() = default;

void InteractiveObjectBase::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    if (!isSelected()) {
        return;
    }
    painter->save();
    painter->setPen(d->selectedPen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(boundingRect());
    painter->restore();
}

QRectF InteractiveObjectBase::boundingRect() const
{
    return d->boundingRect;
}

// A rectangle equal within the fuzzy comparison is ignored, so the old value stays and nothing is
// emitted. Otherwise prepareGeometryChange() must come before the assignment, while boundingRect()
// still returns the old area, and the grips are laid out before listeners are told.
void InteractiveObjectBase::setBoundingRect(const QRectF &rect)
{
    if (fuzzyEqual(rect, d->boundingRect)) {
        return;
    }
    prepareGeometryChange();
    d->boundingRect = rect;
    updateGripPoints();
    Q_EMIT boundingBoxChanged();
}

void InteractiveObjectBase::postCreatePolishing() { }

void InteractiveObjectBase::updateGripPoints()
{
    if (d->gripPointsHandler) {
        d->gripPointsHandler->updateLayout();
    }
}

void InteractiveObjectBase::showHelperLines(bool show)
{
    Q_UNUSED(show)
}

bool InteractiveObjectBase::helpLinesSupported() const
{
    return false;
}

InteractiveObjectBase::UserInteraction InteractiveObjectBase::interactionMode() const
{
    return d->interactionMode;
}

void InteractiveObjectBase::setInteractionMode(UserInteraction mode)
{
    if (d->interactionMode == mode) {
        return;
    }
    d->interactionMode = mode;
    Q_EMIT interactionModeChanged();
}

GripPointsHandler *InteractiveObjectBase::gripPointsHandler() const
{
    return d->gripPointsHandler;
}

// Creates the handler when there is none, even in a const call; it stays hidden until
// showGripPoints(). The result is null when the handler has no grip at that location.
GripPoint *InteractiveObjectBase::gripPointItem(GripPoint::Location location) const
{
    if (!d->gripPointsHandler) {
        const_cast<InteractiveObjectBase *>(this)->initGripPoints();
    }
    return d->gripPointsHandler ? d->gripPointsHandler->gripPoint(location) : nullptr;
}

// Makes and connects the handler but adds no grips to it. It does nothing while a handler exists,
// so the connections are made once for each handler.
void InteractiveObjectBase::initGripPoints()
{
    if (d->gripPointsHandler) {
        return;
    }
    auto *handler = new GripPointsHandler(this);
    d->gripPointsHandler = handler;
    // Read once for each handler: a different answer later counts only from the next handler on.
    handler->setSupportHelpLines(helpLinesSupported());
    handler->setZValue(0);
    connect(handler, &GripPointsHandler::manualGeometryChangeStart, this, &InteractiveObjectBase::gripPointPressed);
    connect(handler, &GripPointsHandler::manualGeometryChangeProgress, this, &InteractiveObjectBase::gripPointMoved);
    connect(handler, &GripPointsHandler::manualGeometryChangeFinish, this, &InteractiveObjectBase::gripPointReleased);
    // Connected after the handler's constructor has hidden it, so only a later hide gets here: the
    // end of a fade-out, or this object being hidden while its grips show.
    connect(handler, &GripPointsHandler::visibleChanged, this, [this, handler]() {
        if (handler->isVisible()) {
            return;
        }
        // Not deleted inside its own signal: forgotten now, deleted from the event loop.
        if (d->gripPointsHandler == handler) {
            d->gripPointsHandler = nullptr;
        }
        handler->deleteLater();
    });
}

void InteractiveObjectBase::showGripPoints()
{
    initGripPoints();
    if (d->gripPointsHandler) {
        d->gripPointsHandler->showAnimated();
    }
}

void InteractiveObjectBase::hideGripPoints()
{
    if (d->gripPointsHandler) {
        d->gripPointsHandler->hideAnimated();
    }
}

// Grips that are fading out still count, since the handler stays visible until the fade ends.
bool InteractiveObjectBase::isHovered() const
{
    return isUnderMouse() && d->gripPointsHandler && d->gripPointsHandler->isVisible();
}

QPointF InteractiveObjectBase::centerInScene() const
{
    return sceneBoundingRect().center();
}

QPen InteractiveObjectBase::selectedPen() const
{
    return d->selectedPen;
}

bool InteractiveObjectBase::isHighlightable() const
{
    return d->highlightable;
}

// A change in either direction removes an overlay that is still showing.
void InteractiveObjectBase::setHighlightable(bool highlightable)
{
    if (d->highlightable == highlightable) {
        return;
    }
    d->highlightable = highlightable;
    clearHighlight();
}

// True until the overlay is deleted, which is slightly after its fade ends, because that deletion
// goes through the event loop.
bool InteractiveObjectBase::isHighlighting() const
{
    return !d->highlighter.isNull();
}

void InteractiveObjectBase::enableHighlight()
{
    doHighlighting(Qt::green, false, kEnableHighlightDuration);
}

void InteractiveObjectBase::disableHighlight()
{
    doHighlighting(Qt::red, false, kDisableHighlightDuration);
}

// Replaces an earlier overlay at once, so two quick calls do not stack their colours. With leave
// set there is no fade, and the overlay stays until clearHighlight() or the next highlight;
// duration is then unused.
void InteractiveObjectBase::doHighlighting(const QColor &color, bool leave, int duration)
{
    if (!d->highlightable) {
        return;
    }
    clearHighlight();
    HighlightRectItem *highlighter = createHighlighter();
    highlighter->setPen(QPen(color, 1.0));
    QColor fill(color);
    fill.setAlphaF(0.25);
    highlighter->setBrush(QBrush(fill, Qt::SolidPattern));
    if (!leave) {
        highlighter->highlight(duration);
    }
}

HighlightRectItem *InteractiveObjectBase::createHighlighter()
{
    auto *highlighter = new HighlightRectItem(this);
    // The outline is copied now: an overlay does not follow a shape that changes during the fade.
    highlighter->setPath(shape());
    // The overlay deletes itself after its fade, and the guarded pointer then becomes null by
    // itself.
    connect(highlighter, &HighlightRectItem::highlighted, highlighter, &QObject::deleteLater);
    delete d->highlighter.data();
    d->highlighter = highlighter;
    return highlighter;
}

void InteractiveObjectBase::clearHighlight()
{
    delete d->highlighter.data();
    d->highlighter = nullptr;
}

void InteractiveObjectBase::showBoundingBox()
{
    if (!d->boundingBoxItem) {
        d->boundingBoxItem = new QGraphicsRectItem(this);
        d->boundingBoxItem->setBrush(QBrush(QColor(255, 64, 64, 32), Qt::SolidPattern));
        d->boundingBoxItem->setPen(QPen(QColor(255, 64, 64, 128), 2.0));
        // Connected only when the box is created, so repeated calls do not multiply the updates.
        connect(this, &InteractiveObjectBase::boundingBoxChanged, this, &InteractiveObjectBase::updateBoundingBox);
    }
    updateBoundingBox();
}

// Shows the upright scene rectangle mapped back to local coordinates. Without rotation that is the
// bounding rectangle itself; for a 10 x 10 square turned by 45 degrees the scene rectangle has a
// side of about 14.1, and mapping it back gives 20 x 20.
void InteractiveObjectBase::updateBoundingBox()
{
    if (d->boundingBoxItem) {
        d->boundingBoxItem->setRect(mapRectFromScene(sceneBoundingRect()));
    }
}

ColorHandler InteractiveObjectBase::colorHandler() const
{
    return ColorManager::instance()->colorsForItem(handledColorType());
}

// Gathers requests: ten calls before the delayed signal fires lead to one pass.
void InteractiveObjectBase::scheduleLayoutUpdate()
{
    if (d->layoutUpdatePending) {
        return;
    }
    d->layoutUpdatePending = true;
    d->delayedSignal->triggerSignal();
}

// Runs for the delayed signal, or directly when the new layout is needed at once; a direct call
// also cancels the waiting one. In a delayed pass the pending flag is still set during
// rebuildLayout(), so a request made from inside it starts no further pass.
void InteractiveObjectBase::instantLayoutUpdate()
{
    const QRectF before = boundingRect();
    rebuildLayout();
    d->layoutUpdatePending = false;
    d->delayedSignal->stop();
    // Covers a rebuild that changes what boundingRect() returns without going through
    // setBoundingRect().
    if (!fuzzyEqual(before, boundingRect())) {
        Q_EMIT boundingBoxChanged();
    }
    update();
}

void InteractiveObjectBase::rebuildLayout() { }

void InteractiveObjectBase::onManualMoveStart(GripPoint *grip, const QPointF &at)
{
    Q_UNUSED(grip)
    Q_UNUSED(at)
}

void InteractiveObjectBase::onManualMoveProgress(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    Q_UNUSED(grip)
    Q_UNUSED(from)
    Q_UNUSED(to)
}

void InteractiveObjectBase::onManualMoveFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt)
{
    Q_UNUSED(grip)
    Q_UNUSED(pressedAt)
    Q_UNUSED(releasedAt)
}

void InteractiveObjectBase::onManualGripPointAdd(GripPoint *grip)
{
    Q_UNUSED(grip)
}

void InteractiveObjectBase::onManualGripPointRemove(GripPoint *grip)
{
    Q_UNUSED(grip)
}

void InteractiveObjectBase::onManualResizeStart(GripPoint *grip, const QPointF &at)
{
    Q_UNUSED(grip)
    Q_UNUSED(at)
}

void InteractiveObjectBase::onManualResizeProgress(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    Q_UNUSED(grip)
    Q_UNUSED(from)
    Q_UNUSED(to)
}

void InteractiveObjectBase::onManualResizeFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt)
{
    Q_UNUSED(grip)
    Q_UNUSED(pressedAt)
    Q_UNUSED(releasedAt)
}

void InteractiveObjectBase::onSelectionChanged(bool isSelected)
{
    Q_UNUSED(isSelected)
}

// Qt sends the two position notifications only to items with the ItemSendsGeometryChanges flag, so
// relocated() depends on it.
QVariant InteractiveObjectBase::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case QGraphicsItem::ItemPositionChange:
        // The move has not happened yet, so pos() is still the old place. A move from (0, 0) to
        // (10, 5) stores (0, 0) here and then emits relocated() with both points.
        d->previousPosition = pos();
        break;
    case QGraphicsItem::ItemPositionHasChanged:
        Q_EMIT relocated(d->previousPosition, pos());
        break;
    case QGraphicsItem::ItemSelectedChange:
        // Sent before the selection changes: inside the hook isSelected() still gives the old
        // state, and the argument is the new one.
        onSelectionChanged(value.toBool());
        break;
    default:
        break;
    }
    return QGraphicsObject::itemChange(change, value);
}

// The mode is set before the hook, which can therefore rely on interactionMode(). A null grip is
// treated as a resize, here and in the two methods below.
void InteractiveObjectBase::gripPointPressed(GripPoint *grip, const QPointF &at)
{
    if (grip && grip->isMover()) {
        setInteractionMode(Moving);
        onManualMoveStart(grip, at);
    } else {
        setInteractionMode(Resizing);
        onManualResizeStart(grip, at);
    }
}

void InteractiveObjectBase::gripPointMoved(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    if (grip && grip->isMover()) {
        onManualMoveProgress(grip, from, to);
    } else {
        onManualResizeProgress(grip, from, to);
    }
}

void InteractiveObjectBase::gripPointReleased(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt)
{
    if (grip && grip->isMover()) {
        onManualMoveFinish(grip, pressedAt, releasedAt);
    } else {
        onManualResizeFinish(grip, pressedAt, releasedAt);
    }
    // Reset only after the hook, so that the code finishing the drag still sees Moving or
    // Resizing.
    setInteractionMode(None);
}

} // namespace ui
} // namespace shared
