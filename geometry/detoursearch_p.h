#pragma once

#include "geometry/obstacleindex_p.h"
#include "geometry/routinghelpers_p.h"

#include <QPointF>

#include <map>
#include <tuple>
#include <vector>

namespace topohelp {
namespace geom {
namespace detail {

// The search of path(obstacles, start point, end point): around the nearest obstacle in the way,
// corner by corner, nested up to a bound.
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

// A detour from the point to search.to; empty when none is found, and search.exhausted once the
// search ran out of detours.
Polyline detour(DetourSearch &search, const QPointF &from, int depth);

} // namespace detail
} // namespace geom
} // namespace topohelp
