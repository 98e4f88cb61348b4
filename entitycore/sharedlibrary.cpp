#include "entitycore/sharedlibrary.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initEntityCoreResources()
{
    Q_INIT_RESOURCE(entitycore);
}

namespace shared {

void initSharedLibrary()
{
    initEntityCoreResources();
}

} // namespace shared
