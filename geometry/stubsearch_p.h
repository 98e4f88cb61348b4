#pragma once

#include "geometry/obstacleindex_p.h"
#include "geometry/routinghelpers_p.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace topohelp {
namespace geom {
namespace detail {

// The elbow from the last segment to the end stub; empty, with the obstacle in its way in hit,
// when it is blocked.
Polyline elbowRoute(
        const ObstacleIndex &index, const QLineF &last, const QLineF &endStub, QRectF *hit, std::vector<int> *scratch);

// partialWanted: whether a caller needs the partial route of a search that stalls even when it
// does not end at the end interface. The plain search that gives it can take long on large
// layouts, and a stalled search ends where some kept partial route ends.
QList<QPointF> stubRoute(
        const ObstacleIndex &index, const QLineF &startStub, const QLineF &endStub, bool partialWanted);

} // namespace detail
} // namespace geom
} // namespace topohelp
