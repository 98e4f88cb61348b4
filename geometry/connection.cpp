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
#include <unordered_map>
#include <utility>
#include <vector>

namespace topohelp {
namespace geom {

namespace {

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
        if ((i % 2 == 0 ? horizontal : vertical))
            continue;
        if (detail::crosses(edges[i], segment, points ? points + count : nullptr))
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


// Slack added around bounds so that rounding in the exact test can never cut a crossing off.
qreal boundsSlack(qreal a, qreal b, qreal c, qreal d)
{
    return 1.0 + 1e-9 * (qAbs(a) + qAbs(b) + qAbs(c) + qAbs(d));
}

// As intersects(rect, line), but a line that stays clear of the rectangle is ruled out first.
bool crossesBorder(const QRectF &rect, const QLineF &line)
{
    if (rect.isNull() || line.isNull())
        return false;
    const QRectF bounds = rect.normalized();
    const qreal minX = qMin(line.x1(), line.x2());
    const qreal maxX = qMax(line.x1(), line.x2());
    const qreal minY = qMin(line.y1(), line.y2());
    const qreal maxY = qMax(line.y1(), line.y2());
    const qreal slack = boundsSlack(minX, maxX, minY, maxY);
    if (maxX < bounds.left() - slack || minX > bounds.right() + slack || maxY < bounds.top() - slack
            || minY > bounds.bottom() + slack)
        return false;
    return segmentCrossings(rect, line, nullptr) > 0;
}

bool crossesBorder(const QRectF &rect, const Polyline &points)
{
    for (int i = 1; i < points.size(); ++i) {
        if (crossesBorder(rect, QLineF(points.at(i - 1), points.at(i))))
            return true;
    }
    return false;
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
            if (!rect.isValid() && !rect.isNull())
                m_hasHiding = true;
        }
        if (useGrid && rects.size() >= kMinGridSize && all.width() > 0 && all.height() > 0)
            buildGrid(all);
    }

    const QRectF &rect(int i) const { return m_rects.at(i); }
    // Whether an obstacle that is not valid, but not null either, can hide one behind it.
    bool hasHiding() const { return m_hasHiding; }
    const QRectF &bounds(int i) const { return m_bounds[size_t(i)]; }

    // For an axis-parallel segment: hands visit(i) the obstacles that may reach it, cell by cell
    // from the segment's start, and before each further cell asks goOn(d), d being how far
    // from the start any obstacle not yet handed over is met at the least. False, with nothing
    // visited, when the index cannot walk this segment.
    template<typename Visit, typename GoOn>
    bool walk(const QLineF &segment, Visit visit, GoOn goOn) const
    {
        const bool horizontal = segment.y1() == segment.y2();
        if (!m_gridded || !(horizontal || segment.x1() == segment.x2()) || !qIsFinite(segment.x1())
                || !qIsFinite(segment.y1()) || !qIsFinite(segment.x2()) || !qIsFinite(segment.y2()))
            return false;
        if (++m_stamp == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0u);
            m_stamp = 1;
        }
        for (const int i : m_everywhere) {
            m_seen[size_t(i)] = m_stamp;
            visit(i);
        }
        const qreal from = horizontal ? segment.x1() : segment.y1();
        const qreal to = horizontal ? segment.x2() : segment.y2();
        const qreal origin = horizontal ? m_left : m_top;
        const qreal cellSize = horizontal ? m_cellWidth : m_cellHeight;
        const int count = horizontal ? m_columns : m_rows;
        const int across = horizontal ? cellOf(segment.y1(), m_top, m_cellHeight, m_rows)
                                      : cellOf(segment.x1(), m_left, m_cellWidth, m_columns);
        const int first = cellOf(from, origin, cellSize, count);
        const int last = cellOf(to, origin, cellSize, count);
        const int step = last >= first ? 1 : -1;
        for (int cell = first;; cell += step) {
            if (cell != first) {
                // Obstacles are filed with slack around them, so one first met in this cell
                // lies beyond its near edge.
                const qreal nearEdge = origin + (step > 0 ? cell : cell + 1) * cellSize;
                if (!goOn(qAbs(nearEdge - from)))
                    return true;
            }
            const int row = horizontal ? across : cell;
            const int column = horizontal ? cell : across;
            for (const int i : m_cells[size_t(row) * size_t(m_columns) + size_t(column)]) {
                if (m_seen[size_t(i)] != m_stamp) {
                    m_seen[size_t(i)] = m_stamp;
                    visit(i);
                }
            }
            if (cell == last)
                return true;
        }
    }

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
    bool m_hasHiding = false;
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

// Hands fn(j, crossings, count) the border crossings of every obstacle j that the segment
// crosses, in no set order. Where the index can, it walks from the segment's start, so that a
// search for the nearest crossing can stop early (goOn as for ObstacleIndex::walk); scratch
// only saves allocations between calls.
template<typename Fn, typename GoOn>
void forEachCrossing(const ObstacleIndex &index, const QLineF &segment, std::vector<int> *scratch, Fn fn, GoOn goOn)
{
    const qreal minX = qMin(segment.x1(), segment.x2());
    const qreal maxX = qMax(segment.x1(), segment.x2());
    const qreal minY = qMin(segment.y1(), segment.y2());
    const qreal maxY = qMax(segment.y1(), segment.y2());
    const qreal slack = boundsSlack(minX, maxX, minY, maxY);
    auto visit = [&](int j) {
        const QRectF &rect = index.rect(j);
        const QRectF &bounds = index.bounds(j);
        if (rect.isNull() || maxX < bounds.left() - slack || minX > bounds.right() + slack
                || maxY < bounds.top() - slack || minY > bounds.bottom() + slack)
            return;
        QPointF crossings[4];
        const int count = segmentCrossings(rect, segment, crossings);
        if (count > 0)
            fn(j, crossings, count);
    };
    if (index.walk(segment, visit, goOn))
        return;
    index.candidates(minX, maxX, minY, maxY, scratch);
    for (const int j : *scratch)
        visit(j);
}

// See getNearestIntersectedRect.
QRectF nearestHit(const ObstacleIndex &index, const QPointF *points, int size, IntersectionType intersectionType,
        std::vector<int> *scratch)
{
    if (size < 2)
        return QRectF();

    const QPointF &first = points[0];
    const QPointF &last = points[size - 1];
    auto isEnd = [&first, &last](const QPointF &point) { return point == first || point == last; };

    // Segments are walked from the start, so the first segment with a hit decides.
    for (int i = 0; i + 1 < size; ++i) {
        const QLineF segment(points[i], points[i + 1]);
        if (segment.length() <= kZeroLength)
            continue;
        int nearest = -1;
        qreal nearestDistance = 0;
        auto consider = [&](int j, const QPointF *crossings, int count) {
            const bool innerCrossing = std::any_of(
                    crossings, crossings + count, [&isEnd](const QPointF &point) { return !isEnd(point); });
            bool counts = false;
            switch (intersectionType) {
            case IntersectionType::Edge:
                counts = innerCrossing && intersects(index.rect(j), segment);
                break;
            case IntersectionType::Single:
                counts = innerCrossing;
                break;
            case IntersectionType::Multiple:
                counts = count >= 2;
                break;
            }
            if (!counts)
                return;

            qreal distance = calcDistance(segment.p1(), crossings[0]);
            for (int k = 1; k < count; ++k)
                distance = qMin(distance, calcDistance(segment.p1(), crossings[k]));
            // Of equally near ones the first in the list, as in a plain scan.
            if (nearest < 0 || distance < nearestDistance || (distance == nearestDistance && j < nearest)) {
                nearest = j;
                nearestDistance = distance;
            }
        };
        forEachCrossing(index, segment, scratch, consider,
                [&](qreal least) { return nearest < 0 || least <= nearestDistance; });
        if (nearest >= 0)
            return index.rect(nearest);
    }
    return QRectF();
}

QRectF nearestHit(const ObstacleIndex &index, const Polyline &points, IntersectionType intersectionType,
        std::vector<int> *scratch)
{
    return nearestHit(index, points.constData(), points.size(), intersectionType, scratch);
}

// See generateSegments of two lines; writes up to four points, returns how many.
int linesElbow(const QLineF &startDirection, const QLineF &endDirection, QPointF *points)
{
    if (startDirection.isNull() || endDirection.isNull())
        return 0;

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
        const bool onwardAccepted = strict ? !crossesBorder(obstacle, onward)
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

// Two points bit for bit.
struct PointPair {
    std::array<quint64, 4> bits;

    bool operator==(const PointPair &other) const { return bits == other.bits; }
};

struct PointPairHash {
    size_t operator()(const PointPair &key) const
    {
        quint64 hash = 0x9e3779b97f4a7c15ull;
        for (const quint64 bits : key.bits)
            hash = (hash ^ bits) * 0x100000001b3ull;
        return size_t(hash ^ (hash >> 29));
    }
};

PointPair segmentKey(const QPointF &from, const QPointF &to)
{
    return { { bitsOf(from.x()), bitsOf(from.y()), bitsOf(to.x()), bitsOf(to.y()) } };
}

// Where a partial route ends and from which side along an axis it gets there; any other last
// segment is taken whole. Routes that arrive alike lead to the same detours around the
// obstacle that blocks their elbow to the end stub, when it is the same obstacle; the elbow
// itself can differ in its rounding with where the last segment starts.
PointPair arrivalKey(const QPointF &from, const QPointF &to)
{
    constexpr quint64 kAlongAxis = ~quint64(0);
    quint64 side = 4;
    if (from.y() == to.y() && from.x() != to.x())
        side = from.x() < to.x() ? 0 : 1;
    else if (from.x() == to.x() && from.y() != to.y())
        side = from.y() < to.y() ? 2 : 3;
    if (side == 4)
        return segmentKey(from, to);
    return { { bitsOf(to.x()), bitsOf(to.y()), side, kAlongAxis } };
}

// The elbow from a partial route's last segment to the end stub, or the obstacle in its way.
struct Elbow {
    std::array<QPointF, 4> points;
    int size = 0; // 0 when the elbow is blocked or cannot be built
    QRectF hit;

    bool operator==(const Elbow &other) const
    {
        if (size != other.size || bitsOf(hit.x()) != bitsOf(other.hit.x()) || bitsOf(hit.y()) != bitsOf(other.hit.y())
                || bitsOf(hit.width()) != bitsOf(other.hit.width())
                || bitsOf(hit.height()) != bitsOf(other.hit.height()))
            return false;
        for (int i = 0; i < size; ++i) {
            if (bitsOf(points[size_t(i)].x()) != bitsOf(other.points[size_t(i)].x())
                    || bitsOf(points[size_t(i)].y()) != bitsOf(other.points[size_t(i)].y()))
                return false;
        }
        return true;
    }
};

// True when b is shorter than a by more than rounding could ever take back: both get the same
// segments added later, and a tie must still go to the one found first.
bool clearlyShorter(qreal b, qreal a)
{
    return b < a - 1e-6 * qMax(qreal(1), qAbs(a));
}

// The search of path(obstacles, start stub, end stub): breadth first, pass by pass, over partial
// routes. Taken plainly, partial routes that end in the same segment are all kept and expanded
// alike, so their number grows exponentially with the passes. Here a partial route is dropped
// when its future cannot give a better result than one already kept:
// - one kept in an earlier pass ends in the same point, reached from the same side, with the
//   same elbow to the end stub: everything this one leads to, the other one led to a pass
//   earlier, and the search ends at the first pass that completes a route;
// - an earlier one of this pass ends alike with no more points and no greater length (a later
//   one drops an earlier one only when strictly better): of two completed routes the one with
//   fewer points wins, then the shorter, then the one found first.
// A route's future also depends on its border crossings that only its end point excuses (kept
// with it, see Partial::excused), so a route drops another only when its excused points are
// among the other's. It depends on the points the route holds too, as a detour leaves out a
// point the route already has; that is not compared: routes that arrive alike seldom meet
// their earlier points again, and the test against the plain search shows no difference.
// Dropping routes leaves the no-progress test blind: the plain search ends there only after
// every route it holds gave back itself, copies of dropped ones included. So a search that
// runs out of routes without completing one is run again without dropping any, which gives
// the plain search's partial route, or nothing once the bounds are reached.
class StubSearch
{
public:
    enum class Outcome { Completed, NoRoutesLeft, Bounded };

    StubSearch(const ObstacleIndex &index, const QLineF &startStub, const QLineF &endStub, bool pruned)
        : m_index(index)
        , m_endStub(endStub)
        , m_s1(startStub.p1())
        , m_e1(endStub.p1())
        , m_e2(endStub.p2())
    {
        // A detour is dropped when the nearest obstacle it hits is valid; an obstacle that is
        // not valid can hide a valid one behind it, so then every candidate is tested whole,
        // and as that makes a route's future depend on all of it, no route is dropped.
        m_wholeTest = index.hasHiding();
        m_pruned = pruned && !m_wholeTest;

        Partial first;
        first.added = 2;
        first.points[0] = m_s1;
        first.points[1] = startStub.p2();
        first.previous = m_s1;
        first.last = startStub.p2();
        first.size = 2;
        first.length = polylineLength({ m_s1, startStub.p2() });
        // The start stub is tested with every candidate, as part of it.
        m_stubOrthogonal = isOrthogonal({ m_s1, startStub.p2() });
        const QLineF stub(m_s1, startStub.p2());
        if (stub.length() > kZeroLength) {
            forEachCrossing(
                    m_index, stub, &m_scratch,
                    [&first, this](int, const QPointF *crossings, int count) {
                        for (int k = 0; k < count; ++k) {
                            if (!(crossings[k] == m_s1))
                                first.excused.push_back(crossings[k]);
                        }
                    },
                    [](qreal) { return true; });
        }
        first.pass = -1;
        first.minX = qMin(m_s1.x(), startStub.p2().x());
        first.maxX = qMax(m_s1.x(), startStub.p2().x());
        first.minY = qMin(m_s1.y(), startStub.p2().y());
        first.maxY = qMax(m_s1.y(), startStub.p2().y());
        m_partials.push_back(std::move(first));
        m_groups.emplace(arrivalKey(m_s1, startStub.p2()), 0);
    }

    Outcome outcome() const { return m_outcome; }
    bool pruned() const { return m_pruned; }
    // Whether a partial route kept so far ends at the end interface.
    bool partialAtEnd() const { return m_partialAtEnd; }

    QList<QPointF> run()
    {
        m_outcome = Outcome::Completed;
        std::vector<int> current { 0 };
        for (int pass = 0; pass < kMaxSearchPasses; ++pass) {
            m_pass = pass;
            m_next.clear();
            m_complete.clear();
            m_unchanged = true;
            m_current = &current;
            m_compared = 0;
            // When some route completes in this pass the search ends with it, and of the detours
            // only those that complete matter.
            m_lastPass = std::any_of(current.cbegin(), current.cend(),
                    [this](int partial) { return m_partials[size_t(partial)].size >= 2 && elbowOf(partial).size > 0; });
            for (const int partial : current) {
                if (m_partials[size_t(partial)].size < 2)
                    return {};
                if (!expand(partial)) {
                    m_outcome = Outcome::Bounded;
                    return {};
                }
            }

            if (!m_complete.isEmpty())
                return best();
            // No progress: each route of the pass gave back exactly itself and nothing else.
            if (!m_pruned && m_unchanged && m_compared == current.size())
                return current.empty() ? QList<QPointF>() : toList(polyline(current.front()));

            current.clear();
            for (const int partial : m_next) {
                if (m_partials[size_t(partial)].alive)
                    current.push_back(partial);
            }
            if (current.empty()) {
                m_outcome = Outcome::NoRoutesLeft;
                return {};
            }
        }
        m_outcome = Outcome::Bounded;
        return {};
    }

private:
    struct Partial {
        int parent = -1;
        int added = 0; // points this route adds to its parent's
        QPointF points[2];
        QPointF previous; // the last segment runs from previous to last
        QPointF last;
        int size = 0;
        qreal length = 0;
        // Border crossings of this route other than its start point. The route was kept, so
        // each one is its last point; a continuation that ends elsewhere crosses there.
        std::vector<QPointF> excused;
        bool alive = true;
        int pass = 0; // in which it was found
        int sameArrival = -1; // the route kept before it with the same arrivalKey
        // Bounds of all its points, so that most points are known not to be among them at once.
        qreal minX = 0;
        qreal maxX = 0;
        qreal minY = 0;
        qreal maxY = 0;
        bool elbowKnown = false;
        Elbow elbow;
    };

    Polyline polyline(int partial) const
    {
        Polyline points(m_partials[size_t(partial)].size);
        int k = points.size();
        for (int node = partial; node >= 0; node = m_partials[size_t(node)].parent) {
            const Partial &p = m_partials[size_t(node)];
            for (int j = p.added - 1; j >= 0; --j)
                points[--k] = p.points[j];
        }
        return points;
    }

    bool holds(int partial, const QPointF &point) const
    {
        // Equal coordinates differ by less than 1e-12 of the larger one, or of 1.
        const Partial &route = m_partials[size_t(partial)];
        const qreal xSlack = 1e-9 * (1 + qAbs(point.x()));
        const qreal ySlack = 1e-9 * (1 + qAbs(point.y()));
        if (point.x() < route.minX - xSlack || point.x() > route.maxX + xSlack || point.y() < route.minY - ySlack
                || point.y() > route.maxY + ySlack)
            return false;
        for (int node = partial; node >= 0; node = m_partials[size_t(node)].parent) {
            const Partial &p = m_partials[size_t(node)];
            for (int j = 0; j < p.added; ++j) {
                if (p.points[j] == point)
                    return true;
            }
        }
        return false;
    }

    Elbow elbowFrom(const QPointF &previous, const QPointF &last)
    {
        // Many routes share a last segment.
        const PointPair key = segmentKey(previous, last);
        const auto known = m_elbows.find(key);
        if (known != m_elbows.end())
            return known->second;
        Elbow elbow;
        elbow.size = linesElbow(QLineF(previous, last), m_endStub, elbow.points.data());
        const QRectF blocking =
                nearestHit(m_index, elbow.points.data(), elbow.size, IntersectionType::Single, &m_scratch);
        if (blocking.isValid()) {
            elbow.hit = blocking;
            elbow.size = 0;
        }
        m_elbows.emplace(key, elbow);
        return elbow;
    }

    const Elbow &elbowOf(int partial)
    {
        Partial &p = m_partials[size_t(partial)];
        if (!p.elbowKnown) {
            p.elbow = elbowFrom(p.previous, p.last);
            p.elbowKnown = true;
        }
        return p.elbow;
    }

    // False when the bound on kept routes is reached.
    bool expand(int partial)
    {
        const QPointF from = m_partials[size_t(partial)].last;
        const Elbow elbow = elbowOf(partial);
        if (elbow.size > 0) {
            Polyline whole = Polyline { m_s1 } + polyline(partial);
            for (int i = 0; i < elbow.size; ++i)
                whole.append(elbow.points[size_t(i)]);
            whole.append(m_e1);
            m_complete.append(whole);
            return true;
        }
        const QRectF &hit = elbow.hit;
        if (!hit.isValid() || from == m_e2)
            return true;

        const QRectF clearance = hit.adjusted(-kClearance, -kClearance, kClearance, kClearance);
        for (const QPointF &corner : cornersByDetour(clearance, from, m_e2)) {
            if (crossesBorder(hit, QLineF(corner, m_e2)) || from == corner)
                continue;
            std::array<QPointF, 2> knees;
            int kneeCount = 0;
            if (sameCoordinate(from.x(), corner.x()) || sameCoordinate(from.y(), corner.y())) {
                knees[kneeCount++] = corner; // no knee: the elbow is the straight step
            } else {
                knees[kneeCount++] = QPointF(from.x(), corner.y());
                knees[kneeCount++] = QPointF(corner.x(), from.y());
            }
            const bool straight = kneeCount == 1;
            for (int e = 0; e < kneeCount; ++e) {
                const QPointF &knee = knees[size_t(e)];
                if (crossesBorder(hit, QLineF(from, knee)) || (!straight && crossesBorder(hit, QLineF(knee, corner))))
                    continue;
                // The elbow's points, each unless the route already holds it.
                std::array<QPointF, 2> added;
                int count = 0;
                if (!straight && !holds(partial, knee))
                    added[size_t(count++)] = knee;
                if (!holds(partial, corner) && !(count == 1 && added[0] == corner))
                    added[size_t(count++)] = corner;
                if (!consider(partial, added, count))
                    return false;
            }
        }
        return true;
    }

    bool consider(int partial, const std::array<QPointF, 2> &added, int count)
    {
        const Partial &p = m_partials[size_t(partial)];
        const QPointF newLast = count > 0 ? added[size_t(count - 1)] : p.last;
        if (m_lastPass && !(newLast == m_e2))
            return true;

        // Dropping a repeated point can leave a slanted segment; such a detour is no orthogonal
        // route and goes the way of one that hits an obstacle.
        if (!m_stubOrthogonal)
            return true;
        QPointF at = p.last;
        for (int k = 0; k < count; ++k) {
            const QPointF &next = added[size_t(k)];
            if (!sameCoordinate(at.x(), next.x()) && !sameCoordinate(at.y(), next.y()))
                return true;
            at = next;
        }

        const int size = p.size + count;
        qreal length = p.length;
        at = p.last;
        for (int k = 0; k < count; ++k) {
            length += calcDistance(at, added[size_t(k)]);
            at = added[size_t(k)];
        }

        // A route kept already that leads wherever this one does and no worse drops it before
        // its hit test, whatever that would say.
        const QPointF previous = count >= 2 ? added[0] : (count == 1 ? p.last : p.previous);
        const PointPair key = arrivalKey(previous, newLast);
        auto group = m_pruned && !(newLast == m_e2) ? m_groups.find(key) : m_groups.end();
        Elbow elbow;
        if (group != m_groups.end()) {
            elbow = elbowFrom(previous, newLast);
            if (dominated(group->second, elbow, size, length, nullptr))
                return true;
        }

        std::vector<QPointF> excused;
        if (m_wholeTest) {
            Polyline whole = polyline(partial);
            for (int k = 0; k < count; ++k)
                whole.append(added[size_t(k)]);
            if (nearestHit(m_index, whole, IntersectionType::Single, &m_scratch).isValid())
                return true;
        } else {
            for (const QPointF &point : p.excused) {
                if (!(point == newLast))
                    return true;
            }
            // Only the segments a step adds are new; the rest were tested when it was kept.
            bool crosses = false;
            at = p.last;
            for (int k = 0; k < count && !crosses; ++k) {
                const QLineF segment(at, added[size_t(k)]);
                at = added[size_t(k)];
                if (segment.length() <= kZeroLength)
                    continue;
                forEachCrossing(
                        m_index, segment, &m_scratch,
                        [&](int, const QPointF *crossings, int n) {
                            for (int c = 0; c < n && !crosses; ++c) {
                                if (crossings[c] == m_s1)
                                    continue;
                                if (!(crossings[c] == newLast))
                                    crosses = true;
                                else
                                    excused.push_back(crossings[c]);
                            }
                        },
                        [&crosses](qreal) { return !crosses; });
            }
            if (crosses)
                return true;
            excused.insert(excused.begin(), p.excused.cbegin(), p.excused.cend());
        }

        if (!m_pruned)
            noteForProgress(partial, added, count, size);

        if (newLast == m_e2) {
            Polyline whole = polyline(partial);
            for (int k = 0; k < count; ++k)
                whole.append(added[size_t(k)]);
            whole.append(m_e1);
            m_complete.append(whole);
            return true;
        }

        if (group != m_groups.end()) {
            if (dominated(group->second, elbow, size, length, &excused))
                return true;
            for (int other = group->second; other >= 0; other = m_partials[size_t(other)].sameArrival) {
                Partial &o = m_partials[size_t(other)];
                const bool better = (size < o.size && length <= o.length)
                        || (size <= o.size && clearlyShorter(length, o.length));
                if (o.alive && o.pass == m_pass && better && excusedWithin(excused, o.excused)
                        && elbowOf(other) == elbow)
                    o.alive = false;
            }
        }
        if (int(m_partials.size()) >= kMaxPartialPolylines)
            return false;

        Partial kept;
        kept.parent = partial;
        kept.added = count;
        for (int k = 0; k < count; ++k)
            kept.points[k] = added[size_t(k)];
        kept.previous = previous;
        kept.last = newLast;
        kept.size = size;
        kept.length = length;
        kept.excused = std::move(excused);
        kept.pass = m_pass;
        kept.minX = p.minX;
        kept.maxX = p.maxX;
        kept.minY = p.minY;
        kept.maxY = p.maxY;
        for (int k = 0; k < count; ++k) {
            kept.minX = qMin(kept.minX, added[size_t(k)].x());
            kept.maxX = qMax(kept.maxX, added[size_t(k)].x());
            kept.minY = qMin(kept.minY, added[size_t(k)].y());
            kept.maxY = qMax(kept.maxY, added[size_t(k)].y());
        }
        kept.elbowKnown = group != m_groups.end();
        kept.elbow = elbow;
        m_partialAtEnd = m_partialAtEnd || newLast == m_e1;
        const int index = int(m_partials.size());
        m_partials.push_back(std::move(kept));
        m_next.push_back(index);
        if (group != m_groups.end()) {
            m_partials.back().sameArrival = group->second;
            group->second = index;
        } else if (m_pruned) {
            m_groups.emplace(key, index);
        }
        return true;
    }

    // Whether a route of the chain from first, with the same elbow, leads to everything a
    // route with these points, length and excused points would, and no worse. Without the
    // excused points, only routes that excuse none count.
    bool dominated(int first, const Elbow &elbow, int size, qreal length, const std::vector<QPointF> *excused)
    {
        for (int other = first; other >= 0; other = m_partials[size_t(other)].sameArrival) {
            if (!(elbowOf(other) == elbow))
                continue;
            const Partial &o = m_partials[size_t(other)];
            if (excused ? !excusedWithin(o.excused, *excused) : !o.excused.empty())
                continue;
            if (o.pass < m_pass || (o.alive && o.size <= size && o.length <= length))
                return true;
        }
        return false;
    }

    static bool excusedWithin(const std::vector<QPointF> &some, const std::vector<QPointF> &all)
    {
        return std::all_of(some.cbegin(), some.cend(), [&all](const QPointF &point) {
            return std::any_of(all.cbegin(), all.cend(), [&point](const QPointF &other) { return other == point; });
        });
    }

    // Follows whether the accepted candidates, in order, repeat the routes of the pass.
    void noteForProgress(int partial, const std::array<QPointF, 2> &added, int count, int size)
    {
        if (!m_unchanged)
            return;
        if (m_compared >= m_current->size()) {
            m_unchanged = false;
            return;
        }
        const int counterpart = (*m_current)[m_compared++];
        if (count == 0 && counterpart == partial)
            return;
        if (m_partials[size_t(counterpart)].size != size) {
            m_unchanged = false;
            return;
        }
        Polyline candidate = polyline(partial);
        for (int k = 0; k < count; ++k)
            candidate.append(added[size_t(k)]);
        m_unchanged = samePolyline(candidate, polyline(counterpart));
    }

    QList<QPointF> best() const
    {
        // Fewest points first, then shortest; equal ones keep the order they were found in.
        std::vector<std::pair<int, qreal>> keys;
        std::vector<int> order;
        for (int i = 0; i < m_complete.size(); ++i) {
            keys.emplace_back(m_complete.at(i).size(), polylineLength(m_complete.at(i)));
            order.push_back(i);
        }
        std::stable_sort(
                order.begin(), order.end(), [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        return toList(m_complete.at(order.front()));
    }

    const ObstacleIndex &m_index; // not owned
    bool m_pruned = true;
    Outcome m_outcome = Outcome::Completed;
    const QLineF m_endStub;
    const QPointF m_s1;
    const QPointF m_e1;
    const QPointF m_e2;
    bool m_wholeTest = false;
    bool m_stubOrthogonal = true;
    bool m_partialAtEnd = false;
    bool m_lastPass = false;
    std::vector<int> m_scratch;
    std::vector<Partial> m_partials; // every route kept, parents before children
    // The last route kept of each arrivalKey, the others chained by Partial::sameArrival.
    std::unordered_map<PointPair, int, PointPairHash> m_groups;
    std::unordered_map<PointPair, Elbow, PointPairHash> m_elbows; // by segmentKey
    int m_pass = 0;
    std::vector<int> m_next;
    QVector<Polyline> m_complete;
    const std::vector<int> *m_current = nullptr; // not owned
    size_t m_compared = 0;
    bool m_unchanged = true;
};

// partialWanted: whether a caller needs the partial route of a search that stalls even when it
// does not end at the end interface. The plain search that gives it can take long on large
// layouts, and a stalled search ends where some kept partial route ends.
QList<QPointF> stubRoute(
        const ObstacleIndex &index, const QLineF &startStub, const QLineF &endStub, bool partialWanted)
{
    StubSearch search(index, startStub, endStub, true);
    const QList<QPointF> route = search.run();
    if (!search.pruned() || search.outcome() != StubSearch::Outcome::NoRoutesLeft
            || !(partialWanted || search.partialAtEnd()))
        return route;
    return StubSearch(index, startStub, endStub, false).run();
}

// See simplifyPoints. keepRightAngles: a point stays where dropping it would join two points
// that are not level, so an axis-parallel polyline stays axis-parallel and covers no ground
// it did not cover before.
QList<QPointF> simplified(const QList<QPointF> &points, bool keepRightAngles)
{
    if (points.size() <= 2)
        return points;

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

} // namespace

QList<QPointF> path(const QList<QRectF> &existingRects, const QLineF &startDirection, const QLineF &endDirection)
{
    return stubRoute(ObstacleIndex(existingRects), startDirection, endDirection, true);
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

    const QList<QRectF> obstacles;
    const geom::ObstacleIndex index; // reads obstacles
};

ConnectionRouter::ConnectionRouter(const QList<QRectF> &obstacles)
    : d(std::make_unique<ConnectionRouterPrivate>(obstacles))
{
}

ConnectionRouter::~ConnectionRouter() = default;

QList<QPointF> ConnectionRouter::path(
        const QRectF &startRect, const QPointF &startPoint, const QRectF &endRect, const QPointF &endPoint) const
{
    if (!startRect.isValid() || !endRect.isValid() || startPoint.isNull() || endPoint.isNull())
        return {};

    const QLineF startStub = geom::ifaceSegment(startRect, startPoint, endPoint);
    const QLineF endStub = geom::ifaceSegment(endRect, endPoint, startPoint);
    if (startStub.isNull() || endStub.isNull())
        return {};

    // A search that stalls gives a polyline that stops short of the end interface; such a
    // route would leave the connection dangling, so it falls back to the straight pair too.
    const QList<QPointF> route = geom::stubRoute(d->index, startStub, endStub, false);
    if (route.size() >= 2 && route.last() == endPoint) {
        // Plain simplification drops the point after any segment shorter than 10 units, and
        // across such a step of the route that leaves a slanted segment.
        return geom::simplified(route, true);
    }
    return { startPoint, endPoint };
}

QList<QPointF> createConnectionPath(const ConnectionEnvInfo &info)
{
    // Checked before the index is built: an unusable request costs nothing.
    if (!info.startRect.isValid() || !info.endRect.isValid() || info.startPoint.isNull() || info.endPoint.isNull())
        return {};
    return ConnectionRouter(info.obstacles).path(info.startRect, info.startPoint, info.endRect, info.endPoint);
}

} // namespace connection
} // namespace topohelp
