/*
 * Shows a model object as a box in the diagram scene and keeps nested boxes, border interfaces,
 * connections and helper lines in step with it. Stored coordinates come in through
 * updateFromEntity; setGeometry applies a rectangle in scene coordinates and emits
 * boundingBoxChanged, which runs onGeometryChanged, where end points are moved first and
 * connections routed after them. Automatic placement goes through doLayout and a BoxPlacer, user
 * drags through the box's BoxGesture. The sibling and routing indexes are shared state outside the
 * box, so they are told of a change before anything is searched or routed. While a move is in
 * progress, the entity's coordinates serve as the fixed starting point from which interface
 * positions and route offsets are computed.
 */
#include "scene/verectgraphicsitem.h"

#include "scene/boxgesture.h"
#include "scene/boxplacer.h"
#include "entitycore/veobject.h"
#include "geometry/geometry.h"
#include "scene/fuzzycompare.h"
#include "scene/graphicsviewutils.h"
#include "scene/grippointshandler.h"
#include "scene/routingobstacles.h"
#include "scene/siblingboxes.h"
#include "scene/textitem.h"
#include "scene/veconnectionendpointgraphicsitem.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QPainterPath>

namespace shared {
namespace ui {

namespace {

using graphicsviewutils::kBoxMargin;
using graphicsviewutils::kHelperLineExtent;
bool sameRect(const QRectF &first, const QRectF &second)
{
    return fuzzyEqual(first, second);
}

using graphicsviewutils::itemCast;

// The end points of the nested boxes of \a box, at any depth.
QList<VEConnectionEndPointGraphicsItem *> nestedEndPoints(const QGraphicsItem *box)
{
    QList<VEConnectionEndPointGraphicsItem *> found;
    const QList<QGraphicsItem *> children = box->childItems();
    for (QGraphicsItem *child : children) {
        // The box's own end points are passed over here, only those of boxes below it are
        // gathered; endPointsOnAndIn adds the direct ones.
        if (!itemCast<VERectGraphicsItem>(child)) {
            continue;
        }
        const QList<QGraphicsItem *> grandChildren = child->childItems();
        for (QGraphicsItem *grandChild : grandChildren) {
            if (auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(grandChild)) {
                found.append(endPoint);
            }
        }
        found.append(nestedEndPoints(child));
    }
    return found;
}

} // namespace

class VERectGraphicsItemPrivate
{
public:
    explicit VERectGraphicsItemPrivate(VERectGraphicsItem *box)
        : gesture(box)
    {
    }

    // True while this box holds one entry on the application's stack of override cursors;
    // setCollisionCursor keeps the two in step.
    bool collisionCursorSet = false;
    // The four lines are null while not shown, and updateHelperLines relies on that to skip them.
    QGraphicsLineItem *topLine = nullptr; // child items
    QGraphicsLineItem *bottomLine = nullptr;
    QGraphicsLineItem *leftLine = nullptr;
    QGraphicsLineItem *rightLine = nullptr;
    // The box owns its gesture through this record; the gesture points back, not owning it.
    BoxGesture gesture;
};

VERectGraphicsItem::VERectGraphicsItem(VEObject *entity, QGraphicsItem *parent)
    : VEInteractiveObject(entity, parent)
    , d(std::make_unique<VERectGraphicsItemPrivate>(this))
{
    connect(this, &InteractiveObjectBase::relocated, this, &VERectGraphicsItem::onGeometryChanged);
    connect(this, &InteractiveObjectBase::boundingBoxChanged, this, &VERectGraphicsItem::onGeometryChanged);
    // The forbidden cursor belongs to a gesture: it goes when the gesture ends.
    connect(this, &InteractiveObjectBase::interactionModeChanged, this, [this]() {
        if (interactionMode() == None) {
            setCollisionCursor(false);
        }
    });
    setHighlightable(true);
}

VERectGraphicsItem::~VERectGraphicsItem()
{
    // The override cursor belongs to the whole application and would outlast a box deleted in the
    // middle of a drag.
    setCollisionCursor(false);
    // Both indexes have to be told here: when the base destructor takes the item out of its scene,
    // virtual calls no longer reach this class's itemChange.
    routingobstacles::boxesChanged(scene());
    siblingboxes::boxDestroyed(this);
}

QVariant VERectGraphicsItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // The routing obstacles follow the boxes before anything is routed among them.
    switch (change) {
    // These two arrive before the change, while scene() and parentItem() still give the old
    // surroundings, so the box can be taken out from among its old siblings. The "HasChanged" pair
    // below arrives once the new ones are in place.
    case ItemSceneChange:
    case ItemParentChange:
        siblingboxes::boxLeaving(this);
        break;
    case ItemSceneHasChanged:
    case ItemParentHasChanged:
        siblingboxes::boxEntered(this);
        break;
    case ItemTransformHasChanged:
    case ItemRotationHasChanged:
    case ItemScaleHasChanged:
    case ItemTransformOriginPointHasChanged:
        siblingboxes::boxMoved(this);
        break;
    case ItemChildAddedChange:
        siblingboxes::childAdded(this, value.value<QGraphicsItem *>());
        break;
    case ItemChildRemovedChange:
        siblingboxes::childRemoved(this, value.value<QGraphicsItem *>());
        break;
    default:
        break;
    }
    // A second switch, because the two indexes react to different sets of changes and several
    // cases, such as a new parent or a transform, concern both. Merging them would need care to
    // keep the sibling update ahead of the routing update.
    switch (change) {
    case ItemPositionHasChanged:
        routingobstacles::boxMoved(this);
        siblingboxes::boxMoved(this);
        break;
    // On ItemSceneChange scene() is still the scene being left, on ItemSceneHasChanged the one
    // entered, so handling both lets each of them refresh its obstacles.
    case ItemSceneChange:
    case ItemSceneHasChanged:
    case ItemParentHasChanged:
    case ItemZValueHasChanged:
    case ItemVisibleHasChanged:
    case ItemTransformHasChanged:
    case ItemRotationHasChanged:
    case ItemScaleHasChanged:
    case ItemTransformOriginPointHasChanged:
        routingobstacles::boxesChanged(scene());
        break;
    case ItemChildAddedChange:
    case ItemChildRemovedChange:
        routingobstacles::childBoxesChanged(this);
        break;
    default:
        break;
    }
    return VEInteractiveObject::itemChange(change, value);
}

// Qt stacks override cursors, and onGeometryChanged asks for the cursor again on each step of a
// drag. The early return makes one push match one pop; without it the forbidden cursor would stay
// after the gesture, or a cursor set by other code would be popped.
void VERectGraphicsItem::setCollisionCursor(bool set)
{
    if (set == d->collisionCursorSet) {
        return;
    }
    d->collisionCursorSet = set;
    if (set) {
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool VERectGraphicsItem::isCollisionCursorSet() const
{
    return d->collisionCursorSet;
}

// Applies a scene rectangle and then lays out at once; a rectangle the box already shows triggers
// no layout. setGeometry alone is the variant without that layout.
void VERectGraphicsItem::setRect(const QRectF &geometry)
{
    if (setGeometry(geometry)) {
        instantLayoutUpdate();
    }
}

// Moves and resizes the box to a rectangle in scene coordinates, and returns false without any
// signal when it is already there. A pure move carries the nested boxes along; a resize leaves
// them where they stand in the scene.
bool VERectGraphicsItem::setGeometry(const QRectF &geometry)
{
    const QRectF current = sceneBoundingRect();
    if (sameRect(geometry, current)) {
        return false;
    }
    const bool sizeChanged = !sameSize(geometry.size(), current.size());
    const QPointF oldTopLeft = current.topLeft();

    // The item's origin goes to the top left corner of the rectangle, converted from the scene to
    // the parent's coordinates, since setPos works in the latter.
    setPos(mapToParent(mapFromScene(geometry.topLeft())));

    if (sizeChanged) {
        // Undoes for the nested boxes what setPos has just done to them. When a box at (0, 0)
        // sized 200 x 100 is stretched to the left to (-50, 0) sized 250 x 100, the shift is (50,
        // 0): the children went 50 left with the origin and are moved 50 right again.
        const QPointF shift = oldTopLeft - geometry.topLeft();
        const QList<QGraphicsItem *> children = childItems();
        for (QGraphicsItem *child : children) {
            if (itemCast<VERectGraphicsItem>(child)) {
                child->moveBy(shift.x(), shift.y());
            }
        }
    }
    if (!sameSize(boundingRect().size(), geometry.size())) {
        // Announced once, below.
        const QSignalBlocker blocker(this);
        setBoundingRect(QRectF(boundingRect().topLeft(), geometry.size()));
        // With the signals blocked, onGeometryChanged does not hear of the new size, so the
        // indexes are told directly.
        routingobstacles::boxMoved(this);
        siblingboxes::boxMoved(this);
    }
    // Emitted for a pure move as well, so one signal covers both kinds of change. Its slot brings
    // end points, connections and helper lines up to date before the grip points are refreshed.
    Q_EMIT boundingBoxChanged();
    updateGripPoints();
    return true;
}

void VERectGraphicsItem::updateFromEntity()
{
    VEObject *object = entity();
    if (!object) {
        return;
    }
    const QRectF rect = topohelp::geom::rect(object->coordinates());
    // A box already showing its stored rectangle is not placed anew: a rename, or a step that
    // keeps the box where the user left it, must not move it.
    if (rect.isValid() && sameRect(rect, sceneBoundingRect())) {
        return;
    }
    if (rect.isValid()) {
        setRect(rect);
    }
    // Reached with a rectangle just applied or with none stored. In the first case the box may
    // still be moved, if it collides with another or does not fit its parent; in the second
    // doLayout has to find a place for it.
    doLayout();
}

// Tells whether the box needs a new place: it has no valid rectangle, collides at its present one,
// or, when nested, fails the bounds check.
bool VERectGraphicsItem::layoutShouldBeChanged() const
{
    const QRectF rect = sceneBoundingRect();
    if (!rect.isValid() || graphicsviewutils::isCollided(this, rect)) {
        return true;
    }
    // A top-level box whose nested boxes lack room takes them along wherever it goes: placing it
    // anew would only move what nobody moved.
    return parentItem() && !graphicsviewutils::isBounded(this, rect);
}

// Looks for a place for this box alone and returns true only if the box itself was given a new
// rectangle. It does nothing when the present place is acceptable.
bool VERectGraphicsItem::doLayout()
{
    if (!layoutShouldBeChanged()) {
        return false;
    }
    const QRectF current = sceneBoundingRect();
    BoxPlacer placer;
    placer.setParentsStay(current.isValid());
    placer.add(this, current);
    placer.layOut();
    const QList<std::pair<VERectGraphicsItem *, QRectF>> grown = placer.standingChanged();
    // Laid out alone, a box that has a place moves no other: where its parent has no free place
    // for it, it stays. One without a rectangle has to be shown somewhere: its parents grow.
    if (!grown.isEmpty() && current.isValid()) {
        return false;
    }
    // The standing boxes come first: setting a parent's rectangle can carry or shift its children,
    // so the box's own place, given in scene coordinates, is applied last to hold.
    for (const auto &change : grown) {
        change.first->setRect(change.second);
    }
    const QRectF place = placer.placeOf(this);
    if (sameRect(place, current)) {
        return false;
    }
    setRect(place);
    return true;
}

// Runs after any move or resize, during a gesture or not. The order matters: the indexes are
// refreshed before the sibling search, and the end points are put on the border before the
// connections that start from them are routed.
void VERectGraphicsItem::onGeometryChanged()
{
    routingobstacles::boxMoved(this);
    siblingboxes::boxMoved(this);
    const QRectF search = sceneBoundingRect().adjusted(-kBoxMargin, -kBoxMargin, kBoxMargin, kBoxMargin);
    // As the scene's own look-up by shape would find them, among the siblings near the box only:
    // the scene's index grows with the whole diagram.
    bool nearSibling = false;
    QPainterPath searchPath;
    searchPath.addRect(search);
    // The look-up is widened by one unit on each side so that it serves as a coarse filter only;
    // the shape test in the loop decides.
    const QList<const QGraphicsItem *> near = siblingboxes::intersecting(this, search.adjusted(-1, -1, 1, 1));
    for (const QGraphicsItem *item : near) {
        if (item->isVisible() && !qFuzzyIsNull(item->effectiveOpacity())
                && item->collidesWithPath(item->mapFromScene(searchPath), Qt::IntersectsItemShape)) {
            nearSibling = true;
            break;
        }
    }
    // A box too close to a sibling shows the forbidden cursor only during a gesture. Changes made
    // by code leave the cursor alone in that case, while moving clear of the siblings takes away
    // both cursor and highlight.
    if (nearSibling) {
        if (interactionMode() != None) {
            setCollisionCursor(true);
        }
    } else {
        setCollisionCursor(false);
        clearHighlight();
    }
    updateChildrenGeometry();
    if (interactionMode() == Moving) {
        // What moves along keeps the user's route, moved as the box; the rest is routed anew.
        const QList<VEConnectionGraphicsItem *> along = connectionsMovingAlong();
        // Measured from the stored rectangle, not from the previous step, so errors do not add up
        // over a drag. A box stored at (100, 100) and now shown at (130, 90) gives (30, -10), by
        // which the stored routes are shown moved.
        const QPointF offset = entity()
                ? sceneBoundingRect().topLeft() - topohelp::geom::rect(entity()->coordinates()).topLeft()
                : QPointF();
        const QList<QGraphicsItem *> children = childItems();
        for (QGraphicsItem *child : children) {
            if (auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(child)) {
                const QList<QPointer<VEConnectionGraphicsItem>> connections = endPoint->connectionItems();
                for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
                    if (connection && !along.contains(connection)) {
                        connection->layoutConnection(
                                endPoint, VEConnectionGraphicsItem::Default, VEConnectionGraphicsItem::Ignore);
                    }
                }
            }
        }
        for (VEConnectionGraphicsItem *connection : along) {
            connection->showStoredRouteMoved(offset);
        }
    } else {
        layoutConnectionsOnResize(VEConnectionGraphicsItem::Ignore);
    }
    updateHelperLines();
}

// Finds the connections with both ends on or inside this box, which can keep their route when it
// moves. Such a connection is met once from each of its end points, hence the check for
// duplicates.
QList<VEConnectionGraphicsItem *> VERectGraphicsItem::connectionsMovingAlong() const
{
    const QList<VEConnectionEndPointGraphicsItem *> endPoints = endPointsOnAndIn();
    QList<VEConnectionGraphicsItem *> along;
    for (VEConnectionEndPointGraphicsItem *endPoint : qAsConst(endPoints)) {
        const QList<QPointer<VEConnectionGraphicsItem>> connections = endPoint->connectionItems();
        for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
            if (connection && !along.contains(connection) && connection->startItem() && connection->endItem()
                    && isAncestorOf(connection->startItem()) && isAncestorOf(connection->endItem())) {
                along.append(connection);
            }
        }
    }
    return along;
}

// Puts the interfaces on the border of the present rectangle, starting from their stored positions
// instead of those shown. Repeated calls during a gesture therefore give the same result for the
// same rectangle, as long as the entities keep their coordinates.
void VERectGraphicsItem::updateChildrenGeometry()
{
    VEObject *object = entity();
    if (!object) {
        return;
    }
    const QRectF stored = topohelp::geom::rect(object->coordinates());
    const QRectF current = sceneBoundingRect();
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(child);
        if (!endPoint) {
            continue;
        }
        VEObject *pointEntity = endPoint->entity();
        if (!pointEntity) {
            break;
        }
        const QPointF stagePos = topohelp::geom::pos(pointEntity->coordinates());
        // A position with both coordinates zero is taken as none stored, and the end point is left
        // to its own layout.
        if (stagePos.isNull()) {
            endPoint->instantLayoutUpdate();
            continue;
        }
        QPointF scenePoint;
        if (interactionMode() == Moving) {
            // Onto the border still: another editor may have given the box a new rectangle
            // during the drag, leaving its interfaces where the old one had them.
            const QPointF moved = stagePos + (current.topLeft() - stored.topLeft());
            scenePoint =
                    topohelp::geom::getSidePosition(current, moved, topohelp::geom::getNearestSide(current, moved));
        } else {
            // The side is chosen on the stored rectangle so that a resize does not make an
            // interface change sides. Take a box of 100 x 100 at (0, 0) with an interface at (100,
            // 40), on the right: widened to 150, its right border is 50 away but its top only 40,
            // so the new rectangle would give the wrong side.
            const Qt::Alignment side = topohelp::geom::getNearestSide(stored, stagePos);
            scenePoint = topohelp::geom::getSidePosition(current, stagePos, side);
        }
        endPoint->setPos(endPoint->parentItem()->mapFromScene(scenePoint));
    }
}

void VERectGraphicsItem::layoutInterfaces()
{
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        if (auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(child)) {
            endPoint->adjustItem();
        }
    }
}

// Routes anew the connections that a move of the box stretches: those from its own interfaces to
// the outside, then those leaving its nested boxes.
void VERectGraphicsItem::layoutConnectionsOnMove(VEConnectionGraphicsItem::CollisionsPolicy collisionsPolicy)
{
    // Those that move along, whatever item holds them, keep their route.
    const QList<VEConnectionGraphicsItem *> along = connectionsMovingAlong();
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        if (auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(child)) {
            const QList<QPointer<VEConnectionGraphicsItem>> connections = endPoint->connectionItems();
            for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
                // A connection that is a child of this box is carried by it as a child item, so it
                // is left out here.
                if (connection && !along.contains(connection) && connection->parentItem() != this) {
                    connection->layoutConnection(endPoint, VEConnectionGraphicsItem::Default, collisionsPolicy);
                }
            }
        }
    }
    layoutLeavingConnections(collisionsPolicy);
}

void VERectGraphicsItem::layoutConnectionsOnResize(VEConnectionGraphicsItem::CollisionsPolicy collisionsPolicy)
{
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        if (auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(child)) {
            VEConnectionGraphicsItem::layoutInterfaceConnections(
                    endPoint, VEConnectionGraphicsItem::Default, collisionsPolicy, true);
        } else if (auto *connection = itemCast<VEConnectionGraphicsItem>(child)) {
            // Connections attached to the box itself are reached through its end points above;
            // this branch is for those drawn inside it between other items, whose surroundings
            // have changed with the size.
            if (connection->sourceItem() != this && connection->targetItem() != this) {
                connection->doLayout();
            }
        }
    }
}

// Routes anew the connections that run from a nested box to something outside this one. With only
// one end inside, such a connection is met once, so no check for duplicates is needed.
void VERectGraphicsItem::layoutLeavingConnections(VEConnectionGraphicsItem::CollisionsPolicy collisionsPolicy)
{
    const QList<VEConnectionEndPointGraphicsItem *> endPoints = nestedEndPoints(this);
    for (VEConnectionEndPointGraphicsItem *endPoint : endPoints) {
        const QList<QPointer<VEConnectionGraphicsItem>> connections = endPoint->connectionItems();
        for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
            if (!connection) {
                continue;
            }
            const VEConnectionEndPointGraphicsItem *other =
                    connection->startItem() == endPoint ? connection->endItem() : connection->startItem();
            // An end point on this box's own border is its child and so counts as inside. A
            // connection lacking its other end is skipped.
            if (other && !isAncestorOf(other)) {
                connection->layoutConnection(endPoint, VEConnectionGraphicsItem::Default, collisionsPolicy);
            }
        }
    }
}

QList<VEConnectionEndPointGraphicsItem *> VERectGraphicsItem::endPointsOnAndIn() const
{
    QList<VEConnectionEndPointGraphicsItem *> found;
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        if (auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(child)) {
            found.append(endPoint);
        }
    }
    found.append(nestedEndPoints(this));
    return found;
}

// Unites the scene rectangles of the directly nested boxes; deeper ones and interfaces are not
// looked at. The result is a null rectangle when there is no nested box with a valid one.
QRectF VERectGraphicsItem::nestedItemsSceneBoundingRect() const
{
    QRectF united;
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *child : children) {
        if (itemCast<VERectGraphicsItem>(child)) {
            const QRectF rect = child->sceneBoundingRect();
            if (rect.isValid()) {
                united = united.isNull() ? rect : united.united(rect);
            }
        }
    }
    return united;
}

// Searches the whole scene for boxes whose rectangle, grown by the margins, overlaps the given
// one, topmost first. Only this box and its direct parent are left out, so boxes nested in this
// one can be in the result. With margins of 10, a box ending at x = 100 is found for a rectangle
// starting at 105 but not at 110, as touching edges do not intersect.
QList<VERectGraphicsItem *> VERectGraphicsItem::findCollidingVERectGraphicsItems(
        const QRectF &rect, const QMarginsF &margins) const
{
    QList<VERectGraphicsItem *> result;
    if (!scene()) {
        return result;
    }
    const QList<QGraphicsItem *> items = scene()->items(Qt::DescendingOrder);
    for (QGraphicsItem *item : items) {
        if (item == this || item == parentItem()) {
            continue;
        }
        auto *box = itemCast<VERectGraphicsItem>(item);
        if (box && item->sceneBoundingRect().marginsAdded(margins).intersects(rect)) {
            result.append(box);
        }
    }
    return result;
}

// Creates the lines that are missing, so showing twice adds nothing. Hiding, or showing where
// helper lines are not supported, deletes them.
void VERectGraphicsItem::showHelperLines(bool show)
{
    if (show && helpLinesSupported()) {
        const QRectF b = boundingRect();
        if (!d->topLine) {
            d->topLine = graphicsviewutils::horizontalHelper(0, this);
        }
        if (!d->bottomLine) {
            d->bottomLine = graphicsviewutils::horizontalHelper(b.height(), this);
        }
        if (!d->leftLine) {
            d->leftLine = graphicsviewutils::verticalHelper(0, this);
        }
        if (!d->rightLine) {
            d->rightLine = graphicsviewutils::verticalHelper(b.width(), this);
        }
        return;
    }
    for (QGraphicsLineItem **line : { &d->topLine, &d->bottomLine, &d->leftLine, &d->rightLine }) {
        // Deleting a null pointer does nothing, so lines never created need no check. Resetting
        // the pointer keeps updateHelperLines off a deleted line and lets a later show create it
        // again.
        delete *line;
        *line = nullptr;
    }
}

// The lines are children drawn in the box's own coordinates, so they follow a move by themselves;
// it is a new size that makes the bottom and right ones need setting again.
void VERectGraphicsItem::updateHelperLines()
{
    const QRectF b = boundingRect();
    if (d->topLine) {
        d->topLine->setLine(-kHelperLineExtent, b.top(), kHelperLineExtent, b.top());
    }
    if (d->bottomLine) {
        d->bottomLine->setLine(-kHelperLineExtent, b.top() + b.height(), kHelperLineExtent, b.top() + b.height());
    }
    if (d->leftLine) {
        d->leftLine->setLine(b.left(), -kHelperLineExtent, b.left(), kHelperLineExtent);
    }
    if (d->rightLine) {
        d->rightLine->setLine(b.left() + b.width(), -kHelperLineExtent, b.left() + b.width(), kHelperLineExtent);
    }
}

void VERectGraphicsItem::initGripPoints()
{
    VEInteractiveObject::initGripPoints();
    // Asked for after the base class has done its part; without a handler there are no points to
    // choose.
    if (GripPointsHandler *handler = gripPointsHandler()) {
        handler->setUsedPoints({ GripPoint::Top, GripPoint::Left, GripPoint::Bottom, GripPoint::Right,
                GripPoint::TopLeft, GripPoint::BottomLeft, GripPoint::TopRight, GripPoint::BottomRight });
    }
}

// Lists the coordinates a command is to write: first the box as its top left and bottom right
// corners in the scene, then what the base class adds. A box of 100 x 50 at (10, 20) gives (10,
// 20) and (110, 70).
QList<std::pair<VEObject *, QList<QPointF>>> VERectGraphicsItem::prepareChangeCoordinatesCommandParams() const
{
    const QRectF rect = sceneBoundingRect();
    QList<std::pair<VEObject *, QList<QPointF>>> params;
    params.append({ entity(), { rect.topLeft(), QPointF(rect.left() + rect.width(), rect.top() + rect.height()) } });
    params.append(VEInteractiveObject::prepareChangeCoordinatesCommandParams());
    return params;
}

QSizeF VERectGraphicsItem::minimumSize() const
{
    return QSizeF(100, 50);
}

QRectF VERectGraphicsItem::movedRect(const QPointF &from, const QPointF &to) const
{
    return d->gesture.movedRect(from, to);
}

QRectF VERectGraphicsItem::resizedRect(ResizeLimits limits)
{
    return d->gesture.resizedRect(limits);
}

ResizeLimits VERectGraphicsItem::resizeRectForConnectionEndpoints(ResizeLimits limits) const
{
    return d->gesture.resizeRectForConnectionEndpoints(limits);
}

QPointF VERectGraphicsItem::parentMovedDuringGesture() const
{
    return d->gesture.parentMovedWhileCommitting();
}

void VERectGraphicsItem::onManualMoveStart(GripPoint *grip, const QPointF &at)
{
    // The gesture is started before the base class handler, so anything that handler sets off
    // already finds it under way. The steps and the finish are passed to the gesture alone.
    d->gesture.start();
    VEInteractiveObject::onManualMoveStart(grip, at);
}

void VERectGraphicsItem::onManualResizeStart(GripPoint *grip, const QPointF &at)
{
    d->gesture.start();
    VEInteractiveObject::onManualResizeStart(grip, at);
}

void VERectGraphicsItem::onManualMoveProgress(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    Q_UNUSED(grip)
    d->gesture.moveStep(from, to);
}

void VERectGraphicsItem::onManualMoveFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt)
{
    Q_UNUSED(grip)
    d->gesture.finishMove(pressedAt, releasedAt);
}

void VERectGraphicsItem::onManualResizeProgress(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    d->gesture.resizeStep(grip, from, to);
}

void VERectGraphicsItem::onManualResizeFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt)
{
    Q_UNUSED(grip)
    d->gesture.finishResize(pressedAt, releasedAt);
}

void VERectGraphicsItem::updateTextPosition()
{
    // The text is given the full size of the box; a box without a text item is left as it is.
    if (TextItem *text = textItem()) {
        text->setExplicitSize(boundingRect().size());
    }
}

} // namespace ui
} // namespace shared
