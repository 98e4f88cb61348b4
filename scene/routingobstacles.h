#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

class QGraphicsItem;
class QGraphicsScene;

namespace shared {
namespace ui {

/*!
  The boxes of a scene as the obstacles of connection routes: per parent item (null for the
  top level), the boxes it holds in the order the scene stacks them, with the router's search
  index over their scene rectangles. A group is collected when first asked for; after that a
  moved box only re-files itself, so a step of a drag costs the connections it re-routes rather
  than a scan of every box. Other changes to the boxes (added, removed, re-stacked, re-parented)
  drop the groups, which are collected again when next asked for.
 */
namespace routingobstacles {

// The scene rectangles of the boxes that share the parent item, in the scene's stacking order
// (descending at the top level, ascending among children), without those that hold any of
// the given items.
QList<QRectF> rects(QGraphicsScene *scene, const QGraphicsItem *parent, const QList<const QGraphicsItem *> &holding);

// The route of createConnectionPath among the obstacles rects() gives for the same arguments.
QList<QPointF> route(QGraphicsScene *scene, const QGraphicsItem *parent, const QList<const QGraphicsItem *> &holding,
        const QRectF &startRect, const QPointF &startPoint, const QRectF &endRect, const QPointF &endPoint);

// What boxes announce: the box's scene rectangle changed (the boxes in it moved too).
void boxMoved(const QGraphicsItem *box);
// Anything else that changes which boxes are obstacles, or their order.
void boxesChanged(QGraphicsScene *scene);
// Boxes came into or left the item, or were re-stacked in it.
void childBoxesChanged(const QGraphicsItem *parent);

} // namespace routingobstacles
} // namespace ui
} // namespace shared
