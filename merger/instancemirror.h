#pragma once

#include <QList>

namespace ivm {
class IVFunctionType;
class IVModel;
} // namespace ivm

namespace fendrill {

class RunNotices;

// The instances of a moved function type get its interfaces, as clones, and lose those it no
// longer has, naming their connections in the notices.
void instancesMirrorTheirTypes(
        ivm::IVModel &target, const QList<ivm::IVFunctionType *> &movedFunctions, RunNotices &notices);

} // namespace fendrill
