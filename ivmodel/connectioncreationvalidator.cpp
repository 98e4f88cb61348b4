/*
 * Judges a planned connection by a fixed series of checks in which the first broken rule gives the
 * reason, so their order decides what the caller is told. canConnect() settles function types,
 * hierarchy, identity and multicast, then hands a complete pair of interfaces to
 * checkKindAndParams(). Missing arguments mostly skip the rules that need them. Existing
 * connections come from a lookup the caller may supply; the shorter overloads use the interface's
 * own model.
 */
#include "ivmodel/connectioncreationvalidator.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivmodel.h"

namespace ivm {

namespace {

using FailReason = ConnectionCreationValidator::FailReason;

// The function holding \a iface when \a function is not given.
const IVObject *functionOrParent(const IVFunction *function, const IVInterface *iface)
{
    if (function) {
        return function;
    }
    return iface ? iface->parentObject() : nullptr;
}

// A Cyclic interface may only join a function with its direct parent.
bool breaksCyclicRule(const IVInterface *iface, const IVObject *sourceFunction, const IVObject *targetFunction)
{
    if (!iface || iface->kind() != IVInterface::OperationKind::Cyclic) {
        return false;
    }
    // Without both functions there is no relation to check.
    if (!sourceFunction || !targetFunction) {
        return false;
    }
    // Either function may be the parent. Siblings fail, and so does one function given as both
    // ends, which is why that case reports IsCyclic and not SameParent for a Cyclic interface.
    return sourceFunction->parentObject() != targetFunction && targetFunction->parentObject() != sourceFunction;
}

QList<IVConnection *> connectionsInModel(const IVInterface *iface)
{
    const IVModel *model = iface->model();
    // An interface outside a model counts as unconnected, so rules about existing connections
    // cannot reject it.
    return model ? model->getConnectionsForIface(iface->id()) : QList<IVConnection *>();
}

bool isSourceOf(const IVConnection *connection, const IVInterface *iface)
{
    const IVInterface *source = connection->sourceInterface();
    // Compared by id, not by pointer, so a connection from a supplied lookup still matches when it
    // holds another object with the same id.
    return source && source->id() == iface->id();
}

} // namespace

ConnectionCreationValidator::FailReason ConnectionCreationValidator::canConnect(
        IVFunction *sourceFunction, IVFunction *targetFunction, IVInterface *sourceIface, IVInterface *targetIface)
{
    return canConnect(sourceFunction, targetFunction, sourceIface, targetIface, connectionsInModel);
}

ConnectionCreationValidator::FailReason ConnectionCreationValidator::canConnect(IVFunction *sourceFunction,
        IVFunction *targetFunction, IVInterface *sourceIface, IVInterface *targetIface,
        const ConnectionsOf &connectionsOf)
{
    if ((sourceFunction && sourceFunction->isFunctionType()) || (targetFunction && targetFunction->isFunctionType())) {
        return FailReason::IsFunctionType;
    }

    if ((sourceIface && sourceIface->isNestedInFunctionType())
            || (targetIface && targetIface->isNestedInFunctionType())) {
        return FailReason::ParentIsFunctionType;
    }

    // The missing functions are taken from their interfaces first, so that no missing parent is
    // ever looked at.
    const IVObject *sourceHolder = functionOrParent(sourceFunction, sourceIface);
    const IVObject *targetHolder = functionOrParent(targetFunction, targetIface);
    // One Cyclic interface at either end is enough to apply the rule to the pair.
    if (breaksCyclicRule(sourceIface, sourceHolder, targetHolder)
            || breaksCyclicRule(targetIface, sourceHolder, targetHolder)) {
        return FailReason::IsCyclic;
    }

    // With nothing known about the source, the remaining rules have nothing to compare, so the
    // target is accepted as it is.
    if (!sourceHolder && !sourceIface) {
        return FailReason::NotFail;
    }

    if (sourceHolder && targetHolder && sourceHolder == targetHolder) {
        return FailReason::SameParent;
    }

    // Reached only if the holders differ or one is unknown; the same interface with its parent
    // found for both ends has already returned SameParent.
    if (sourceIface && targetIface && sourceIface == targetIface) {
        return FailReason::SameInterface;
    }

    if (!sourceIface) {
        return FailReason::NotFail;
    }

    // Only connections that start at this interface count. With multicast off, one outgoing
    // connection blocks a second, while an incoming one does not block here.
    if (!sourceIface->isMulticastEnabled()) {
        const QList<IVConnection *> connections = connectionsOf(sourceIface);
        for (const IVConnection *connection : connections) {
            if (isSourceOf(connection, sourceIface)) {
                return FailReason::MulticastDisabled;
            }
        }
    }

    if (!targetIface) {
        return FailReason::NotFail;
    }

    return checkKindAndParams(sourceIface, targetIface, connectionsOf);
}

ConnectionCreationValidator::FailReason ConnectionCreationValidator::checkKindAndParams(IVInterface *a, IVInterface *b)
{
    return checkKindAndParams(a, b, connectionsInModel);
}

ConnectionCreationValidator::FailReason ConnectionCreationValidator::checkKindAndParams(
        IVInterface *a, IVInterface *b, const ConnectionsOf &connectionsOf)
{
    Q_ASSERT(a && b);
    // Q_ASSERT vanishes in release builds, so there a null interface ends in a warning and
    // NotFail.
    if (!a || !b) {
        qWarning("ConnectionCreationValidator::checkKindAndParams(): both interfaces are needed");
        return FailReason::NotFail;
    }

    const bool kindsCompatible =
            a->kind() == IVInterface::OperationKind::Any || b->kind() == IVInterface::OperationKind::Any;
    const bool paramsEqual = a->params() == b->params();

    // If both are required, a is chosen and the connections of b are not examined. If neither is,
    // the whole block is skipped.
    IVInterface *required = a->isRequired() ? a : (b->isRequired() ? b : nullptr);
    if (required) {
        const bool multicast = required->isMulticastEnabled();
        {
            const QList<IVConnection *> connections = connectionsOf(required);
            for (const IVConnection *connection : connections) {
                const IVInterface *source = connection->sourceInterface();
                const IVInterface *target = connection->targetInterface();
                // Without multicast, a required interface already joined to a provided one, at
                // either end of that connection, takes no further connection.
                if (source && !multicast && source->isProvided()) {
                    return FailReason::MulticastDisabled;
                }
                if (target && !multicast && target->isProvided()) {
                    return FailReason::MulticastDisabled;
                }
                const QList<shared::InterfaceParameter> sourceParams =
                        source ? source->params() : QList<shared::InterfaceParameter>();
                const QList<shared::InterfaceParameter> targetParams =
                        target ? target->params() : QList<shared::InterfaceParameter>();
                // A missing end counts as having no parameters. Since paramsEqual is tested inside
                // the loop, one existing connection makes differing parameters fail before the
                // inheritance exemption below is reached.
                if (!paramsEqual || sourceParams != targetParams) {
                    return FailReason::ParamsDiffer;
                }
            }
        }
        if (auto ri = qobject_cast<IVInterfaceRequired *>(required)) {
            // An inheriting interface skips the comparisons below: with no connections yet, it may
            // join an interface of another kind with other parameters.
            if (ri->isInheritPI()) {
                return FailReason::NotFail;
            }
        }
    }

    // Kind is judged before parameters, so a pair differing in both reports KindDiffer. Any on one
    // side matches whatever the other has.
    if (!kindsCompatible && a->kind() != b->kind()) {
        return FailReason::KindDiffer;
    }
    return paramsEqual ? FailReason::NotFail : FailReason::ParamsDiffer;
}

} // namespace ivm
