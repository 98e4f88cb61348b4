/*
 * Walks a polyline from its start and returns the obstacle met first on the first segment that has
 * a hit, or an empty rectangle when none has. For each segment, forEachCrossing hands over
 * obstacles with their border crossings, the intersection type decides which of them count, and
 * the nearest so far is kept as an index and a distance. That distance feeds back into the grid
 * walk, which stops once the remaining cells can only hold obstacles farther away.
 */
#include "geometry/obstacleindex_p.h"

namespace topohelp {
namespace geom {
namespace detail {

QRectF nearestHit(const ObstacleIndex &index, const QPointF *points, int size, IntersectionType intersectionType,
        std::vector<int> *scratch)
{
    if (size < 2) {
        return QRectF();
    }

    const QPointF &first = points[0];
    const QPointF &last = points[size - 1];
    auto isEnd = [&first, &last](const QPointF &point) { return point == first || point == last; };

    // Segments are walked from the start, so the first segment with a hit decides.
    for (int i = 0; i + 1 < size; ++i) {
        const QLineF segment(points[i], points[i + 1]);
        if (stepLength(segment.p1(), segment.p2()) <= kZeroLength) {
            continue;
        }
        int nearest = -1;
        qreal nearestDistance = 0;
        auto consider = [&](int j, const QPointF *crossings, int count) {
            const bool innerCrossing =
                    std::any_of(crossings, crossings + count, [&isEnd](const QPointF &point) { return !isEnd(point); });
            bool counts = false;
            // Edge and Single need a crossing away from the polyline's two ends, so merely
            // touching an obstacle there is no hit; Multiple counts crossings at the ends as well.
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
            if (!counts) {
                return;
            }

            qreal distance = stepLength(segment.p1(), crossings[0]);
            for (int k = 1; k < count; ++k) {
                distance = qMin(distance, stepLength(segment.p1(), crossings[k]));
            }
            // Of equally near ones the first in the list, as in a plain scan.
            if (nearest < 0 || distance < nearestDistance || (distance == nearestDistance && j < nearest)) {
                nearest = j;
                nearestDistance = distance;
            }
        };
        // The comparison must let equality through: with obstacle 7 found at distance 40 and the
        // next cell starting at 40, obstacle 3 in that cell could tie and has to win by its lower
        // index.
        forEachCrossing(index, segment, scratch, consider,
                [&](qreal least) { return nearest < 0 || least <= nearestDistance; });
        if (nearest >= 0) {
            return index.rect(nearest);
        }
    }
    return QRectF();
}

QRectF nearestHit(const ObstacleIndex &index, const Polyline &points, IntersectionType intersectionType,
        std::vector<int> *scratch)
{
    return nearestHit(index, points.constData(), points.size(), intersectionType, scratch);
}

} // namespace detail
} // namespace geom
} // namespace topohelp
