/*
 * Makes random ids, drawing again should one come out null.
 */
#include "entitycore/common.h"

namespace shared {

Id createId()
{
    Id id;
    do {
        id = QUuid::createUuid();
    } while (id.isNull());
    return id;
}

} // namespace shared
