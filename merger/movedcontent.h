#pragma once

#include <QPoint>

namespace ivm {
class IVFunctionType;
} // namespace ivm

namespace fendrill {

// Moves everything the function holds, at any depth, by the offset its box moves by: nested
// functions and their interfaces, interface groups, comments and the routes of connections, so
// that the content keeps its place within the box. The function's own box and interfaces are
// the caller's to place; objects without a position of their own stay without.
void moveHeldContent(ivm::IVFunctionType *function, const QPoint &offset);

} // namespace fendrill
