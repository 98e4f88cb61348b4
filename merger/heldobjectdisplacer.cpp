#include "merger/heldobjectdisplacer.h"

#include "merger/fendrill.h"
#include "merger/mergerun.h"
#include "merger/mergewalk.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/connection.h"

#include <QCoreApplication>
#include <QHash>

namespace fendrill {

namespace {

QString displacerTr(const char *text)
{
    return QCoreApplication::translate("fendrill::HeldObjectDisplacer", text);
}

} // namespace

void HeldObjectDisplacer::noteMovedContent(const shared::Id &id)
{
    m_movedContentIds.insert(id);
}

bool HeldObjectDisplacer::keepsItsPlace(const ivm::IVConnection *connection) const
{
    // A moved connection of the same id takes the place of a saved one.
    return !m_movedContentIds.contains(connection->id());
}

void HeldObjectDisplacer::saveConnection(ivm::IVConnection *connection)
{
    if (keepsItsPlace(connection)) {
        m_displacedConnections.append(SavedConnection(connection));
    }
}

void HeldObjectDisplacer::displaceHeldContent(
        ivm::IVModel &target, ivm::IVFunctionType *movedFunction, Fendrill &merger, MergeRun &run)
{
    // Outer objects first: what leaves with an outer one is not looked at again.
    QList<ivm::IVObject *> content;
    collectContentParentsFirst(movedFunction, content);
    for (ivm::IVObject *moved : qAsConst(content)) {
        ivm::IVObject *held = target.getObject(moved->id());
        if (held && held != moved) {
            displaceObject(target, held, moved, merger, run);
        }
    }
}

void HeldObjectDisplacer::displaceObject(
        ivm::IVModel &target, ivm::IVObject *held, ivm::IVObject *moved, Fendrill &merger, MergeRun &run)
{
    if (auto function = qobject_cast<ivm::IVFunctionType *>(held)) {
        // Its connections to the outside are saved as it goes (Fendrill::removeFunctionAndItsChildren).
        instancesFollowReplacingType(target, function, static_cast<ivm::IVFunctionType *>(moved));
        merger.removeFunctionAndItsChildren(target, function, &run);
        return;
    }
    if (auto iface = qobject_cast<ivm::IVInterface *>(held)) {
        // The saved end moves to the moved interface, on the function that holds it.
        const SavedEnd movedEnd = SavedEnd::of(static_cast<ivm::IVInterface *>(moved));
        const ivm::IVObject *owner = iface->parentObject();
        const QList<ivm::IVConnection *> connections =
                owner ? run.connectionsForFunction(target, owner->id()) : QList<ivm::IVConnection *>();
        for (ivm::IVConnection *connection : connections) {
            if (connection->sourceInterface() != iface && connection->targetInterface() != iface) {
                continue;
            }
            if (keepsItsPlace(connection)) {
                SavedConnection saved(connection);
                if (connection->sourceInterface() == iface) {
                    saved.source = movedEnd;
                }
                if (connection->targetInterface() == iface) {
                    saved.target = movedEnd;
                }
                m_displacedConnections.append(saved);
            }
            // A group that stays would still write it.
            if (auto group = qobject_cast<ivm::IVConnectionGroup *>(connection->parentObject())) {
                group->removeConnection(connection);
            }
            removeFromModel(target, connection);
        }
    }
    removeFromModel(target, held);
}

void HeldObjectDisplacer::restoreDisplacedConnections(ivm::IVModel &target, MergeRun &run)
{
    if (m_displacedConnections.isEmpty()) {
        return;
    }
    // Every function of the merged view by id, also those that only their parent lists.
    QHash<shared::Id, ivm::IVFunctionType *> functions;
    QList<ivm::IVFunctionType *> topLevel;
    const QList<ivm::IVFunctionType *> all = target.allObjectsByType<ivm::IVFunctionType>();
    for (ivm::IVFunctionType *function : all) {
        if (function->isNested()) {
            continue;
        }
        topLevel.append(function);
        functions.insert(function->id(), function);
        QList<ivm::IVObject *> content;
        collectContentParentsFirst(function, content);
        for (ivm::IVObject *object : qAsConst(content)) {
            if (auto nested = qobject_cast<ivm::IVFunctionType *>(object)) {
                functions.insert(nested->id(), nested);
            }
        }
    }
    const topohelp::connection::ConnectionRouter topLevelRouter(obstaclesOf(topLevel));

    // Groups after all plain connections: a group gathers its members as they came back.
    for (const bool groups : { false, true }) {
        for (const SavedConnection &saved : qAsConst(m_displacedConnections)) {
            if (saved.isGroup() == groups) {
                restoreOne(target, saved, functions, topLevelRouter, run);
            }
        }
    }
}

void HeldObjectDisplacer::restoreOne(ivm::IVModel &target, const SavedConnection &saved,
        const QHash<shared::Id, ivm::IVFunctionType *> &functions,
        const topohelp::connection::ConnectionRouter &topLevelRouter, MergeRun &run)
{
    ivm::IVFunctionType *from = functions.value(saved.source.functionId);
    ivm::IVFunctionType *to = functions.value(saved.target.functionId);
    if (!from || !to) {
        saved.reportDropped(run.notices(),
                displacerTr("The function %1 is no longer in the view")
                        .arg(from ? saved.target.functionName : saved.source.functionName));
        return;
    }
    // Written inside the function that holds both ends, or that is one end and holds the
    // other; ends further apart cannot be connected.
    ivm::IVObject *fromOwner = from->parentObject();
    ivm::IVObject *toOwner = to->parentObject();
    ivm::IVObject *owner = nullptr;
    if (fromOwner == toOwner) {
        owner = fromOwner;
    } else if (fromOwner == to || toOwner == from) {
        owner = fromOwner == to ? to : from;
    } else {
        saved.reportDropped(
                run.notices(), displacerTr("%1 and %2 no longer stand at one level").arg(from->title(), to->title()));
        return;
    }
    auto ownerFunction = qobject_cast<ivm::IVFunctionType *>(owner);
    if (!ownerFunction) {
        if (ivm::IVConnection *made = saved.restore(target, from, to, nullptr, topLevelRouter, run.notices())) {
            run.noteAdded(target, made);
        }
        return;
    }
    QList<ivm::IVFunctionType *> siblings = ownerFunction->functionTypes();
    for (ivm::IVFunction *nested : ownerFunction->functions()) {
        siblings.append(nested);
    }
    const topohelp::connection::ConnectionRouter router(obstaclesOf(siblings));
    if (ivm::IVConnection *made = saved.restore(target, from, to, ownerFunction, router, run.notices())) {
        run.noteAdded(target, made);
    }
}

} // namespace fendrill
