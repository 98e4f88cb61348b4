#pragma once

#include <QList>
#include <QRectF>

namespace shared {
namespace ui {

class VERectGraphicsItem;

/*!
 * How well a box keeps the placement rules at a rectangle: inside its parent box, apart from
 * each sibling, and around its nested boxes, each with the margin to spare,
 * closer than the margin, or not at all. A gesture is taken back only where its new place keeps
 * a rule less well than the old place did, so a box that a file stores too close already can
 * still be moved, but not onto a sibling or out of its parent.
 */
class BoxPlacement
{
public:
    // The box at rect with its nested boxes at nested, in the order of its child items; the
    // siblings as they stand.
    BoxPlacement(const VERectGraphicsItem *box, const QRectF &rect, const QList<QRectF> &nested);
    // The box and its nested boxes where the scene shows them.
    explicit BoxPlacement(const VERectGraphicsItem *box);

    // The scene rectangles of the box's nested boxes, in the order of its child items.
    static QList<QRectF> shownNestedRects(const VERectGraphicsItem *box);

    bool breaksRuleKeptBy(const BoxPlacement &before) const;

private:
    // Per side, and per nested box per side: a box too close on one side gets no leave to come
    // closer on another.
    QList<int> m_inParent;
    QList<int> m_roomAroundNested;
    QList<int> m_apartFrom; // per sibling, in the order siblingItemsRects gives them
};

} // namespace ui
} // namespace shared
