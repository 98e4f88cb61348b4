#include "geometry/nearestplace.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

namespace topohelp {
namespace geom {

namespace {

// Far beyond any diagram: candidates past it are not tried (and cannot overflow).
constexpr qreal kCoordinateLimit = 1e9;

bool usable(qreal value)
{
    return std::isfinite(value) && std::abs(value) < kCoordinateLimit;
}

// The whole-unit values within [low, high] worth trying along one axis, each with its distance
// from the wanted value; nearest first, the smaller value first on a tie.
struct AxisCandidate {
    qint64 value = 0;
    qint64 distance = 0;
};

std::vector<AxisCandidate> axisCandidates(qreal wanted, qreal low, qreal high, const std::vector<qreal> &stops)
{
    std::vector<AxisCandidate> found;
    const qint64 first = qint64(std::ceil(low));
    const qint64 last = qint64(std::floor(high));
    if (first > last) {
        return found;
    }
    const qint64 target = qint64(std::llround(wanted));
    std::vector<qint64> values { first, last, std::clamp(qint64(std::floor(wanted)), first, last),
        std::clamp(qint64(std::ceil(wanted)), first, last) };
    for (const qreal stop : stops) {
        if (!usable(stop)) {
            continue;
        }
        for (const qint64 value : { qint64(std::floor(stop)), qint64(std::ceil(stop)) }) {
            if (value >= first && value <= last) {
                values.push_back(value);
            }
        }
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    found.reserve(values.size());
    for (const qint64 value : values) {
        found.push_back({ value, std::abs(value - target) });
    }
    std::stable_sort(found.begin(), found.end(),
            [](const AxisCandidate &a, const AxisCandidate &b) { return a.distance < b.distance; });
    return found;
}

} // namespace

std::optional<QPointF> nearestFreeTopLeft(const QRectF &area, const QSizeF &size, const QPointF &from,
        const QList<QRectF> &obstacles, qreal margin, const MeetsObstacle &meets)
{
    if (!area.isValid() || size.width() <= 0 || size.height() <= 0 || !usable(from.x()) || !usable(from.y())) {
        return std::nullopt;
    }
    for (const qreal value : { area.left(), area.top(), area.right(), area.bottom(), size.width(), size.height() }) {
        if (!usable(value)) {
            return std::nullopt;
        }
    }
    // A grown rectangle at left x overlaps an obstacle o along x while o.left - margin - width
    // < x < o.right + margin: either end stops it.
    std::vector<qreal> xStops;
    std::vector<qreal> yStops;
    xStops.reserve(size_t(obstacles.size()) * 2);
    yStops.reserve(size_t(obstacles.size()) * 2);
    const QRectF reach = area.adjusted(-margin, -margin, margin, margin);
    for (const QRectF &obstacle : obstacles) {
        if (!obstacle.intersects(reach)) {
            continue;
        }
        xStops.push_back(obstacle.left() - margin - size.width());
        xStops.push_back(obstacle.right() + margin);
        yStops.push_back(obstacle.top() - margin - size.height());
        yStops.push_back(obstacle.bottom() + margin);
    }
    const std::vector<AxisCandidate> xs = axisCandidates(from.x(), area.left(), area.right() - size.width(), xStops);
    const std::vector<AxisCandidate> ys = axisCandidates(from.y(), area.top(), area.bottom() - size.height(), yStops);
    if (xs.empty() || ys.empty()) {
        return std::nullopt;
    }

    const auto blocked = [&](qint64 x, qint64 y) {
        const QRectF grown = QRectF(QPointF(qreal(x), qreal(y)), size).adjusted(-margin, -margin, margin, margin);
        if (meets) {
            return meets(grown);
        }
        return std::any_of(obstacles.cbegin(), obstacles.cend(),
                [&grown](const QRectF &obstacle) { return obstacle.intersects(grown); });
    };

    // One stream per row (y), its x nearest first; the heap merges them in the order of the
    // distance, then the top, then the left.
    struct Entry {
        qint64 squared;
        qint64 y;
        qint64 x;
        size_t row;
        size_t column;
    };
    const auto later = [](const Entry &a, const Entry &b) {
        if (a.squared != b.squared) {
            return a.squared > b.squared;
        }
        if (a.y != b.y) {
            return a.y > b.y;
        }
        return a.x > b.x;
    };
    const auto entry = [&](size_t row, size_t column) {
        const AxisCandidate &y = ys.at(row);
        const AxisCandidate &x = xs.at(column);
        return Entry { x.distance * x.distance + y.distance * y.distance, y.value, x.value, row, column };
    };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later);
    for (size_t row = 0; row < ys.size(); ++row) {
        queue.push(entry(row, 0));
    }
    while (!queue.empty()) {
        const Entry next = queue.top();
        queue.pop();
        if (!blocked(next.x, next.y)) {
            return QPointF(qreal(next.x), qreal(next.y));
        }
        if (next.column + 1 < xs.size()) {
            queue.push(entry(next.row, next.column + 1));
        }
    }
    return std::nullopt;
}

} // namespace geom
} // namespace topohelp
