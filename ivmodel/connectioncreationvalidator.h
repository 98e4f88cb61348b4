#pragma once

#include <QList>
#include <QObject>

#include <functional>

namespace ivm {

class IVConnection;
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

    // The connections the rules count for an interface. By default those of the interface's
    // model; a caller judging a view that no one model lists whole (a merge's result) gives its own.
    using ConnectionsOf = std::function<QList<IVConnection *>(const IVInterface *)>;

    static FailReason canConnect(
            IVFunction *sourceFunction, IVFunction *targetFunction, IVInterface *sourceIface, IVInterface *targetIface);
    static FailReason canConnect(IVFunction *sourceFunction, IVFunction *targetFunction, IVInterface *sourceIface,
            IVInterface *targetIface, const ConnectionsOf &connectionsOf);
    static FailReason checkKindAndParams(IVInterface *a, IVInterface *b);
    static FailReason checkKindAndParams(IVInterface *a, IVInterface *b, const ConnectionsOf &connectionsOf);
};

} // namespace ivm
