#include "merger/borderplaces.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace fendrill {

namespace {

// Places k * spacing from the start of a border of that length, short of its far corner.
int placesOnSide(qreal length, qreal spacing)
{
    if (!(length > 0.0)) {
        return 0;
    }
    return std::max(0, int(std::ceil(length / spacing)) - 1);
}

int capacity(const QSizeF &size, qreal spacing)
{
    return 2 * (placesOnSide(size.width(), spacing) + placesOnSide(size.height(), spacing));
}

// Every place on the border at that spacing, clockwise from the top-left corner, apart from
// those too near a taken point.
QList<QPointF> freePlaces(const QRectF &box, qreal spacing, const QList<QPointF> &taken)
{
    struct Side {
        QPointF start;
        QPointF step;
        qreal length;
    };
    const Side sides[] = {
        { box.topLeft(), QPointF(1, 0), box.width() },
        { box.topRight(), QPointF(0, 1), box.height() },
        { box.bottomRight(), QPointF(-1, 0), box.width() },
        { box.bottomLeft(), QPointF(0, -1), box.height() },
    };
    QList<QPointF> places;
    for (const Side &side : sides) {
        const int count = placesOnSide(side.length, spacing);
        for (int k = 1; k <= count; ++k) {
            const QPointF place = side.start + side.step * (k * spacing);
            const bool near = std::any_of(taken.cbegin(), taken.cend(),
                    [&place, spacing](const QPointF &point) { return QLineF(place, point).length() < spacing / 2; });
            if (!near) {
                places.append(place);
            }
        }
    }
    return places;
}

} // namespace

QList<QPointF> BorderPlaces::along(const QRectF &box, int count, const QList<QPointF> &taken)
{
    if (count <= 0) {
        return {};
    }
    QList<QPointF> places;
    for (qreal spacing = kSpacing; spacing >= 1.0; spacing /= 2) {
        places = freePlaces(box, spacing, taken);
        if (places.size() >= count) {
            return places.mid(0, count);
        }
    }
    if (places.isEmpty()) {
        // A box without a border to speak of: its top-left corner is all there is.
        places.append(box.topLeft());
    }
    QList<QPointF> shared;
    shared.reserve(count);
    for (int i = 0; i < count; ++i) {
        shared.append(places.at(i % places.size()));
    }
    return shared;
}

QSizeF BorderPlaces::sizeFor(int count, const QSizeF &least)
{
    QSizeF size = least;
    while (capacity(size, kSpacing) < count) {
        size += QSizeF(kSpacing, kSpacing / 2);
    }
    return size;
}

} // namespace fendrill
