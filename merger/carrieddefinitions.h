#pragma once

#include <QList>

namespace ivm {
class IVFunctionType;
class IVModel;
} // namespace ivm

namespace fendrill {

// Adds to the target every source layer that an interface of the moved functions names and
// that the target lacks; a layer the target has keeps the target's definition.
void carryLayersOver(ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions);
// Adds to the target every source archetype library reference that an archetype reference of
// the moved functions names and that the target lacks; one the target has keeps the target's.
void carryLibraryReferencesOver(
        ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions);

} // namespace fendrill
