#pragma once

#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace topohelp {

// The four sides of a rectangle, in the order in which border walks visit them.
static const QList<Qt::Alignment> kRectSides = { Qt::AlignLeft, Qt::AlignTop, Qt::AlignRight, Qt::AlignBottom };

// Side of the square that stands for an interface when a free place is looked for.
static constexpr qreal kInterfaceBaseLength = 12.0;

// How a search walks along a rectangle's border (clockwise as seen on screen).
enum class LookupDirection
{
    CounterClockwise = 1,
    Clockwise = 2,
    Bidirectional = 3,
    Ascending = 4,
};

namespace geom {

// Sides are Qt::AlignLeft, Qt::AlignTop, Qt::AlignRight or Qt::AlignBottom; Qt::AlignCenter means none.
Qt::Alignment getNearestSide(const QRectF &rect, const QPointF &point);
QLineF getDirection(const QRectF &rect, const QPointF &point);
QLineF ifaceSegment(const QRectF &rect, const QPointF &point, const QPointF &otherPoint);
QPointF getSidePosition(const QRectF &rect, const QPointF &point, Qt::Alignment side);

qreal calcDistance(const QPointF &from, const QPointF &to);
qreal calcDistance(const QList<QPointF> &points);

QRectF adjustedRect(const QRectF &rect, const QRectF &obstacle, Qt::Alignment side, LookupDirection direction);
bool isCollided(const QList<QRectF> &rects, const QRectF &rect, QRectF *collidedRect = nullptr);
QRectF collidingRect(const QRectF &rect, const QList<QRectF> &rects);
bool isRectBounded(const QRectF &outerRect, const QRectF &innerRect);
QRectF adjustFromPoint(const QPointF &pos, const qreal &adjustment);

// Moves itemRect right and down until, grown by the margins, it meets none of existingRects,
// then grows parentRect to hold the result.
void findGeometryForRect(
        QRectF &itemRect, QRectF &parentRect, const QList<QRectF> &existingRects, const QMarginsF &margins);
// Whether rect meets one of the existing rectangles; if so the first one in their order goes to
// collided. Lets a caller answer from an index what a scan of the list would.
using FirstCollision = std::function<bool(const QRectF &rect, QRectF *collided)>;
// The same search for a caller that keeps only the item: the existing rectangles are given by
// whether there are any, their first-collision look-up and (asked only when the parent is not
// valid) their union; the parent is left as it is.
void findGeometryForRect(QRectF &itemRect, const QRectF &parentRect, bool anyExisting, const QMarginsF &margins,
        const FirstCollision &firstCollision, const std::function<QRectF()> &existingUnion);

// Where that search stands within a valid parent before it looks for a collision: the item
// grown by the margins, and the parent shrunk by them as the search has grown it so far.
struct PlacementStep {
    QRectF grown;
    QRectF inner;
};
// The search within a valid parent among existing rectangles, step by step, for a caller that
// keeps a search to take up again: a later search with the same item size and parent takes
// every step of an earlier one up to the first whose look-up could find otherwise now, and
// goes on from there. The first step is at the parent's inner corner.
PlacementStep firstPlacementStep(const QRectF &itemRect, const QRectF &parentRect, const QMarginsF &margins);
// The item's rectangle the search finds from \a from on; steps, unless null, gets every step
// taken, \a from first. The steps come in strictly increasing order of top, then left.
QRectF placeFromStep(const PlacementStep &from, const QMarginsF &margins, const FirstCollision &firstCollision,
        std::vector<PlacementStep> *steps);

bool comparePolygones(const QList<QPointF> &first, const QList<QPointF> &second);
bool alignedLine(QLineF &line, int angleTolerance);

// These test the border only: a segment wholly inside the rectangle does not intersect it.
bool intersects(const QRectF &rect, const QLineF &line, QPointF *intersectPos = nullptr);
bool intersects(const QRectF &rect, const QPolygonF &polygon, QPointF *intersectPos = nullptr);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 5 keeps QPolygonF and QList<QPointF> apart; with Qt 6 the QPolygonF overload takes both.
bool intersects(const QRectF &rect, const QList<QPointF> &polygon, QPointF *intersectPos = nullptr);
#endif

// Integer-list encoding of geometry: a point is [x, y], a rectangle [left, top, right, bottom],
// a polyline [x1, y1, x2, y2, ...]; writers round halves away from zero.
QPointF pos(const QList<int> &coordinates);
QRectF rect(const QList<int> &coordinates);
QList<QPointF> polygon(const QList<int> &coordinates);
QList<int> coordinates(const QPointF &point);
QList<int> coordinates(const QRectF &rect);
QList<int> coordinates(const QList<QPointF> &points);

} // namespace geom
} // namespace topohelp
