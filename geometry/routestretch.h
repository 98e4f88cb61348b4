#pragma once

#include <QPointF>
#include <QVector>

namespace topohelp {
namespace geom {

/*!
  The stored route fitted to ends that moved: \a first and \a last are where its first and last
  points go. On each axis a point between the stored ends keeps its share of their distance
  (an axis on which they coincide scales by the new distance itself), and a point before the first
  end or beyond the last keeps its offset from that end. The result keeps the stored ends: the
  caller puts them on its end points. Empty when the distance of the ends changes on neither axis
  (the route is not stretched) or \a stored has fewer than two points.
*/
QVector<QPointF> stretchedRoute(const QVector<QPointF> &stored, const QPointF &first, const QPointF &last);

} // namespace geom
} // namespace topohelp
