/*
 * Finds an axis-parallel route between two stubs by growing whole partial polylines pass by pass.
 * In each pass every partial is tried directly against the end stub; where an obstacle is in the
 * way, the detours around it become partials of the next pass. The first pass that completes a
 * route decides the result, and a pass that changes nothing ends the search with its first
 * partial, or with an empty route.
 */
#include "plainroutesearch.h"

#include "geometry/connection.h"

#include <algorithm>

using namespace topohelp;

namespace {

using Polyline = QList<QPointF>;

// qFuzzyCompare is relative and fails against 0, so a zero on either side is compared by its
// absolute difference.
bool sameCoordinate(qreal a, qreal b)
{
    return (a == 0 || b == 0) ? qFuzzyIsNull(a - b) : qFuzzyCompare(a, b);
}

// A candidate that lost a repeated point can have a slanted segment; it is dropped like one
// that hits an obstacle.
bool isOrthogonal(const Polyline &points)
{
    for (int i = 1; i < points.size(); ++i) {
        if (!sameCoordinate(points.at(i - 1).x(), points.at(i).x())
                && !sameCoordinate(points.at(i - 1).y(), points.at(i).y())) {
            return false;
        }
    }
    return true;
}

} // namespace

bool plainRouteSearch(const QList<QRectF> &obstacles, const QLineF &startStub, const QLineF &endStub, long budget,
        QList<QPointF> *result)
{
    const QPointF s1 = startStub.p1();
    const QPointF e1 = endStub.p1();
    const QPointF e2 = endStub.p2();
    QList<Polyline> partials { { s1, startStub.p2() } };
    long expanded = 0;
    for (;;) {
        QList<Polyline> next;
        QList<Polyline> complete;
        for (const Polyline &partial : qAsConst(partials)) {
            // Counted over all passes together; when it runs out, *result is left as it was.
            if (++expanded > budget) {
                return false;
            }
            if (partial.size() < 2) {
                *result = {};
                return true;
            }
            QRectF hit;
            const Polyline route =
                    geom::findPath(obstacles, QLineF(partial.at(partial.size() - 2), partial.last()), endStub, &hit);
            if (!route.isEmpty()) {
                // The joints stay doubled: partial already starts with s1, and route starts with
                // partial's last point.
                complete.append(Polyline { s1 } + partial + route + Polyline { e1 });
                continue;
            }
            for (const Polyline &candidate : geom::findSubPath(hit, partial, { e1, e2 }, true)) {
                if (!isOrthogonal(candidate)
                        || geom::getNearestIntersectedRect(obstacles, candidate, IntersectionType::Single).isValid()) {
                    continue;
                }
                // A detour that already ends on the stub's outer end lacks just the interface
                // point.
                if (candidate.last() == e2) {
                    complete.append(candidate + Polyline { e1 });
                } else {
                    next.append(candidate);
                }
            }
        }

        if (!complete.isEmpty()) {
            // Fewest points, then shortest; the first found of equals.
            *result = *std::min_element(complete.cbegin(), complete.cend(), [](const Polyline &a, const Polyline &b) {
                if (a.size() != b.size()) {
                    return a.size() < b.size();
                }
                return geom::calcDistance(a) < geom::calcDistance(b);
            });
            return true;
        }
        // The same partials would give the same pass again for ever.
        if (next == partials) {
            *result = next.isEmpty() ? Polyline() : next.first();
            return true;
        }
        partials = next;
    }
}
