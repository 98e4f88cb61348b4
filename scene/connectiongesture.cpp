#include "scene/connectiongesture.h"

#include "entitycore/veobject.h"
#include "geometry/geometry.h"
#include "scene/fuzzycompare.h"
#include "scene/graphicsscenebase.h"
#include "scene/graphicsviewutils.h"
#include "scene/grippointshandler.h"
#include "scene/veconnectionendpointgraphicsitem.h"
#include "scene/veconnectiongraphicsitem.h"

#include <QGuiApplication>
#include <QLineF>

#include <algorithm>

namespace shared {
namespace ui {

namespace {

bool samePoint(const QPointF &first, const QPointF &second)
{
    return fuzzyEqual(first.x(), second.x()) && fuzzyEqual(first.y(), second.y());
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

} // namespace

ConnectionGesture::ConnectionGesture(VEConnectionGraphicsItem *connection, QList<QPointF> *route)
    : m_connection(connection)
    , m_route(route)
{
}

bool ConnectionGesture::gripHeld() const
{
    if (!m_gripDragged) {
        return false;
    }
    // One whose release never came (its item taken away with the press) holds nothing once the
    // press has ended.
    const auto *base = qobject_cast<const GraphicsSceneBase *>(m_connection->scene());
    return base && base->mousePressed();
}

void ConnectionGesture::start(GripPoint *grip, const QPointF &at)
{
    if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        return;
    }
    const int i = gripIndex(&grip, at);
    if (i < 0) {
        return;
    }
    m_route->insert(i, at);
    GripPointsHandler *handler = m_connection->gripPointsHandler();
    GripPoint *added = handler->createGripPoint(grip->location(), i);
    handler->setGripPointPos(added, at);
    // The pressed grip stays on top and takes the drag.
    added->stackBefore(grip);
    m_connection->updateBoundingRect();
}

void ConnectionGesture::moveStep(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    int i = gripIndex(&grip, from);
    if (i < 0) {
        return;
    }
    (*m_route)[i] = to;
    m_gripDragged = true;
    if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        if (grip && removeCollidedGrips(grip)) {
            i = m_connection->gripPointsHandler()->gripPoints().indexOf(grip);
        }
        const int last = m_connection->gripPointsHandler()->gripPoints().size() - 1;
        m_heldGrip = grip;
        m_heldPoint = i == 0 ? HeldStart : i == last ? HeldEnd : HeldBend;
        VEConnectionEndPointGraphicsItem *carried = nullptr;
        if (i == 0 && m_connection->startItem()) {
            carried = m_connection->startItem();
        } else if (i == last && m_connection->endItem()) {
            carried = m_connection->endItem();
        }
        m_dragged = carried;
        if (carried && carried->parentItem()) {
            carried->setPos(carried->parentItem()->mapFromScene(to));
            // Not this connection: a new route could have fewer points than grips and take the
            // dragged grip with the surplus. The release routes it anew.
            const QList<QPointer<VEConnectionGraphicsItem>> connections = carried->connectionItems();
            for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
                if (connection && connection != m_connection && connection->parentItem() != carried->parentItem()) {
                    connection->layoutConnection(
                            carried, VEConnectionGraphicsItem::Default, VEConnectionGraphicsItem::Ignore);
                }
            }
        }
    }
    m_connection->updateBoundingRect();
}

void ConnectionGesture::finish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt)
{
    m_dragged.clear();
    m_gripDragged = false;
    m_heldGrip = nullptr;
    // A grip reports its press point as it was, its release point on the grid.
    if (samePoint(graphicsviewutils::snappedPoint(m_connection->scene(), pressedAt), releasedAt)) {
        // Nothing to commit; a drag that came back must not leave the scene unlike the model.
        restoreFromEntity();
        return;
    }
    const int i = gripIndex(&grip, releasedAt);
    if (i < 0) {
        return;
    }
    QList<QPointF> &points = *m_route;
    QPointF p = releasedAt;
    const int last = points.size() - 1;
    if (i > 0 && i < last) {
        const QPointF previous = points.at(i - 1);
        const QPointF next = points.at(i + 1);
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
    points[i] = p;

    const int lastGrip = m_connection->gripPointsHandler()->gripPoints().size() - 1;
    VEConnectionEndPointGraphicsItem *carried = nullptr;
    if (i == 0 && m_connection->startItem()) {
        carried = m_connection->startItem();
    } else if (i == lastGrip && m_connection->endItem()) {
        carried = m_connection->endItem();
    }
    if (carried) {
        // As an interface released by itself: onto its box's border and off its neighbours.
        carried->doLayout();
        VEConnectionGraphicsItem::layoutInterfaceConnections(
                carried, VEConnectionGraphicsItem::Default, VEConnectionGraphicsItem::Rebuild, true);
    } else {
        m_connection->updateOverlappedSections();
    }
    m_connection->updateBoundingRect();
    m_carried = carried;
    m_connection->updateEntity();
    m_carried.clear();
}

VEConnectionEndPointGraphicsItem *ConnectionGesture::carriedWhileCommitting() const
{
    return m_carried;
}

void ConnectionGesture::takeBackDraggedEnd()
{
    if (!m_dragged) {
        return;
    }
    m_dragged->showStoredPosition();
    const QList<QPointer<VEConnectionGraphicsItem>> connections = m_dragged->connectionItems();
    for (const QPointer<VEConnectionGraphicsItem> &connection : connections) {
        if (connection && connection != m_connection) {
            connection->updateFromEntity();
        }
    }
}

bool ConnectionGesture::placeGrips()
{
    GripPointsHandler *handler = m_connection->gripPointsHandler();
    const QList<QPointF> drawn = m_connection->graphicsPoints();
    if (!handler || drawn.isEmpty()) {
        return false;
    }
    // One grip per point of the polyline, a point equal to the one before it included (the
    // drawn path leaves it out): a grip dragged onto its neighbour stays with the mouse. Shifted
    // by what the item moved with its parent since it was drawn.
    QList<QPointF> points = drawn;
    if (!m_route->isEmpty()) {
        const QPointF shift = drawn.first() - m_route->first();
        points.clear();
        for (const QPointF &point : qAsConst(*m_route)) {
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
    return true;
}

void ConnectionGesture::keepHeldGrip(int pointCount)
{
    GripPointsHandler *handler = m_connection->gripPointsHandler();
    GripPoint *held = m_heldGrip;
    if (!handler || !held || !gripHeld()) {
        return;
    }
    int index = handler->gripPoints().indexOf(held);
    if (index < 0 || handler->gripPoints().size() == pointCount) {
        return;
    }
    int target = index;
    switch (m_heldPoint) {
    case HeldStart:
        target = 0;
        break;
    case HeldEnd:
        target = pointCount - 1;
        break;
    case HeldBend:
        if (index > pointCount - 2) {
            // The bend it stood for is gone: the drag ends here, with nothing to store, as a
            // release would end it. Deleting the grip ends the mouse grab.
            m_heldGrip = nullptr;
            m_gripDragged = false;
            m_connection->setInteractionMode(VEConnectionGraphicsItem::None);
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

GripPoint *ConnectionGesture::gripPointByPos(const QList<GripPoint *> &grips, const QPointF &pos) const
{
    for (GripPoint *grip : grips) {
        if (grip && grip->sceneBoundingRect().contains(pos)) {
            return grip;
        }
    }
    return nullptr;
}

bool ConnectionGesture::removeCollidedGrips(GripPoint *grip)
{
    GripPointsHandler *handler = m_connection->gripPointsHandler();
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
    if (m_route->size() - (to - from + 1) < 2) {
        return false;
    }
    for (int k = to; k >= from; --k) {
        if (k < m_route->size()) {
            m_route->removeAt(k);
        }
        handler->removeGripPoint(grips.at(k));
    }
    return true;
}

int ConnectionGesture::gripIndex(GripPoint **grip, const QPointF &pos) const
{
    GripPointsHandler *handler = m_connection->gripPointsHandler();
    if (!handler) {
        return -1;
    }
    const QList<GripPoint *> grips = handler->gripPoints();
    if (!*grip) {
        *grip = gripPointByPos(grips, pos);
    }
    const int index = *grip ? grips.indexOf(*grip) : -1;
    return index < m_route->size() ? index : -1;
}

void ConnectionGesture::restoreFromEntity()
{
    const auto showsOtherRoute = [](const VEConnectionGraphicsItem *connection) {
        return connection && connection->entity()
                && !topohelp::geom::comparePolygones(
                        connection->graphicsPoints(), topohelp::geom::polygon(connection->entity()->coordinates()));
    };
    // A grip brought back to its press point leaves this route as stored, but the interface it
    // carried took its other connections along on the way.
    bool moved = showsOtherRoute(m_connection);
    for (const VEConnectionEndPointGraphicsItem *endPoint : { m_connection->startItem(), m_connection->endItem() }) {
        const QList<QPointer<VEConnectionGraphicsItem>> connections =
                endPoint ? endPoint->connectionItems() : QList<QPointer<VEConnectionGraphicsItem>>();
        moved = moved || std::any_of(connections.cbegin(), connections.cend(), [&](const auto &c) {
            return showsOtherRoute(c.data());
        });
    }
    if (moved) {
        for (VEConnectionEndPointGraphicsItem *endPoint : { m_connection->startItem(), m_connection->endItem() }) {
            if (endPoint) {
                endPoint->showStoredPosition();
            }
        }
        // An end point carried along took its other connections with it.
        VEConnectionGraphicsItem::restoreStoredRoutes(
                { m_connection->startItem(), m_connection->endItem() }, true, m_connection);
    }
}

} // namespace ui
} // namespace shared
