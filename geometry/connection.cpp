#include "geometry/connection.h"

#include "geometry/geometry_p.h"

#include <QVector>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace topohelp {
namespace geom {

namespace {

// The search gives up (empty result) beyond these bounds. They sit far above what diagrams of
// a few dozen boxes need and keep a route among a thousand obstacles well under a second.
constexpr int kMaxSearchPasses = 64;
constexpr int kMaxPartialPolylines = 16384; // kept over all passes of one search
// Point-to-point detours: nesting depth, and distinct detours worked out per search.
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
    for (int i = 1; i < points.size(); ++i)
        length += calcDistance(points.at(i - 1), points.at(i));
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
        if (!sameCoordinate(a.x(), b.x()) && !sameCoordinate(a.y(), b.y()))
            return false;
    }
    return true;
}

bool samePolyline(const Polyline &a, const Polyline &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!(a.at(i) == b.at(i)))
            return false;
    }
    return true;
}

bool sameSearchState(const QVector<Polyline> &a, const QVector<Polyline> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!samePolyline(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// Crossing points of one segment with the border, in the order of intersectionPoints.
int segmentCrossings(const QRectF &rect, const QLineF &segment, QPointF *points)
{
    int count = 0;
    for (const QLineF &edgeLine : detail::crossingEdges(rect)) {
        if (detail::crosses(edgeLine, segment, points ? points + count : nullptr))
            ++count;
    }
    return count;
}

int crossingCount(const QRectF &rect, const Polyline &points)
{
    if (rect.isNull())
        return 0;
    int count = 0;
    for (int i = 1; i < points.size(); ++i)
        count += segmentCrossings(rect, QLineF(points.at(i - 1), points.at(i)), nullptr);
    return count;
}

bool crossesBorder(const QRectF &rect, const Polyline &points)
{
    for (int i = 1; i < points.size(); ++i) {
        if (intersects(rect, QLineF(points.at(i - 1), points.at(i))))
            return true;
    }
    return false;
}

// Slack added around bounds so that rounding in the exact test can never cut a crossing off.
qreal boundsSlack(qreal a, qreal b, qreal c, qreal d)
{
    return 1.0 + 1e-9 * (qAbs(a) + qAbs(b) + qAbs(c) + qAbs(d));
}

bool isFinite(const QRectF &rect)
{
    return qIsFinite(rect.x()) && qIsFinite(rect.y()) && qIsFinite(rect.width()) && qIsFinite(rect.height());
}

// A uniform grid over the obstacles, built once per search: a search asks for thousands of
// hit tests, and with many obstacles most of them lie far from any one segment. Candidates
// come back in list order, so ties between obstacles resolve as in a plain scan.
class ObstacleIndex
{
public:
    explicit ObstacleIndex(const QList<QRectF> &rects, bool useGrid = true)
        : m_rects(rects)
    {
        m_bounds.reserve(size_t(rects.size()));
        QRectF all;
        for (const QRectF &rect : rects) {
            m_bounds.push_back(rect.normalized());
            if (isFinite(rect) && !rect.isNull())
                all |= m_bounds.back();
        }
        if (useGrid && rects.size() >= kMinGridSize && all.width() > 0 && all.height() > 0)
            buildGrid(all);
    }

    const QRectF &rect(int i) const { return m_rects.at(i); }
    const QRectF &bounds(int i) const { return m_bounds[size_t(i)]; }

    // Indices, ascending, of the obstacles whose bounds may reach the box.
    void candidates(qreal minX, qreal maxX, qreal minY, qreal maxY, std::vector<int> *out) const
    {
        out->clear();
        const bool finiteBox = qIsFinite(minX) && qIsFinite(maxX) && qIsFinite(minY) && qIsFinite(maxY);
        if (!m_gridded || !finiteBox) {
            for (int i = 0; i < m_rects.size(); ++i)
                out->push_back(i);
            return;
        }
        if (++m_stamp == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0u);
            m_stamp = 1;
        }
        int c0, c1, r0, r1;
        cellRange(minX, maxX, minY, maxY, &c0, &c1, &r0, &r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                for (const int i : m_cells[size_t(r) * size_t(m_columns) + size_t(c)]) {
                    if (m_seen[size_t(i)] != m_stamp) {
                        m_seen[size_t(i)] = m_stamp;
                        out->push_back(i);
                    }
                }
            }
        }
        out->insert(out->end(), m_everywhere.begin(), m_everywhere.end());
        std::sort(out->begin(), out->end());
    }

private:
    static constexpr int kMinGridSize = 32;
    static constexpr int kMaxGridSide = 256;

    void buildGrid(const QRectF &all)
    {
        const qreal cellSide = qSqrt(all.width() * all.height() / m_rects.size());
        m_columns = cellCount(all.width() / cellSide);
        m_rows = cellCount(all.height() / cellSide);
        m_left = all.left();
        m_top = all.top();
        m_cellWidth = all.width() / m_columns;
        m_cellHeight = all.height() / m_rows;
        m_cells.resize(size_t(m_columns) * size_t(m_rows));
        m_seen.assign(size_t(m_rects.size()), 0u);

        for (int i = 0; i < m_rects.size(); ++i) {
            if (m_rects.at(i).isNull())
                continue; // has no border to cross
            const QRectF &b = m_bounds[size_t(i)];
            if (!isFinite(b)) {
                m_everywhere.push_back(i);
                continue;
            }
            const qreal slack = boundsSlack(b.left(), b.right(), b.top(), b.bottom());
            int c0, c1, r0, r1;
            cellRange(b.left() - slack, b.right() + slack, b.top() - slack, b.bottom() + slack, &c0, &c1, &r0, &r1);
            for (int r = r0; r <= r1; ++r) {
                for (int c = c0; c <= c1; ++c)
                    m_cells[size_t(r) * size_t(m_columns) + size_t(c)].push_back(i);
            }
        }
        m_gridded = true;
    }

    // Boxes beyond the grid fall into its border cells, which hold every obstacle reaching that far.
    void cellRange(qreal minX, qreal maxX, qreal minY, qreal maxY, int *c0, int *c1, int *r0, int *r1) const
    {
        *c0 = cellOf(minX, m_left, m_cellWidth, m_columns);
        *c1 = cellOf(maxX, m_left, m_cellWidth, m_columns);
        *r0 = cellOf(minY, m_top, m_cellHeight, m_rows);
        *r1 = cellOf(maxY, m_top, m_cellHeight, m_rows);
    }

    // Clamped while still floating point: far-off coordinates must not overflow an int.
    static int cellOf(qreal value, qreal origin, qreal cellSize, int count)
    {
        return int(qBound(qreal(0), std::floor((value - origin) / cellSize), qreal(count - 1)));
    }

    static int cellCount(qreal cells)
    {
        return int(qBound(qreal(1), std::ceil(cells), qreal(kMaxGridSide)));
    }

    const QList<QRectF> &m_rects; // not owned
    std::vector<QRectF> m_bounds;
    bool m_gridded = false;
    int m_columns = 0;
    int m_rows = 0;
    qreal m_left = 0;
    qreal m_top = 0;
    qreal m_cellWidth = 1;
    qreal m_cellHeight = 1;
    std::vector<std::vector<int>> m_cells;
    std::vector<int> m_everywhere;
    mutable std::vector<unsigned> m_seen;
    mutable unsigned m_stamp = 0;
};

// See getNearestIntersectedRect; scratch only saves allocations between calls.
QRectF nearestHit(const ObstacleIndex &index, const Polyline &points, IntersectionType intersectionType,
        std::vector<int> *scratch)
{
    if (points.size() < 2)
        return QRectF();

    const QPointF &first = points.first();
    const QPointF &last = points.last();
    auto isEnd = [&first, &last](const QPointF &point) { return point == first || point == last; };

    // Segments are walked from the start, so the first segment with a hit decides.
    for (int i = 0; i + 1 < points.size(); ++i) {
        const QLineF segment(points.at(i), points.at(i + 1));
        if (segment.length() <= kZeroLength)
            continue;
        const qreal minX = qMin(segment.x1(), segment.x2());
        const qreal maxX = qMax(segment.x1(), segment.x2());
        const qreal minY = qMin(segment.y1(), segment.y2());
        const qreal maxY = qMax(segment.y1(), segment.y2());
        const qreal slack = boundsSlack(minX, maxX, minY, maxY);
        index.candidates(minX, maxX, minY, maxY, scratch);

        int nearest = -1;
        qreal nearestDistance = 0;
        for (const int j : *scratch) {
            const QRectF &rect = index.rect(j);
            const QRectF &bounds = index.bounds(j);
            if (rect.isNull() || maxX < bounds.left() - slack || minX > bounds.right() + slack
                    || maxY < bounds.top() - slack || minY > bounds.bottom() + slack)
                continue;

            QPointF crossings[4];
            const int count = segmentCrossings(rect, segment, crossings);
            const bool innerCrossing = std::any_of(
                    crossings, crossings + count, [&isEnd](const QPointF &point) { return !isEnd(point); });
            bool counts = false;
            switch (intersectionType) {
            case IntersectionType::Edge:
                counts = innerCrossing && intersects(rect, segment);
                break;
            case IntersectionType::Single:
                counts = innerCrossing;
                break;
            case IntersectionType::Multiple:
                counts = count >= 2;
                break;
            }
            if (!counts)
                continue;

            qreal distance = calcDistance(segment.p1(), crossings[0]);
            for (int k = 1; k < count; ++k)
                distance = qMin(distance, calcDistance(segment.p1(), crossings[k]));
            if (nearest < 0 || distance < nearestDistance) {
                nearest = j;
                nearestDistance = distance;
            }
        }
        if (nearest >= 0)
            return index.rect(nearest);
    }
    return QRectF();
}

Polyline linesElbow(const QLineF &startDirection, const QLineF &endDirection)
{
    if (startDirection.isNull() || endDirection.isNull())
        return {};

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
        return { from, first, second, to };
    }

    QPointF corner;
    startDirection.intersects(endDirection, &corner);
    return { from, corner, to };
}

QVector<Polyline> pointElbows(const QPointF &startPoint, const QPointF &endPoint)
{
    if (startPoint == endPoint)
        return {};
    if (sameCoordinate(startPoint.x(), endPoint.x()) || sameCoordinate(startPoint.y(), endPoint.y()))
        return { { startPoint, endPoint } };
    return { { startPoint, QPointF(startPoint.x(), endPoint.y()), endPoint },
        { startPoint, QPointF(endPoint.x(), startPoint.y()), endPoint } };
}

std::array<QPointF, 4> cornersByDetour(const QRectF &area, const QPointF &point1, const QPointF &point2)
{
    std::array<std::pair<qreal, QPointF>, 4> corners;
    const std::array<QPointF, 4> plain { area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight() };
    for (size_t i = 0; i < plain.size(); ++i)
        corners[i] = { calcDistance(point1, plain[i]) + calcDistance(plain[i], point2), plain[i] };
    std::stable_sort(corners.begin(), corners.end(),
            [](const std::pair<qreal, QPointF> &a, const std::pair<qreal, QPointF> &b) { return a.first < b.first; });

    std::array<QPointF, 4> result;
    for (size_t i = 0; i < corners.size(); ++i)
        result[i] = corners[i].second;
    return result;
}

// Hands each detour candidate to accept(), in order, built in one reused buffer: a search
// tries far more candidates than it keeps. prevUnique: the points of prevPoints are known to
// differ pairwise (every candidate built here does), so only the points the elbow adds need
// the repeat check.
template<typename Accept>
void forEachDetour(const QRectF &obstacle, const Polyline &prevPoints, const QPointF &to, bool strict, bool prevUnique,
        Polyline *buffer, Accept accept)
{
    if (!obstacle.isValid() || prevPoints.isEmpty())
        return;
    const QPointF from = prevPoints.last();
    if (from == to)
        return;

    Polyline &candidate = *buffer;
    auto appendOnce = [&candidate](const QPointF &point) {
        if (std::none_of(candidate.cbegin(), candidate.cend(),
                    [&point](const QPointF &earlier) { return earlier == point; }))
            candidate.append(point);
    };

    const QRectF clearance = obstacle.adjusted(-kClearance, -kClearance, kClearance, kClearance);
    for (const QPointF &corner : cornersByDetour(clearance, from, to)) {
        const QLineF onward(corner, to);
        const bool onwardAccepted = strict ? !intersects(obstacle, onward)
                                           : segmentCrossings(obstacle, onward, nullptr) < 2;
        if (!onwardAccepted)
            continue;
        for (const Polyline &elbow : pointElbows(from, corner)) {
            const bool accepted = strict ? !crossesBorder(obstacle, elbow) : crossingCount(obstacle, elbow) <= 1;
            if (!accepted)
                continue;

            candidate.clear();
            int elbowStart = 0;
            if (prevUnique) {
                candidate.append(prevPoints); // ends with from, where the elbow starts
                elbowStart = 1;
            } else {
                for (int i = 0; i + 1 < prevPoints.size(); ++i)
                    appendOnce(prevPoints.at(i));
            }
            for (int i = elbowStart; i < elbow.size(); ++i)
                appendOnce(elbow.at(i));
            accept(candidate);
        }
    }
}

Polyline elbowRoute(const ObstacleIndex &index, const QLineF &last, const QLineF &endStub, QRectF *hit,
        std::vector<int> *scratch)
{
    const Polyline points = linesElbow(last, endStub);
    const QRectF blocking = nearestHit(index, points, IntersectionType::Single, scratch);
    if (blocking.isValid()) {
        if (hit)
            *hit = blocking;
        return {};
    }
    return points;
}

quint64 bitsOf(qreal value)
{
    quint64 bits = 0;
    static_assert(sizeof(bits) == sizeof(value), "qreal is a double");
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

struct DetourSearch {
    const ObstacleIndex &index;
    const QPointF to;
    std::vector<int> scratch;
    // A detour depends only on where it starts and how deep it is, and many branches reach the
    // same corners: remembering the answers keeps the search polynomial without changing it.
    std::map<std::tuple<quint64, quint64, int>, Polyline> answers;
    int calls = 0;
    bool exhausted = false;
};

Polyline detourFrom(DetourSearch &search, const QPointF &from, int depth);

Polyline detour(DetourSearch &search, const QPointF &from, int depth)
{
    const auto key = std::make_tuple(bitsOf(from.x()), bitsOf(from.y()), depth);
    const auto known = search.answers.find(key);
    if (known != search.answers.end())
        return known->second;
    if (++search.calls > kMaxDetourCalls) {
        search.exhausted = true;
        return {};
    }
    const Polyline answer = detourFrom(search, from, depth);
    search.answers.emplace(key, answer);
    return answer;
}

Polyline detourFrom(DetourSearch &search, const QPointF &from, int depth)
{
    const QRectF hit = nearestHit(search.index, { from, search.to }, IntersectionType::Multiple, &search.scratch);
    if (!hit.isValid())
        return { from, search.to };

    QVector<Polyline> candidates;
    Polyline buffer;
    forEachDetour(hit, { from }, search.to, false, true, &buffer,
            [&candidates](const Polyline &candidate) { candidates.append(candidate); });
    Polyline best;
    qreal bestLength = 0;
    for (const Polyline &candidate : qAsConst(candidates)) {
        if (candidate.isEmpty())
            continue;
        Polyline kept;
        if (candidate.last() == search.to) {
            kept = candidate;
        } else if (depth < kMaxDetourDepth) {
            const Polyline rest = detour(search, candidate.last(), depth + 1);
            if (search.exhausted)
                return {};
            if (!rest.isEmpty())
                kept = candidate.mid(0, candidate.size() - 1) + rest;
        }
        if (kept.size() < 2)
            continue;
        const qreal length = polylineLength(kept);
        if (length <= kZeroLength)
            continue;
        if (best.isEmpty() || length < bestLength) {
            best = kept;
            bestLength = length;
        }
    }
    return best;
}

} // namespace

QList<QPointF> path(const QList<QRectF> &existingRects, const QLineF &startDirection, const QLineF &endDirection)
{
    const QPointF s1 = startDirection.p1();
    const QPointF e1 = endDirection.p1();
    const QPointF e2 = endDirection.p2();
    const ObstacleIndex index(existingRects);
    std::vector<int> scratch;
    Polyline buffer;

    QVector<Polyline> partials { { s1, startDirection.p2() } };
    int keptPolylines = 0;
    for (int pass = 0; pass < kMaxSearchPasses; ++pass) {
        QVector<Polyline> next;
        QVector<Polyline> complete;
        for (const Polyline &partial : qAsConst(partials)) {
            if (partial.size() < 2)
                return {};
            const QLineF last(partial.at(partial.size() - 2), partial.last());
            QRectF hit;
            const Polyline route = elbowRoute(index, last, endDirection, &hit, &scratch);
            if (!route.isEmpty()) {
                complete.append(Polyline { s1 } + partial + route + Polyline { e1 });
                continue;
            }
            bool exhausted = false;
            forEachDetour(hit, partial, e2, true, true, &buffer, [&](const Polyline &candidate) {
                // Dropping a repeated point can leave a slanted segment; such a detour is no
                // orthogonal route and goes the way of one that hits an obstacle.
                if (exhausted || !isOrthogonal(candidate)
                        || nearestHit(index, candidate, IntersectionType::Single, &scratch).isValid())
                    return;
                if (candidate.last() == e2) {
                    complete.append(candidate + Polyline { e1 });
                } else if (++keptPolylines > kMaxPartialPolylines) {
                    exhausted = true;
                } else {
                    // A copy of its own, so that the buffer is not shared and keeps its storage.
                    next.append(Polyline(candidate.cbegin(), candidate.cend()));
                }
            });
            if (exhausted)
                return {};
        }

        if (!complete.isEmpty()) {
            // Fewest points first, then shortest; equal ones keep the order they were found in.
            std::vector<std::pair<int, qreal>> keys;
            std::vector<int> order;
            for (int i = 0; i < complete.size(); ++i) {
                keys.emplace_back(complete.at(i).size(), polylineLength(complete.at(i)));
                order.push_back(i);
            }
            std::stable_sort(order.begin(), order.end(),
                    [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
            return toList(complete.at(order.front()));
        }

        if (sameSearchState(next, partials))
            return next.isEmpty() ? QList<QPointF>() : toList(next.first());
        partials = next;
    }
    return {};
}

QList<QPointF> path(const QList<QRectF> &existingRects, const QPointF &startPos, const QPointF &endPos)
{
    const ObstacleIndex index(existingRects);
    DetourSearch search { index, endPos, {}, {}, 0, false };
    const Polyline result = detour(search, startPos, 0);
    return search.exhausted ? QList<QPointF>() : toList(result);
}

QList<QPointF> findPath(const QList<QRectF> &existingRects, const QLineF &startDirection,
        const QLineF &endDirection, QRectF *intersectedRect)
{
    std::vector<int> scratch;
    return toList(elbowRoute(
            ObstacleIndex(existingRects, false), startDirection, endDirection, intersectedRect, &scratch));
}

QList<QList<QPointF>> findSubPath(
        const QRectF &itemRect, const QList<QPointF> &prevPoints, const QList<QPointF> &nextPoints, bool strict)
{
    QList<QList<QPointF>> result;
    if (nextPoints.isEmpty())
        return result;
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
    for (const Polyline &elbow : pointElbows(startPoint, endPoint))
        result.append(toList(elbow));
    return result;
}

QList<QPointF> sortedCorners(const QRectF &area, const QPointF &point1, const QPointF &point2)
{
    QList<QPointF> result;
    for (const QPointF &corner : cornersByDetour(area, point1, point2))
        result.append(corner);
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
    if (rect.isNull() || polygon.isEmpty())
        return points;
    for (int i = 1; i < polygon.size(); ++i) {
        QPointF crossings[4];
        const int count = segmentCrossings(rect, QLineF(polygon.at(i - 1), polygon.at(i)), crossings);
        for (int k = 0; k < count; ++k)
            points.append(crossings[k]);
    }
    return points;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
QList<QPointF> intersectionPoints(const QRectF &rect, const QList<QPointF> &polygon)
{
    return intersectionPoints(rect, QPolygonF(polygon.toVector()));
}
#endif

QList<QPointF> simplifyPoints(const QList<QPointF> &points)
{
    if (points.size() <= 2)
        return points;

    Polyline result = toPolyline(points);
    int i = 1;
    while (i < result.size() - 1) {
        const QLineF toPrevious(result.at(i), result.at(i - 1));
        const QLineF toNext(result.at(i), result.at(i + 1));
        if (toPrevious.length() < kMinSegmentLength) {
            result.removeAt(i);
            continue;
        }
        const int turn = qAbs(detail::roundHalfAway(toPrevious.angleTo(toNext)) % 180);
        if (turn <= kStraightTolerance || turn >= 180 - kStraightTolerance) {
            result.removeAt(i);
            continue;
        }
        ++i;
    }
    return toList(result);
}

} // namespace geom

namespace connection {

QList<QPointF> createConnectionPath(const ConnectionEnvInfo &info)
{
    if (!info.startRect.isValid() || !info.endRect.isValid() || info.startPoint.isNull() || info.endPoint.isNull())
        return {};

    const QLineF startStub = geom::ifaceSegment(info.startRect, info.startPoint, info.endPoint);
    const QLineF endStub = geom::ifaceSegment(info.endRect, info.endPoint, info.startPoint);
    if (startStub.isNull() || endStub.isNull())
        return {};

    // A search that stalls gives a polyline that stops short of the end interface; such a
    // route would leave the connection dangling, so it falls back to the straight pair too.
    const QList<QPointF> route = geom::path(info.obstacles, startStub, endStub);
    if (route.size() >= 2 && route.last() == info.endPoint)
        return geom::simplifyPoints(route);
    return { info.startPoint, info.endPoint };
}

} // namespace connection
} // namespace topohelp
