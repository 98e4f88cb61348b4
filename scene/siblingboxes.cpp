#include "scene/siblingboxes.h"

#include "scene/graphicsviewutils.h"
#include "scene/perscenestate.h"
#include "scene/verectgraphicsitem.h"

#include <QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace shared {
namespace ui {
namespace siblingboxes {

namespace {

// Scene units per grid cell: a box of the usual size covers a few cells.
constexpr qreal kSiblingCell = 256.0;
// A rectangle over more cells than this per axis (or not finite) is kept out of the grid and
// checked on every look-up: an absurd stored rectangle must not fill the memory with cells.
constexpr qint64 kSiblingMaxCellSpan = 256;

bool isBoxItem(const QGraphicsItem *item)
{
    return item && graphicsviewutils::itemCast<VERectGraphicsItem>(const_cast<QGraphicsItem *>(item));
}

struct SiblingCellRange {
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = -1;
    qint64 bottom = -1;
    bool inGrid = false;
};

SiblingCellRange siblingCellRange(const QRectF &rect)
{
    SiblingCellRange range;
    const qreal values[] = { rect.left(), rect.top(), rect.right(), rect.bottom() };
    for (const qreal value : values) {
        if (!std::isfinite(value) || std::abs(value) > 1e12) {
            return range;
        }
    }
    range.left = qint64(std::floor(std::min(rect.left(), rect.right()) / kSiblingCell));
    range.right = qint64(std::floor(std::max(rect.left(), rect.right()) / kSiblingCell));
    range.top = qint64(std::floor(std::min(rect.top(), rect.bottom()) / kSiblingCell));
    range.bottom = qint64(std::floor(std::max(rect.top(), rect.bottom()) / kSiblingCell));
    range.inGrid = range.right - range.left < kSiblingMaxCellSpan && range.bottom - range.top < kSiblingMaxCellSpan;
    return range;
}

// Cells far apart may share a key: a shared cell only costs a look at more boxes.
quint64 siblingCellKey(qint64 x, qint64 y)
{
    return (quint64(x) << 32) ^ quint64(quint32(y));
}

// A rectangle without area intersects nothing: a box not placed yet (all at the origin, while
// a view without coordinates opens) would only crowd one cell.
bool meetsNothing(const QRectF &rect)
{
    return !(rect.width() > 0 && rect.height() > 0);
}

// The boxes of one parent item. Pointers are not owned; every box in filed or pending is alive,
// as the announcements keep it.
struct SiblingGroup {
    std::unordered_map<const QGraphicsItem *, QRectF> filed; // box -> rectangle its cells hold
    std::unordered_map<quint64, std::vector<const QGraphicsItem *>> cells;
    std::unordered_set<const QGraphicsItem *> wide; // boxes outside the grid
    // Children added since, not yet known to be boxes (they were being built).
    std::vector<const QGraphicsItem *> pending;

    void file(const QGraphicsItem *box)
    {
        const QRectF rect = box->sceneBoundingRect();
        filed[box] = rect;
        if (meetsNothing(rect)) {
            return;
        }
        const SiblingCellRange range = siblingCellRange(rect);
        if (!range.inGrid) {
            wide.insert(box);
            return;
        }
        for (qint64 x = range.left; x <= range.right; ++x) {
            for (qint64 y = range.top; y <= range.bottom; ++y) {
                cells[siblingCellKey(x, y)].push_back(box);
            }
        }
    }

    void unfile(const QGraphicsItem *box)
    {
        const auto it = filed.find(box);
        if (it == filed.end()) {
            return;
        }
        const QRectF rect = it->second;
        filed.erase(it);
        if (meetsNothing(rect)) {
            return;
        }
        const SiblingCellRange range = siblingCellRange(rect);
        if (!range.inGrid) {
            wide.erase(box);
            return;
        }
        for (qint64 x = range.left; x <= range.right; ++x) {
            for (qint64 y = range.top; y <= range.bottom; ++y) {
                const auto cell = cells.find(siblingCellKey(x, y));
                if (cell == cells.end()) {
                    continue;
                }
                std::vector<const QGraphicsItem *> &boxes = cell->second;
                boxes.erase(std::remove(boxes.begin(), boxes.end(), box), boxes.end());
                if (boxes.empty()) {
                    cells.erase(cell);
                }
            }
        }
    }

    void takePending()
    {
        for (const QGraphicsItem *child : pending) {
            if (filed.find(child) == filed.end() && isBoxItem(child)) {
                file(child);
            }
        }
        pending.clear();
    }

    // Calls found(box) once for each filed box other than self whose scene rectangle intersects
    // rect, until it returns false.
    template<typename Found>
    void visit(const QGraphicsItem *self, const QRectF &rect, Found found) const
    {
        const auto check = [&](const QGraphicsItem *box) {
            return box == self || !box->sceneBoundingRect().intersects(rect) || found(box);
        };
        for (const QGraphicsItem *box : wide) {
            if (!check(box)) {
                return;
            }
        }
        const SiblingCellRange range = siblingCellRange(rect);
        const qint64 cellCount = (range.right - range.left + 1) * (range.bottom - range.top + 1);
        if (!range.inGrid || cellCount > qint64(filed.size())) {
            for (const auto &entry : filed) {
                if (wide.count(entry.first) == 0 && !check(entry.first)) {
                    return;
                }
            }
            return;
        }
        std::unordered_set<const QGraphicsItem *> seen;
        for (qint64 x = range.left; x <= range.right; ++x) {
            for (qint64 y = range.top; y <= range.bottom; ++y) {
                const auto cell = cells.find(siblingCellKey(x, y));
                if (cell == cells.end()) {
                    continue;
                }
                for (const QGraphicsItem *box : cell->second) {
                    if (seen.insert(box).second && !check(box)) {
                        return;
                    }
                }
            }
        }
    }
};

// The groups of one scene, an object child of it so that they go with it (GUI thread only).
class SceneSiblings : public PerSceneState<SceneSiblings>
{
public:
    explicit SceneSiblings(QGraphicsScene *scene)
        : PerSceneState(scene)
    {
    }

    // Only a box announces what happens to its children: other parents are not kept.
    static bool keepsGroupOf(const QGraphicsItem *parent) { return !parent || isBoxItem(parent); }

    SiblingGroup *existing(const QGraphicsItem *parent)
    {
        const auto it = m_groups.find(parent);
        return it == m_groups.end() ? nullptr : &it->second;
    }

    SiblingGroup &group(const QGraphicsItem *parent)
    {
        auto it = m_groups.find(parent);
        if (it == m_groups.end()) {
            it = m_groups.emplace(parent, SiblingGroup()).first;
            const QList<QGraphicsItem *> candidates = parent ? parent->childItems() : m_scene->items();
            for (const QGraphicsItem *candidate : candidates) {
                if (candidate->parentItem() == parent && isBoxItem(candidate)) {
                    it->second.file(candidate);
                }
            }
        }
        it->second.takePending();
        return it->second;
    }

    // The groups of the box's children and of every box below them: their scene rectangles
    // changed with it, or they go with it.
    void dropBelow(const QGraphicsItem *box)
    {
        m_groups.erase(box);
        if (m_groups.empty()) {
            return;
        }
        const QList<QGraphicsItem *> children = box->childItems();
        for (const QGraphicsItem *child : children) {
            if (isBoxItem(child)) {
                dropBelow(child);
            }
        }
    }

private:
    // Iterated only to drop entries.
    std::unordered_map<const QGraphicsItem *, SiblingGroup> m_groups;
};

} // namespace

QList<const QGraphicsItem *> intersecting(const QGraphicsItem *box, const QRectF &rect)
{
    QList<const QGraphicsItem *> found;
    if (!box || !box->scene()) {
        return found;
    }
    const auto add = [&found](const QGraphicsItem *sibling) {
        found.append(sibling);
        return true;
    };
    const QGraphicsItem *parent = box->parentItem();
    if (!SceneSiblings::keepsGroupOf(parent)) {
        SiblingGroup once;
        const QList<QGraphicsItem *> children = parent->childItems();
        for (const QGraphicsItem *child : children) {
            if (isBoxItem(child)) {
                once.file(child);
            }
        }
        once.visit(box, rect, add);
        return found;
    }
    SceneSiblings::of(box->scene())->group(parent).visit(box, rect, add);
    return found;
}

bool anyIntersecting(const QGraphicsItem *box, const QRectF &rect)
{
    if (!box || !box->scene()) {
        return false;
    }
    if (!SceneSiblings::keepsGroupOf(box->parentItem())) {
        return !intersecting(box, rect).isEmpty();
    }
    bool any = false;
    SceneSiblings::of(box->scene())->group(box->parentItem()).visit(box, rect, [&any](const QGraphicsItem *) {
        any = true;
        return false;
    });
    return any;
}

void boxMoved(const QGraphicsItem *box)
{
    SceneSiblings *siblings = box ? SceneSiblings::find(box->scene()) : nullptr;
    if (!siblings) {
        return;
    }
    if (SiblingGroup *own = siblings->existing(box->parentItem())) {
        if (own->filed.find(box) != own->filed.end()) {
            own->unfile(box);
            own->file(box);
        }
    }
    siblings->dropBelow(box);
}

void boxEntered(const QGraphicsItem *box)
{
    SceneSiblings *siblings = box ? SceneSiblings::find(box->scene()) : nullptr;
    if (!siblings) {
        return;
    }
    if (SiblingGroup *own = siblings->existing(box->parentItem())) {
        own->unfile(box);
        own->file(box);
    }
    siblings->dropBelow(box);
}

void boxLeaving(const QGraphicsItem *box)
{
    SceneSiblings *siblings = box ? SceneSiblings::find(box->scene()) : nullptr;
    if (!siblings) {
        return;
    }
    if (SiblingGroup *own = siblings->existing(box->parentItem())) {
        own->unfile(box);
        own->pending.erase(std::remove(own->pending.begin(), own->pending.end(), box), own->pending.end());
    }
    siblings->dropBelow(box);
}

void childAdded(const QGraphicsItem *parent, const QGraphicsItem *child)
{
    SceneSiblings *siblings = parent ? SceneSiblings::find(parent->scene()) : nullptr;
    if (SiblingGroup *own = siblings ? siblings->existing(parent) : nullptr) {
        own->pending.push_back(child);
    }
}

void childRemoved(const QGraphicsItem *parent, const QGraphicsItem *child)
{
    SceneSiblings *siblings = parent ? SceneSiblings::find(parent->scene()) : nullptr;
    if (SiblingGroup *own = siblings ? siblings->existing(parent) : nullptr) {
        own->unfile(child);
        own->pending.erase(std::remove(own->pending.begin(), own->pending.end(), child), own->pending.end());
    }
}

void boxDestroyed(const QGraphicsItem *box)
{
    boxLeaving(box);
}

} // namespace siblingboxes
} // namespace ui
} // namespace shared
