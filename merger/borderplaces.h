#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace fendrill {

/*!
 * Where interfaces without a place of their own stand on the border of a box the merge places:
 * one after another clockwise, the top border first, then the right, bottom and left ones, each
 * border from its first corner + 20 and 20 apart. A corner is never a place: it would leave open
 * which side the interface stands on.
 */
class BorderPlaces
{
public:
    static constexpr qreal kSpacing = 20.0;

    // The given number of places on the border of the box, in order, none closer than half the
    // spacing to a taken point. Where they do not all fit 20 apart, the spacing halves until they
    // do; below one unit apart the places are used again from the first, so that no place holds
    // more than its share.
    static QList<QPointF> along(const QRectF &box, int count, const QList<QPointF> &taken = QList<QPointF>());

    // The least size, grown 20 wide and 10 high at a time until the given number of places fit
    // on its border 20 apart.
    static QSizeF sizeFor(int count, const QSizeF &least);
};

} // namespace fendrill
