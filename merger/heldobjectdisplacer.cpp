#include "merger/heldobjectdisplacer.h"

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

// How the functions at a connection's two ends stand to each other.
enum class Standing
{
    SideBySide,
    FromHoldsTo,
    ToHoldsFrom,
    Apart,
};

Standing standing(
        const shared::Id &from, const shared::Id &fromParent, const shared::Id &to, const shared::Id &toParent)
{
    if (fromParent == toParent) {
        return Standing::SideBySide;
    }
    if (toParent == from) {
        return Standing::FromHoldsTo;
    }
    return fromParent == to ? Standing::ToHoldsFrom : Standing::Apart;
}

shared::Id parentIdOf(const ivm::IVObject *object)
{
    const ivm::IVObject *parent = object->parentObject();
    return parent ? parent->id() : shared::Id();
}

// Where the saved connection is made again between the two functions (none: the top level);
// false when they no longer stand to each other as they stood.
bool placeAgain(const SavedConnection &saved, ivm::IVFunctionType *from, ivm::IVFunctionType *to,
        const QHash<shared::Id, ivm::IVFunctionType *> &functions, ivm::IVObject **owner)
{
    const Standing now = standing(from->id(), parentIdOf(from), to->id(), parentIdOf(to));
    if (now
            != standing(
                    saved.source.functionId, saved.source.parentId, saved.target.functionId, saved.target.parentId)) {
        return false;
    }
    if (now == Standing::SideBySide) {
        *owner = from->parentObject();
        return true;
    }
    // Where it was drawn, while that still holds both ends; a delegation else inside the outer end.
    ivm::IVFunctionType *holder = saved.holderId.isNull() ? nullptr : functions.value(saved.holderId);
    const auto holds = [holder](const ivm::IVFunctionType *end) { return end == holder || isInside(end, holder); };
    const bool holderStands = saved.holderId.isNull() || (holder && holds(from) && holds(to));
    if (now == Standing::Apart) {
        *owner = holder;
        return holderStands && saved.endsStandWhereTheyStood(from, to);
    }
    *owner = holderStands ? holder : (now == Standing::FromHoldsTo ? from : to);
    return true;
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

void HeldObjectDisplacer::keepSaved(const SavedConnection &saved)
{
    m_displacedConnections.append(saved);
}

void HeldObjectDisplacer::displaceHeldContent(ivm::IVModel &target, ivm::IVFunctionType *movedFunction, MergeRun &run)
{
    // Outer objects first: what leaves with an outer one is not looked at again.
    QList<ivm::IVObject *> content;
    collectContentParentsFirst(movedFunction, content);
    for (ivm::IVObject *moved : qAsConst(content)) {
        ivm::IVObject *held = target.getObject(moved->id());
        if (held && held != moved) {
            displaceObject(target, held, moved, run);
        }
    }
}

void HeldObjectDisplacer::displaceObject(ivm::IVModel &target, ivm::IVObject *held, ivm::IVObject *moved, MergeRun &run)
{
    if (auto function = qobject_cast<ivm::IVFunctionType *>(held)) {
        // Its connections to the outside are saved as it goes.
        instancesFollowReplacingType(target, function, static_cast<ivm::IVFunctionType *>(moved));
        removeFunctionAndItsChildren(target, function, run);
        return;
    }
    if (auto iface = qobject_cast<ivm::IVInterface *>(held)) {
        // The saved end moves to the moved interface, on the function that holds it; one that
        // changed direction is another operation, and the end stays as it was.
        const SavedEnd movedEnd = SavedEnd::of(static_cast<ivm::IVInterface *>(moved));
        const bool follows = movedEnd.direction == iface->direction();
        const ivm::IVObject *owner = iface->parentObject();
        const QList<ivm::IVConnection *> connections =
                owner ? run.connectionsForFunction(target, owner->id()) : QList<ivm::IVConnection *>();
        for (ivm::IVConnection *connection : connections) {
            if (connection->sourceInterface() != iface && connection->targetInterface() != iface) {
                continue;
            }
            if (keepsItsPlace(connection)) {
                SavedConnection saved(connection);
                if (follows && connection->sourceInterface() == iface) {
                    saved.source = movedEnd;
                }
                if (follows && connection->targetInterface() == iface) {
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

void HeldObjectDisplacer::removeFunctionAndItsChildren(
        ivm::IVModel &model, ivm::IVFunctionType *function, MergeRun &run)
{
    // A connection beside the function (inside its parent) would be written with an end that
    // is gone: it is made again after the merge where its ends still stand at one level, else
    // named. The top-level ones were saved and removed before; those inside leave with it. So
    // do those of the functions it holds that reach outside it.
    QList<ivm::IVObject *> descendants;
    collectDescendants(function, descendants);
    QList<const ivm::IVObject *> ends { function };
    for (const ivm::IVObject *object : qAsConst(descendants)) {
        if (object->isFunction() || object->isFunctionType()) {
            ends.append(object);
        }
    }
    for (const ivm::IVObject *end : qAsConst(ends)) {
        const QList<ivm::IVConnection *> connections = run.connectionsForFunction(model, end->id());
        for (ivm::IVConnection *connection : connections) {
            if (!isInside(connection, function)) {
                saveConnection(connection);
            } else if (end != function) {
                continue;
            }
            removeKeepingGroupNames(model, connection);
        }
    }
    // The whole content leaves: what stayed registered would be written as top-level elements.
    for (ivm::IVObject *object : qAsConst(descendants)) {
        removeFromModel(model, object);
    }
    removeFromModel(model, function);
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
    // Written where the ends stand to each other as they stood: inside the function that holds
    // both, or that is one end and holds the other, or where it was drawn across levels.
    ivm::IVObject *owner = nullptr;
    if (!placeAgain(saved, from, to, functions, &owner)) {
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
