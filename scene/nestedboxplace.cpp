/*
 * Works out rectangles for nested boxes without moving any item. One function gathers the siblings
 * around the parent's inner area as obstacles and passes them, with an overlap test against the
 * scene, to a geometric search. The other reads the children's entity coordinates, so their
 * present scene geometry plays no part.
 */
#include "scene/nestedboxplace.h"

#include "entitycore/veobject.h"
#include "geometry/geometry.h"
#include "geometry/nearestplace.h"
#include "scene/graphicsviewutils.h"
#include "scene/siblingboxes.h"
#include "scene/verectgraphicsitem.h"

#include <QGraphicsItem>

namespace shared {
namespace ui {
namespace nestedboxplace {

namespace {
// The size a box without a rectangle takes, as the free-place search of new items gives it.
constexpr qreal kDefaultWidth = 200.0;
constexpr qreal kDefaultHeight = 80.0;
} // namespace

QRectF placeFor(const QGraphicsItem *box, const QRectF &parentRect)
{
    using graphicsviewutils::kBoxMargin;
    const QRectF inner = parentRect.adjusted(kBoxMargin, kBoxMargin, -kBoxMargin, -kBoxMargin);
    const QRectF current = box->sceneBoundingRect();
    const bool hasRect = current.isValid();
    // An inner area of 120 by 300 gives a box without a rectangle 120 by 80; a parent too small to
    // have one gives the full default.
    const QSizeF size = hasRect ? current.size()
            : inner.isValid()   ? QSizeF(qMin(kDefaultWidth, inner.width()), qMin(kDefaultHeight, inner.height()))
                                : QSizeF(kDefaultWidth, kDefaultHeight);
    const QPointF from = hasRect ? current.topLeft() : inner.topLeft();

    QList<QRectF> obstacles;
    // Growing the inner area back by the margin also catches siblings outside it that are too
    // close to a place along its edge.
    const QList<const QGraphicsItem *> near =
            siblingboxes::intersecting(box, inner.adjusted(-kBoxMargin, -kBoxMargin, kBoxMargin, kBoxMargin));
    for (const QGraphicsItem *sibling : near) {
        obstacles.append(sibling->sceneBoundingRect());
    }
    const std::optional<QPointF> found = topohelp::geom::nearestFreeTopLeft(inner, size, from, obstacles, kBoxMargin,
            [box](const QRectF &grown) { return siblingboxes::anyIntersecting(box, grown); });
    if (found) {
        return QRectF(*found, size);
    }
    return hasRect ? current : QRectF(inner.topLeft(), size);
}

QRectF roomForStoredNested(const QGraphicsItem *box)
{
    using graphicsviewutils::kBoxMargin;
    QRectF united;
    const QList<QGraphicsItem *> children = box->childItems();
    for (QGraphicsItem *child : children) {
        auto *nested = graphicsviewutils::itemCast<VERectGraphicsItem>(child);
        const QRectF stored =
                nested && nested->entity() ? topohelp::geom::rect(nested->entity()->coordinates()) : QRectF();
        // A flat rectangle, with one side zero, would still stretch the union.
        if (stored.isValid()) {
            united |= stored;
        }
    }
    if (!united.isValid()) {
        return QRectF();
    }
    const QRectF room = united.adjusted(-kBoxMargin, -kBoxMargin, kBoxMargin, kBoxMargin);
    // The top-left stays, so extra size goes right and down: 150 by 100 becomes 200 by 100.
    return QRectF(room.topLeft(), QSizeF(qMax(room.width(), kDefaultWidth), qMax(room.height(), kDefaultHeight)));
}

} // namespace nestedboxplace
} // namespace ui
} // namespace shared
