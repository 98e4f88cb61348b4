#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <array>
#include <cmath>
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

// QLineF::intersects, the same arithmetic in the same order, so that its point is the
// library's bit for bit; inline, as route searches ask it millions of times.
inline QLineF::IntersectType lineCrossing(const QLineF &line, const QLineF &other, QPointF *point)
{
    const QPointF a = line.p2() - line.p1();
    const QPointF b = other.p1() - other.p2();
    const QPointF c = line.p1() - other.p1();

    const qreal denominator = a.y() * b.x() - a.x() * b.y();
    if (denominator == 0 || !std::isfinite(denominator)) {
        return QLineF::NoIntersection;
    }

    const qreal reciprocal = 1 / denominator;
    const qreal na = (b.y() * c.x() - b.x() * c.y()) * reciprocal;
    if (point) {
        *point = line.p1() + a * na;
    }
    if (na < 0 || na > 1) {
        return QLineF::UnboundedIntersection;
    }
    const qreal nb = (a.x() * c.y() - a.y() * c.x()) * reciprocal;
    if (nb < 0 || nb > 1) {
        return QLineF::UnboundedIntersection;
    }
    return QLineF::BoundedIntersection;
}

// The point is taken on the edge, so it lies exactly on the edge's axis.
inline bool crosses(const QLineF &edgeLine, const QLineF &segment, QPointF *point)
{
    return lineCrossing(edgeLine, segment, point) == QLineF::BoundedIntersection;
}

// A step's length, inline: the steps along an axis are nearly every step of a route, and the
// others' length is what QLineF::length gives.
inline qreal stepLength(const QPointF &from, const QPointF &to)
{
    const qreal dx = to.x() - from.x();
    const qreal dy = to.y() - from.y();
    if (dy == 0 && std::isfinite(dx)) {
        return std::fabs(dx);
    }
    if (dx == 0 && std::isfinite(dy)) {
        return std::fabs(dy);
    }
    return std::hypot(dx, dy);
}

} // namespace detail
} // namespace geom
} // namespace topohelp
