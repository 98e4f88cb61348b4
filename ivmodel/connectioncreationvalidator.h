#pragma once

#include <QObject>

namespace ivm {

class IVFunction;
class IVInterface;

// Whether two interfaces may be joined by a connection, and if not, why. Stateless.
class ConnectionCreationValidator
{
    Q_GADGET
public:
    enum class FailReason
    {
        NotFail = 0,
        IsFunctionType,
        MulticastDisabled,
        KindDiffer,
        ParamsDiffer,
        ParentIsFunctionType,
        IsCyclic,
        SameParent,
        SameInterface,
        NoScene,
        NoStartFunction,
        CannotCreateStartIface,
        NoEndFunction,
        CannotCreateEndIface,
        SameDirectionIfaceWrongParents,
        ToFromNestedDifferentDirection,
        DirectIfaceCreationInInstanceOfFunctionType,
        DirectIfaceCreationInReference,
    };
    Q_ENUM(FailReason)

    static FailReason canConnect(
            IVFunction *sourceFunction, IVFunction *targetFunction, IVInterface *sourceIface, IVInterface *targetIface);
    static FailReason checkKindAndParams(IVInterface *a, IVInterface *b);
};

} // namespace ivm
