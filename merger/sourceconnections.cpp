#include "merger/sourceconnections.h"

#include "merger/mergerun.h"
#include "merger/mergewalk.h"
#include "merger/resultview.h"
#include "merger/runnotices.h"
#include "merger/heldobjectdisplacer.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/connection.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <memory>

namespace fendrill {

namespace {

QString sourceConnectionsTr(const char *text)
{
    return QCoreApplication::translate("fendrill::SourceConnections", text);
}

std::pair<shared::Id, shared::Id> endsOf(const ivm::IVConnection *connection)
{
    return { connection->sourceInterface() ? connection->sourceInterface()->id() : shared::Id(),
        connection->targetInterface() ? connection->targetInterface()->id() : shared::Id() };
}

// Out of the view: out of its group, its model and the function that holds it. Nothing refers
// to it any more; the model keeps it until it dies.
void removeConnection(ivm::IVModel &model, ivm::IVConnection *connection)
{
    connection->unsetInheritPI();
    if (auto group = qobject_cast<ivm::IVConnectionGroup *>(connection->parentObject())) {
        group->removeConnection(connection);
    }
    if (model.getObject(connection->id()) == connection) {
        removeFromModel(model, connection);
        return;
    }
    if (auto holder = qobject_cast<ivm::IVFunctionType *>(connection->parentObject())) {
        holder->removeChild(connection);
    }
    if (!connection->parent()) {
        connection->setParent(&model);
    }
}

} // namespace

SourceConnections::SourceConnections(const ivm::IVModel &target, const ivm::IVModel &source,
        const QList<ivm::IVFunctionType *> &sourceTopLevel, MergeRun &run)
{
    QSet<shared::Id> newFunctions;
    for (const ivm::IVFunctionType *function : sourceTopLevel) {
        if (!target.getObject(function->id())) {
            newFunctions.insert(function->id());
        }
    }
    const QList<ivm::IVFunctionType *> sourceFunctions = allFunctions(source);
    for (const ivm::IVFunctionType *function : sourceFunctions) {
        m_sourceFunctionIds.insert(function->id());
    }
    const QList<ivm::IVConnection *> connections = source.allObjectsByType<ivm::IVConnection>();
    for (ivm::IVConnection *connection : connections) {
        const ivm::IVInterface *from = connection->sourceInterface();
        const ivm::IVInterface *to = connection->targetInterface();
        const ivm::IVFunctionType *fromFunction = connection->source();
        const ivm::IVFunctionType *toFunction = connection->target();
        if (connection->type() != ivm::IVObject::Type::Connection || !from || !to || !fromFunction || !toFunction
                || qobject_cast<const ivm::IVConnectionGroup *>(connection->parentObject())) {
            continue;
        }
        const bool heldInside = connection->parentObject() != nullptr;
        const bool touchesNew = newFunctions.contains(fromFunction->id()) || newFunctions.contains(toFunction->id());
        const bool onePlace = from->isRequired() && !from->isMulticastEnabled();
        // A target connection of its id to other ends, or one from its interface without
        // multicast to another end: the source's takes its place.
        auto same = qobject_cast<ivm::IVConnection *>(target.getObject(connection->id()));
        const bool takesId =
                same && same->type() == ivm::IVObject::Type::Connection && endsOf(same) != endsOf(connection);
        // The target's connections from the interface the merge makes again on this one: of its
        // id, else of its name in its direction, as the merge finds it.
        QList<QPointer<ivm::IVConnection>> displaced;
        if (same && takesId) {
            displaced.append(same);
        }
        const auto replaced = qobject_cast<const ivm::IVFunctionType *>(target.getObject(fromFunction->id()));
        if (onePlace && replaced) {
            const QList<ivm::IVConnection *> atFunction = run.connectionsForFunction(target, replaced->id());
            for (ivm::IVConnection *other : atFunction) {
                const ivm::IVInterface *otherFrom = other->sourceInterface();
                const ivm::IVInterface *otherTo = other->targetInterface();
                if (other->type() == ivm::IVObject::Type::Connection && otherFrom && otherTo
                        && otherFrom->function() == replaced && otherTo->id() != to->id() && other != same
                        && SavedConnection::matchInterface(fromFunction, SavedEnd::of(otherFrom)) == from) {
                    displaced.append(other);
                }
            }
        }
        const bool takesPlace = !displaced.isEmpty();
        // The functions that hold it and those new ones carry it themselves; between two copies
        // the target's connections stand but where this one takes the place of one of them.
        const bool drawnHere = !heldInside && !touchesNew
                && (fromFunction->isNested() || toFunction->isNested() || takesId || takesPlace);
        if (drawnHere) {
            m_drawn.append(SavedConnection(connection));
            // A target connection of its id does not come back beside it.
            run.displacer().noteMovedContent(connection->id());
        }
        if (!drawnHere && !heldInside && !touchesNew) {
            continue;
        }
        m_carriedEnds.insert(endsOf(connection));
        if (takesPlace) {
            m_claims.append({ toFunction->title(), to->title(), displaced });
        }
    }
}

void SourceConnections::takeOut(
        ivm::IVModel &target, ivm::IVConnection *connection, const Claim &claim, MergeRun &run) const
{
    const SavedEnd from = SavedEnd::of(connection->sourceInterface());
    const SavedEnd to = SavedEnd::of(connection->targetInterface());
    run.notices().addDropped(
            sourceConnectionsTr("Connection '%1'.'%2' -> '%3'.'%4' removed - Reason: %1's %2 takes one connection; "
                                "the source connects it to '%5'.'%6'")
                    .arg(from.functionName, from.ifaceName, to.functionName, to.ifaceName, claim.toFunctionName,
                            claim.toIfaceName));
    removeConnection(target, connection);
}

void SourceConnections::clearTheirPlaces(ivm::IVModel &target, MergeRun &run) const
{
    for (const Claim &claim : m_claims) {
        for (const QPointer<ivm::IVConnection> &connection : claim.displaced) {
            // Once each, while it is in the view.
            if (connection && target.getObject(connection->id()) == connection) {
                takeOut(target, connection, claim, run);
            }
        }
    }
}

void SourceConnections::make(ivm::IVModel &target, ResultView &view, MergeRun &run) const
{
    std::unique_ptr<topohelp::connection::ConnectionRouter> router;
    for (const SavedConnection &drawn : m_drawn) {
        ivm::IVFunctionType *from = view.function(drawn.source.functionId);
        ivm::IVFunctionType *to = view.function(drawn.target.functionId);
        const ivm::IVInterface *fromIface = from ? SavedConnection::matchInterface(from, drawn.source) : nullptr;
        const ivm::IVInterface *toIface = to ? SavedConnection::matchInterface(to, drawn.target) : nullptr;
        // Made already, or with an end the copies no longer hold.
        if (!fromIface || !toIface || view.connectionBetween(fromIface, toIface)) {
            continue;
        }
        if (!router) {
            QList<ivm::IVFunctionType *> topLevel;
            for (ivm::IVObject *object : view.objects()) {
                auto function = qobject_cast<ivm::IVFunctionType *>(object);
                if (function && !function->parentObject()) {
                    topLevel.append(function);
                }
            }
            router = std::make_unique<topohelp::connection::ConnectionRouter>(obstaclesOf(topLevel));
        }
        if (ivm::IVConnection *made = drawn.restore(target, from, to, nullptr, *router, run.notices())) {
            run.noteAdded(target, made);
            view.add(made);
        }
    }
    settle(target, view, run);
}

void SourceConnections::settle(ivm::IVModel &target, ResultView &view, MergeRun &run) const
{
    // What the merge made or moved touches a function of the source; the rest is the target's
    // as read, written as it was read.
    QList<ivm::IVConnection *> sources;
    QList<ivm::IVConnection *> others;
    for (ivm::IVConnection *connection : view.connections()) {
        const ivm::IVFunctionType *from = connection->source();
        const ivm::IVFunctionType *to = connection->target();
        if (connection->type() != ivm::IVObject::Type::Connection || !from || !to
                || (!m_sourceFunctionIds.contains(from->id()) && !m_sourceFunctionIds.contains(to->id()))) {
            continue;
        }
        (m_carriedEnds.contains(endsOf(connection)) ? sources : others).append(connection);
    }
    // Each judged among those judged before it, as the next read judges them: the source's first.
    QSet<const ivm::IVConnection *> pending;
    for (const QList<ivm::IVConnection *> *list : { &sources, &others }) {
        for (const ivm::IVConnection *connection : *list) {
            pending.insert(connection);
        }
    }
    const auto isPending = [&pending](const ivm::IVConnection *connection) { return pending.contains(connection); };
    for (const QList<ivm::IVConnection *> *list : { &sources, &others }) {
        const bool fromSource = list == &sources;
        for (ivm::IVConnection *connection : *list) {
            pending.remove(connection);
            const QString rule = view.brokenRule(connection, isPending);
            if (rule.isEmpty()) {
                continue;
            }
            const SavedEnd from = SavedEnd::of(connection->sourceInterface());
            const SavedEnd to = SavedEnd::of(connection->targetInterface());
            if (fromSource) {
                SavedConnection::reportNotMerged(
                        run.notices(), from.functionName, from.ifaceName, to.functionName, to.ifaceName, rule);
            } else {
                run.notices().addDropped(sourceConnectionsTr("Connection '%1'.'%2' -> '%3'.'%4' removed - Reason: %5")
                                .arg(from.functionName, from.ifaceName, to.functionName, to.ifaceName, rule));
            }
            view.remove(connection);
            // A caller that inherits took the name and kind of each callee made: it takes those of
            // the one that stays again.
            removeConnection(target, connection);
            for (ivm::IVInterface *end : { connection->sourceInterface(), connection->targetInterface() }) {
                const QList<ivm::IVConnection *> staying =
                        end && end->isRequired() ? view.connectionsAt(end) : QList<ivm::IVConnection *>();
                for (ivm::IVConnection *other : staying) {
                    other->handleProvidedTitleChanged(QString());
                }
            }
        }
    }
}

} // namespace fendrill
