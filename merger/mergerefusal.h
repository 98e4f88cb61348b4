#pragma once

#include <QList>

namespace ivm {
class IVFunctionType;
class IVModel;
} // namespace ivm

namespace fendrill {

// Whether the source's top-level functions may be merged into the target, asked before either
// model changes. False, with an error item naming the first reason, when a moved object has the
// id of a target object of another kind or of one the merge does not replace, when a moved plain
// function takes the place of a function type that target functions are instances of, or when a
// new source function bears the name of a target function that stays or of another source function.
bool mayMerge(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel);

} // namespace fendrill
