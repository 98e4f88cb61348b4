#include "scene/boxplacement.h"

#include "geometry/geometry.h"
#include "scene/graphicsviewutils.h"
#include "scene/verectgraphicsitem.h"

namespace shared {
namespace ui {

BoxPlacement::BoxPlacement(const VERectGraphicsItem *box, const QRectF &rect, const QRectF &nested)
{
    using graphicsviewutils::kBoxMargin;
    const QMarginsF margins(kBoxMargin, kBoxMargin, kBoxMargin, kBoxMargin);
    if (const QGraphicsItem *parent = box->parentItem()) {
        m_inParent = topohelp::geom::isRectBounded(parent->sceneBoundingRect().marginsRemoved(margins), rect);
    } else {
        m_roomAroundNested = topohelp::geom::isRectBounded(rect.marginsRemoved(margins), nested);
    }
    const QRectF reach = rect.marginsAdded(margins);
    const QList<QRectF> siblings = graphicsviewutils::siblingItemsRects(box);
    for (const QRectF &sibling : siblings) {
        m_apartFrom.append(!reach.intersects(sibling));
    }
}

bool BoxPlacement::breaksRuleKeptBy(const BoxPlacement &before) const
{
    if ((before.m_inParent && !m_inParent) || (before.m_roomAroundNested && !m_roomAroundNested)) {
        return true;
    }
    for (int i = 0; i < m_apartFrom.size() && i < before.m_apartFrom.size(); ++i) {
        if (before.m_apartFrom.at(i) && !m_apartFrom.at(i)) {
            return true;
        }
    }
    return false;
}

} // namespace ui
} // namespace shared
