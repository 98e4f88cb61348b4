#include "ivmodel/ivlibrary.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace.
static int registerIVModelResources()
{
    Q_INIT_RESOURCE(ivmodel);
    return 1;
}

namespace ivm {

int initIVLibrary()
{
    return registerIVModelResources();
}

} // namespace ivm
