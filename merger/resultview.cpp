/*
 * Walks the model's objects that have no parent, and through them what they hold, into flat lists
 * and lookups by function id and by interface. The connection queries and the rule check then read
 * these lookups instead of searching the model. They are a snapshot: a connection made or taken
 * out later has to be reported through add() or remove(), or the answers no longer match the view.
 */
#include "merger/resultview.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "entitycore/common.h"

#include <QPointer>

namespace fendrill {

ResultView::ResultView(const ivm::IVModel &model)
{
    const QHash<shared::Id, shared::VEObject *> &registered = model.objects();
    for (const shared::Id &id : model.objectsOrder()) {
        auto object = qobject_cast<ivm::IVObject *>(registered.value(id));
        // What a function holds is reached through it: one taken out of the view with its
        // function is not written.
        if (object && !object->parentObject()) {
            visit(object);
        }
    }
}

void ResultView::visit(ivm::IVObject *object)
{
    // A grouped connection can be reached through its group and also by another way; the first
    // visit fixes its place in the list.
    if (m_listed.contains(object)) {
        return;
    }
    m_listed.insert(object);
    m_objects.append(object);
    if (auto function = qobject_cast<ivm::IVFunctionType *>(object)) {
        m_functions.insert(function->id(), function);
        const QList<ivm::IVObject *> children = function->children();
        for (ivm::IVObject *child : children) {
            visit(child);
        }
        return;
    }
    // A connection group is itself a connection, so it is tested first; otherwise it would be
    // indexed as a plain one and counted by the rules next to its members.
    if (auto group = qobject_cast<ivm::IVConnectionGroup *>(object)) {
        const QList<QPointer<ivm::IVConnection>> members = group->groupedConnections();
        for (const QPointer<ivm::IVConnection> &member : members) {
            // A QPointer turns null once its connection is destroyed.
            if (member) {
                visit(member);
            }
        }
        return;
    }
    if (auto connection = qobject_cast<ivm::IVConnection *>(object)) {
        index(connection);
    }
}

void ResultView::index(ivm::IVConnection *connection)
{
    m_connections.append(connection);
    // A missing end is skipped, so no null key arises. A connection with the same interface at
    // both ends is entered twice there, and remove() takes both entries out.
    for (const ivm::IVInterface *end : { connection->sourceInterface(), connection->targetInterface() }) {
        if (end) {
            m_byInterface[end].append(connection);
        }
    }
}

QList<ivm::IVConnection *> ResultView::connectionsAt(const ivm::IVInterface *iface) const
{
    return m_byInterface.value(iface);
}

ivm::IVConnection *ResultView::connectionBetween(const ivm::IVInterface *a, const ivm::IVInterface *b) const
{
    const QList<ivm::IVConnection *> atA = m_byInterface.value(a);
    // Looking through one interface's connections is enough, as each is indexed under both its
    // ends. The first match wins if several join the pair.
    for (ivm::IVConnection *connection : atA) {
        if ((connection->sourceInterface() == a && connection->targetInterface() == b)
                || (connection->sourceInterface() == b && connection->targetInterface() == a)) {
            return connection;
        }
    }
    return nullptr;
}

ivm::ConnectionCreationValidator::ConnectionsOf ResultView::connectionsOf(
        const std::function<bool(const ivm::IVConnection *)> &leftOut) const
{
    // The result refers to this view and to the caller's predicate without copying them, so both
    // must outlive it. In brokenRule() the predicate is a temporary that lasts just until
    // canConnect() returns.
    return [this, leftOut](const ivm::IVInterface *iface) {
        // This is a copy: filtering it leaves the index whole.
        QList<ivm::IVConnection *> counted = m_byInterface.value(iface);
        if (leftOut) {
            counted.erase(std::remove_if(counted.begin(), counted.end(), leftOut), counted.end());
        }
        return counted;
    };
}

QString ResultView::brokenRule(
        const ivm::IVConnection *connection, const std::function<bool(const ivm::IVConnection *)> &leftOut) const
{
    ivm::IVInterface *from = connection->sourceInterface();
    ivm::IVInterface *to = connection->targetInterface();
    if (!from || !to) {
        return QString();
    }
    // The connection may already be listed in the view; counted there, it could be judged as a
    // clash with itself.
    const auto without = [connection, &leftOut](const ivm::IVConnection *other) {
        return other == connection || (leftOut && leftOut(other));
    };
    // Functions as the reader passes them: a function type is none, and its interfaces answer.
    const ivm::ConnectionCreationValidator::FailReason reason =
            ivm::ConnectionCreationValidator::canConnect(qobject_cast<ivm::IVFunction *>(connection->source()),
                    qobject_cast<ivm::IVFunction *>(connection->target()), from, to, connectionsOf(without));
    return reason == ivm::ConnectionCreationValidator::FailReason::NotFail ? QString() : shared::typeName(reason);
}

void ResultView::add(ivm::IVConnection *connection)
{
    if (!m_listed.contains(connection)) {
        m_listed.insert(connection);
        m_objects.append(connection);
        index(connection);
    }
}

void ResultView::remove(ivm::IVConnection *connection)
{
    // What was never listed, or was removed before, changes nothing.
    if (!m_listed.remove(connection)) {
        return;
    }
    m_objects.removeOne(connection);
    m_connections.removeOne(connection);
    // The ends are read from the connection now, so it must still be alive and have the ends it
    // was indexed under; otherwise stale entries stay behind.
    for (const ivm::IVInterface *end : { connection->sourceInterface(), connection->targetInterface() }) {
        if (end) {
            m_byInterface[end].removeOne(connection);
        }
    }
}

} // namespace fendrill
