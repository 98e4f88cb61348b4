/*
 * Finds point-by-point routes for connections between boxes, round a list of obstacle rectangles.
 * The geom functions are thin adapters: they pass the work to the search helpers and hand the
 * outcome back in Qt types, and those that take existingRects index them anew on each call.
 * ConnectionRouter instead keeps one obstacle list and one index across calls, and moveObstacle()
 * has to change both together. Its path() builds a stub at each end, searches between the stubs,
 * then simplifies the route or falls back to a straight line.
 */
#include "geometry/connection.h"

#include "geometry/detoursearch_p.h"
#include "geometry/obstacleindex_p.h"
#include "geometry/routinghelpers_p.h"
#include "geometry/stubsearch_p.h"

#include <QPolygonF>

#include <algorithm>
#include <vector>

namespace topohelp {
namespace geom {

using namespace detail;

QList<QPointF> path(const QList<QRectF> &existingRects, const QLineF &startDirection, const QLineF &endDirection)
{
    return stubRoute(ObstacleIndex(existingRects), startDirection, endDirection, true);
}

QList<QPointF> path(const QList<QRectF> &existingRects, const QPointF &startPos, const QPointF &endPos)
{
    const ObstacleIndex index(existingRects);
    DetourSearch search { index, endPos, {}, {}, 0, false };
    const Polyline result = detour(search, startPos, 0);
    // Whatever detour() returned is dropped once the search is marked exhausted, so the caller
    // gets an empty list and not part of a route.
    return search.exhausted ? QList<QPointF>() : toList(result);
}

QList<QPointF> findPath(const QList<QRectF> &existingRects, const QLineF &startDirection, const QLineF &endDirection,
        QRectF *intersectedRect)
{
    std::vector<int> scratch;
    return toList(
            elbowRoute(ObstacleIndex(existingRects, false), startDirection, endDirection, intersectedRect, &scratch));
}

QList<QList<QPointF>> findSubPath(
        const QRectF &itemRect, const QList<QPointF> &prevPoints, const QList<QPointF> &nextPoints, bool strict)
{
    QList<QList<QPointF>> result;
    // Only the last of nextPoints is used, as the target, and last() needs a list that is not
    // empty.
    if (nextPoints.isEmpty()) {
        return result;
    }
    Polyline buffer;
    forEachDetour(itemRect, toPolyline(prevPoints), nextPoints.last(), strict, false, &buffer,
            [&result](const Polyline &candidate) { result.append(toList(candidate)); });
    return result;
}

QList<QPointF> generateSegments(const QLineF &startDirection, const QLineF &endDirection)
{
    return toList(linesElbow(startDirection, endDirection));
}

QList<QList<QPointF>> generateSegments(const QPointF &startPoint, const QPointF &endPoint)
{
    QList<QList<QPointF>> result;
    for (const Polyline &elbow : pointElbows(startPoint, endPoint)) {
        result.append(toList(elbow));
    }
    return result;
}

QList<QPointF> sortedCorners(const QRectF &area, const QPointF &point1, const QPointF &point2)
{
    QList<QPointF> result;
    for (const QPointF &corner : cornersByDetour(area, point1, point2)) {
        result.append(corner);
    }
    return result;
}

QRectF getNearestIntersectedRect(
        const QList<QRectF> &existingRects, const QList<QPointF> &points, IntersectionType intersectionType)
{
    std::vector<int> scratch;
    return nearestHit(ObstacleIndex(existingRects, false), toPolyline(points), intersectionType, &scratch);
}

QList<QPointF> intersectionPoints(const QRectF &rect, const QPolygonF &polygon)
{
    QList<QPointF> points;
    if (rect.isNull() || polygon.isEmpty()) {
        return points;
    }
    // The polygon is not closed here: three points give two segments, and the edge back to the
    // first point counts only if that point is repeated at the end. A single point gives no
    // crossings.
    for (int i = 1; i < polygon.size(); ++i) {
        QPointF crossings[4];
        const int count = segmentCrossings(rect, QLineF(polygon.at(i - 1), polygon.at(i)), crossings);
        for (int k = 0; k < count; ++k) {
            points.append(crossings[k]);
        }
    }
    return points;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Before Qt 6 QPolygonF is built on QVector, a type apart from QList, so lists need this overload.
QList<QPointF> intersectionPoints(const QRectF &rect, const QList<QPointF> &polygon)
{
    return intersectionPoints(rect, QPolygonF(polygon.toVector()));
}
#endif

QList<QPointF> simplifyPoints(const QList<QPointF> &points)
{
    return simplified(points, false);
}

} // namespace geom

namespace connection {

struct ConnectionRouterPrivate {
    explicit ConnectionRouterPrivate(const QList<QRectF> &rects)
        : obstacles(rects)
        , index(obstacles)
    {
    }

    // Has to stay declared before index: members are initialised in declaration order, and index
    // is built from this member.
    QList<QRectF> obstacles;
    geom::ObstacleIndex index; // reads obstacles
};

ConnectionRouter::ConnectionRouter(const QList<QRectF> &obstacles)
    : d(std::make_unique<ConnectionRouterPrivate>(obstacles))
{
}

ConnectionRouter::~ConnectionRouter() = default;

const QList<QRectF> &ConnectionRouter::obstacles() const
{
    return d->obstacles;
}

void ConnectionRouter::moveObstacle(int i, const QRectF &rect)
{
    if (i < 0 || i >= d->obstacles.size()) {
        qWarning("ConnectionRouter::moveObstacle(): no obstacle %d", i);
        return;
    }
    // A copy, because the next line overwrites the entry and refile() still needs the old
    // rectangle.
    const QRectF before = d->obstacles.at(i);
    d->obstacles[i] = rect;
    d->index.refile(i, before);
}

QList<QPointF> ConnectionRouter::path(const QRectF &startRect, const QPointF &startPoint, const QRectF &endRect,
        const QPointF &endPoint, const QList<int> &ignored) const
{
    // QPointF::isNull() is true only when both coordinates are zero, so an interface exactly at
    // (0, 0) counts as not given, while (0, 5) is accepted.
    if (!startRect.isValid() || !endRect.isValid() || startPoint.isNull() || endPoint.isNull()) {
        return {};
    }

    const QLineF startStub = geom::ifaceSegment(startRect, startPoint, endPoint);
    const QLineF endStub = geom::ifaceSegment(endRect, endPoint, startPoint);
    if (startStub.isNull() || endStub.isNull()) {
        return {};
    }

    // A search that stalls gives a polyline that stops short of the end interface; such a
    // route would leave the connection dangling, so it falls back to the straight pair too.
    std::vector<int> left;
    // Indexes out of range are dropped, then the rest are sorted and made unique: with five
    // obstacles, {3, 1, 3, 9} becomes {1, 3}.
    for (const int i : ignored) {
        if (i >= 0 && i < d->obstacles.size()) {
            left.push_back(i);
        }
    }
    std::sort(left.begin(), left.end());
    left.erase(std::unique(left.begin(), left.end()), left.end());
    // The ignored set lives in the shared index, so this const method changes the router while it
    // runs, and calls on one router must not overlap. It is cleared straight after the search,
    // before either return.
    d->index.setIgnored(std::move(left));
    const QList<QPointF> route = geom::stubRoute(d->index, startStub, endStub, false);
    d->index.setIgnored({});
    // The size test also keeps last() off an empty route.
    if (route.size() >= 2 && route.last() == endPoint) {
        // Plain simplification drops the point after any segment shorter than 10 units, and
        // across such a step of the route that leaves a slanted segment.
        return geom::simplified(route, true);
    }
    // The straight pair takes no account of obstacles. An empty result therefore means unusable
    // input, not a failed search.
    return { startPoint, endPoint };
}

QList<QPointF> createConnectionPath(const ConnectionEnvInfo &info)
{
    // Checked before the index is built: an unusable request costs nothing.
    if (!info.startRect.isValid() || !info.endRect.isValid() || info.startPoint.isNull() || info.endPoint.isNull()) {
        return {};
    }
    return ConnectionRouter(info.obstacles).path(info.startRect, info.startPoint, info.endRect, info.endPoint);
}

} // namespace connection
} // namespace topohelp
