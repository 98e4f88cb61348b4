/*
 * Works out a detour to the search's target by going around the nearest obstacle in the way and
 * keeping the shortest candidate. detour answers from stored results or hands over to detourFrom,
 * which calls it again for candidates that stop short of the target. Both share one DetourSearch,
 * whose exhausted flag ends the whole recursion.
 */
#include "geometry/detoursearch_p.h"

namespace topohelp {
namespace geom {
namespace detail {

namespace {
Polyline detourFrom(DetourSearch &search, const QPointF &from, int depth);
} // namespace

Polyline detour(DetourSearch &search, const QPointF &from, int depth)
{
    // Depth belongs to the key because a corner reached deeper has fewer levels left and may get
    // another answer.
    const auto key = std::make_tuple(bitsOf(from.x()), bitsOf(from.y()), depth);
    const auto known = search.answers.find(key);
    if (known != search.answers.end()) {
        return known->second;
    }
    if (++search.calls > kMaxDetourCalls) {
        search.exhausted = true;
        return {};
    }
    const Polyline answer = detourFrom(search, from, depth);
    search.answers.emplace(key, answer);
    return answer;
}

namespace {

Polyline detourFrom(DetourSearch &search, const QPointF &from, int depth)
{
    const QRectF hit = nearestHit(search.index, { from, search.to }, IntersectionType::Multiple, &search.scratch);
    if (!hit.isValid()) {
        return { from, search.to };
    }

    QVector<Polyline> candidates;
    Polyline buffer;
    forEachDetour(hit, { from }, search.to, false, true, &buffer,
            [&candidates](const Polyline &candidate) { candidates.append(candidate); });
    Polyline best;
    qreal bestLength = 0;
    for (const Polyline &candidate : qAsConst(candidates)) {
        if (candidate.isEmpty()) {
            continue;
        }
        Polyline kept;
        if (candidate.last() == search.to) {
            kept = candidate;
        } else if (depth < kMaxDetourDepth) {
            const Polyline rest = detour(search, candidate.last(), depth + 1);
            if (search.exhausted) {
                return {};
            }
            if (!rest.isEmpty()) {
                // The rest starts at the candidate's last point, so that point is dropped here:
                // [A, B] and [B, C] join to [A, B, C].
                kept = candidate.mid(0, candidate.size() - 1) + rest;
            }
        }
        if (kept.size() < 2) {
            continue;
        }
        const qreal length = polylineLength(kept);
        if (length <= kZeroLength) {
            continue;
        }
        // Strictly shorter, so the earliest of equally long candidates stays.
        if (best.isEmpty() || length < bestLength) {
            best = kept;
            bestLength = length;
        }
    }
    return best;
}

} // namespace

} // namespace detail
} // namespace geom
} // namespace topohelp
