#pragma once

#include <QList>
#include <QRectF>

class QGraphicsItem;

namespace shared {
namespace ui {

/*!
  Which boxes of a scene stand where, per parent item (null for the top level): a grid over the
  boxes' scene rectangles, so that asking whether a box meets a sibling costs the siblings near
  it rather than a scan of every box. A group is collected when first asked for; after that boxes
  that come, go or move re-file themselves, so that opening a diagram, which asks once per box
  added, stays linear in the boxes. Boxes announce their changes (VERectGraphicsItem does).
 */
namespace siblingboxes {

// The boxes that share the box's parent item, the box itself left out, whose scene rectangles
// intersect rect as QRectF::intersects has it; in no set order.
QList<const QGraphicsItem *> intersecting(const QGraphicsItem *box, const QRectF &rect);
bool anyIntersecting(const QGraphicsItem *box, const QRectF &rect);

// What boxes announce. The box's scene rectangle changed (the boxes in it moved too).
void boxMoved(const QGraphicsItem *box);
// The box came into a scene or under another parent item, or is about to leave them.
void boxEntered(const QGraphicsItem *box);
void boxLeaving(const QGraphicsItem *box);
// A child item came into or left the box; the child may not be built yet, or no longer.
void childAdded(const QGraphicsItem *parent, const QGraphicsItem *child);
void childRemoved(const QGraphicsItem *parent, const QGraphicsItem *child);
// The box is being destroyed.
void boxDestroyed(const QGraphicsItem *box);

} // namespace siblingboxes
} // namespace ui
} // namespace shared
