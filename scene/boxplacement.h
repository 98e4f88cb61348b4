#pragma once

#include <QList>
#include <QRectF>

namespace shared {
namespace ui {

class VERectGraphicsItem;

/*!
 * How well a box keeps the placement rules at a rectangle: inside its parent box, apart from
 * each sibling, and at the top level around its nested boxes, each with the margin to spare,
 * closer than the margin, or not at all. A gesture is taken back only where its new place keeps
 * a rule less well than the old place did, so a box that a file stores too close already can
 * still be moved, but not onto a sibling or out of its parent.
 */
class BoxPlacement
{
public:
    // The box at rect with its nested boxes spanning nested; the siblings as they stand.
    BoxPlacement(const VERectGraphicsItem *box, const QRectF &rect, const QRectF &nested);

    bool breaksRuleKeptBy(const BoxPlacement &before) const;

private:
    int m_inParent = 2;
    int m_roomAroundNested = 2;
    QList<int> m_apartFrom; // per sibling, in the order siblingItemsRects gives them
};

} // namespace ui
} // namespace shared
