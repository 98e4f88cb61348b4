/*
 * Answers routing queries about the boxes that share a parent item, from groups cached per scene
 * and parent. rects() and route() build a group on first use and reuse it afterwards, so the
 * notices have to follow each change to the boxes, or queries work with old rectangles. boxMoved()
 * updates a group in place where it can, while the other two notices drop groups, to be collected
 * again by the next query. Rectangles are in scene coordinates.
 */
#include "scene/routingobstacles.h"

#include "geometry/connection.h"
#include "scene/graphicsviewutils.h"
#include "scene/perscenestate.h"
#include "scene/verectgraphicsitem.h"

#include <QGraphicsScene>
#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>

namespace shared {
namespace ui {
namespace routingobstacles {

namespace {

struct ObstacleGroup {
    // The numbers must match the order of the router's obstacles; collect() fills both in one
    // loop.
    QHash<const QGraphicsItem *, int> position; // not owned: boxes, by their place in the router's list
    std::unique_ptr<topohelp::connection::ConnectionRouter> router;
};

// The groups of one scene, an object child of it so that they go with it (GUI thread only).
class SceneObstacles : public PerSceneState<SceneObstacles>
{
public:
    explicit SceneObstacles(QGraphicsScene *scene)
        : PerSceneState(scene)
    {
    }

    // A null parent is the key of the top-level boxes. The reference holds until that entry is
    // erased, even if other groups are added.
    ObstacleGroup &group(const QGraphicsItem *parent)
    {
        auto it = m_groups.find(parent);
        if (it == m_groups.end()) {
            it = m_groups.emplace(parent, collect(parent)).first;
        }
        return it->second;
    }

    // Call it after the move, since the new scene rectangle is read here.
    void boxMoved(const QGraphicsItem *box)
    {
        auto own = m_groups.find(box->parentItem());
        if (own != m_groups.end()) {
            const int i = own->second.position.value(box, -1);
            if (i < 0) {
                // The group does not know this box, so it is out of date as a whole and gets
                // collected afresh.
                m_groups.erase(own);
            } else {
                own->second.router->moveObstacle(i, box->sceneBoundingRect());
            }
        }
        // The boxes inside moved with it.
        for (auto it = m_groups.begin(); it != m_groups.end();) {
            // Groups at any depth below the box hold scene coordinates that have shifted.
            // isAncestorOf() looks into the key, so keys must still be live items.
            const bool inside = it->first && (it->first == box || box->isAncestorOf(it->first));
            it = inside ? m_groups.erase(it) : std::next(it);
        }
    }

    void drop(const QGraphicsItem *parent) { m_groups.erase(parent); }
    void dropAll() { m_groups.clear(); }

private:
    ObstacleGroup collect(const QGraphicsItem *parent) const
    {
        const QList<QGraphicsItem *> candidates = parent ? parent->childItems() : m_scene->items(Qt::DescendingOrder);
        QList<QRectF> rects;
        ObstacleGroup group;
        for (QGraphicsItem *candidate : candidates) {
            // The scene lists items of all levels; for a null parent the first test keeps the
            // top-level ones.
            if (candidate->parentItem() == parent && graphicsviewutils::itemCast<VERectGraphicsItem>(candidate)) {
                // Must come before the append: the size is then the index the rectangle is about
                // to get.
                group.position.insert(candidate, rects.size());
                rects.append(candidate->sceneBoundingRect());
            }
        }
        group.router = std::make_unique<topohelp::connection::ConnectionRouter>(rects);
        return group;
    }

    // Iterated only to drop entries.
    std::unordered_map<const QGraphicsItem *, ObstacleGroup> m_groups;
};

// The places in the group of the boxes that hold any of the items.
QList<int> holders(const ObstacleGroup &group, const QGraphicsItem *parent, const QList<const QGraphicsItem *> &holding)
{
    QList<int> found;
    for (const QGraphicsItem *item : holding) {
        // Climbs to the ancestor directly under parent: for an item in box C inside box B of that
        // parent, it passes C and stops at B. The item itself is not a candidate.
        for (const QGraphicsItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
            if (up->parentItem() == parent) {
                const int i = group.position.value(up, -1);
                // Two items in one box must not list it twice, or rects() would remove a neighbour
                // as well.
                if (i >= 0 && !found.contains(i)) {
                    found.append(i);
                }
                break;
            }
        }
    }
    return found;
}

} // namespace

QList<QRectF> rects(QGraphicsScene *scene, const QGraphicsItem *parent, const QList<const QGraphicsItem *> &holding)
{
    if (!scene) {
        return {};
    }
    const ObstacleGroup &group = SceneObstacles::of(scene)->group(parent);
    QList<QRectF> result = group.router->obstacles();
    QList<int> leftOut = holders(group, parent, holding);
    // Removes from the back so that the remaining indexes stay right: taking out 1 before 3 would
    // shift the latter to 2.
    std::sort(leftOut.begin(), leftOut.end(), std::greater<int>());
    for (const int i : qAsConst(leftOut)) {
        result.removeAt(i);
    }
    return result;
}

QList<QPointF> route(QGraphicsScene *scene, const QGraphicsItem *parent, const QList<const QGraphicsItem *> &holding,
        const QRectF &startRect, const QPointF &startPoint, const QRectF &endRect, const QPointF &endPoint)
{
    if (!scene) {
        return {};
    }
    const ObstacleGroup &group = SceneObstacles::of(scene)->group(parent);
    // The boxes to ignore go along as indexes, so the shared router needs no rebuilding per query.
    return group.router->path(startRect, startPoint, endRect, endPoint, holders(group, parent, holding));
}

void boxMoved(const QGraphicsItem *box)
{
    if (SceneObstacles *obstacles = box ? SceneObstacles::find(box->scene()) : nullptr) {
        obstacles->boxMoved(box);
    }
}

void boxesChanged(QGraphicsScene *scene)
{
    if (SceneObstacles *obstacles = SceneObstacles::find(scene)) {
        obstacles->dropAll();
    }
}

// Does nothing for a null parent; changes among top-level boxes need boxesChanged().
void childBoxesChanged(const QGraphicsItem *parent)
{
    if (SceneObstacles *obstacles = parent ? SceneObstacles::find(parent->scene()) : nullptr) {
        obstacles->drop(parent);
    }
}

} // namespace routingobstacles
} // namespace ui
} // namespace shared
