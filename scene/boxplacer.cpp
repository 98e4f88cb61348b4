/*
 * Feeds a box layout with the added boxes and the standing boxes that matter to them, then reads
 * the resulting rectangles back by item. Adding only collects boxes; the layout run climbs from
 * each added box, listing ancestors and neighbours on demand, and gives each listed box an index
 * that links item, layout entry and result. Boxes and the parents-stay choice must therefore be
 * set before the run, and places read after it. Nothing clears the index or the layout, so one
 * placer serves one run.
 */
#include "scene/boxplacer.h"

#include "geometry/boxlayout.h"
#include "scene/fuzzycompare.h"
#include "scene/graphicsviewutils.h"
#include "scene/verectgraphicsitem.h"

#include <QGraphicsScene>

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace shared {
namespace ui {

using graphicsviewutils::itemCast;

class BoxPlacerPrivate
{
public:
    // Pointers not owned; the maps are only looked up, never walked.
    std::vector<std::pair<VERectGraphicsItem *, QRectF>> added;
    // The listing functions pass over these boxes: they enter the layout through listAdded, with
    // their own start rectangle instead of the one the scene shows.
    std::unordered_set<const QGraphicsItem *> addedSet;
    std::vector<VERectGraphicsItem *> boxes; // by layout index
    std::unordered_map<const QGraphicsItem *, int> index;
    std::unordered_set<const QGraphicsItem *> childrenListed;
    bool topLevelListed = false;
    bool parentsStay = false;
    topohelp::geom::BoxLayout layout;

    static VERectGraphicsItem *parentBox(const QGraphicsItem *box)
    {
        return itemCast<VERectGraphicsItem>(box->parentItem());
    }

    int listShown(VERectGraphicsItem *box, int parent)
    {
        // boxes and index must grow in step with the layout, since standingChanged uses a position
        // in boxes as the layout's index.
        const int at = layout.addShown(parent, box->sceneBoundingRect());
        boxes.push_back(box);
        index.emplace(box, at);
        return at;
    }

    // The standing boxes at the top level, in stacking order.
    void listTopLevel(QGraphicsScene *scene)
    {
        if (topLevelListed || !scene) {
            return;
        }
        topLevelListed = true;
        const QList<QGraphicsItem *> items = scene->items(Qt::AscendingOrder);
        for (QGraphicsItem *item : items) {
            auto *box = item->parentItem() ? nullptr : itemCast<VERectGraphicsItem>(item);
            if (box && !addedSet.count(box) && !index.count(box)) {
                listShown(box, -1);
            }
        }
    }

    // The standing boxes in parent, the parent and its siblings first, up to the top level.
    void listChildren(VERectGraphicsItem *parent)
    {
        if (childrenListed.count(parent)) {
            return;
        }
        childrenListed.insert(parent);
        // Children refer to their parent's index, so indexOf lists the levels above first.
        const int at = indexOf(parent);
        const QList<QGraphicsItem *> children = parent->childItems();
        for (QGraphicsItem *child : children) {
            auto *box = itemCast<VERectGraphicsItem>(child);
            if (box && !addedSet.count(box) && !index.count(box)) {
                listShown(box, at);
            }
        }
    }

    // Lists a standing box on demand. With parentsStay, a parent P inside G adds entries for P and
    // G alone; without it, the siblings of both are listed too, since a parent that grows can meet
    // them.
    int indexOf(VERectGraphicsItem *box)
    {
        const auto found = index.find(box);
        if (found != index.end()) {
            return found->second;
        }
        VERectGraphicsItem *parent = parentBox(box);
        if (parentsStay) {
            // Standing alone in its own parent: nothing beside it is looked at.
            return listShown(box, parent ? indexOf(parent) : -1);
        }
        if (parent) {
            listChildren(parent);
        } else {
            listTopLevel(box->scene());
        }
        const auto listed = index.find(box);
        // A box the scene does not hold among its parent's children stands alone.
        return listed != index.end() ? listed->second : listShown(box, -1);
    }

    void listAdded(VERectGraphicsItem *box, const QRectF &from)
    {
        int parent = -1;
        if (VERectGraphicsItem *parentItem = parentBox(box)) {
            if (!addedSet.count(parentItem)) {
                listChildren(parentItem);
            }
            // An added parent is in the index already, because layOut lists it before its
            // children.
            const auto found = index.find(parentItem);
            parent = found != index.end() ? found->second : indexOf(parentItem);
        } else {
            listTopLevel(box->scene());
        }
        const int at = layout.add(parent, from);
        boxes.push_back(box);
        index.emplace(box, at);
    }
};

BoxPlacer::BoxPlacer()
    : d(std::make_unique<BoxPlacerPrivate>())
{
}

BoxPlacer::~BoxPlacer() = default;

void BoxPlacer::add(VERectGraphicsItem *box, const QRectF &from)
{
    // A box given twice keeps its first rectangle, and null is ignored.
    if (box && d->addedSet.insert(box).second) {
        d->added.emplace_back(box, from);
    }
}

void BoxPlacer::setParentsStay(bool stay)
{
    d->parentsStay = stay;
}

void BoxPlacer::layOut()
{
    // Parents before what they hold, whatever order the boxes came in.
    std::unordered_set<const QGraphicsItem *> done;
    std::vector<std::pair<VERectGraphicsItem *, QRectF>> pending = d->added;
    std::unordered_map<const QGraphicsItem *, QRectF> from;
    for (const auto &entry : d->added) {
        from.emplace(entry.first, entry.second);
    }
    // Climbs through added parents before listing the box itself. With child C added before its
    // parent P, the call for C lists P, then C, and the later call for P returns at once.
    const std::function<void(VERectGraphicsItem *)> list = [&](VERectGraphicsItem *box) {
        if (done.count(box)) {
            return;
        }
        done.insert(box);
        VERectGraphicsItem *parent = BoxPlacerPrivate::parentBox(box);
        if (parent && d->addedSet.count(parent)) {
            list(parent);
        }
        d->listAdded(box, from.at(box));
    };
    for (const auto &entry : pending) {
        list(entry.first);
    }
    d->layout.layOut();
}

QRectF BoxPlacer::placeOf(const VERectGraphicsItem *box) const
{
    // A box that was not listed gets a null rectangle, as does any box before layOut has run.
    const auto found = d->index.find(box);
    return found != d->index.end() ? d->layout.rect(found->second) : QRectF();
}

QList<std::pair<VERectGraphicsItem *, QRectF>> BoxPlacer::standingChanged() const
{
    QList<std::pair<VERectGraphicsItem *, QRectF>> changed;
    for (size_t i = 0; i < d->boxes.size(); ++i) {
        VERectGraphicsItem *box = d->boxes[i];
        const QRectF rect = d->layout.rect(int(i));
        // Compares with what the scene shows now, so a box already moved to its new rectangle
        // drops out of the answer.
        if (!d->addedSet.count(box) && !fuzzyEqual(rect, box->sceneBoundingRect())) {
            changed.append({ box, rect });
        }
    }
    return changed;
}

} // namespace ui
} // namespace shared
