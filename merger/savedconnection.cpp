#include "merger/savedconnection.h"

#include "merger/mergewalk.h"
#include "merger/runnotices.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"

#include "geometry/connection.h"
#include "geometry/geometry.h"

#include "entitycore/common.h"
#include "entitycore/errorhub.h"

#include <QCoreApplication>

#include <algorithm>

namespace fendrill {

namespace {

QString savedConnectionTr(const char *text)
{
    return QCoreApplication::translate("fendrill::SavedConnection", text);
}

} // namespace

SavedEnd SavedEnd::of(const ivm::IVInterface *iface)
{
    SavedEnd end;
    if (!iface) {
        return end;
    }
    if (const ivm::IVFunctionType *function = iface->function()) {
        end.functionId = function->id();
        end.functionName = function->title();
        if (const ivm::IVObject *parent = function->parentObject()) {
            end.parentId = parent->id();
        }
    }
    end.ifaceId = iface->id();
    // An interface group has no name of its own: it is known by its group's.
    end.ifaceName = iface->type() == ivm::IVObject::Type::InterfaceGroup ? iface->groupName() : iface->title();
    end.direction = iface->direction();
    end.position = topohelp::geom::pos(iface->coordinates());
    return end;
}

SavedConnection::SavedConnection(ivm::IVConnection *connection)
    : source(SavedEnd::of(connection->sourceInterface()))
    , target(SavedEnd::of(connection->targetInterface()))
    , m_connection(connection)
{
    if (const ivm::IVObject *holder = connection->parentObject()) {
        holderId = holder->id();
    }
    if (auto group = qobject_cast<ivm::IVConnectionGroup *>(connection)) {
        const QList<QPointer<ivm::IVConnection>> members = group->groupedConnections();
        for (const QPointer<ivm::IVConnection> &member : members) {
            if (member) {
                m_memberIds.append(member->id());
                m_memberEnds << member->sourceInterface() << member->targetInterface();
            }
        }
    }
}

bool SavedConnection::endsStandWhereTheyStood(const ivm::IVFunctionType *from, const ivm::IVFunctionType *to) const
{
    const auto parentId = [](const ivm::IVFunctionType *function) {
        const ivm::IVObject *parent = function->parentObject();
        return parent ? parent->id() : shared::Id();
    };
    return parentId(from) == source.parentId && parentId(to) == target.parentId;
}

bool SavedConnection::isGroup() const
{
    return qobject_cast<ivm::IVConnectionGroup *>(m_connection.data());
}

void SavedConnection::carryOver(ivm::IVConnection *connection) const
{
    // Grouping is given by the group that gathers it, if one comes back.
    static const QString groupToken = ivm::meta::Props::token(ivm::meta::Props::Token::group_name);
    const QList<EntityAttribute> values = connection->sortedAttributesValues(m_connection->entityAttributes());
    for (const EntityAttribute &value : values) {
        if (value.name() != groupToken) {
            connection->setEntityAttribute(value);
        }
    }
}

ivm::IVConnection *SavedConnection::restoreGroup(ivm::IVModel &model, ivm::IVFunctionType *from,
        ivm::IVFunctionType *to, ivm::IVFunctionType *owner, RunNotices &notices) const
{
    // Its members, as made again between the same two functions.
    QList<QPointer<ivm::IVConnection>> members;
    for (const shared::Id &id : m_memberIds) {
        ivm::IVConnection *member = model.getConnection(id);
        if (member
                && ((member->source() == from && member->target() == to)
                        || (member->source() == to && member->target() == from))) {
            members.append(member);
        }
    }
    const QString name = m_connection->title();
    if (members.isEmpty()) {
        dropGroupNames(from, to);
        notices.addDropped(savedConnectionTr("Connection group '%1' between '%2' and '%3' removed - Reason: %4")
                        .arg(name, from->title(), to->title(), savedConnectionTr("None of its connections is left")));
        return nullptr;
    }
    // Its interface groups stand where both functions still have interfaces of the group.
    const auto hasGroup = [&name](const ivm::IVFunctionType *function) {
        const QList<ivm::IVInterface *> interfaces = function->interfaces();
        return std::any_of(interfaces.cbegin(), interfaces.cend(),
                [&name](const ivm::IVInterface *iface) { return iface->groupName() == name; });
    };
    const bool fromHasGroup = hasGroup(from);
    if (!fromHasGroup || !hasGroup(to)) {
        // A required interface that inherits takes the group's name from what it calls: the side
        // that lacks the interfaces is the one whose own interfaces do not name the group.
        const auto ownsGroup = [&name](const ivm::IVFunctionType *function) {
            static const QString token = ivm::meta::Props::token(ivm::meta::Props::Token::group_name);
            const QList<ivm::IVInterface *> interfaces = function->interfaces();
            return std::any_of(interfaces.cbegin(), interfaces.cend(), [&name](const ivm::IVInterface *iface) {
                return iface->groupName() == name || iface->originalAttributeValue(token).toString() == name;
            });
        };
        const ivm::IVFunctionType *lacking = !ownsGroup(to) ? to : !ownsGroup(from) ? from : fromHasGroup ? to : from;
        // Dissolved: its members lose the group's name, as an interface group's members do.
        for (const QPointer<ivm::IVConnection> &member : qAsConst(members)) {
            for (ivm::IVInterface *end : { member->sourceInterface(), member->targetInterface() }) {
                if (end && end->groupName() == name) {
                    end->setGroupName(QString());
                }
            }
        }
        notices.addDropped(savedConnectionTr("Connection group '%1' between '%2' and '%3' dissolved - Reason: %4; its "
                                             "connections stay")
                        .arg(name, from->title(), to->title(),
                                savedConnectionTr("%1 has no interfaces in the group").arg(lacking->title())));
        return nullptr;
    }
    const auto interfaceGroup = [&name](ivm::IVFunctionType *function) {
        // Made as the reader makes them: an interface group belongs to its function alone.
        auto group = new ivm::IVInterfaceGroup(ivm::IVInterface::CreationInfo(nullptr, nullptr, QPointF(0, 0),
                ivm::IVInterface::InterfaceType::Required, QUuid::createUuid(), {},
                ivm::IVInterface::OperationKind::Sporadic, nullptr, QString(),
                ivm::IVInterface::CreationInfo::Policy::Init, nullptr));
        function->addChild(group);
        group->setGroupName(name);
        return group;
    };
    const bool idFree = !model.getObject(m_connection->id());
    auto group = new ivm::IVConnectionGroup(name, interfaceGroup(from), interfaceGroup(to), members, nullptr,
            idFree ? m_connection->id() : shared::InvalidId);
    carryOver(group);
    if (owner) {
        owner->addChild(group);
    }
    if (!model.addObject(group)) {
        delete group;
        return nullptr;
    }
    return group;
}

ivm::IVConnection *SavedConnection::restore(ivm::IVModel &model, ivm::IVFunctionType *from, ivm::IVFunctionType *to,
        ivm::IVFunctionType *owner, const topohelp::connection::ConnectionRouter &router, RunNotices &notices) const
{
    // A function type is a pattern: nothing is connected to it.
    for (const ivm::IVFunctionType *end : { from, to }) {
        if (!end->isFunctionType()) {
            continue;
        }
        const QString reason = savedConnectionTr("%1 is a function type").arg(end->title());
        if (isGroup()) {
            dropGroupNames(from, to);
            notices.addDropped(savedConnectionTr("Connection group '%1' between '%2' and '%3' removed - Reason: %4")
                            .arg(m_connection->title(), from->title(), to->title(), reason));
        } else {
            reportDropped(notices, reason);
        }
        return nullptr;
    }
    if (isGroup() && from != to) {
        return restoreGroup(model, from, to, owner, notices);
    }
    ivm::IVInterface *fromIface = matchInterface(from, source);
    ivm::IVInterface *toIface = matchInterface(to, target);
    if (!fromIface || !toIface) {
        const ivm::IVFunctionType *lacking = fromIface ? to : from;
        const SavedEnd &end = fromIface ? target : source;
        // Taking one of the other direction would join two callers or two servers.
        const bool required = end.direction == ivm::IVInterface::InterfaceType::Required;
        const char *reason = lacking->interfacesWithTitle(!required, end.ifaceName, Qt::CaseInsensitive).isEmpty()
                ? "%1 has no interface %2"
                : required ? "%1 has no required interface %2"
                           : "%1 has no provided interface %2";
        reportDropped(notices, savedConnectionTr(reason).arg(lacking->title(), end.ifaceName));
        return nullptr;
    }

    // A group between a function and itself is made, as its interface groups are not searched,
    // as a plain connection of its own: nothing of the group's is carried over.
    const bool plain = m_connection && !qobject_cast<ivm::IVConnectionGroup *>(m_connection.data());
    const bool idFree = plain && !model.getObject(m_connection->id());
    auto connection =
            new ivm::IVConnection(fromIface, toIface, nullptr, idFree ? m_connection->id() : shared::InvalidId);
    if (plain) {
        carryOver(connection);
    }
    // Owned by the function that holds it, or by the model once added; listed by the model only
    // where the function is.
    if (owner) {
        owner->addChild(connection);
    }
    if (!owner || model.getObject(owner->id()) == owner) {
        if (!model.addObject(connection)) {
            delete connection;
            return nullptr;
        }
    }
    const QPointF fromPos = topohelp::geom::pos(fromIface->coordinates());
    const QPointF toPos = topohelp::geom::pos(toIface->coordinates());
    const bool endsStayed = plain && fromPos == source.position && toPos == target.position;
    if (!endsStayed) {
        connection->setCoordinates(
                topohelp::geom::coordinates(router.path(functionRect(from), fromPos, functionRect(to), toPos)));
    }
    return connection;
}

void SavedConnection::dropGroupNames(const ivm::IVFunctionType *from, const ivm::IVFunctionType *to) const
{
    // Gone: the interfaces it grouped that stay lose its name.
    const QString name = m_connection->title();
    for (const QPointer<ivm::IVInterface> &end : m_memberEnds) {
        if (end && (end->function() == from || end->function() == to) && end->groupName() == name) {
            end->setGroupName(QString());
        }
    }
}

void SavedConnection::reportDropped(RunNotices &notices, const QString &reason) const
{
    notices.addDropped(savedConnectionTr("Connection '%1'.'%2' -> '%3'.'%4' removed - Reason: %5")
                    .arg(source.functionName, source.ifaceName, target.functionName, target.ifaceName, reason));
}

void SavedConnection::reportNotMerged(RunNotices &notices, const QString &sourceFunction, const QString &sourceIface,
        const QString &targetFunction, const QString &targetIface, const QString &reason)
{
    notices.addDropped(savedConnectionTr("Connection '%1'.'%2' -> '%3'.'%4' of the source not merged - Reason: %5")
                    .arg(sourceFunction, sourceIface, targetFunction, targetIface, reason));
}

ivm::IVInterface *SavedConnection::matchInterface(const ivm::IVFunctionType *function, const SavedEnd &end)
{
    // Looked up, not searched: a function may hold thousands of interfaces, each with a
    // connection to match. An interface of the other direction, whatever its id or name, is
    // another operation.
    if (!end.ifaceId.isNull()) {
        ivm::IVInterface *held = function->interfaceWithId(end.ifaceId);
        if (held && held->direction() == end.direction) {
            return held;
        }
    }
    const bool required = end.direction == ivm::IVInterface::InterfaceType::Required;
    if (ivm::IVInterface *named = function->interfaceWithTitle(required, end.ifaceName)) {
        return named;
    }
    const QList<ivm::IVInterface *> byCase =
            function->interfacesWithTitle(required, end.ifaceName, Qt::CaseInsensitive);
    return byCase.isEmpty() ? nullptr : byCase.first();
}

} // namespace fendrill
