#include "geometry/routinghelpers_p.h"

#include <QtMath>

namespace topohelp {
namespace geom {
namespace detail {

Polyline toPolyline(const QList<QPointF> &points)
{
    return points.toVector();
}

QList<QPointF> toList(const Polyline &points)
{
    return points.toList();
}

qreal polylineLength(const Polyline &points)
{
    qreal length = 0;
    for (int i = 1; i < points.size(); ++i) {
        length += calcDistance(points.at(i - 1), points.at(i));
    }
    return length;
}

// Coordinates compare as points do: plain qFuzzyCompare never takes 0 as equal to anything else.
bool sameCoordinate(qreal a, qreal b)
{
    return (a == 0 || b == 0) ? qFuzzyIsNull(a - b) : qFuzzyCompare(a, b);
}

bool isOrthogonal(const Polyline &points)
{
    for (int i = 1; i < points.size(); ++i) {
        const QPointF &a = points.at(i - 1);
        const QPointF &b = points.at(i);
        if (!sameCoordinate(a.x(), b.x()) && !sameCoordinate(a.y(), b.y())) {
            return false;
        }
    }
    return true;
}

bool samePolyline(const Polyline &a, const Polyline &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (int i = 0; i < a.size(); ++i) {
        if (!(a.at(i) == b.at(i))) {
            return false;
        }
    }
    return true;
}

// Crossing points of one segment with the border, in the order of intersectionPoints.
int segmentCrossings(const QRectF &rect, const QLineF &segment, QPointF *points)
{
    // An edge runs exactly along an axis, and a segment along the same axis never crosses it
    // (parallel lines do not intersect), so the test is skipped.
    const bool horizontal = segment.y1() == segment.y2();
    const bool vertical = segment.x1() == segment.x2();
    const std::array<QLineF, 4> edges = detail::crossingEdges(rect); // Top, Right, Bottom, Left
    int count = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        if ((i % 2 == 0 ? horizontal : vertical)) {
            continue;
        }
        if (detail::crosses(edges[i], segment, points ? points + count : nullptr)) {
            ++count;
        }
    }
    return count;
}

int crossingCount(const QRectF &rect, const Polyline &points)
{
    if (rect.isNull()) {
        return 0;
    }
    int count = 0;
    for (int i = 1; i < points.size(); ++i) {
        count += segmentCrossings(rect, QLineF(points.at(i - 1), points.at(i)), nullptr);
    }
    return count;
}

// Slack added around bounds so that rounding in the exact test can never cut a crossing off.
qreal boundsSlack(qreal a, qreal b, qreal c, qreal d)
{
    return 1.0 + 1e-9 * (qAbs(a) + qAbs(b) + qAbs(c) + qAbs(d));
}

// As intersects(rect, line), but a line that stays clear of the rectangle is ruled out first.
bool crossesBorder(const QRectF &rect, const QLineF &line)
{
    if (rect.isNull() || line.isNull()) {
        return false;
    }
    const QRectF bounds = rect.normalized();
    const qreal minX = qMin(line.x1(), line.x2());
    const qreal maxX = qMax(line.x1(), line.x2());
    const qreal minY = qMin(line.y1(), line.y2());
    const qreal maxY = qMax(line.y1(), line.y2());
    const qreal slack = boundsSlack(minX, maxX, minY, maxY);
    if (maxX < bounds.left() - slack || minX > bounds.right() + slack || maxY < bounds.top() - slack
            || minY > bounds.bottom() + slack) {
        return false;
    }
    return segmentCrossings(rect, line, nullptr) > 0;
}

bool crossesBorder(const QRectF &rect, const Polyline &points)
{
    for (int i = 1; i < points.size(); ++i) {
        if (crossesBorder(rect, QLineF(points.at(i - 1), points.at(i)))) {
            return true;
        }
    }
    return false;
}

bool isFinite(const QRectF &rect)
{
    return qIsFinite(rect.x()) && qIsFinite(rect.y()) && qIsFinite(rect.width()) && qIsFinite(rect.height());
}

// See generateSegments of two lines; writes up to four points, returns how many.
int linesElbow(const QLineF &startDirection, const QLineF &endDirection, QPointF *points)
{
    if (startDirection.isNull() || endDirection.isNull()) {
        return 0;
    }

    const QPointF from = startDirection.p2();
    const QPointF to = endDirection.p2();
    const qreal angle = qDegreesToRadians(startDirection.angleTo(endDirection));
    if (qAbs(qSin(angle)) <= 0.1) {
        // Nearly parallel: a Z through the perpendicular halfway between the two ends.
        const QPointF middle = (from + to) / 2;
        QLineF perpendicular(middle, middle + QPointF(1, 0));
        perpendicular.setAngle(startDirection.angle() - 90);
        QPointF first;
        QPointF second;
        perpendicular.intersects(startDirection, &first);
        perpendicular.intersects(endDirection, &second);
        points[0] = from;
        points[1] = first;
        points[2] = second;
        points[3] = to;
        return 4;
    }

    QPointF corner;
    startDirection.intersects(endDirection, &corner);
    points[0] = from;
    points[1] = corner;
    points[2] = to;
    return 3;
}

Polyline linesElbow(const QLineF &startDirection, const QLineF &endDirection)
{
    QPointF points[4];
    const int size = linesElbow(startDirection, endDirection, points);
    return Polyline(points, points + size);
}

QVector<Polyline> pointElbows(const QPointF &startPoint, const QPointF &endPoint)
{
    if (startPoint == endPoint) {
        return {};
    }
    if (sameCoordinate(startPoint.x(), endPoint.x()) || sameCoordinate(startPoint.y(), endPoint.y())) {
        return { { startPoint, endPoint } };
    }
    return { { startPoint, QPointF(startPoint.x(), endPoint.y()), endPoint },
        { startPoint, QPointF(endPoint.x(), startPoint.y()), endPoint } };
}

std::array<QPointF, 4> cornersByDetour(const QRectF &area, const QPointF &point1, const QPointF &point2)
{
    std::array<std::pair<qreal, QPointF>, 4> corners;
    const std::array<QPointF, 4> plain { area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight() };
    for (size_t i = 0; i < plain.size(); ++i) {
        corners[i] = { calcDistance(point1, plain[i]) + calcDistance(plain[i], point2), plain[i] };
    }
    std::stable_sort(corners.begin(), corners.end(),
            [](const std::pair<qreal, QPointF> &a, const std::pair<qreal, QPointF> &b) { return a.first < b.first; });

    std::array<QPointF, 4> result;
    for (size_t i = 0; i < corners.size(); ++i) {
        result[i] = corners[i].second;
    }
    return result;
}

// See simplifyPoints. keepRightAngles: a point stays where dropping it would join two points
// that are not level, so an axis-parallel polyline stays axis-parallel and covers no ground
// it did not cover before.
QList<QPointF> simplified(const QList<QPointF> &points, bool keepRightAngles)
{
    if (points.size() <= 2) {
        return points;
    }

    Polyline result = toPolyline(points);
    int i = 1;
    while (i < result.size() - 1) {
        const QLineF toPrevious(result.at(i), result.at(i - 1));
        const QLineF toNext(result.at(i), result.at(i + 1));
        const int turn = qAbs(detail::roundHalfAway(toPrevious.angleTo(toNext)) % 180);
        const bool redundant = toPrevious.length() < kMinSegmentLength || turn <= kStraightTolerance
                || turn >= 180 - kStraightTolerance;
        const QPointF &before = result.at(i - 1);
        const QPointF &after = result.at(i + 1);
        if (redundant
                && (!keepRightAngles || sameCoordinate(before.x(), after.x())
                        || sameCoordinate(before.y(), after.y()))) {
            result.removeAt(i);
            continue;
        }
        ++i;
    }
    return toList(result);
}

} // namespace detail
} // namespace geom
} // namespace topohelp
