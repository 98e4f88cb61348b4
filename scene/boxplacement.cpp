#include "scene/boxplacement.h"

#include "geometry/geometry.h"
#include "scene/graphicsviewutils.h"
#include "scene/verectgraphicsitem.h"

namespace shared {
namespace ui {

namespace {
// 2: with the margin to spare, 1: closer than the margin, 0: not at all.
int containment(const QRectF &outer, const QRectF &inner, const QMarginsF &margins)
{
    if (topohelp::geom::isRectBounded(outer.marginsRemoved(margins), inner)) {
        return 2;
    }
    return topohelp::geom::isRectBounded(outer, inner) ? 1 : 0;
}
} // namespace

BoxPlacement::BoxPlacement(const VERectGraphicsItem *box, const QRectF &rect, const QRectF &nested)
{
    using graphicsviewutils::kBoxMargin;
    const QMarginsF margins(kBoxMargin, kBoxMargin, kBoxMargin, kBoxMargin);
    if (const QGraphicsItem *parent = box->parentItem()) {
        m_inParent = containment(parent->sceneBoundingRect(), rect, margins);
    } else {
        m_roomAroundNested = containment(rect, nested, margins);
    }
    const QRectF reach = rect.marginsAdded(margins);
    const QList<QRectF> siblings = graphicsviewutils::siblingItemsRects(box);
    for (const QRectF &sibling : siblings) {
        m_apartFrom.append(!reach.intersects(sibling) ? 2 : (!rect.intersects(sibling) ? 1 : 0));
    }
}

bool BoxPlacement::breaksRuleKeptBy(const BoxPlacement &before) const
{
    if (m_inParent < before.m_inParent || m_roomAroundNested < before.m_roomAroundNested) {
        return true;
    }
    for (int i = 0; i < m_apartFrom.size() && i < before.m_apartFrom.size(); ++i) {
        if (m_apartFrom.at(i) < before.m_apartFrom.at(i)) {
            return true;
        }
    }
    return false;
}

} // namespace ui
} // namespace shared
