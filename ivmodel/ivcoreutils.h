#pragma once

namespace ivm {
class IVObject;
class IVFunction;
class IVInterface;

namespace utils {

// Whether \a object is a function or a function type; false for null.
bool isFunctionKind(const IVObject *object);

// The number of functions and function types above \a object (an interface counts from its
// function); -1 for a null object and for an interface without parent.
int nestingLevel(const IVObject *object);

// The first interface of \a function with the direction and exactly the title of \a iface;
// null when there is none.
IVInterface *findExistingClone(const IVFunction *function, const IVInterface *iface);

} // namespace utils
} // namespace ivm
