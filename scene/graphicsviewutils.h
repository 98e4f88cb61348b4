#pragma once

#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QList>
#include <QLineF>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

class QGraphicsLineItem;
class QGraphicsScene;
class QPainter;

namespace shared {
namespace graphicsviewutils {

// The item as the graphics object of that class; null for any other item and for null.
template<typename T>
T *itemCast(QGraphicsItem *item)
{
    return item ? qobject_cast<T *>(item->toGraphicsObject()) : nullptr;
}

// How nearestItem ranks candidates: by the distance from the centre of the searched area to the
// nearest edge of each candidate's scene bounding rectangle, negated for a containing one under
// ContainingFirst.
enum class DistanceCondition
{
    EdgeDistance = 0,
    ContainingFirst = 1,
};

// A band of 2 x width around the line.
QPainterPath lineShape(const QLineF &line, double width);
// The rectangle with its corners cut at 45 degrees, cut units along each edge.
QPainterPath edgeCuttedRectShape(const QRectF &rect, double cut);

// The distance boxes keep from their siblings and from the inside of their parent's border.
constexpr qreal kBoxMargin = 22.0;
// Half the length of a helper line.
constexpr qreal kHelperLineExtent = 9999.0;

// Dashed gray lines through the coordinate, from -9999 to 9999 in parent coordinates; the new
// item is a child of parent, which owns it.
QGraphicsLineItem *horizontalHelper(double y, QGraphicsItem *parent);
QGraphicsLineItem *verticalHelper(double x, QGraphicsItem *parent);

// Item types are QGraphicsItem::type() values. A single candidate counts only when it contains
// the centre of the area.
QGraphicsItem *nearestItem(const QGraphicsScene *scene, const QRectF &area, const QList<int> &acceptableTypes,
        DistanceCondition condition = DistanceCondition::EdgeDistance);
QGraphicsItem *nearestItem(const QGraphicsScene *scene, const QPointF &center, double side,
        const QList<int> &acceptableTypes, DistanceCondition condition = DistanceCondition::EdgeDistance);
// The topmost item of an acceptable type at the point.
QGraphicsItem *nearestItem(const QGraphicsScene *scene, const QPointF &pos, const QList<int> &acceptableTypes);

// Moves point to a free place on the border of boundingArea when a small square around it meets
// one of existingRects. The margins are not used.
void findGeometryForPoint(
        QPointF &point, const QRectF &boundingArea, const QList<QRectF> &existingRects, const QMarginsF &margins);

// Draws text wrapped into rect, keeping margin to its sides; a line that does not fit is elided
// and ends the drawing.
void drawText(QPainter *painter, const QRectF &rect, const QString &text, double margin);

// Boxes (VERectGraphicsItem) against a rectangle. A nested box must lie 22 inside its parent;
// a top-level box must keep its nested boxes 22 inside itself. Any other item is bounded.
bool isBounded(const QGraphicsItem *item, const QRectF &rect);
// The scene rectangles of the boxes with the same parent item as item (the top-level boxes for
// a top-level item), item itself aside.
QList<QRectF> siblingItemsRects(const QGraphicsItem *item);
// Whether rect grown by 22 meets a sibling box.
bool isCollided(const QGraphicsItem *item, const QRectF &rect);

// Snapped through the scene's first view when that is a GraphicsViewBase; unchanged otherwise.
QPointF snappedPoint(QGraphicsScene *scene, const QPointF &point);
// Both corners snapped independently, so the size may change.
QRectF snappedRect(QGraphicsScene *scene, const QRectF &rect);

// Boxes outer ones first, then interfaces, then connections: each is laid out on what the
// ones before it show.
int showingOrder(QGraphicsItem *item);

} // namespace graphicsviewutils
} // namespace shared
