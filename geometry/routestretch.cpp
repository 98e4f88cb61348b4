/*
 * Refits the inner points of a stored route to moved ends, treating x and y independently. Each
 * axis gets a scale from the new and stored extents, and mapAxis then either shifts or scales each
 * coordinate.
 */
#include "geometry/routestretch.h"

#include "geometry/routinghelpers_p.h"

#include <QtGlobal>

namespace topohelp {
namespace geom {

QVector<QPointF> stretchedRoute(const QVector<QPointF> &stored, const QPointF &first, const QPointF &last)
{
    if (stored.size() < 2) {
        return {};
    }
    const QPointF origin = stored.first();
    const QPointF extent = stored.last() - origin;
    const QPointF newExtent = last - first;
    const auto scaleOf = [](qreal storedExtent, qreal newAxisExtent) {
        // Guards the division when the stored ends share this coordinate.
        return qAbs(storedExtent) <= 1e-12 ? newAxisExtent : newAxisExtent / storedExtent;
    };
    const qreal scaleX = scaleOf(extent.x(), newExtent.x());
    const qreal scaleY = scaleOf(extent.y(), newExtent.y());
    if (detail::sameCoordinate(scaleX, 1.0) && detail::sameCoordinate(scaleY, 1.0)) {
        return {};
    }

    // With o 0, dd 100, e 200 and n 10, the scale is 2: 50 maps to 110, -20 shifts to -10 and 130
    // shifts to 240.
    const auto mapAxis = [](qreal value, qreal o, qreal dd, qreal e, qreal n, qreal scale) {
        if (value <= o && value < o + dd) {
            return value - o + n;
        }
        if (value >= o + dd && value > o) {
            return value - (o + dd) + e + n;
        }
        return (value - o) * scale + n;
    };
    QVector<QPointF> route = stored;
    for (int i = 1; i < route.size() - 1; ++i) {
        const QPointF p = route.at(i);
        route[i] = QPointF(mapAxis(p.x(), origin.x(), extent.x(), newExtent.x(), first.x(), scaleX),
                mapAxis(p.y(), origin.y(), extent.y(), newExtent.y(), first.y(), scaleY));
    }
    return route;
}

} // namespace geom
} // namespace topohelp
