#pragma once

namespace ivm {
class IVInterface;
class IVModel;
} // namespace ivm

namespace fendrill {

// The required interfaces that inherit from the interface, when it is a provided one, mirror it
// afresh: a clone takes its origin's state without telling anybody, yet what calls it must
// show the state the next reading of the view would give it.
void callersMirrorAgain(const ivm::IVModel &model, ivm::IVInterface *iface);

} // namespace fendrill
