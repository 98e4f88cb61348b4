#include "scene/toplevelplacement.h"

#include "geometry/geometry.h"
#include "scene/graphicsviewutils.h"
#include "scene/perscenestate.h"
#include "scene/interactiveobjectbase.h"
#include "scene/siblingboxes.h"

#include <QGraphicsScene>

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace shared {
namespace ui {
namespace toplevelplacement {

namespace {

// The margin of a top-level box placed within the diagram's items.
constexpr qreal kTopLevelPlacementMargin = 50.0;

bool isDiagramItem(const QGraphicsItem *item)
{
    return item && item->scene() && !item->parentItem() && item->type() > QGraphicsItem::UserType;
}

bool sameExactly(const QRectF &first, const QRectF &second)
{
    return first.x() == second.x() && first.y() == second.y() && first.width() == second.width()
            && first.height() == second.height();
}

// The last search of a scene, to be taken up by the next.
struct KeptSearch {
    bool valid = false;
    QRectF area;
    QRectF itemRect; // as the search was given it: only its size and validity count
    quint64 changeCount = 0; // the top level's count of changes when it searched
    const QGraphicsItem *box = nullptr; // not owned, maybe gone: compared only
    QRectF boxRect; // the box's own rectangle then, which the search did not meet
    std::vector<topohelp::geom::PlacementStep> steps;
};

// A scene's top-level diagram items and last search, an object child of the scene so that they
// go with it (GUI thread only).
class TopLevelItems : public PerSceneState<TopLevelItems>
{
public:
    explicit TopLevelItems(QGraphicsScene *scene)
        : PerSceneState(scene)
    {
        const QList<QGraphicsItem *> all = scene->items();
        for (const QGraphicsItem *item : all) {
            if (isDiagramItem(item) && announces(item)) {
                entered(item);
            }
        }
    }

    // Only the items that announce themselves are kept: another would stay listed once gone.
    static bool announces(const QGraphicsItem *item)
    {
        return qobject_cast<const InteractiveObjectBase *>(item->toGraphicsObject()) != nullptr;
    }

    void entered(const QGraphicsItem *item)
    {
        m_counted.emplace(item, QRectF());
        m_dirty.insert(item);
    }

    void leaving(const QGraphicsItem *item)
    {
        const auto it = m_counted.find(item);
        if (it != m_counted.end()) {
            uncount(it->second);
            m_counted.erase(it);
        }
        m_dirty.erase(item);
    }

    void changing(const QGraphicsItem *item)
    {
        if (m_counted.count(item)) {
            m_dirty.insert(item);
        }
    }

    // The area the diagram takes: its top-level items without what they carry (as QRectF::united
    // gathers them). The helper lines of a box being dragged reach 9,999 units out, and a box
    // placed from there is thrown that far. Measured again only for the items that announced a
    // change since: placing every box of a large view must not measure every item each time.
    QRectF area()
    {
        for (const QGraphicsItem *item : m_dirty) {
            QRectF &counted = m_counted[item];
            uncount(counted);
            counted = item->sceneBoundingRect();
            count(counted);
        }
        m_dirty.clear();
        if (m_lefts.empty()) {
            return QRectF();
        }
        const qreal left = *m_lefts.begin();
        const qreal top = *m_tops.begin();
        return QRectF(left, top, *m_rights.rbegin() - left, *m_bottoms.rbegin() - top);
    }

    KeptSearch search;

private:
    // A null rectangle adds nothing to a union.
    void count(const QRectF &rect)
    {
        if (!rect.isNull()) {
            const QRectF normal = rect.normalized();
            m_lefts.insert(normal.left());
            m_tops.insert(normal.top());
            m_rights.insert(normal.right());
            m_bottoms.insert(normal.bottom());
        }
    }

    void uncount(const QRectF &rect)
    {
        if (!rect.isNull()) {
            const QRectF normal = rect.normalized();
            m_lefts.erase(m_lefts.find(normal.left()));
            m_tops.erase(m_tops.find(normal.top()));
            m_rights.erase(m_rights.find(normal.right()));
            m_bottoms.erase(m_bottoms.find(normal.bottom()));
        }
    }

    // Pointers not owned: alive while kept, as the announcements see to.
    std::unordered_map<const QGraphicsItem *, QRectF> m_counted; // item -> rectangle counted
    std::unordered_set<const QGraphicsItem *> m_dirty; // to be measured again
    std::multiset<qreal> m_lefts;
    std::multiset<qreal> m_tops;
    std::multiset<qreal> m_rights;
    std::multiset<qreal> m_bottoms;
};

// The first of the steps, which come in increasing order of top then left and are all of one
// size, whose grown rectangle meets one of rects; steps.size() when none does.
size_t firstStepMeeting(const std::vector<topohelp::geom::PlacementStep> &steps, const std::vector<QRectF> &rects)
{
    size_t first = steps.size();
    if (steps.empty()) {
        return first;
    }
    // A unit's slack each way: the candidates are then checked as the look-up checks them.
    const qreal width = steps.front().grown.width() + 1;
    const qreal height = steps.front().grown.height() + 1;
    const auto byTop = [](const topohelp::geom::PlacementStep &step, qreal top) { return step.grown.top() < top; };
    for (const QRectF &rect : rects) {
        auto row = std::lower_bound(steps.begin(), steps.end(), rect.top() - height, byTop);
        while (row != steps.end() && row->grown.top() <= rect.bottom() + 1 && size_t(row - steps.begin()) < first) {
            const qreal top = row->grown.top();
            const auto rowEnd = std::upper_bound(row, steps.end(), top,
                    [](qreal rowTop, const topohelp::geom::PlacementStep &step) { return rowTop < step.grown.top(); });
            auto step = std::lower_bound(row, rowEnd, rect.left() - width,
                    [](const topohelp::geom::PlacementStep &s, qreal left) { return s.grown.left() < left; });
            for (; step != rowEnd && step->grown.left() <= rect.right() + 1; ++step) {
                if (step->grown.intersects(rect)) {
                    first = std::min(first, size_t(step - steps.begin()));
                    break;
                }
            }
            row = rowEnd;
        }
    }
    return first;
}

} // namespace

QRectF placeFor(const QGraphicsItem *box)
{
    QGraphicsScene *scene = box->scene();
    TopLevelItems *topLevel = scene ? TopLevelItems::of(scene) : nullptr;
    const QRectF area = topLevel ? topLevel->area() : QRectF();
    const QMarginsF margins(
            kTopLevelPlacementMargin, kTopLevelPlacementMargin, kTopLevelPlacementMargin, kTopLevelPlacementMargin);
    const QRectF current = box->sceneBoundingRect();
    QRectF candidate(area.marginsRemoved(margins).topLeft(), current.size());
    // The siblings are looked up in the grid rather than scanned: placing every box of a view
    // that stores none would otherwise cost the square of the boxes.
    const auto firstCollision = [box](const QRectF &rect, QRectF *collided) {
        const QGraphicsItem *sibling = siblingboxes::firstIntersecting(box, rect);
        if (sibling && collided) {
            *collided = sibling->sceneBoundingRect();
        }
        return sibling != nullptr;
    };
    const bool anyExisting = siblingboxes::hasSiblings(box);
    if (!topLevel || !anyExisting || !area.isValid()) {
        const auto siblingsUnion = [box]() {
            QRectF united;
            const QList<QRectF> siblings = graphicsviewutils::siblingItemsRects(box);
            for (const QRectF &sibling : siblings) {
                united |= sibling;
            }
            return united;
        };
        topohelp::geom::findGeometryForRect(candidate, area, anyExisting, margins, firstCollision, siblingsUnion);
        return candidate;
    }

    // The steps of the last search stand as long as nothing that changed since lies on them:
    // each would look up the same sibling again.
    KeptSearch &search = topLevel->search;
    const quint64 changeCount = siblingboxes::topLevelChangeCount(scene);
    size_t from = 0;
    std::vector<QRectF> changed;
    if (search.valid && !search.steps.empty() && sameExactly(search.area, area)
            && search.itemRect.isValid() == candidate.isValid() && search.itemRect.width() == candidate.width()
            && search.itemRect.height() == candidate.height()
            && siblingboxes::topLevelChangesSince(scene, search.changeCount, &changed)) {
        if (search.box != box) {
            // The box searched for then was no obstacle, this one is none now.
            changed.push_back(search.boxRect);
            changed.push_back(current);
        }
        // The last step is taken again: the search may have stopped there without a look-up.
        from = std::min(firstStepMeeting(search.steps, changed), search.steps.size() - 1);
    }
    const topohelp::geom::PlacementStep start =
            from > 0 ? search.steps.at(from) : topohelp::geom::firstPlacementStep(candidate, area, margins);
    search.steps.resize(from);
    search.valid = false;
    const QRectF found = topohelp::geom::placeFromStep(start, margins, firstCollision, &search.steps);
    search.valid = true;
    search.area = area;
    search.itemRect = candidate;
    search.changeCount = changeCount;
    search.box = box;
    search.boxRect = current;
    return found;
}

void itemEntered(const QGraphicsItem *item)
{
    if (isDiagramItem(item)) {
        if (TopLevelItems *topLevel = TopLevelItems::find(item->scene())) {
            topLevel->entered(item);
        }
    }
}

void itemLeaving(const QGraphicsItem *item)
{
    if (TopLevelItems *topLevel = item ? TopLevelItems::find(item->scene()) : nullptr) {
        topLevel->leaving(item);
    }
}

void itemChanging(const QGraphicsItem *item)
{
    if (TopLevelItems *topLevel = item ? TopLevelItems::find(item->scene()) : nullptr) {
        topLevel->changing(item);
    }
}

} // namespace toplevelplacement
} // namespace ui
} // namespace shared
