#include "scene/veconnectiongraphicsitem.h"

#include "commands/geometrychangenotifier.h"
#include "entitycore/veobject.h"
#include "geometry/connection.h"
#include "geometry/geometry.h"
#include "geometry/overlappedsections.h"
#include "geometry/routestretch.h"
#include "scene/fuzzycompare.h"
#include "scene/graphicsscenebase.h"
#include "scene/graphicsviewutils.h"
#include "scene/grippointshandler.h"
#include "scene/routingobstacles.h"
#include "scene/textitem.h"
#include "scene/veconnectionendpointgraphicsitem.h"
#include "scene/verectgraphicsitem.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainterPathStroker>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace shared {
namespace ui {

namespace {

constexpr qreal kHitWidth = 10.0;
constexpr qreal kSelectedPenFactor = 1.5;

bool samePoint(const QPointF &first, const QPointF &second)
{
    return fuzzyEqual(first.x(), second.x()) && fuzzyEqual(first.y(), second.y());
}

QPointF roundedPoint(const QPointF &point)
{
    return QPointF(std::round(point.x()), std::round(point.y()));
}

// The axis a line from a neighbour to a released bend lies on or snaps to (within the 10
// degrees a release aligns by): Qt::Horizontal, Qt::Vertical, or 0 for neither.
int snappedAxis(QLineF line)
{
    if (line.isNull()) {
        return 0;
    }
    if (line.dy() == 0 || line.dx() == 0 || topohelp::geom::alignedLine(line, 10)) {
        return qAbs(line.dx()) >= qAbs(line.dy()) ? Qt::Horizontal : Qt::Vertical;
    }
    return 0;
}

// Whether a grip dragged since its first move is still held: one whose release never came (its
// item taken away with the press) holds nothing once the press has ended.
bool gripHeld(bool draggedSinceFirstMove, const QGraphicsScene *scene)
{
    const auto *base = qobject_cast<const GraphicsSceneBase *>(scene);
    return draggedSinceFirstMove && base && base->mousePressed();
}

} // namespace

VEConnectionGraphicsItem::GraphicsPathItem::GraphicsPathItem(QGraphicsItem *parent)
    : QGraphicsPathItem(parent)
{
}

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
    bool keepRoute = true;
    QList<QPointF> points;
    QPointer<VEConnectionEndPointGraphicsItem> startItem;
    QPointer<VEConnectionEndPointGraphicsItem> endItem;
    // Set while a release commits: the end point carried along, whose other connections were
    // re-routed with it and go into the same command.
    QPointer<VEConnectionEndPointGraphicsItem> carried;
    // Set while an end grip's drag carries the end point along, until the release.
    QPointer<VEConnectionEndPointGraphicsItem> dragged;
    // Set from a grip's first move to its release: each grip stands for a point of the route,
    // so a layout asked for meanwhile moves the ends only. The release routes anew.
    bool gripDragged = false;
    // The grip held since its first move and the point of the route it stands for: another
    // editor may give the route more points or fewer meanwhile, and the grips are rebuilt round
    // it, so that an end grip still carries its end. Not owned (the handler owns its grips):
    // looked up among the handler's grips before use.
    GripPoint *heldGrip = nullptr;
    enum HeldPoint
    {
        HeldStart,
        HeldEnd,
        HeldBend,
    } heldPoint = HeldBend;
    VEConnectionGraphicsItem::GraphicsPathItem *pathItem = nullptr; // child item
};

VEConnectionGraphicsItem::VEConnectionGraphicsItem(VEObject *entity, VEConnectionEndPointGraphicsItem *startItem,
        VEConnectionEndPointGraphicsItem *endItem, QGraphicsItem *parent)
    : VEInteractiveObject(entity, parent)
    , d(std::make_unique<VEConnectionGraphicsItemPrivate>())
{
    d->startItem = startItem;
    d->endItem = endItem;
    d->pathItem = new GraphicsPathItem(this);
}

VEConnectionGraphicsItem::~VEConnectionGraphicsItem()
{
    // Removed mid-drag: no release will put the carried end point back, nor the routes that
    // followed it, and the model must not take them from where the mouse left them.
    if (d->dragged) {
        d->dragged->showStoredPosition();
        const QList<QPointer<VEConnectionGraphicsItem>> connections = d->dragged->connectionItems();
        for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
            if (connection && connection != this) {
                connection->updateFromEntity();
            }
        }
    }
    d->points.clear();
    updateInterfaceConnectionsReference(RemoveReference);
}

void VEConnectionGraphicsItem::init()
{
    VEInteractiveObject::init();
    updateInterfaceConnectionsReference(AddReference);
}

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

QRectF VEConnectionGraphicsItem::boundingRect() const
{
    return d->pathItem->boundingRect();
}

QPainterPath VEConnectionGraphicsItem::shape() const
{
    return d->pathItem->shape();
}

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

bool VEConnectionGraphicsItem::doLayout()
{
    VEConnectionEndPointGraphicsItem *start = d->startItem;
    VEConnectionEndPointGraphicsItem *end = d->endItem;
    if (!start || !end || !start->isVisible() || !end->isVisible()) {
        setVisible(false);
        return false;
    }
    if (d->keepRoute && !d->points.isEmpty()) {
        return false;
    }

    if (gripHeld(d->gripDragged, scene()) && d->points.size() >= 2) {
        updateEndPoint(start);
        return false;
    }

    const QList<QPointF> before = d->points;
    VERectGraphicsItem *startBox = start->targetItem();
    VERectGraphicsItem *endBox = end->targetItem();
    if (scene() && startBox && endBox) {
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
    for (VEConnectionEndPointGraphicsItem *endPoint : { start, end }) {
        if (endPoint->entity() && endPoint->entity()->coordinates().isEmpty()) {
            endPoint->doLayout();
        }
    }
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
        if (!gripHeld(d->gripDragged, scene()) && !topohelp::geom::comparePolygones(d->points, stored)) {
            // Fitting a stored route to its end points is no user change: no undo step.
            object->setCoordinates(topohelp::geom::coordinates(d->points));
        }
    }
    updateVisibility();
    d->keepRoute = false;
}

void VEConnectionGraphicsItem::layoutConnection(
        VEConnectionEndPointGraphicsItem *endPoint, LayoutPolicy layoutPolicy, CollisionsPolicy collisionsPolicy)
{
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
    const QList<QPointer<VEConnectionGraphicsItem>> connections = endPoint->connectionItems();
    for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
        if (!connection) {
            continue;
        }
        if (includingNested || connection->parentItem() != endPoint->parentItem()) {
            connection->layoutConnection(endPoint, layoutPolicy, collisionsPolicy);
        }
    }
}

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
    if (d->points.size() == 2) {
        updateEndPoint(endPoint);
        return;
    }

    QList<QPointF> stored = entity() ? topohelp::geom::polygon(entity()->coordinates()) : QList<QPointF>();
    if (stored.size() < 2) {
        stored.append(d->points.first());
        stored.append(d->points.last());
        d->points = stored;
        updateEndPoint(endPoint);
        return;
    }

    QPointF first;
    QPointF last;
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
    if (stretched.isEmpty()) {
        return;
    }
    d->points = stretched.toList();
    updateEndPoint(endPoint);
}

void VEConnectionGraphicsItem::updateOverlappedSections()
{
    if (d->points.isEmpty() || gripHeld(d->gripDragged, scene())) {
        return;
    }
    const QList<QGraphicsItem *> crossed = intersectedItems(this);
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
    d->points =
            topohelp::geom::detouredRoute(route, topohelp::geom::crossingSections(route, crossedRects), obstacleRects())
                    .toList();
    updateBoundingRect();
}

bool VEConnectionGraphicsItem::replaceInterface(
        VEConnectionEndPointGraphicsItem *oldEndPoint, VEConnectionEndPointGraphicsItem *newEndPoint)
{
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
    transformToEndPoint(newEndPoint);
    return true;
}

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
    for (int i = 0; i < d->points.size(); ++i) {
        handler->createGripPoint(GripPoint::Absolute, -1);
    }
}

void VEConnectionGraphicsItem::updateGripPoints()
{
    GripPointsHandler *handler = gripPointsHandler();
    const QList<QPointF> drawn = graphicsPoints();
    if (!handler || drawn.isEmpty()) {
        return;
    }
    // One grip per point of the polyline, a point equal to the one before it included (the
    // drawn path leaves it out): a grip dragged onto its neighbour stays with the mouse. Shifted
    // by what the item moved with its parent since it was drawn.
    QList<QPointF> points = drawn;
    if (!d->points.isEmpty()) {
        const QPointF shift = drawn.first() - d->points.first();
        points.clear();
        for (const QPointF &point : qAsConst(d->points)) {
            points.append(point + shift);
        }
    }
    keepHeldGrip(points.size());
    const QList<GripPoint *> grips = handler->gripPoints();
    // Surplus grips go from the end down, so that the indexes of the others stay.
    for (int i = grips.size() - 1; i >= points.size(); --i) {
        handler->removeGripPoint(grips.at(i));
    }
    for (int i = 0; i < points.size(); ++i) {
        if (i >= grips.size()) {
            handler->setGripPointPos(handler->createGripPoint(GripPoint::Absolute, -1), points.at(i));
        } else {
            handler->setGripPointPos(grips.at(i), points.at(i));
        }
    }
    VEInteractiveObject::updateGripPoints();
}

void VEConnectionGraphicsItem::keepHeldGrip(int pointCount)
{
    GripPointsHandler *handler = gripPointsHandler();
    GripPoint *held = d->heldGrip;
    if (!handler || !held || !gripHeld(d->gripDragged, scene())) {
        return;
    }
    int index = handler->gripPoints().indexOf(held);
    if (index < 0 || handler->gripPoints().size() == pointCount) {
        return;
    }
    int target = index;
    switch (d->heldPoint) {
    case VEConnectionGraphicsItemPrivate::HeldStart:
        target = 0;
        break;
    case VEConnectionGraphicsItemPrivate::HeldEnd:
        target = pointCount - 1;
        break;
    case VEConnectionGraphicsItemPrivate::HeldBend:
        if (index > pointCount - 2) {
            // The bend it stood for is gone: the drag ends here, with nothing to store, as a
            // release would end it. Deleting the grip ends the mouse grab.
            d->heldGrip = nullptr;
            d->gripDragged = false;
            setInteractionMode(None);
            handler->removeGripPoint(held);
            return;
        }
        break;
    }
    // Grips are added or removed next to the held one until it stands at its point's index.
    while (index > target && index > 0) {
        handler->removeGripPoint(handler->gripPoints().at(index - 1));
        --index;
    }
    while (index < target) {
        handler->createGripPoint(GripPoint::Absolute, index);
        ++index;
    }
}

GripPoint *VEConnectionGraphicsItem::gripPointByPos(const QList<GripPoint *> &grips, const QPointF &pos) const
{
    for (GripPoint *grip : grips) {
        if (grip && grip->sceneBoundingRect().contains(pos)) {
            return grip;
        }
    }
    return nullptr;
}

bool VEConnectionGraphicsItem::removeCollidedGrips(GripPoint *grip)
{
    GripPointsHandler *handler = gripPointsHandler();
    if (!handler) {
        return false;
    }
    const QList<GripPoint *> grips = handler->gripPoints();
    const int i = grips.indexOf(grip);
    if (i < 0) {
        return false;
    }
    int j = -1;
    const QRectF gripRect = grip->sceneBoundingRect();
    for (int k = 0; k < grips.size(); ++k) {
        if (k != i && grips.at(k)->sceneBoundingRect().intersects(gripRect)) {
            j = k;
            break;
        }
    }
    if (j < 0) {
        return false;
    }
    const int from = j < i ? j : i + 1;
    const int to = j < i ? i - 1 : j;
    // A polyline needs two points at least.
    if (d->points.size() - (to - from + 1) < 2) {
        return false;
    }
    for (int k = to; k >= from; --k) {
        if (k < d->points.size()) {
            d->points.removeAt(k);
        }
        handler->removeGripPoint(grips.at(k));
    }
    return true;
}

int VEConnectionGraphicsItem::gripIndex(GripPoint **grip, const QPointF &pos) const
{
    GripPointsHandler *handler = gripPointsHandler();
    if (!handler) {
        return -1;
    }
    const QList<GripPoint *> grips = handler->gripPoints();
    if (!*grip) {
        *grip = gripPointByPos(grips, pos);
    }
    const int index = *grip ? grips.indexOf(*grip) : -1;
    return index < d->points.size() ? index : -1;
}

void VEConnectionGraphicsItem::restoreFromEntity()
{
    const auto showsOtherRoute = [](const VEConnectionGraphicsItem *connection) {
        return connection && connection->entity()
                && !topohelp::geom::comparePolygones(
                        connection->graphicsPoints(), topohelp::geom::polygon(connection->entity()->coordinates()));
    };
    // A grip brought back to its press point leaves this route as stored, but the interface it
    // carried took its other connections along on the way.
    bool moved = showsOtherRoute(this);
    for (const VEConnectionEndPointGraphicsItem *endPoint : { d->startItem.data(), d->endItem.data() }) {
        const QList<QPointer<VEConnectionGraphicsItem>> connections =
                endPoint ? endPoint->connectionItems() : QList<QPointer<VEConnectionGraphicsItem>>();
        moved = moved || std::any_of(connections.cbegin(), connections.cend(), [&](const auto &c) {
            return showsOtherRoute(c.data());
        });
    }
    if (moved) {
        for (VEConnectionEndPointGraphicsItem *endPoint : { d->startItem.data(), d->endItem.data() }) {
            if (endPoint) {
                endPoint->showStoredPosition();
            }
        }
        // An end point carried along took its other connections with it.
        restoreStoredRoutes({ d->startItem.data(), d->endItem.data() }, true, this);
    }
}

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
        if (fitToEnds) {
            connection->updateFromEntity();
        } else {
            connection->setPoints(topohelp::geom::polygon(connection->entity()->coordinates()));
        }
    }
}

void VEConnectionGraphicsItem::onManualMoveStart(GripPoint *grip, const QPointF &at)
{
    if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        return;
    }
    const int i = gripIndex(&grip, at);
    if (i < 0) {
        return;
    }
    d->points.insert(i, at);
    GripPointsHandler *handler = gripPointsHandler();
    GripPoint *added = handler->createGripPoint(grip->location(), i);
    handler->setGripPointPos(added, at);
    // The pressed grip stays on top and takes the drag.
    added->stackBefore(grip);
    updateBoundingRect();
}

void VEConnectionGraphicsItem::onManualMoveProgress(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    int i = gripIndex(&grip, from);
    if (i < 0) {
        return;
    }
    d->points[i] = to;
    d->gripDragged = true;
    if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        if (grip && removeCollidedGrips(grip)) {
            i = gripPointsHandler()->gripPoints().indexOf(grip);
        }
        const int last = gripPointsHandler()->gripPoints().size() - 1;
        d->heldGrip = grip;
        d->heldPoint = i == 0 ? VEConnectionGraphicsItemPrivate::HeldStart
                : i == last   ? VEConnectionGraphicsItemPrivate::HeldEnd
                              : VEConnectionGraphicsItemPrivate::HeldBend;
        VEConnectionEndPointGraphicsItem *carried = nullptr;
        if (i == 0 && d->startItem) {
            carried = d->startItem;
        } else if (i == last && d->endItem) {
            carried = d->endItem;
        }
        d->dragged = carried;
        if (carried && carried->parentItem()) {
            carried->setPos(carried->parentItem()->mapFromScene(to));
            // Not this connection: a new route could have fewer points than grips and take the
            // dragged grip with the surplus. The release routes it anew.
            const QList<QPointer<VEConnectionGraphicsItem>> connections = carried->connectionItems();
            for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
                if (connection && connection != this && connection->parentItem() != carried->parentItem()) {
                    connection->layoutConnection(carried, Default, Ignore);
                }
            }
        }
    }
    updateBoundingRect();
}

void VEConnectionGraphicsItem::onManualMoveFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt)
{
    d->dragged.clear();
    d->gripDragged = false;
    d->heldGrip = nullptr;
    // A grip reports its press point as it was, its release point on the grid.
    if (samePoint(graphicsviewutils::snappedPoint(scene(), pressedAt), releasedAt)) {
        // Nothing to commit; a drag that came back must not leave the scene unlike the model.
        restoreFromEntity();
        return;
    }
    const int i = gripIndex(&grip, releasedAt);
    if (i < 0) {
        return;
    }
    QPointF p = releasedAt;
    const int last = d->points.size() - 1;
    if (i > 0 && i < last) {
        const QPointF previous = d->points.at(i - 1);
        const QPointF next = d->points.at(i + 1);
        const int towardsPrevious = snappedAxis(QLineF(previous, p));
        const int towardsNext = snappedAxis(QLineF(next, p));
        if (towardsPrevious != 0 && towardsNext != 0 && towardsPrevious != towardsNext) {
            // Near the axes of both neighbours: turning one line after the other would tilt
            // the first again by the second's turn, so the corner is taken from both at once.
            p = towardsPrevious == Qt::Vertical ? QPointF(previous.x(), next.y()) : QPointF(next.x(), previous.y());
        } else {
            QLineF toPrevious(previous, p);
            if (topohelp::geom::alignedLine(toPrevious, 10)) {
                p = toPrevious.p2();
            }
            QLineF toNext(next, p);
            if (topohelp::geom::alignedLine(toNext, 10)) {
                p = toNext.p2();
            }
        }
    }
    d->points[i] = p;

    const int lastGrip = gripPointsHandler()->gripPoints().size() - 1;
    VEConnectionEndPointGraphicsItem *carried = nullptr;
    if (i == 0 && d->startItem) {
        carried = d->startItem;
    } else if (i == lastGrip && d->endItem) {
        carried = d->endItem;
    }
    if (carried) {
        // As an interface released by itself: onto its box's border and off its neighbours.
        carried->doLayout();
        layoutInterfaceConnections(carried, Default, Rebuild, true);
    } else {
        updateOverlappedSections();
    }
    updateBoundingRect();
    d->carried = carried;
    updateEntity();
    d->carried.clear();
}

QList<std::pair<VEObject *, QList<QPointF>>> VEConnectionGraphicsItem::prepareChangeCoordinatesCommandParams() const
{
    VEObject *start = d->startItem ? d->startItem->entity() : nullptr;
    VEObject *end = d->endItem ? d->endItem->entity() : nullptr;
    if (!entity() || !start || !end) {
        return {};
    }
    QList<std::pair<VEObject *, QList<QPointF>>> params { { entity(), graphicsPoints() },
        { start, { d->startItem->scenePos() } }, { end, { d->endItem->scenePos() } } };
    if (d->carried) {
        const QList<QPointer<VEConnectionGraphicsItem>> connections = d->carried->connectionItems();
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
    polygonPath.addPolygon(QPolygonF(points.toVector()));
    const QList<QGraphicsItem *> items =
            connection->scene()->items(polygonPath, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : items) {
        if (!qobject_cast<VERectGraphicsItem *>(item->toGraphicsObject())) {
            continue;
        }
        if (topohelp::geom::intersectionPoints(item->sceneBoundingRect(), points).size() >= 2) {
            result.append(item);
        }
    }
    return result;
}

} // namespace ui
} // namespace shared
