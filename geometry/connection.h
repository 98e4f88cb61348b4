#pragma once

#include "geometry/geometry.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QtGlobal>

#include <memory>

namespace topohelp {

// When a segment of a polyline counts as hitting an obstacle. The polyline's first and last
// points are its ends; crossing points are those of intersectionPoints for that one segment.
enum class IntersectionType
{
    Edge = 0, // crosses the border with a crossing point other than the ends
    Single = 1, // a crossing point other than the ends
    Multiple = 2, // two crossing points or more, ends included
};

namespace connection {

struct ConnectionEnvInfo {
    QRectF startRect;
    QPointF startPoint;
    QRectF endRect;
    QPointF endPoint;
    QList<QRectF> obstacles; // may hold startRect and endRect
};

// An axis-parallel polyline from startPoint to endPoint around the obstacles; the straight pair
// [startPoint, endPoint] when no route is found; empty when the request is unusable (a rectangle
// that is not valid, an end point at (0, 0)).
QList<QPointF> createConnectionPath(const ConnectionEnvInfo &info);

struct ConnectionRouterPrivate;

// Routes any number of connections among the same obstacles: the search index over them is
// built once, not once per route, and follows an obstacle that moves (moveObstacle) at the cost
// of that one obstacle. path() gives what createConnectionPath gives for the same rectangles,
// points and obstacles, the ignored ones left out of that list.
class ConnectionRouter
{
public:
    explicit ConnectionRouter(const QList<QRectF> &obstacles);
    ~ConnectionRouter();
    ConnectionRouter(const ConnectionRouter &) = delete;
    ConnectionRouter &operator=(const ConnectionRouter &) = delete;

    QList<QPointF> path(const QRectF &startRect, const QPointF &startPoint, const QRectF &endRect,
            const QPointF &endPoint, const QList<int> &ignored = {}) const;

    const QList<QRectF> &obstacles() const;
    // Obstacle i (an index into obstacles()) now covers rect.
    void moveObstacle(int i, const QRectF &rect);

private:
    std::unique_ptr<ConnectionRouterPrivate> const d;
};

} // namespace connection

namespace geom {

// Search from the start stub (s1 -> s2) to the end stub (e1 -> e2): a polyline from s1 to e1,
// a partial polyline from s1 when the search stalls, or empty. Every segment is axis-parallel.
// Work is bounded: a search that runs out of passes or partial polylines gives an empty list;
// ordinary diagrams, even of a thousand boxes, stay far below the bounds.
QList<QPointF> path(const QList<QRectF> &existingRects, const QLineF &startDirection, const QLineF &endDirection);

// A detour from startPos to endPos around the rectangles in its way, both points included;
// empty when none is found. Detours nested deeper than a bound count as failed, and a search
// that works out too many detours gives up with an empty result.
QList<QPointF> path(const QList<QRectF> &existingRects, const QPointF &startPos, const QPointF &endPos);

QList<QPointF> findPath(const QList<QRectF> &existingRects, const QLineF &startDirection, const QLineF &endDirection,
        QRectF *intersectedRect = nullptr);
QList<QList<QPointF>> findSubPath(
        const QRectF &itemRect, const QList<QPointF> &prevPoints, const QList<QPointF> &nextPoints, bool strict);
QList<QPointF> generateSegments(const QLineF &startDirection, const QLineF &endDirection);
QList<QList<QPointF>> generateSegments(const QPointF &startPoint, const QPointF &endPoint);
QList<QPointF> sortedCorners(const QRectF &area, const QPointF &point1, const QPointF &point2);
QRectF getNearestIntersectedRect(
        const QList<QRectF> &existingRects, const QList<QPointF> &points, IntersectionType intersectionType);
QList<QPointF> intersectionPoints(const QRectF &rect, const QPolygonF &polygon);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 5 keeps QPolygonF and QList<QPointF> apart; with Qt 6 the QPolygonF overload takes both.
QList<QPointF> intersectionPoints(const QRectF &rect, const QList<QPointF> &polygon);
#endif
QList<QPointF> simplifyPoints(const QList<QPointF> &points);

} // namespace geom
} // namespace topohelp
