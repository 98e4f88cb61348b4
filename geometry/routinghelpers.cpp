#include "geometry/routinghelpers_p.h"

#include <QtMath>

#include <cmath>
#include <utility>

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
        length += stepLength(points.at(i - 1), points.at(i));
    }
    return length;
}

namespace {

enum class Crossing
{
    None,
    Sure,
    Unsure
};

// Where value lies against the closed range, when it lies further from both ends than rounding
// could move it.
Crossing within(qreal value, qreal low, qreal high, qreal slack)
{
    if (value < low - slack || value > high + slack) {
        return Crossing::None;
    }
    if (value > low + slack && value < high - slack) {
        return Crossing::Sure;
    }
    return Crossing::Unsure;
}

// A segment along an axis meets the two edges across it where plain comparisons tell; the
// exact test rounds, so whatever lies within rounding of an end of either is left to it.
Crossing axisCrossing(const QRectF &bounds, const QLineF &line)
{
    constexpr qreal kPlainRange = 1e100; // products of differences stay finite below this
    const bool horizontal = line.y1() == line.y2();
    if (!(horizontal || line.x1() == line.x2())) {
        return Crossing::Unsure;
    }
    // Along the segment, and across it at the segment's own line.
    const qreal along1 = horizontal ? line.x1() : line.y1();
    const qreal along2 = horizontal ? line.x2() : line.y2();
    const qreal low = qMin(along1, along2);
    const qreal high = qMax(along1, along2);
    const qreal at = horizontal ? line.y1() : line.x1();
    const qreal edgeLow = horizontal ? bounds.top() : bounds.left();
    const qreal edgeHigh = horizontal ? bounds.bottom() : bounds.right();
    const std::array<qreal, 2> edges { horizontal ? bounds.left() : bounds.top(),
        horizontal ? bounds.right() : bounds.bottom() };
    // Every coordinate of the line and the bounds is in the sum; below the plain range, so is each.
    const qreal magnitude =
            qAbs(low) + qAbs(high) + qAbs(at) + qAbs(edgeLow) + qAbs(edgeHigh) + qAbs(edges[0]) + qAbs(edges[1]);
    if (!(magnitude < kPlainRange)) {
        return Crossing::Unsure;
    }
    const qreal slack = 1e-9 * (1 + magnitude);

    const Crossing across = within(at, edgeLow, edgeHigh, slack);
    if (across == Crossing::None) {
        return Crossing::None;
    }
    Crossing result = Crossing::None;
    for (const qreal edge : edges) {
        const Crossing along = within(edge, low, high, slack);
        if (along == Crossing::Sure && across == Crossing::Sure) {
            return Crossing::Sure;
        }
        if (along != Crossing::None) {
            result = Crossing::Unsure;
        }
    }
    return result;
}

} // namespace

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

bool BorderTest::crossesNear(const QLineF &line) const
{
    switch (axisCrossing(m_bounds, line)) {
    case Crossing::None:
        return false;
    case Crossing::Sure:
        return true;
    case Crossing::Unsure:
        break;
    }
    return segmentCrossings(m_rect, line, nullptr) > 0;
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
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
            && std::isfinite(rect.height());
}

namespace {

enum class Axis
{
    Level,
    Upright,
    Neither
};

Axis axisOf(const QLineF &line)
{
    if (line.dy() == 0 && line.dx() != 0 && std::isfinite(line.dx())) {
        return Axis::Level;
    }
    if (line.dx() == 0 && line.dy() != 0 && std::isfinite(line.dy())) {
        return Axis::Upright;
    }
    return Axis::Neither;
}

// Whether two lines are nearly parallel. Lines along the axes need no trigonometry: the
// angle between them is a multiple of 90 degrees to within rounding.
bool nearlyParallel(const QLineF &a, const QLineF &b)
{
    const Axis axisA = axisOf(a);
    const Axis axisB = axisOf(b);
    if (axisA != Axis::Neither && axisB != Axis::Neither) {
        return axisA == axisB;
    }
    return qAbs(qSin(qDegreesToRadians(a.angleTo(b)))) <= 0.1;
}

// What QLineF::setAngle(angle() - 90) turns a line by, for a line along an axis: its angle is
// one of four, whatever its length, so the trigonometry is done once for each.
struct Turn {
    qreal cosine;
    qreal minusSine;
};

const Turn &perpendicularTurn(const QLineF &line, Axis axis)
{
    static const std::array<Turn, 4> turns = [] {
        std::array<Turn, 4> result;
        const std::array<QLineF, 4> ways { QLineF(0, 0, 1, 0), QLineF(0, 0, -1, 0), QLineF(0, 0, 0, 1),
            QLineF(0, 0, 0, -1) };
        for (size_t i = 0; i < ways.size(); ++i) {
            const qreal radians = qDegreesToRadians(ways[i].angle() - 90);
            result[i] = { qCos(radians), -qSin(radians) };
        }
        return result;
    }();
    if (axis == Axis::Level) {
        return turns[line.dx() > 0 ? 0 : 1];
    }
    return turns[line.dy() > 0 ? 2 : 3];
}

} // namespace

// See generateSegments of two lines; writes up to four points, returns how many.
int linesElbow(const QLineF &startDirection, const QLineF &endDirection, QPointF *points)
{
    if (startDirection.isNull() || endDirection.isNull()) {
        return 0;
    }

    const QPointF from = startDirection.p2();
    const QPointF to = endDirection.p2();
    if (nearlyParallel(startDirection, endDirection)) {
        // Nearly parallel: a Z through the perpendicular halfway between the two ends.
        const QPointF middle = (from + to) / 2;
        QLineF perpendicular(middle, middle + QPointF(1, 0));
        const Axis axis = axisOf(startDirection);
        if (axis != Axis::Neither) {
            // setAngle keeps the length and turns the line about its start.
            const Turn &turn = perpendicularTurn(startDirection, axis);
            const qreal length = stepLength(perpendicular.p1(), perpendicular.p2());
            perpendicular.setP2(QPointF(middle.x() + turn.cosine * length, middle.y() + turn.minusSine * length));
        } else {
            perpendicular.setAngle(startDirection.angle() - 90);
        }
        QPointF first;
        QPointF second;
        detail::lineCrossing(perpendicular, startDirection, &first);
        detail::lineCrossing(perpendicular, endDirection, &second);
        points[0] = from;
        points[1] = first;
        points[2] = second;
        points[3] = to;
        return 4;
    }

    QPointF corner;
    detail::lineCrossing(startDirection, endDirection, &corner);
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

std::array<int, 4> cornerOrder(const QRectF &area, const QPointF &point1, const QPointF &point2)
{
    const std::array<QPointF, 4> corners { area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight() };
    std::array<qreal, 4> onward;
    for (size_t i = 0; i < corners.size(); ++i) {
        onward[i] = stepLength(corners[i], point2);
    }
    return cornerOrder(corners, point1, onward);
}

std::array<int, 4> cornerOrder(
        const std::array<QPointF, 4> &corners, const QPointF &point1, const std::array<qreal, 4> &onward)
{
    std::array<int, 4> order { 0, 1, 2, 3 };
    std::array<qreal, 4> lengths;
    for (size_t i = 0; i < corners.size(); ++i) {
        lengths[i] = stepLength(point1, corners[i]) + onward[i];
    }
    // A stable sort without the buffer the library's allocates on every detour: both halves
    // sorted, then merged, the very steps the library takes for four, so that even lengths
    // that do not compare (not a number) keep the order they always had.
    for (const size_t i : { size_t(0), size_t(2) }) {
        if (lengths[i + 1] < lengths[i]) {
            std::swap(lengths[i], lengths[i + 1]);
            std::swap(order[i], order[i + 1]);
        }
    }
    const std::array<qreal, 4> halves = lengths;
    const std::array<int, 4> sortedHalves = order;
    size_t left = 0;
    size_t right = 2;
    for (size_t out = 0; out < order.size(); ++out) {
        const bool takeRight = right < 4 && (left == 2 || halves[right] < halves[left]);
        const size_t from = takeRight ? right++ : left++;
        order[out] = sortedHalves[from];
    }
    return order;
}

std::array<QPointF, 4> cornersByDetour(const QRectF &area, const QPointF &point1, const QPointF &point2)
{
    const std::array<QPointF, 4> corners { area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight() };
    std::array<QPointF, 4> result;
    const std::array<int, 4> order = cornerOrder(area, point1, point2);
    for (size_t i = 0; i < result.size(); ++i) {
        result[i] = corners[size_t(order[i])];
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
