#pragma once

#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

namespace shared {
namespace ui {

// The comparison that QRectF's equality makes in Qt 6, written out: Qt 5's differs next to zero.
// Two values are equal when either is exactly zero and they differ by at most 1e-12, or else
// when their difference times 1e12 is at most the smaller of their absolute values.
inline bool fuzzyEqual(double first, double second)
{
    if (first == 0.0 || second == 0.0) {
        return qAbs(first - second) <= 1e-12;
    }
    return qAbs(first - second) * 1e12 <= qMin(qAbs(first), qAbs(second));
}

// x, y, width and height in turn.
inline bool fuzzyEqual(const QRectF &first, const QRectF &second)
{
    return fuzzyEqual(first.x(), second.x()) && fuzzyEqual(first.y(), second.y())
            && fuzzyEqual(first.width(), second.width()) && fuzzyEqual(first.height(), second.height());
}

// QSizeF's equality as Qt 6 makes it; Qt 5's fails next to zero.
inline bool sameSize(const QSizeF &first, const QSizeF &second)
{
    return fuzzyEqual(first.width(), second.width()) && fuzzyEqual(first.height(), second.height());
}

} // namespace ui
} // namespace shared
