/*
 * Copies the coordinates of the entities behind a set of items, keyed by id, for a later
 * comparison with what an entity stores then.
 */
#include "scene/coordinatesatpress.h"

#include "entitycore/veobject.h"
#include "scene/veinteractiveobject.h"

namespace shared {
namespace ui {

void CoordinatesAtPress::take(const QHash<Id, QPointer<VEInteractiveObject>> &items)
{
    m_coordinates.clear();
    m_coordinates.reserve(items.size());
    for (const QPointer<VEInteractiveObject> &item : items) {
        if (const VEObject *object = item ? item->entity() : nullptr) {
            m_coordinates.insert(object->id(), object->coordinates());
        }
    }
}

void CoordinatesAtPress::clear()
{
    m_coordinates.clear();
}

bool CoordinatesAtPress::keeps(const VEObject *object) const
{
    // A null object, or one with no entry from the last take(), ends at cend() and counts as not
    // kept.
    const auto it = object ? m_coordinates.constFind(object->id()) : m_coordinates.cend();
    return it != m_coordinates.cend() && it.value() == object->coordinates();
}

} // namespace ui
} // namespace shared
