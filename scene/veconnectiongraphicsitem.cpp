/*
 * Keeps a connection's route as a list of scene points, with the drawn path and the grips made
 * from it. The points change through the stored route in the model, through end points that moved,
 * and through a grip drag whose gesture works on the same list. updateBoundingRect() turns them
 * into the path of a child item, and graphicsPoints() reads that path back as what is to be
 * stored. The constructor registers nothing with the end points, so init() has to follow it; the
 * destructor takes the registration back.
 */
#include "scene/veconnectiongraphicsitem.h"

#include "commands/geometrychangenotifier.h"
#include "entitycore/veobject.h"
#include "geometry/connection.h"
#include "geometry/geometry.h"
#include "geometry/overlappedsections.h"
#include "geometry/routestretch.h"
#include "scene/connectiongesture.h"
#include "scene/grippointshandler.h"
#include "scene/routingobstacles.h"
#include "scene/textitem.h"
#include "scene/veconnectionendpointgraphicsitem.h"
#include "scene/verectgraphicsitem.h"

#include <QGraphicsScene>
#include <QPainterPathStroker>
#include <QPointer>
#include <QtDebug>

#include <cmath>

namespace shared {
namespace ui {

namespace {

// Full width of the stroke, so 5 units lie on each side of the line.
constexpr qreal kHitWidth = 10.0;
constexpr qreal kSelectedPenFactor = 1.5;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Used for comparing only; the route
// keeps its unrounded points.
QPointF roundedPoint(const QPointF &point)
{
    return QPointF(std::round(point.x()), std::round(point.y()));
}

} // namespace

VEConnectionGraphicsItem::GraphicsPathItem::GraphicsPathItem(QGraphicsItem *parent)
    : QGraphicsPathItem(parent)
{
}

// The outline of the stroked line, without the area the path would enclose when filled: a click in
// the hollow of a U-shaped route does not hit the connection.
QPainterPath VEConnectionGraphicsItem::GraphicsPathItem::shape() const
{
    QPainterPathStroker stroker;
    stroker.setWidth(kHitWidth);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(path()).simplified();
}

class VEConnectionGraphicsItemPrivate
{
public:
    // The gesture keeps the address of points, so this record must not be copied or moved. The
    // connection is still under construction here and its d is not set yet: the gesture's
    // constructor must not call back into it.
    explicit VEConnectionGraphicsItemPrivate(VEConnectionGraphicsItem *connection)
        : gesture(connection, &points)
    {
    }

    // While set, doLayout() leaves a route that has points alone. It holds from construction and
    // through each read from the model, and is cleared at the end of that read.
    bool keepRoute = true;
    QList<QPointF> points;
    // Guarded, since an end point may be destroyed before the connection; it then reads as null.
    QPointer<VEConnectionEndPointGraphicsItem> startItem;
    QPointer<VEConnectionEndPointGraphicsItem> endItem;
    // The connection owns its grip drag through this record; the drag works on points.
    ConnectionGesture gesture;
    VEConnectionGraphicsItem::GraphicsPathItem *pathItem = nullptr; // child item
};

VEConnectionGraphicsItem::VEConnectionGraphicsItem(VEObject *entity, VEConnectionEndPointGraphicsItem *startItem,
        VEConnectionEndPointGraphicsItem *endItem, QGraphicsItem *parent)
    : VEInteractiveObject(entity, parent)
    , d(std::make_unique<VEConnectionGraphicsItemPrivate>(this))
{
    d->startItem = startItem;
    d->endItem = endItem;
    d->pathItem = new GraphicsPathItem(this);
}

VEConnectionGraphicsItem::~VEConnectionGraphicsItem()
{
    // The dragged end is taken back first, while the points and the registrations with the end
    // points are still in place.
    d->gesture.takeBackDraggedEnd();
    d->points.clear();
    updateInterfaceConnectionsReference(RemoveReference);
}

void VEConnectionGraphicsItem::init()
{
    VEInteractiveObject::init();
    updateInterfaceConnectionsReference(AddReference);
}

// An end point that is already gone is skipped, so the destructor can call this whichever of the
// items goes first.
void VEConnectionGraphicsItem::updateInterfaceConnectionsReference(ConnectionEndPointReference reference)
{
    for (VEConnectionEndPointGraphicsItem *endPoint : { d->startItem.data(), d->endItem.data() }) {
        if (!endPoint) {
            continue;
        }
        if (reference == RemoveReference) {
            endPoint->removeConnection(this);
        } else {
            endPoint->addConnection(this);
        }
    }
}

VEConnectionEndPointGraphicsItem *VEConnectionGraphicsItem::startItem() const
{
    return d->startItem;
}

VEConnectionEndPointGraphicsItem *VEConnectionGraphicsItem::endItem() const
{
    return d->endItem;
}

// Null when the end point is gone or when its parent item is no box.
VERectGraphicsItem *VEConnectionGraphicsItem::sourceItem() const
{
    return d->startItem ? d->startItem->targetItem() : nullptr;
}

VERectGraphicsItem *VEConnectionGraphicsItem::targetItem() const
{
    return d->endItem ? d->endItem->targetItem() : nullptr;
}

void VEConnectionGraphicsItem::setPoints(const QList<QPointF> &points)
{
    // An empty list asks for a route of its own rather than for none, as long as both ends exist.
    // During a read from the model keepRoute is set, so a connection with nothing stored is routed
    // only if it has no points yet.
    if (points.isEmpty()) {
        if (d->startItem && d->endItem) {
            doLayout();
        } else {
            d->points.clear();
        }
        return;
    }
    if (topohelp::geom::comparePolygones(d->points, points)) {
        return;
    }
    d->points = points;
    instantLayoutUpdate();
}

QList<QPointF> VEConnectionGraphicsItem::points() const
{
    return d->points;
}

QList<QPointF> VEConnectionGraphicsItem::graphicsPoints() const
{
    // Read point for point: a fill polygon closes the path, and a last point equal to the first
    // would be lost as the closing one.
    const QPainterPath path = d->pathItem->path();
    QList<QPointF> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        result.append(mapToScene(QPointF(path.elementAt(i))));
    }
    return result;
}

// The child's rectangle is taken over unmapped, as graphicsPoints() takes its path. Both hold only
// while the child stays at the origin of this item, without a transform.
QRectF VEConnectionGraphicsItem::boundingRect() const
{
    return d->pathItem->boundingRect();
}

QPainterPath VEConnectionGraphicsItem::shape() const
{
    return d->pathItem->shape();
}

// boundingRect() reads the child's path, so the scene has to be told before setPath(); otherwise
// its index would keep the old rectangle. The points are in scene coordinates and are mapped into
// the item's own first. The grips come last because they follow the new points.
void VEConnectionGraphicsItem::updateBoundingRect()
{
    prepareGeometryChange();
    QPolygonF polygon;
    for (const QPointF &point : qAsConst(d->points)) {
        polygon.append(mapFromScene(point));
    }
    QPainterPath path;
    path.addPolygon(polygon);
    d->pathItem->setPath(path);
    setBoundingRect(path.boundingRect());
    updateGripPoints();
}

// Returns true only for a new route that differs from the old one. The early exits return false
// even where the ends were moved or the item was hidden.
bool VEConnectionGraphicsItem::doLayout()
{
    VEConnectionEndPointGraphicsItem *start = d->startItem;
    VEConnectionEndPointGraphicsItem *end = d->endItem;
    // Nothing further down shows the item again; that is left to the updateVisibility() calls of
    // rebuildLayout() and updateFromEntityMovedBy().
    if (!start || !end || !start->isVisible() || !end->isVisible()) {
        setVisible(false);
        return false;
    }
    if (d->keepRoute && !d->points.isEmpty()) {
        return false;
    }

    // A new route would replace the bends under the running drag. Passing the start is enough, as
    // updateEndPoint() sets both ends.
    if (d->gesture.gripHeld() && d->points.size() >= 2) {
        updateEndPoint(start);
        return false;
    }

    const QList<QPointF> before = d->points;
    VERectGraphicsItem *startBox = start->targetItem();
    VERectGraphicsItem *endBox = end->targetItem();
    if (scene() && startBox && endBox) {
        // A box that holds the other end point has the connection run inwards from its border.
        // With box B nested in box A and a connection from A's end point to B's, startInward is
        // true and endInward is false.
        const bool startInward = startBox->isAncestorOf(end);
        const bool endInward = endBox->isAncestorOf(start);
        topohelp::connection::ConnectionEnvInfo info;
        info.startRect = startBox->sceneBoundingRect();
        info.startPoint = start->connectionEndPoint(startInward);
        info.endRect = endBox->sceneBoundingRect();
        info.endPoint = end->connectionEndPoint(endInward);
        // The obstacles obstacleRects() gives, through the scene's index of them.
        d->points = routingobstacles::route(scene(), parentItem(), { startBox, endBox }, info.startRect,
                info.startPoint, info.endRect, info.endPoint);
    } else {
        d->points.clear();
    }
    updateBoundingRect();
    // The comparison rounds to integers, so a difference lost in rounding reports no change,
    // although the new points have been taken over and drawn.
    return !topohelp::geom::comparePolygones(before, d->points);
}

QList<QRectF> VEConnectionGraphicsItem::obstacleRects() const
{
    return routingobstacles::rects(scene(), parentItem(), { sourceItem(), targetItem() });
}

void VEConnectionGraphicsItem::rebuildLayout()
{
    VEConnectionEndPointGraphicsItem *start = d->startItem;
    VEConnectionEndPointGraphicsItem *end = d->endItem;
    if (!start || !end || !entity()) {
        setVisible(false);
        return;
    }
    // End points without a stored place are laid out first, because the route begins and ends
    // where they stand.
    for (VEConnectionEndPointGraphicsItem *endPoint : { start, end }) {
        if (endPoint->entity() && endPoint->entity()->coordinates().isEmpty()) {
            endPoint->doLayout();
        }
    }
    // A route with bends is kept as long as its first and last points still lie within their end
    // points. If an end point moved 50 units away, its end of the route falls outside and
    // doLayout() is asked.
    if (d->points.size() <= 2) {
        doLayout();
    } else {
        const bool startsInside = start->ifaceShape().boundingRect().contains(d->points.first());
        const bool endsInside = end->ifaceShape().boundingRect().contains(d->points.last());
        if (!startsInside || !endsInside) {
            doLayout();
        }
    }
    updateBoundingRect();
    updateVisibility();
}

void VEConnectionGraphicsItem::updateFromEntity()
{
    updateFromEntityMovedBy(QPointF());
}

void VEConnectionGraphicsItem::updateFromEntityMovedBy(const QPointF &shift)
{
    VEObject *object = entity();
    if (!object) {
        return;
    }
    // Keeps a doLayout() that runs during the read from replacing a route that is already there.
    d->keepRoute = true;
    QList<QPointF> stored = topohelp::geom::polygon(object->coordinates());
    for (QPointF &point : stored) {
        point += shift;
    }
    setPoints(stored);
    // Undo and redo show the route the step holds; fitting it there would write into the model
    // outside any command.
    if (!cmd::GeometryChangeNotifier::instance()->isApplying()) {
        updateEndPoint(d->startItem);
        updateEndPoint(d->endItem);
        // A held end grip carries its end where the mouse is: the release stores it.
        if (!d->gesture.gripHeld() && !topohelp::geom::comparePolygones(d->points, stored)) {
            // Fitting a stored route to its end points is no user change: no undo step.
            object->setCoordinates(topohelp::geom::coordinates(d->points));
        }
    }
    updateVisibility();
    // From here on doLayout() may route anew, for instance when a box moves.
    d->keepRoute = false;
}

void VEConnectionGraphicsItem::layoutConnection(
        VEConnectionEndPointGraphicsItem *endPoint, LayoutPolicy layoutPolicy, CollisionsPolicy collisionsPolicy)
{
    // The layout policy is applied first, then the collision policy looks at the route that came
    // of it. Default returns at once, since a full route has already been laid with regard to the
    // obstacles.
    switch (layoutPolicy) {
    case Default:
        doLayout();
        return;
    case LastSegment:
        updateEndPoint(endPoint);
        break;
    case Scaling:
        transformToEndPoint(endPoint);
        break;
    }
    switch (collisionsPolicy) {
    case Rebuild:
        if (!intersectedItems(this).isEmpty()) {
            doLayout();
        }
        break;
    case PartialRebuild:
        updateOverlappedSections();
        break;
    case Ignore:
        break;
    }
}

void VEConnectionGraphicsItem::layoutInterfaceConnections(VEConnectionEndPointGraphicsItem *endPoint,
        LayoutPolicy layoutPolicy, CollisionsPolicy collisionsPolicy, bool includingNested)
{
    if (!endPoint) {
        return;
    }
    // A copy of the list with guarded pointers, so laying out one connection may change the end
    // point's list or destroy another connection.
    const QList<QPointer<VEConnectionGraphicsItem>> connections = endPoint->connectionItems();
    for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
        if (!connection) {
            continue;
        }
        // A connection with the same parent item as the end point lies inside the end point's box;
        // without includingNested it is left alone.
        if (includingNested || connection->parentItem() != endPoint->parentItem()) {
            connection->layoutConnection(endPoint, layoutPolicy, collisionsPolicy);
        }
    }
}

// The offset counts from the stored route, not from what is shown, so a caller passes the whole
// distance of the move at each step. A stored (0,0), (40,0) with offset (10,5) shows (10,5),
// (50,5). The model is not written.
void VEConnectionGraphicsItem::showStoredRouteMoved(const QPointF &offset)
{
    QList<QPointF> route = entity() ? topohelp::geom::polygon(entity()->coordinates()) : QList<QPointF>();
    if (route.size() < 2) {
        doLayout();
        return;
    }
    for (QPointF &point : route) {
        point += offset;
    }
    d->points = route;
    updateBoundingRect();
}

// endPoint only has to be one of the two ends; both ends are then set, whichever was passed. Null
// is let through quietly, which updateFromEntityMovedBy() relies on for ends that are gone. The
// bends stay put, so an end segment can become slanted: with (0,0), (50,0), (50,40) and the start
// moved to (0,10), the first segment runs from (0,10) to (50,0).
void VEConnectionGraphicsItem::updateEndPoint(const VEConnectionEndPointGraphicsItem *endPoint)
{
    if (!endPoint || d->points.size() < 2) {
        return;
    }
    if (endPoint != d->startItem && endPoint != d->endItem) {
        qWarning() << "Attempt to update from an unknown interface";
        return;
    }
    if (d->startItem) {
        d->points.first() = d->startItem->connectionEndPoint(this);
    }
    if (d->endItem) {
        d->points.last() = d->endItem->connectionEndPoint(this);
    }
    updateBoundingRect();
}

void VEConnectionGraphicsItem::transformToEndPoint(const VEConnectionEndPointGraphicsItem *endPoint)
{
    if (!endPoint || d->points.size() < 2) {
        return;
    }
    const QPointF moved = endPoint->connectionEndPoint(this);
    const QPointF rounded = roundedPoint(moved);
    if (rounded == roundedPoint(d->points.first()) && rounded == roundedPoint(d->points.last())) {
        return;
    }
    // Without bends there is nothing to stretch; moving the ends is enough.
    if (d->points.size() == 2) {
        updateEndPoint(endPoint);
        return;
    }

    // The stretch starts from the stored route and not from the shown one, so the distortions of
    // successive drag steps do not add up.
    QList<QPointF> stored = entity() ? topohelp::geom::polygon(entity()->coordinates()) : QList<QPointF>();
    // With no stored route to stretch, the shown one is reduced to a straight line between its
    // ends.
    if (stored.size() < 2) {
        stored.append(d->points.first());
        stored.append(d->points.last());
        d->points = stored;
        updateEndPoint(endPoint);
        return;
    }

    QPointF first;
    QPointF last;
    // The end that did not move keeps its place from the shown route, not from the stored one.
    if (endPoint == d->startItem) {
        first = moved;
        last = d->points.last();
    } else if (endPoint == d->endItem) {
        first = d->points.first();
        last = moved;
    } else {
        qWarning() << "Attempt to update from an unknown interface";
        return;
    }
    const QVector<QPointF> stretched = topohelp::geom::stretchedRoute(stored.toVector(), first, last);
    // No stretched route came out: the shown one stays as it is.
    if (stretched.isEmpty()) {
        return;
    }
    d->points = stretched.toList();
    updateEndPoint(endPoint);
}

void VEConnectionGraphicsItem::updateOverlappedSections()
{
    // A held grip works on these points, so they must not be exchanged under it.
    if (d->points.isEmpty() || d->gesture.gripHeld()) {
        return;
    }
    const QList<QGraphicsItem *> crossed = intersectedItems(this);
    // With no box in the way, only the points that simplifyPoints() finds needless are dropped.
    if (crossed.isEmpty()) {
        d->points = topohelp::geom::simplifyPoints(d->points);
        updateBoundingRect();
        return;
    }
    QList<QRectF> crossedRects;
    for (const QGraphicsItem *box : crossed) {
        crossedRects.append(box->sceneBoundingRect());
    }
    const QVector<QPointF> route = d->points.toVector();
    // The two sets of rectangles differ: the crossed boxes decide which sections are replaced,
    // while the obstacles are what the detours have to respect.
    d->points =
            topohelp::geom::detouredRoute(route, topohelp::geom::crossingSections(route, crossedRects), obstacleRects())
                    .toList();
    updateBoundingRect();
}

bool VEConnectionGraphicsItem::replaceInterface(
        VEConnectionEndPointGraphicsItem *oldEndPoint, VEConnectionEndPointGraphicsItem *newEndPoint)
{
    // Points at the member for the matching end, so the code below serves both. A null oldEndPoint
    // matches an end whose item is gone, the start before the end.
    QPointer<VEConnectionEndPointGraphicsItem> *slot = nullptr;
    if (oldEndPoint == d->startItem) {
        slot = &d->startItem;
    } else if (oldEndPoint == d->endItem) {
        slot = &d->endItem;
    } else {
        return false;
    }
    if (*slot) {
        (*slot)->removeConnection(this);
    }
    *slot = newEndPoint;
    if (newEndPoint) {
        newEndPoint->addConnection(this);
    }
    // Fits the route to the new end point; with a null one it does nothing and the points stay.
    transformToEndPoint(newEndPoint);
    return true;
}

// Changes the points only. The drawn path, the grips and graphicsPoints() follow with the next
// updateBoundingRect().
void VEConnectionGraphicsItem::simplify()
{
    d->points = topohelp::geom::simplifyPoints(d->points);
}

void VEConnectionGraphicsItem::initGripPoints()
{
    VEInteractiveObject::initGripPoints();
    GripPointsHandler *handler = gripPointsHandler();
    if (!handler) {
        return;
    }
    // One grip for each point of the route, both ends included; a route without points gets none
    // here.
    for (int i = 0; i < d->points.size(); ++i) {
        handler->createGripPoint(GripPoint::Absolute, -1);
    }
}

void VEConnectionGraphicsItem::updateGripPoints()
{
    if (d->gesture.placeGrips()) {
        VEInteractiveObject::updateGripPoints();
    }
}

GripPoint *VEConnectionGraphicsItem::gripPointByPos(const QList<GripPoint *> &grips, const QPointF &pos) const
{
    return d->gesture.gripPointByPos(grips, pos);
}

bool VEConnectionGraphicsItem::removeCollidedGrips(GripPoint *grip)
{
    return d->gesture.removeCollidedGrips(grip);
}

// Works in two passes over one list. first is taken without a comparison; the others are taken
// only if what is drawn differs from what is stored, so untouched routes are not laid out again.
void VEConnectionGraphicsItem::restoreStoredRoutes(
        const QList<VEConnectionEndPointGraphicsItem *> &endPoints, bool fitToEnds, VEConnectionGraphicsItem *first)
{
    QList<QPointer<VEConnectionGraphicsItem>> restored;
    if (first) {
        restored.append(first);
    }
    for (VEConnectionEndPointGraphicsItem *endPoint : endPoints) {
        const QList<QPointer<VEConnectionGraphicsItem>> connections =
                endPoint ? endPoint->connectionItems() : QList<QPointer<VEConnectionGraphicsItem>>();
        for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
            // A connection between two of the given end points turns up twice; contains() keeps it
            // in the list once.
            if (connection && connection->entity() && !restored.contains(connection)
                    && !topohelp::geom::comparePolygones(connection->graphicsPoints(),
                            topohelp::geom::polygon(connection->entity()->coordinates()))) {
                restored.append(connection);
            }
        }
    }
    // All show their stored routes before any is fitted: fitting one to an end that another
    // editor moved writes it, and the layout written with it takes what the scene shows of its
    // neighbours, which must not be the routes the gesture laid out on the way.
    for (const QPointer<VEConnectionGraphicsItem> &connection : qAsConst(restored)) {
        if (connection) {
            connection->showStoredRouteMoved(QPointF());
        }
    }
    for (const QPointer<VEConnectionGraphicsItem> &connection : qAsConst(restored)) {
        if (!connection || !connection->entity()) {
            continue;
        }
        // updateFromEntity() may write the fitted route to the model, whereas setPoints() writes
        // nothing there.
        if (fitToEnds) {
            connection->updateFromEntity();
        } else {
            connection->setPoints(topohelp::geom::polygon(connection->entity()->coordinates()));
        }
    }
}

void VEConnectionGraphicsItem::onManualMoveStart(GripPoint *grip, const QPointF &at)
{
    d->gesture.start(grip, at);
}

void VEConnectionGraphicsItem::onManualMoveProgress(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    d->gesture.moveStep(grip, from, to);
}

void VEConnectionGraphicsItem::onManualMoveFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt)
{
    d->gesture.finish(grip, pressedAt, releasedAt);
}

// Gives the new places of the connection and of both its end points, or an empty list if one of
// the three entities is missing, so that no partial change is handed out.
QList<std::pair<VEObject *, QList<QPointF>>> VEConnectionGraphicsItem::prepareChangeCoordinatesCommandParams() const
{
    VEObject *start = d->startItem ? d->startItem->entity() : nullptr;
    VEObject *end = d->endItem ? d->endItem->entity() : nullptr;
    if (!entity() || !start || !end) {
        return {};
    }
    QList<std::pair<VEObject *, QList<QPointF>>> params { { entity(), graphicsPoints() },
        { start, { d->startItem->scenePos() } }, { end, { d->endItem->scenePos() } } };
    // An end point carried by the drag takes its other connections along, so their drawn routes
    // belong to the same change. This connection is skipped, as it already heads the list.
    if (const VEConnectionEndPointGraphicsItem *carried = d->gesture.carriedWhileCommitting()) {
        const QList<QPointer<VEConnectionGraphicsItem>> connections = carried->connectionItems();
        for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
            if (connection && connection != this && connection->entity()) {
                params.append({ connection->entity(), connection->graphicsPoints() });
            }
        }
    }
    return params;
}

void VEConnectionGraphicsItem::onSelectionChanged(bool isSelected)
{
    // Starts from the colour handler's pen each time, so the factor does not build up: a width of
    // 2 becomes 3 when selected and is 2 again afterwards.
    QPen pen = colorHandler().pen();
    if (isSelected) {
        pen.setWidthF(pen.widthF() * kSelectedPenFactor);
        pen.setStyle(Qt::DotLine);
    } else {
        pen.setStyle(Qt::SolidLine);
    }
    d->pathItem->setPen(pen);
    VEInteractiveObject::onSelectionChanged(isSelected);
}

void VEConnectionGraphicsItem::applyColorScheme()
{
    VEInteractiveObject::applyColorScheme();
    // A selected connection keeps its dotted, wider pen; onSelectionChanged() fetches the pen anew
    // when the selection ends.
    if (!isSelected()) {
        d->pathItem->setPen(pen());
    }
}

void VEConnectionGraphicsItem::updateTextPosition()
{
    if (TextItem *text = textItem()) {
        text->setExplicitSize(boundingRect().size());
    }
}

bool VEConnectionGraphicsItem::isItemVisible() const
{
    return d->points.size() >= 2 && d->startItem && d->endItem && d->startItem->isVisible() && d->endItem->isVisible()
            && entity();
}

QList<QGraphicsItem *> intersectedItems(VEConnectionGraphicsItem *connection)
{
    QList<QGraphicsItem *> result;
    if (!connection || !connection->scene()) {
        return result;
    }
    const QList<QPointF> points = connection->points();
    QPainterPath polygonPath;
    // The scene treats the open path as closed, so this search can also return boxes that merely
    // lie in the area the route encloses. The check of the intersection points below drops them.
    polygonPath.addPolygon(QPolygonF(points.toVector()));
    const QList<QGraphicsItem *> items =
            connection->scene()->items(polygonPath, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : items) {
        if (!qobject_cast<VERectGraphicsItem *>(item->toGraphicsObject())) {
            continue;
        }
        // One meeting point is only a touch, as where a route starts on the border of its own box.
        // For a rectangle from (0,0) to (100,100), a route from (100,50) to (200,50) meets it once
        // and does not count; one from (-20,50) to (120,50) meets it at x = 0 and x = 100 and
        // does.
        if (topohelp::geom::intersectionPoints(item->sceneBoundingRect(), points).size() >= 2) {
            result.append(item);
        }
    }
    return result;
}

} // namespace ui
} // namespace shared
