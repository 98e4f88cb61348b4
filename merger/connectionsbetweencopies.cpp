/*
 * Finds where the merged target differs from what the source drew between functions that both
 * models hold, and turns each difference into a notice. The constructor copies ends, properties
 * and group members into values, so the later comparison does not depend on what the merge does to
 * the source's connections. report() then looks the same ids up in the target and compares what it
 * finds with those values. Target connections are remembered by id alone.
 */
#include "merger/connectionsbetweencopies.h"

#include "merger/mergerun.h"
#include "merger/runnotices.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include <QCoreApplication>
#include <QStringList>

namespace fendrill {

namespace {

QString betweenTr(const char *text)
{
    return QCoreApplication::translate("fendrill::ConnectionsBetweenCopies", text);
}

QString standReason()
{
    return betweenTr("Both functions replace target functions; the target's connections between them stand");
}

// What a connection carries besides its ends: not its route, which the merge draws again where
// its ends moved; grouping is the group's.
QString carriedBy(const ivm::IVConnection *connection)
{
    static const QString routeToken = ivm::meta::Props::token(ivm::meta::Props::Token::coordinates);
    static const QString groupToken = ivm::meta::Props::token(ivm::meta::Props::Token::group_name);
    QStringList values;
    const QHash<QString, EntityAttribute> attributes = connection->entityAttributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        // Two members that differ only in their group name compare equal here; the difference
        // shows in the group's own comparison of member ids.
        if (it.key() != routeToken && it.key() != groupToken) {
            values << it.key() + QLatin1Char('=') + it.value().value().toString();
        }
    }
    // A QHash gives its entries in no fixed order; without sorting, two connections with the same
    // attributes could yield different texts and count as changed.
    values.sort();
    return values.join(QLatin1Char('\n'));
}

bool isGroup(const ivm::IVConnection *connection)
{
    return connection && connection->type() == ivm::IVObject::Type::ConnectionGroup;
}

} // namespace

ConnectionsBetweenCopies::ConnectionsBetweenCopies(const ivm::IVModel &target, const ivm::IVModel &source,
        const QList<ivm::IVFunctionType *> &sourceTopLevel, const MergeRun &run)
{
    // Ids of the source's top-level functions for which the target holds a function of the same
    // id. With 1, 2 and 3 in the source and 1 and 2 in the target, a connection between 1 and 2 is
    // looked at and one between 2 and 3 is not.
    QSet<shared::Id> replacing;
    for (const ivm::IVFunctionType *function : sourceTopLevel) {
        if (!function->isNested() && qobject_cast<const ivm::IVFunctionType *>(target.getObject(function->id()))) {
            replacing.insert(function->id());
        }
    }
    const auto between = [&replacing](const ivm::IVConnection *connection) {
        return connection->source() && connection->target() && replacing.contains(connection->source()->id())
                && replacing.contains(connection->target()->id());
    };
    // Each once, in the order of the source's functions; a group's members with their group.
    QSet<const ivm::IVConnection *> seen;
    for (const ivm::IVFunctionType *function : sourceTopLevel) {
        if (!replacing.contains(function->id())) {
            continue;
        }
        const QList<ivm::IVConnection *> inSource = run.connectionsForFunction(source, function->id());
        for (ivm::IVConnection *connection : inSource) {
            // The index lists a connection under both of its functions, so it turns up twice in
            // this loop; seen keeps the first. One with a parent object is passed over, as drawn()
            // reaches a group's members through the group.
            if (!connection->parentObject() && between(connection) && !seen.contains(connection)) {
                seen.insert(connection);
                m_drawn.append(drawn(connection));
            }
        }
        const QList<ivm::IVConnection *> inTarget = run.connectionsForFunction(target, function->id());
        for (const ivm::IVConnection *connection : inTarget) {
            if (connection->type() != ivm::IVObject::Type::Connection || connection->isNested() || !between(connection)
                    || seen.contains(connection)) {
                continue;
            }
            seen.insert(connection);
            // The id alone decides: a connection the source still holds under this id is not
            // listed here, even if its ends or properties differ.
            if (!qobject_cast<const ivm::IVConnection *>(source.getObject(connection->id()))) {
                m_undrawn.append(connection->id());
            }
        }
    }
}

// Copies a connection into values, calling itself for the members of a group. Members already
// deleted are left out of both the list and the id set.
ConnectionsBetweenCopies::Drawn ConnectionsBetweenCopies::drawn(ivm::IVConnection *connection)
{
    Drawn result;
    result.connection = connection;
    result.from = SavedEnd::of(connection->sourceInterface());
    result.to = SavedEnd::of(connection->targetInterface());
    result.carried = carriedBy(connection);
    if (auto group = qobject_cast<ivm::IVConnectionGroup *>(connection)) {
        const QList<QPointer<ivm::IVConnection>> members = group->groupedConnections();
        for (const QPointer<ivm::IVConnection> &member : members) {
            if (member) {
                result.members.append(drawn(member));
                result.memberIds.insert(member->id());
            }
        }
    }
    return result;
}

// Looks the drawn connection up in the target by id and wants the same type and the same carried
// text before it compares ends.
bool ConnectionsBetweenCopies::isWritten(const ivm::IVModel &target, const Drawn &drawn)
{
    // The QPointer is null once the source connection is deleted; with no id left to look up, it
    // counts as not written.
    if (!drawn.connection) {
        return false;
    }
    const auto held = qobject_cast<const ivm::IVConnection *>(target.getObject(drawn.connection->id()));
    if (!held || held->type() != drawn.connection->type() || carriedBy(held) != drawn.carried) {
        return false;
    }
    const SavedEnd from = SavedEnd::of(held->sourceInterface());
    const SavedEnd to = SavedEnd::of(held->targetInterface());
    if (!isGroup(held)) {
        // Direction matters: drawn from interface 11 to 12 but held from 12 to 11 is not written.
        return from.ifaceId == drawn.from.ifaceId && to.ifaceId == drawn.to.ifaceId;
    }
    // Interface groups are made afresh at every read: a group is known by its functions and members.
    QSet<shared::Id> memberIds;
    const QList<QPointer<ivm::IVConnection>> members =
            static_cast<const ivm::IVConnectionGroup *>(held)->groupedConnections();
    for (const QPointer<ivm::IVConnection> &member : members) {
        if (member) {
            memberIds.insert(member->id());
        }
    }
    // Sets compare without order, so members 5 and 6 match 6 and 5, but 5 alone does not.
    return from.functionId == drawn.from.functionId && to.functionId == drawn.to.functionId
            && memberIds == drawn.memberIds;
}

void ConnectionsBetweenCopies::report(ivm::IVModel &target, MergeRun &run) const
{
    RunNotices &notices = run.notices();
    const auto notMerged = [&notices](const Drawn &drawn) {
        SavedConnection::reportNotMerged(notices, drawn.from.functionName, drawn.from.ifaceName, drawn.to.functionName,
                drawn.to.ifaceName, standReason());
    };
    for (const Drawn &drawn : m_drawn) {
        // A deleted connection is not a group to isGroup(), so it is reported from its saved
        // names, and title() below is only called on a live one.
        if (!isGroup(drawn.connection)) {
            if (!isWritten(target, drawn)) {
                notMerged(drawn);
            }
            continue;
        }
        if (!isWritten(target, drawn)) {
            notices.addDropped(betweenTr("Connection group '%1' between '%2' and '%3' of the source not merged - "
                                         "Reason: %4")
                            .arg(drawn.connection->title(), drawn.from.functionName, drawn.to.functionName,
                                    standReason()));
        }
        // Members are checked whether or not the group matched. If the group was drawn with 5 and
        // 6 and the target holds only an unchanged 5, there is one notice for the group and one
        // for 6.
        for (const Drawn &member : drawn.members) {
            if (!isWritten(target, member)) {
                notMerged(member);
            }
        }
    }
    for (const shared::Id &id : m_undrawn) {
        const auto kept = qobject_cast<const ivm::IVConnection *>(target.getObject(id));
        // An id the merge removed from the target finds nothing here and gets no notice, since
        // only a connection that still stands was kept.
        if (!kept || kept->type() != ivm::IVObject::Type::Connection) {
            continue;
        }
        const SavedEnd from = SavedEnd::of(kept->sourceInterface());
        const SavedEnd to = SavedEnd::of(kept->targetInterface());
        notices.addDropped(betweenTr("Connection '%1'.'%2' -> '%3'.'%4' kept - Reason: %5")
                        .arg(from.functionName, from.ifaceName, to.functionName, to.ifaceName, standReason()));
    }
}

} // namespace fendrill
