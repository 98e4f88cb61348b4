#pragma once

#include "entitycore/common.h"

#include <QHash>
#include <QList>
#include <QPointer>

namespace shared {
class VEObject;

namespace ui {

class VEInteractiveObject;

/*!
 * The stored coordinates of a scene's objects as a mouse press found them. A change of some other
 * attribute during the gesture (a rename) leaves alone what the gesture shows: taken from the
 * model then, a dragged route or a carried interface would jump back to its place before the
 * press, and a route fitted there would be written into the model mid-gesture.
 */
class CoordinatesAtPress
{
public:
    void take(const QHash<Id, QPointer<VEInteractiveObject>> &items);
    void clear();
    // Whether the object stores what it stored at the press.
    bool keeps(const VEObject *object) const;

private:
    QHash<Id, QList<int>> m_coordinates;
};

} // namespace ui
} // namespace shared
