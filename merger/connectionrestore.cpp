#include "merger/connectionrestore.h"

#include "merger/heldobjectdisplacer.h"
#include "merger/mergerun.h"
#include "merger/mergewalk.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/connection.h"
#include "geometry/geometry.h"

#include <QHash>

#include <functional>

namespace fendrill {

namespace {

// The function that holds a saved end's interface now, given the one the end names.
using EndOwner = std::function<ivm::IVFunctionType *(ivm::IVFunctionType *, const SavedEnd &)>;

// Makes the saved connections of one moved function again: its plain ones, or its groups.
void restoreSaved(ivm::IVModel &target, const topohelp::connection::ConnectionRouter &router,
        const QHash<shared::Id, QList<ivm::IVFunctionType *>> &topLevelById, const SavedConnections &saved, bool groups,
        const EndOwner &owner, MergeRun &run)
{
    ivm::IVFunctionType *function = saved.function;
    for (const SavedConnection &entry : saved.entries) {
        const bool fromHere = entry.source.functionId == function->id();
        if (entry.isGroup() != groups || (!fromHere && entry.target.functionId != function->id())) {
            continue;
        }
        const SavedEnd &far = fromHere ? entry.target : entry.source;
        const QList<ivm::IVFunctionType *> others = topLevelById.value(far.functionId);
        if (others.isEmpty()) {
            // Made again with those that lost an end inside a function, or named.
            run.displacer().keepSaved(entry);
            continue;
        }
        for (ivm::IVFunctionType *other : others) {
            ivm::IVFunctionType *from = fromHere ? function : other;
            ivm::IVFunctionType *to = fromHere ? other : function;
            if (ivm::IVConnection *made = entry.restore(
                        target, owner(from, entry.source), owner(to, entry.target), nullptr, router, run.notices())) {
                run.noteAdded(target, made);
            }
        }
    }
}

} // namespace

void restoreSavedConnections(ivm::IVModel &target, const QList<ivm::IVFunctionType *> &topLevel,
        const ConnectionsMap &connections, MergeRun &run)
{
    // No function moves while connections are made: the obstacles are the same for all.
    const topohelp::connection::ConnectionRouter router(obstaclesOf(topLevel));
    QHash<shared::Id, QList<ivm::IVFunctionType *>> topLevelById;
    // An interface that moved from one replaced function to another takes its connections along,
    // unless it changed direction.
    QHash<shared::Id, ivm::IVInterface *> interfaceOwners;
    for (ivm::IVFunctionType *function : topLevel) {
        topLevelById[function->id()].append(function);
        const QList<ivm::IVInterface *> interfaces = function->interfaces();
        for (ivm::IVInterface *iface : interfaces) {
            interfaceOwners.insert(iface->id(), iface);
        }
    }
    const auto owner = [&interfaceOwners](ivm::IVFunctionType *function, const SavedEnd &end) {
        const ivm::IVInterface *held = interfaceOwners.value(end.ifaceId);
        return held && held->direction() == end.direction ? held->function() : function;
    };
    // Groups after all plain connections: a group gathers its members as they came back.
    for (const bool groups : { false, true }) {
        for (const SavedConnections &saved : connections) {
            restoreSaved(target, router, topLevelById, saved, groups, owner, run);
        }
    }
}

void connectNamedInterfaces(ivm::IVModel &target, const QList<ivm::IVFunctionType *> &topLevel,
        ivm::IVFunctionType *sourceFunction, const QString &sourceIfaceName, ivm::IVFunctionType *targetFunction,
        const QString &targetIfaceName, MergeRun &run)
{
    // A caller and what it calls, whichever end calls: never two of one direction.
    const auto named = [](const ivm::IVFunctionType *function, const QString &name, bool required) {
        const QList<ivm::IVInterface *> found = function->interfacesWithTitle(required, name, Qt::CaseInsensitive);
        return found.isEmpty() ? nullptr : found.first();
    };
    ivm::IVInterface *sourceIface = named(sourceFunction, sourceIfaceName, true);
    ivm::IVInterface *targetIface = named(targetFunction, targetIfaceName, false);
    if (!sourceIface || !targetIface) {
        sourceIface = named(sourceFunction, sourceIfaceName, false);
        targetIface = named(targetFunction, targetIfaceName, true);
    }
    if (!sourceIface || !targetIface) {
        return;
    }
    const topohelp::connection::ConnectionRouter router(obstaclesOf(topLevel));
    const QList<QPointF> route =
            router.path(functionRect(sourceFunction), topohelp::geom::pos(sourceIface->coordinates()),
                    functionRect(targetFunction), topohelp::geom::pos(targetIface->coordinates()));
    // Owned by the target model once added.
    auto connection = new ivm::IVConnection(sourceIface, targetIface, nullptr, shared::InvalidId);
    if (!target.addObject(connection)) {
        delete connection;
        return;
    }
    run.noteAdded(target, connection);
    connection->setCoordinates(topohelp::geom::coordinates(route));
}

} // namespace fendrill
