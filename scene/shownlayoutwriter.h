#pragma once

#include "entitycore/common.h"

#include <QList>
#include <QSet>

namespace shared {
namespace ui {

class VEConnectionEndPointGraphicsItem;
class VEInteractiveObject;

/*!
 * Writes into the objects what the scene shows of some items, of everything nested in them and
 * of the connections of their interfaces, directly: a layout made outside commands is what the
 * model holds. The objects in kept show what a command has just set: they are left alone.
 * One writer serves one write: layOut(), then writeShownCoordinates().
 */
class ShownLayoutWriter
{
public:
    ShownLayoutWriter(const QList<VEInteractiveObject *> &items, const QList<shared::Id> &kept);

    // Lays out in the scene what the items' changes call for; the model is not touched.
    void layOut();
    void writeShownCoordinates();

private:
    bool isKept(const VEInteractiveObject *item) const;
    void add(VEInteractiveObject *item);
    void addNested(VEInteractiveObject *item);
    void addConnectionsOfInterfaces();
    // The items, everything nested in them, the connections of their interfaces, the ends of
    // their connections and the other interfaces of those ends' boxes, which they may crowd.
    void collectAffected(const QList<VEInteractiveObject *> &items);
    // An interface that a kept item relies on stays where it is: the interface itself, or one
    // of its connections, is what the command set.
    bool isPinned(VEConnectionEndPointGraphicsItem *endPoint) const;
    // Interfaces that their box's new border brought together move apart, as after a resize.
    void moveCrowdedInterfacesApart();
    // A route that no longer ends at its interfaces is routed anew, or fitted to its ends.
    void rerouteDetachedRoutes();
    // Empty for an item that shows nothing to store.
    static QList<int> shownCoordinates(const VEInteractiveObject *item);
    // Whether the scene shows the item elsewhere than its object stores it.
    static bool hasDrifted(const VEInteractiveObject *item);

    QSet<shared::Id> m_keptIds;
    QList<VEInteractiveObject *> m_all; // not owned, in the order the work goes
    QSet<VEInteractiveObject *> m_collected;
    QSet<VEInteractiveObject *> m_given; // the items and everything nested in them
    QSet<VEInteractiveObject *> m_pinned;
    QSet<VEInteractiveObject *> m_fitted;
};

} // namespace ui
} // namespace shared
