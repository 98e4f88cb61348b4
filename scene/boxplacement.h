#pragma once

#include <QList>
#include <QRectF>

namespace shared {
namespace ui {

class VERectGraphicsItem;

/*!
 * Which placement rules a box keeps at a rectangle: inside its parent box with the margin, the
 * margin from each sibling, and at the top level room around its nested boxes. A gesture is
 * taken back only where its new place breaks a rule that the old place kept, so a box that a
 * file stores too close already can still be moved.
 */
class BoxPlacement
{
public:
    // The box at rect with its nested boxes spanning nested; the siblings as they stand.
    BoxPlacement(const VERectGraphicsItem *box, const QRectF &rect, const QRectF &nested);

    bool breaksRuleKeptBy(const BoxPlacement &before) const;

private:
    bool m_inParent = true;
    bool m_roomAroundNested = true;
    QList<bool> m_apartFrom; // per sibling, in the order siblingItemsRects gives them
};

} // namespace ui
} // namespace shared
