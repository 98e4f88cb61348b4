#pragma once

#include <QList>
#include <QRectF>

#include <memory>
#include <utility>

namespace shared {
namespace ui {

class VERectGraphicsItem;
class BoxPlacerPrivate;

/*!
  Places boxes of a scene with the placement rules (topohelp::geom::BoxLayout): the boxes given,
  each from a rectangle (its stored one, or an invalid one for none), among the boxes that stand
  in the scene, which stay where they are unless a box placed in one makes it grow. The boxes are
  given parents first, siblings in the order of their file. Not owned: the boxes, which must
  stay alive until the placer is gone.
 */
class BoxPlacer
{
public:
    BoxPlacer();
    ~BoxPlacer();
    BoxPlacer(const BoxPlacer &) = delete;
    BoxPlacer &operator=(const BoxPlacer &) = delete;

    void add(VERectGraphicsItem *box, const QRectF &from);
    // Lists only the boxes beside the added ones, not those beside their parents: for a caller
    // that lets no parent grow, so that placing one nested box does not walk the whole scene.
    void setParentsStay(bool stay);
    void layOut();

    // Where an added box goes.
    QRectF placeOf(const VERectGraphicsItem *box) const;
    // The standing boxes the placement gives another rectangle, parents first.
    QList<std::pair<VERectGraphicsItem *, QRectF>> standingChanged() const;

private:
    std::unique_ptr<BoxPlacerPrivate> d;
};

} // namespace ui
} // namespace shared
