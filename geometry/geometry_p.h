#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <array>
#include <limits>

namespace topohelp {
namespace geom {
namespace detail {

// Edges run clockwise on screen: Left bottom to top, Top left to right, Right top to bottom,
// Bottom right to left.
inline QLineF edge(const QRectF &rect, Qt::Alignment side)
{
    if (side == Qt::AlignLeft) {
        return QLineF(rect.bottomLeft(), rect.topLeft());
    }
    if (side == Qt::AlignTop) {
        return QLineF(rect.topLeft(), rect.topRight());
    }
    if (side == Qt::AlignRight) {
        return QLineF(rect.topRight(), rect.bottomRight());
    }
    if (side == Qt::AlignBottom) {
        return QLineF(rect.bottomRight(), rect.bottomLeft());
    }
    return QLineF();
}

// The order in which border crossings are reported.
inline std::array<QLineF, 4> crossingEdges(const QRectF &rect)
{
    return { edge(rect, Qt::AlignTop), edge(rect, Qt::AlignRight), edge(rect, Qt::AlignBottom),
        edge(rect, Qt::AlignLeft) };
}

// Halves go away from zero on both signs (Qt 5's qRound takes -2.5 to -2). Values beyond the
// int range are clamped and NaN reads as 0, so the conversion is always defined.
inline int roundHalfAway(qreal value)
{
    if (qIsNaN(value)) {
        return 0;
    }
    const qreal shifted = value >= 0.0 ? value + 0.5 : value - 0.5;
    if (shifted >= qreal(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (shifted <= qreal(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return int(shifted);
}

// The point is taken on the edge, so it lies exactly on the edge's axis.
inline bool crosses(const QLineF &edgeLine, const QLineF &segment, QPointF *point)
{
    return edgeLine.intersects(segment, point) == QLineF::BoundedIntersection;
}

} // namespace detail
} // namespace geom
} // namespace topohelp
