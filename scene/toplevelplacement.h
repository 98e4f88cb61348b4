#pragma once

#include <QRectF>

class QGraphicsItem;

namespace shared {
namespace ui {

/*!
  Where a top-level box goes when it is placed anew: from the top-left corner of the area the
  diagram's top-level items take, shrunk by a margin, right past each sibling it meets and down
  where the area has no room (the free-place search of new items). Opening a view that stores no
  coordinates places its boxes one after the other, each search walking past those placed
  before: the last search of a scene is kept, and the next one with the same area and size takes
  up its steps to the first where a top-level box has come, gone, moved or been restacked since,
  so that the boxes are placed as the full search places them at a cost that does not grow with
  the boxes already placed. The diagram's top-level items announce themselves and their changes
  (InteractiveObjectBase does), so the area is kept rather than measured over every item.
 */
namespace toplevelplacement {

QRectF placeFor(const QGraphicsItem *box);

// What the diagram's items announce: the item came into a scene or under another parent item,
// or is about to leave them (or is being destroyed).
void itemEntered(const QGraphicsItem *item);
void itemLeaving(const QGraphicsItem *item);
// The item's scene bounding rectangle changed, or is about to (measured when next asked).
void itemChanging(const QGraphicsItem *item);

} // namespace toplevelplacement
} // namespace ui
} // namespace shared
