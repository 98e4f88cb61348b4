#pragma once

#include "geometry/connection.h"
#include "geometry/routinghelpers_p.h"

#include <QList>
#include <QLineF>
#include <QRectF>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace topohelp {
namespace geom {
namespace detail {

// A uniform grid over the obstacles, built once for all the searches among them: a search asks for thousands of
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
            if (isFinite(rect) && !rect.isNull()) {
                all |= m_bounds.back();
            }
            if (hides(rect)) {
                ++m_hiding;
            }
        }
        if (useGrid && rects.size() >= kMinGridSize && all.width() > 0 && all.height() > 0) {
            buildGrid(all);
        }
    }

    const QRectF &rect(int i) const { return m_rects.at(i); }
    // Whether an obstacle that is not valid, but not null either, can hide one behind it.
    bool hasHiding() const
    {
        int ignoredHiding = 0;
        for (const int i : m_ignored) {
            ignoredHiding += hides(m_rects.at(i)) ? 1 : 0;
        }
        return m_hiding > ignoredHiding;
    }
    const QRectF &bounds(int i) const { return m_bounds[size_t(i)]; }

    // Obstacles left out of every search until the next call, as if they were not in the list:
    // those that hold a route's own ends. Ascending indices.
    void setIgnored(std::vector<int> ignored) const { m_ignored = std::move(ignored); }

    // Files obstacle i anew after its rectangle in the list changed, so that one moved obstacle
    // costs its own cells rather than a new index. The grid keeps its cells: an obstacle moved
    // beyond them falls into the border cells, as one outside them always does.
    void refile(int i, const QRectF &before)
    {
        const QRectF &now = m_rects.at(i);
        m_hiding += (hides(now) ? 1 : 0) - (hides(before) ? 1 : 0);
        m_bounds[size_t(i)] = now.normalized();
        if (!m_gridded) {
            return;
        }
        forEachFiledCell(before, before.normalized(), [i](std::vector<int> &cell) {
            const auto at = std::lower_bound(cell.begin(), cell.end(), i);
            if (at != cell.end() && *at == i) {
                cell.erase(at);
            }
        });
        forEachFiledCell(now, m_bounds[size_t(i)], [i](std::vector<int> &cell) {
            const auto at = std::lower_bound(cell.begin(), cell.end(), i);
            if (at == cell.end() || *at != i) {
                cell.insert(at, i);
            }
        });
    }

    // For an axis-parallel segment: hands visit(i) the obstacles that may reach it, cell by cell
    // from the segment's start, and before each further cell asks goOn(d), d being how far
    // from the start any obstacle not yet handed over is met at the least. False, with nothing
    // visited, when the index cannot walk this segment.
    template<typename Visit, typename GoOn>
    bool walk(const QLineF &segment, Visit visit, GoOn goOn) const
    {
        const bool horizontal = segment.y1() == segment.y2();
        if (!m_gridded || !(horizontal || segment.x1() == segment.x2()) || !std::isfinite(segment.x1())
                || !std::isfinite(segment.y1()) || !std::isfinite(segment.x2()) || !std::isfinite(segment.y2())) {
            return false;
        }
        if (++m_stamp == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0u);
            m_stamp = 1;
        }
        for (const int i : m_ignored) {
            m_seen[size_t(i)] = m_stamp;
        }
        for (const int i : m_everywhere) {
            if (m_seen[size_t(i)] != m_stamp) {
                m_seen[size_t(i)] = m_stamp;
                visit(i);
            }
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
                if (!goOn(qAbs(nearEdge - from))) {
                    return true;
                }
            }
            const int row = horizontal ? across : cell;
            const int column = horizontal ? cell : across;
            for (const int i : m_cells[size_t(row) * size_t(m_columns) + size_t(column)]) {
                if (m_seen[size_t(i)] != m_stamp) {
                    m_seen[size_t(i)] = m_stamp;
                    visit(i);
                }
            }
            if (cell == last) {
                return true;
            }
        }
    }

    // Indices, ascending, of the obstacles whose bounds may reach the box.
    void candidates(qreal minX, qreal maxX, qreal minY, qreal maxY, std::vector<int> *out) const
    {
        out->clear();
        const bool finiteBox = std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY);
        if (!m_gridded || !finiteBox) {
            auto ignored = m_ignored.cbegin();
            for (int i = 0; i < m_rects.size(); ++i) {
                if (ignored != m_ignored.cend() && *ignored == i) {
                    ++ignored;
                } else {
                    out->push_back(i);
                }
            }
            return;
        }
        if (++m_stamp == 0) {
            std::fill(m_seen.begin(), m_seen.end(), 0u);
            m_stamp = 1;
        }
        for (const int i : m_ignored) {
            m_seen[size_t(i)] = m_stamp;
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
        for (const int i : m_everywhere) {
            if (m_seen[size_t(i)] != m_stamp) {
                out->push_back(i);
            }
        }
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
            forEachFiledCell(m_rects.at(i), m_bounds[size_t(i)], [i](std::vector<int> &cell) { cell.push_back(i); });
        }
        m_gridded = true;
    }

    // The cells, or the list of those near everywhere, that an obstacle with these bounds is
    // filed in; none for a null one, which has no border to cross.
    template<typename Fn>
    void forEachFiledCell(const QRectF &rect, const QRectF &b, Fn fn)
    {
        if (rect.isNull()) {
            return;
        }
        if (!isFinite(b)) {
            fn(m_everywhere);
            return;
        }
        const qreal slack = boundsSlack(b.left(), b.right(), b.top(), b.bottom());
        int c0, c1, r0, r1;
        cellRange(b.left() - slack, b.right() + slack, b.top() - slack, b.bottom() + slack, &c0, &c1, &r0, &r1);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                fn(m_cells[size_t(r) * size_t(m_columns) + size_t(c)]);
            }
        }
    }

    static bool hides(const QRectF &rect) { return !rect.isValid() && !rect.isNull(); }

    // Boxes beyond the grid fall into its border cells, which hold every obstacle reaching that far.
    void cellRange(qreal minX, qreal maxX, qreal minY, qreal maxY, int *c0, int *c1, int *r0, int *r1) const
    {
        *c0 = cellOf(minX, m_left, m_cellWidth, m_columns);
        *c1 = cellOf(maxX, m_left, m_cellWidth, m_columns);
        *r0 = cellOf(minY, m_top, m_cellHeight, m_rows);
        *r1 = cellOf(maxY, m_top, m_cellHeight, m_rows);
    }

    // Clamped while still floating point: far-off coordinates must not overflow an int. Below
    // the clamp the cast is the floor, without the library call; not a number goes to 0.
    static int cellOf(qreal value, qreal origin, qreal cellSize, int count)
    {
        const qreal cell = (value - origin) / cellSize;
        if (!(cell >= 0)) {
            return 0;
        }
        if (cell >= qreal(count - 1)) {
            return count - 1;
        }
        return int(cell);
    }

    static int cellCount(qreal cells) { return int(qBound(qreal(1), std::ceil(cells), qreal(kMaxGridSide))); }

    const QList<QRectF> &m_rects; // not owned
    std::vector<QRectF> m_bounds;
    int m_hiding = 0; // obstacles that hides() holds for
    mutable std::vector<int> m_ignored;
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
        // The bounds lie side by side, the rectangles each on its own: most obstacles visited
        // are ruled out by the bounds alone.
        const QRectF &bounds = index.bounds(j);
        if (maxX < bounds.left() - slack || minX > bounds.right() + slack || maxY < bounds.top() - slack
                || minY > bounds.bottom() + slack) {
            return;
        }
        const QRectF &rect = index.rect(j);
        if (rect.isNull()) {
            return;
        }
        QPointF crossings[4];
        const int count = segmentCrossings(rect, segment, crossings);
        if (count > 0) {
            fn(j, crossings, count);
        }
    };
    if (index.walk(segment, visit, goOn)) {
        return;
    }
    index.candidates(minX, maxX, minY, maxY, scratch);
    for (const int j : *scratch) {
        visit(j);
    }
}

// See getNearestIntersectedRect.
QRectF nearestHit(const ObstacleIndex &index, const QPointF *points, int size, IntersectionType intersectionType,
        std::vector<int> *scratch);
QRectF nearestHit(const ObstacleIndex &index, const Polyline &points, IntersectionType intersectionType,
        std::vector<int> *scratch);

} // namespace detail
} // namespace geom
} // namespace topohelp
