#pragma once

#include "geometry/geometry.h"
#include "geometry/geometry_p.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// Building blocks shared by the route searches: bounds, polylines, border crossings, elbows.
namespace topohelp {
namespace geom {
namespace detail {

// The stub search gives up (empty result) beyond these bounds, so that no input makes it run
// without end. Routes across a thousand boxes need up to about 17 passes and 1,500 kept
// partial routes; a search that stalls is run again plainly, and that one can reach them.
constexpr int kMaxSearchPasses = 64;
constexpr int kMaxPartialPolylines = 16384; // kept over all passes of one search
// Point-to-point detours: nesting depth, and distinct detours worked out per search. A branch
// cut at the depth bound counts as a detour that failed, so the others can still give a route;
// only running out of detours empties the result.
constexpr int kMaxDetourDepth = 32;
constexpr int kMaxDetourCalls = 16384;

// Distance kept between a detour and the obstacle it goes around.
constexpr qreal kClearance = 16.0;
// simplifyPoints drops the point after a segment shorter than this.
constexpr qreal kMinSegmentLength = 10.0;
constexpr int kStraightTolerance = 4; // degrees
constexpr qreal kZeroLength = 1e-12;

// Working polylines are vectors: a Qt 5 QList allocates every QPointF on its own, and the
// search builds tens of thousands of polylines.
using Polyline = QVector<QPointF>;

Polyline toPolyline(const QList<QPointF> &points);
QList<QPointF> toList(const Polyline &points);
qreal polylineLength(const Polyline &points);
// Coordinates compare as points do: plain qFuzzyCompare never takes 0 as equal to anything else.
// Inline, as the route search asks millions of times, mostly of equal values.
inline bool sameCoordinate(qreal a, qreal b)
{
    if (a == b) {
        return std::isfinite(a); // as qFuzzyCompare, which takes no infinity as equal to itself
    }
    return (a == 0 || b == 0) ? qFuzzyIsNull(a - b) : qFuzzyCompare(a, b);
}
bool isOrthogonal(const Polyline &points);
bool samePolyline(const Polyline &a, const Polyline &b);
// Crossing points of one segment with the border, in the order of intersectionPoints.
int segmentCrossings(const QRectF &rect, const QLineF &segment, QPointF *points);
int crossingCount(const QRectF &rect, const Polyline &points);
// Slack added around bounds so that rounding in the exact test can never cut a crossing off.
inline qreal boundsSlack(qreal a, qreal b, qreal c, qreal d)
{
    return 1.0 + 1e-9 * (qAbs(a) + qAbs(b) + qAbs(c) + qAbs(d));
}
// As intersects(rect, line) for many lines against one rectangle: a route search asks millions
// of times, nearly always of lines far off, which the inline part rules out.
class BorderTest
{
public:
    explicit BorderTest(const QRectF &rect)
        : m_rect(rect)
        , m_bounds(rect.width() < 0 || rect.height() < 0 ? rect.normalized() : rect)
        , m_null(rect.isNull())
    {
    }

    bool crosses(const QLineF &line) const
    {
        if (m_null) {
            return false;
        }
        const qreal minX = qMin(line.x1(), line.x2());
        const qreal maxX = qMax(line.x1(), line.x2());
        const qreal minY = qMin(line.y1(), line.y2());
        const qreal maxY = qMax(line.y1(), line.y2());
        const qreal slack = boundsSlack(minX, maxX, minY, maxY);
        if (maxX < m_bounds.left() - slack || minX > m_bounds.right() + slack || maxY < m_bounds.top() - slack
                || minY > m_bounds.bottom() + slack) {
            return false;
        }
        // A null line crosses nothing; asked only here, as it is dearer than the bounds.
        return !line.isNull() && crossesNear(line);
    }

private:
    bool crossesNear(const QLineF &line) const;

    QRectF m_rect;
    QRectF m_bounds; // normalised
    bool m_null;
};

// As intersects(rect, line), but a line that stays clear of the rectangle is ruled out first.
inline bool crossesBorder(const QRectF &rect, const QLineF &line)
{
    return BorderTest(rect).crosses(line);
}
bool crossesBorder(const QRectF &rect, const Polyline &points);
bool isFinite(const QRectF &rect);
// See generateSegments of two lines; writes up to four points, returns how many.
int linesElbow(const QLineF &startDirection, const QLineF &endDirection, QPointF *points);
Polyline linesElbow(const QLineF &startDirection, const QLineF &endDirection);
QVector<Polyline> pointElbows(const QPointF &startPoint, const QPointF &endPoint);
std::array<QPointF, 4> cornersByDetour(const QRectF &area, const QPointF &point1, const QPointF &point2);
// The same order as indices into top-left, top-right, bottom-left, bottom-right.
std::array<int, 4> cornerOrder(const QRectF &area, const QPointF &point1, const QPointF &point2);
// The same with the area's corners and their distances to point2 worked out already.
std::array<int, 4> cornerOrder(
        const std::array<QPointF, 4> &corners, const QPointF &point1, const std::array<qreal, 4> &onward);
// See simplifyPoints. keepRightAngles: a point stays where dropping it would join two points
// that are not level, so an axis-parallel polyline stays axis-parallel and covers no ground
// it did not cover before.
QList<QPointF> simplified(const QList<QPointF> &points, bool keepRightAngles);

inline quint64 bitsOf(qreal value)
{
    quint64 bits = 0;
    static_assert(sizeof(bits) == sizeof(value), "qreal is a double");
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Hands each detour candidate to accept(), in order, built in one reused buffer: a search
// tries far more candidates than it keeps. prevUnique: the points of prevPoints are known to
// differ pairwise (every candidate built here does), so only the points the elbow adds need
// the repeat check.
template<typename Accept>
void forEachDetour(const QRectF &obstacle, const Polyline &prevPoints, const QPointF &to, bool strict, bool prevUnique,
        Polyline *buffer, Accept accept)
{
    if (!obstacle.isValid() || prevPoints.isEmpty()) {
        return;
    }
    const QPointF from = prevPoints.last();
    if (from == to) {
        return;
    }

    Polyline &candidate = *buffer;
    auto appendOnce = [&candidate](const QPointF &point) {
        if (std::none_of(candidate.cbegin(), candidate.cend(),
                    [&point](const QPointF &earlier) { return earlier == point; })) {
            candidate.append(point);
        }
    };

    const QRectF clearance = obstacle.adjusted(-kClearance, -kClearance, kClearance, kClearance);
    for (const QPointF &corner : cornersByDetour(clearance, from, to)) {
        const QLineF onward(corner, to);
        const bool onwardAccepted =
                strict ? !crossesBorder(obstacle, onward) : segmentCrossings(obstacle, onward, nullptr) < 2;
        if (!onwardAccepted) {
            continue;
        }
        for (const Polyline &elbow : pointElbows(from, corner)) {
            const bool accepted = strict ? !crossesBorder(obstacle, elbow) : crossingCount(obstacle, elbow) <= 1;
            if (!accepted) {
                continue;
            }

            candidate.clear();
            int elbowStart = 0;
            if (prevUnique) {
                candidate.append(prevPoints); // ends with from, where the elbow starts
                elbowStart = 1;
            } else {
                for (int i = 0; i + 1 < prevPoints.size(); ++i) {
                    appendOnce(prevPoints.at(i));
                }
            }
            for (int i = elbowStart; i < elbow.size(); ++i) {
                appendOnce(elbow.at(i));
            }
            accept(candidate);
        }
    }
}

} // namespace detail
} // namespace geom
} // namespace topohelp
