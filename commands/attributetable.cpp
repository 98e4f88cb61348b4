/*
 * Swaps an object's table in one store, then walks the given entries to switch exportability off
 * where needed; the flags must follow the store, which resets them.
 */
#include "commands/attributetable.h"

#include "entitycore/entityattribute.h"
#include "entitycore/veobject.h"

namespace shared {
namespace cmd {

void setAttributeTable(VEObject *entity, const QHash<QString, EntityAttribute> &table)
{
    if (!entity) {
        return;
    }
    entity->setEntityAttributes(table);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (!it.value().isExportable()) {
            entity->setAttributeExportable(it.key(), false);
        }
    }
}

} // namespace cmd
} // namespace shared
