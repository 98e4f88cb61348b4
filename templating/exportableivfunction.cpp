/*
 * Extends the function type's view with the list of a function's implementations.
 */
#include "templating/exportableivfunction.h"

#include "ivmodel/ivfunction.h"

#include "entitycore/exportableattribute.h"

namespace ive {

ExportableIVFunction::ExportableIVFunction(const ivm::IVFunction *function)
    : ExportableIVFunctionType(function)
{
}

// Hides the base getter of the same name, which is not virtual: a function must be wrapped in this
// class, as createFrom does, for its implementations to show.
QVariantList ExportableIVFunction::implementations() const
{
    const ivm::IVFunction *function = exportedObject<ivm::IVFunction>();
    QVariantList result;
    if (!function) {
        return result;
    }
    for (const EntityAttribute &implementation : function->implementations()) {
        result.append(QVariant::fromValue(shared::ExportableAttribute(implementation.name(), implementation.value())));
    }
    return result;
}

} // namespace ive
