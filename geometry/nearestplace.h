#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace topohelp {
namespace geom {

// Whether a rectangle (already grown by the margin) meets an obstacle; lets a caller answer from
// an index rather than a scan of every obstacle.
using MeetsObstacle = std::function<bool(const QRectF &)>;

/*!
  The top-left corner, in whole units, nearest to \a from (Euclidean; on a tie the smaller top,
  then the smaller left) at which a rectangle of \a size lies inside \a area (borders included)
  and, grown by \a margin on every side, overlaps none of \a obstacles (touching is allowed).
  Nothing when no such place exists. \a meets, when given, answers the overlap test in place of a
  scan of \a obstacles; it must give the same answers.
  The nearest place has each coordinate either that of \a from or one at which an obstacle's or
  the area's edge stops the rectangle, so only those are tried, nearest first.
 */
std::optional<QPointF> nearestFreeTopLeft(const QRectF &area, const QSizeF &size, const QPointF &from,
        const QList<QRectF> &obstacles, qreal margin, const MeetsObstacle &meets = {});

} // namespace geom
} // namespace topohelp
