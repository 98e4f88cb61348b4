#include "merger/movedcontent.h"

#include "merger/mergewalk.h"

#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"

#include <QList>
#include <QSet>

namespace fendrill {

void moveHeldContent(ivm::IVFunctionType *function, const QPoint &offset)
{
    if (offset.isNull()) {
        return;
    }
    const QList<ivm::IVInterface *> own = function->interfaces();
    QSet<const ivm::IVObject *> moved(own.cbegin(), own.cend());
    QList<ivm::IVObject *> content;
    collectContentParentsFirst(function, content);
    for (ivm::IVObject *object : qAsConst(content)) {
        // Each object once, whichever way the walk reaches it.
        if (moved.contains(object)) {
            continue;
        }
        moved.insert(object);
        // Whole points only, as the offset is one of whole units: nothing is rounded or dropped.
        QList<int> coordinates = object->coordinates();
        if (coordinates.isEmpty() || coordinates.size() % 2 != 0) {
            continue;
        }
        for (int i = 0; i < coordinates.size(); i += 2) {
            coordinates[i] += offset.x();
            coordinates[i + 1] += offset.y();
        }
        object->setCoordinates(coordinates);
    }
}

} // namespace fendrill
