#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QVector>

namespace topohelp {
namespace geom {

// A stretch of a route between two of its points, both kept.
struct RouteSection {
    QPointF from;
    QPointF to;
};

/*!
  The sections of \a route that pass through the boxes \a crossed (given in descending stacking
  order: a segment is judged by the first box it crosses): a segment that enters and leaves a
  box, or the segments from one that enters a box to the next one that crosses a box; crossings
  at the route's ends do not count. In route order, a section repeated right after itself left
  out.
*/
QVector<RouteSection> crossingSections(const QVector<QPointF> &route, const QList<QRectF> &crossed);

/*!
  \a route with each of the \a sections replaced by a detour around \a obstacles (as path() of
  the section's ends finds it), simplified as simplifyPoints() does. A section with no way round,
  or whose ends are not points of the route in order, stays as it is.
*/
QVector<QPointF> detouredRoute(
        const QVector<QPointF> &route, const QVector<RouteSection> &sections, const QList<QRectF> &obstacles);

} // namespace geom
} // namespace topohelp
