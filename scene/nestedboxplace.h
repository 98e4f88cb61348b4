#pragma once

#include <QRectF>

class QGraphicsItem;

namespace shared {
namespace ui {

/*!
  Where a nested box goes when its rectangle breaks a placement rule: the place inside its parent
  shrunk by the margin, keeping the margin from every sibling, whose top-left is nearest to the
  box's own (whole units; on a tie the smaller top, then the smaller left). A box without a
  rectangle is looked for from the parent's inner top-left at the default size. Where no such
  place exists the box keeps its rectangle, or, without one, takes the parent's inner top-left:
  a box is never moved out of its parent.
 */
namespace nestedboxplace {

QRectF placeFor(const QGraphicsItem *box, const QRectF &parentRect);

// The room a box needs for its nested boxes' stored rectangles: their union grown by the margin,
// at least the default size, in stored coordinates; null where none is stored.
QRectF roomForStoredNested(const QGraphicsItem *box);

} // namespace nestedboxplace
} // namespace ui
} // namespace shared
