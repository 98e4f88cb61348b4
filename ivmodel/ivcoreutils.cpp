/*
 * Answers small questions about model objects by walking parent links or scanning a function's
 * interfaces; nothing is changed or owned.
 */
#include "ivmodel/ivcoreutils.h"

#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivobject.h"

namespace ivm {
namespace utils {

bool isFunctionKind(const IVObject *object)
{
    return object && (object->isFunction() || object->isFunctionType());
}

int nestingLevel(const IVObject *object)
{
    if (!object) {
        return -1;
    }
    if (object->isInterface()) {
        const IVObject *function = object->parentObject();
        // An interface has its function's level: on a function inside one other function it gives
        // 1, not 2.
        return function ? nestingLevel(function) : -1;
    }
    int level = 0;
    for (const IVObject *ancestor = object->parentObject(); ancestor; ancestor = ancestor->parentObject()) {
        // Ancestors of other kinds are walked through without being counted.
        if (isFunctionKind(ancestor)) {
            ++level;
        }
    }
    return level;
}

IVInterface *findExistingClone(const IVFunction *function, const IVInterface *iface)
{
    if (!function || !iface) {
        return nullptr;
    }
    const QList<IVInterface *> candidates = function->interfaces();
    // Interface groups are no candidates, as interfaces() leaves them out.
    for (IVInterface *candidate : candidates) {
        if (candidate->direction() == iface->direction() && candidate->title() == iface->title()) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace utils

} // namespace ivm
