#include "scene/boxgesture.h"

#include "entitycore/veobject.h"
#include "geometry/geometry.h"
#include "scene/boxplacement.h"
#include "scene/fuzzycompare.h"
#include "scene/graphicsviewutils.h"
#include "scene/veconnectionendpointgraphicsitem.h"
#include "scene/veconnectiongraphicsitem.h"
#include "scene/verectgraphicsitem.h"

#include <QPointer>

#include <algorithm>

namespace shared {
namespace ui {

using graphicsviewutils::itemCast;

BoxGesture::BoxGesture(VERectGraphicsItem *box)
    : m_box(box)
{
}

namespace {
// The boxes nested in the box, at any depth, parents before their children.
QList<VERectGraphicsItem *> nestedBoxes(const VERectGraphicsItem *box)
{
    QList<VERectGraphicsItem *> found;
    const QList<QGraphicsItem *> children = box->childItems();
    for (QGraphicsItem *child : children) {
        if (auto *nested = itemCast<VERectGraphicsItem>(child)) {
            found.append(nested);
            found.append(nestedBoxes(nested));
        }
    }
    return found;
}

void showStoredEndPoints(const VERectGraphicsItem *box, const QPointF &shift)
{
    const QList<QGraphicsItem *> children = box->childItems();
    for (QGraphicsItem *child : children) {
        if (auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(child)) {
            endPoint->showStoredPosition(shift);
        }
    }
}
} // namespace

void BoxGesture::start()
{
    m_parentAtPress = m_box->parentItem() ? m_box->parentItem()->sceneBoundingRect().topLeft() : QPointF();
    m_nestedAtPress.clear();
    const QList<VERectGraphicsItem *> nested = nestedBoxes(m_box);
    for (VERectGraphicsItem *box : nested) {
        if (VEObject *object = box->entity()) {
            m_nestedAtPress.append({ object, object->coordinates() });
        }
    }
}

void BoxGesture::moveStep(const QPointF &from, const QPointF &to)
{
    if (from == to) {
        return;
    }
    const QRectF rect = graphicsviewutils::snappedRect(m_box->scene(), movedRect(from, to));
    if (const QGraphicsItem *parent = m_box->parentItem()) {
        // A box that stands too close to its parent's border already may keep that closeness.
        const qreal margin = graphicsviewutils::kBoxMargin;
        const QRectF inner = parent->sceneBoundingRect().adjusted(margin, margin, -margin, -margin);
        if (!topohelp::geom::isRectBounded(inner.united(m_box->sceneBoundingRect()), rect)) {
            return;
        }
    }
    if (m_box->setGeometry(rect)) {
        m_box->layoutLeavingConnections(VEConnectionGraphicsItem::Ignore);
    }
}

void BoxGesture::finishMove(const QPointF &pressedAt, const QPointF &releasedAt)
{
    if (endsWhereItBegan(pressedAt, releasedAt)) {
        return;
    }
    if (keepsRulesOfStoredPlace()) {
        // A move keeps the interfaces apart, unless another editor's new rectangle for the box
        // brought some onto one spot of its border: those move apart within the command.
        m_box->layoutInterfaces();
        layoutInterfacesOfNestedBoxesMoved();
        m_box->layoutConnectionsOnMove(VEConnectionGraphicsItem::PartialRebuild);
        layoutDetachedConnections();
        commit();
    } else {
        restoreFromEntity();
    }
}

void BoxGesture::resizeStep(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    if (from == to) {
        return;
    }
    const ResizeLimits limits(grip, from, to, m_box->sceneBoundingRect());
    // Through the box: a concrete box may ask for another rectangle.
    m_box->setGeometry(graphicsviewutils::snappedRect(m_box->scene(), m_box->resizedRect(limits)));
}

void BoxGesture::finishResize(const QPointF &pressedAt, const QPointF &releasedAt)
{
    if (endsWhereItBegan(pressedAt, releasedAt)) {
        return;
    }
    // A box stored closer than the margin (as a file may have it) may stay that close.
    const bool accepted = keepsRulesOfStoredPlace();
    if (accepted) {
        m_box->layoutInterfaces();
        layoutInterfacesOfNestedBoxesMoved();
        m_box->layoutConnectionsOnResize(VEConnectionGraphicsItem::PartialRebuild);
        // Another editor may have moved what the box holds during the drag: the command takes
        // those routes on their interfaces again, as a move's does.
        layoutDetachedConnections();
        commit();
    }
    m_box->layoutConnectionsOnResize(VEConnectionGraphicsItem::Ignore);
    if (!accepted) {
        restoreFromEntity();
    }
}

QRectF BoxGesture::movedRect(const QPointF &from, const QPointF &to) const
{
    return m_box->sceneBoundingRect().translated(to - from);
}

QRectF BoxGesture::resizedRect(const ResizeLimits &limits) const
{
    QRectF rect = resizeRectForConnectionEndpoints(limits).getLimitedRect();
    // A grip never turns the box inside out: an edge pulled past the opposite one stays where it
    // was (a box another editor made low can be resized past its own top).
    const QRectF current = m_box->sceneBoundingRect();
    if (rect.width() <= 0) {
        rect.setLeft(current.left());
        rect.setWidth(current.width());
    }
    if (rect.height() <= 0) {
        rect.setTop(current.top());
        rect.setHeight(current.height());
    }
    return rect;
}

ResizeLimits BoxGesture::resizeRectForConnectionEndpoints(ResizeLimits limits) const
{
    const QRectF rect = m_box->sceneBoundingRect();
    const qreal left = rect.left();
    const qreal top = rect.top();
    const qreal right = rect.left() + rect.width();
    const qreal bottom = rect.top() + rect.height();
    qreal leftLimit = right;
    qreal rightLimit = left;
    qreal topLimit = bottom;
    qreal bottomLimit = top;

    const QList<QGraphicsItem *> children = m_box->childItems();
    for (QGraphicsItem *child : children) {
        auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(child);
        if (!endPoint) {
            continue;
        }
        const QRectF e = endPoint->sceneBoundingRect();
        const Qt::Alignment side = endPoint->alignment();
        if (side == Qt::AlignTop || side == Qt::AlignBottom) {
            leftLimit = qMin(leftLimit, e.left());
            rightLimit = qMax(rightLimit, e.left() + e.width());
        } else if (side == Qt::AlignLeft || side == Qt::AlignRight) {
            topLimit = qMin(topLimit, e.top());
            bottomLimit = qMax(bottomLimit, e.top() + e.height());
        }
    }
    if (limits.isTopEdgeMinimizing()) {
        limits.setHorizontalLimit(topLimit);
    }
    if (limits.isBottomEdgeMinimizing()) {
        limits.setHorizontalLimit(bottomLimit);
    }
    if (limits.isLeftEdgeMinimizing()) {
        limits.setVerticalLimit(leftLimit);
    }
    if (limits.isRightEdgeMinimizing()) {
        limits.setVerticalLimit(rightLimit);
    }
    return limits;
}

bool BoxGesture::endsWhereItBegan(const QPointF &pressedAt, const QPointF &releasedAt)
{
    // A grip reports its press point as it was, its release point on the grid.
    if (graphicsviewutils::snappedPoint(m_box->scene(), pressedAt) != releasedAt || m_box->isCollisionCursorSet()) {
        return false;
    }
    // A click commits nothing; a drag that came back must not leave the scene unlike the model.
    if (differsFromEntity()) {
        restoreFromEntity();
    } else {
        restoreConnectionsFromEntities();
    }
    return true;
}

bool BoxGesture::fitsWhereItIs() const
{
    const QRectF rect = m_box->sceneBoundingRect();
    return !graphicsviewutils::isCollided(m_box, rect) && graphicsviewutils::isBounded(m_box, rect);
}

bool BoxGesture::keepsRulesOfStoredPlace() const
{
    // A grip pulled onto the opposite edge leaves no box.
    if (!m_box->sceneBoundingRect().isValid()) {
        return false;
    }
    // Where another editor's move of the parent since the press took the stored place.
    const VEObject *object = m_box->entity();
    const QRectF stored = object ? topohelp::geom::rect(object->coordinates()).translated(parentShift()) : QRectF();
    if (!stored.isValid()) {
        return fitsWhereItIs();
    }
    // Where the model holds them; a nested box without stored coordinates as the scene shows it.
    QList<QRectF> storedNested = BoxPlacement::shownNestedRects(m_box);
    const QList<QGraphicsItem *> children = m_box->childItems();
    int index = 0;
    for (QGraphicsItem *child : children) {
        auto *box = itemCast<VERectGraphicsItem>(child);
        if (!box) {
            continue;
        }
        const QRectF rect = box->entity() ? topohelp::geom::rect(box->entity()->coordinates()) : QRectF();
        if (rect.isValid()) {
            storedNested[index] = rect;
        }
        ++index;
    }
    return !BoxPlacement(m_box).breaksRuleKeptBy(BoxPlacement(m_box, stored, storedNested));
}

void BoxGesture::commit()
{
    m_committing = true;
    m_box->updateEntity();
    m_committing = false;
}

QPointF BoxGesture::parentMovedWhileCommitting() const
{
    return m_committing ? parentShift() : QPointF();
}

QPointF BoxGesture::parentShift() const
{
    const QGraphicsItem *parent = m_box->parentItem();
    return parent ? parent->sceneBoundingRect().topLeft() - m_parentAtPress : QPointF();
}

bool BoxGesture::differsFromEntity() const
{
    const VEObject *object = m_box->entity();
    return object && object->coordinates() != topohelp::geom::coordinates(m_box->sceneBoundingRect());
}

void BoxGesture::restoreFromEntity()
{
    // The place the gesture started from, as stored, even where the layout would place the box
    // anew: the scene showed it there before, and a taken-back gesture changes nothing.
    const QPointF shift = parentShift();
    const VEObject *object = m_box->entity();
    const QRectF stored = object ? topohelp::geom::rect(object->coordinates()) : QRectF();
    if (!stored.isValid()) {
        m_box->updateFromEntity();
    } else if (!fuzzyEqual(stored.translated(shift), m_box->sceneBoundingRect())) {
        m_box->setRect(stored.translated(shift));
    }
    showStoredEndPoints(m_box, shift);
    // A step whose snapped rectangle changed the box's size left the nested boxes where they
    // stood, as a resize does, and so does the rectangle set back above: each goes back to where
    // it is stored, or the routes fitted below would write their interfaces elsewhere.
    const QList<VERectGraphicsItem *> nested = nestedBoxes(m_box);
    for (VERectGraphicsItem *box : nested) {
        const QRectF rect = box->entity() ? topohelp::geom::rect(box->entity()->coordinates()) : QRectF();
        if (rect.isValid() && !fuzzyEqual(rect.translated(shift), box->sceneBoundingRect())) {
            box->setGeometry(rect.translated(shift));
            showStoredEndPoints(box, shift);
        }
    }
    m_box->layoutConnectionsOnResize(VEConnectionGraphicsItem::Ignore);
    // Moved with the parent, the routes are laid out and written with it once the gesture ends,
    // outside commands as that move was.
    restoreConnectionsFromEntities(shift.isNull());
}

void BoxGesture::restoreConnectionsFromEntities(bool fitToEnds)
{
    // The gesture re-routed them in the scene only; a taken-back gesture must not leave a
    // route unlike the stored one.
    VEConnectionGraphicsItem::restoreStoredRoutes(m_box->endPointsOnAndIn(), fitToEnds);
}

void BoxGesture::layoutInterfacesOfNestedBoxesMoved()
{
    const QList<VERectGraphicsItem *> nested = nestedBoxes(m_box);
    for (VERectGraphicsItem *box : nested) {
        const VEObject *object = box->entity();
        const auto atPress = std::find_if(m_nestedAtPress.cbegin(), m_nestedAtPress.cend(),
                [object](const std::pair<QPointer<VEObject>, QList<int>> &entry) { return entry.first == object; });
        if (object && atPress != m_nestedAtPress.cend() && atPress->second != object->coordinates()) {
            box->layoutInterfaces();
        }
    }
}

void BoxGesture::layoutDetachedConnections()
{
    const auto rounded = [](const QPointF &point) { return topohelp::geom::coordinates(point); };
    const QList<VEConnectionEndPointGraphicsItem *> endPoints = m_box->endPointsOnAndIn();
    for (VEConnectionEndPointGraphicsItem *endPoint : endPoints) {
        const QList<QPointer<VEConnectionGraphicsItem>> connections = endPoint->connectionItems();
        for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
            const QList<QPointF> points = connection ? connection->graphicsPoints() : QList<QPointF>();
            VEConnectionEndPointGraphicsItem *start = connection ? connection->startItem() : nullptr;
            VEConnectionEndPointGraphicsItem *end = connection ? connection->endItem() : nullptr;
            if (points.size() >= 2 && start && end
                    && (rounded(points.first()) != rounded(start->connectionEndPoint(connection.data()))
                            || rounded(points.last()) != rounded(end->connectionEndPoint(connection.data())))) {
                connection->doLayout();
            }
        }
    }
}

} // namespace ui
} // namespace shared
