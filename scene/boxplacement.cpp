#include "scene/boxplacement.h"

#include "scene/graphicsviewutils.h"
#include "scene/verectgraphicsitem.h"

namespace shared {
namespace ui {

namespace {
// 2: with the margin to spare, 1: closer than the margin, 0: not at all.
int gapGrade(qreal gap)
{
    return gap >= graphicsviewutils::kBoxMargin ? 2 : (gap >= 0 ? 1 : 0);
}

// Left, top, right, bottom: how far the nested rectangle keeps from each side of the outer one.
QList<int> roomOnEachSide(const QRectF &outer, const QRectF &nested)
{
    if (!nested.isValid()) {
        return { 2, 2, 2, 2 };
    }
    return { gapGrade(nested.left() - outer.left()), gapGrade(nested.top() - outer.top()),
        gapGrade(outer.right() - nested.right()), gapGrade(outer.bottom() - nested.bottom()) };
}
// Compared where both have one; a grade lower than before breaks the rule.
bool anyLower(const QList<int> &now, const QList<int> &before)
{
    for (int i = 0; i < now.size() && i < before.size(); ++i) {
        if (now.at(i) < before.at(i)) {
            return true;
        }
    }
    return false;
}
} // namespace

BoxPlacement::BoxPlacement(const VERectGraphicsItem *box, const QRectF &rect, const QList<QRectF> &nested)
{
    using graphicsviewutils::kBoxMargin;
    const QMarginsF margins(kBoxMargin, kBoxMargin, kBoxMargin, kBoxMargin);
    if (const QGraphicsItem *parent = box->parentItem()) {
        m_inParent = roomOnEachSide(parent->sceneBoundingRect(), rect);
    }
    for (const QRectF &nestedRect : nested) {
        m_roomAroundNested.append(roomOnEachSide(rect, nestedRect));
    }
    const QRectF reach = rect.marginsAdded(margins);
    const QList<QRectF> siblings = graphicsviewutils::siblingItemsRects(box);
    for (const QRectF &sibling : siblings) {
        m_apartFrom.append(!reach.intersects(sibling) ? 2 : (!rect.intersects(sibling) ? 1 : 0));
    }
}

BoxPlacement::BoxPlacement(const VERectGraphicsItem *box)
    : BoxPlacement(box, box->sceneBoundingRect(), shownNestedRects(box))
{
}

QList<QRectF> BoxPlacement::shownNestedRects(const VERectGraphicsItem *box)
{
    QList<QRectF> rects;
    const QList<QGraphicsItem *> children = box->childItems();
    for (QGraphicsItem *child : children) {
        if (graphicsviewutils::itemCast<VERectGraphicsItem>(child)) {
            rects.append(child->sceneBoundingRect());
        }
    }
    return rects;
}

bool BoxPlacement::breaksRuleKeptBy(const BoxPlacement &before) const
{
    return anyLower(m_inParent, before.m_inParent) || anyLower(m_roomAroundNested, before.m_roomAroundNested)
            || anyLower(m_apartFrom, before.m_apartFrom);
}

} // namespace ui
} // namespace shared
