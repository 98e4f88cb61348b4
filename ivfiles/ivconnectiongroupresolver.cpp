#include "ivfiles/ivconnectiongroupresolver.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"

#include <QPointF>

namespace ivm {

IVConnectionGroupResolver::IVConnectionGroupResolver(std::function<void(IVObject *)> list)
    : m_list(std::move(list))
{
}

void IVConnectionGroupResolver::recordInterface(const QString &groupName, IVInterface *iface)
{
    m_groupInfos[groupName].interfaces.append(iface);
}

void IVConnectionGroupResolver::recordConnection(const QString &groupName, const QUuid &connectionId)
{
    m_groupInfos[groupName].connectionIds.append(connectionId);
}

void IVConnectionGroupResolver::beginPendingGroup(const QUuid &id, const QString &name, const QString &source,
        const QString &target, const QHash<QString, EntityAttribute> &attributes)
{
    m_pendingGroups.append({ id, name, source, target, attributes, {}, m_groupInfos.value(name).connectionIds, {} });
}

void IVConnectionGroupResolver::addPendingProperty(const QString &name, const QString &value)
{
    m_pendingGroups.last().properties.append({ name, value });
}

void IVConnectionGroupResolver::addPendingConnection(IVConnection *connection)
{
    m_pendingGroups.last().connections.append(connection);
}

void IVConnectionGroupResolver::addPendingConnectionGroup(const Place &place)
{
    const PendingGroup pending = m_pendingGroups.takeLast();
    QStringList connected;
    for (const QPointer<IVConnection> &connection : pending.connections) {
        if (connection) {
            connected << connection->delayedStart().m_functionName << connection->delayedEnd().m_functionName;
        }
    }
    // The enclosing object is current again: the group joins it as if built at its start.
    IVConnectionGroup *group =
            addConnectionGroup(place, pending.id, pending.name, pending.source, pending.target, connected);
    if (!group) {
        return;
    }
    group->setPendingConnectionIds(pending.connectionIds);
    const QList<EntityAttribute> values = group->sortedAttributesValues(pending.attributes);
    for (const EntityAttribute &value : values) {
        group->setEntityAttribute(value);
    }
    for (const auto &property : pending.properties) {
        group->setEntityProperty(property.first, property.second);
    }
    for (const QPointer<IVConnection> &connection : pending.connections) {
        if (!connection) {
            continue;
        }
        if (auto function = qobject_cast<IVFunctionType *>(connection->parentObject())) {
            function->removeChild(connection);
        }
        group->addGroupedConnection(connection);
    }
    m_list(group);
}

IVConnectionGroup *IVConnectionGroupResolver::addConnectionGroup(const Place &place, const QUuid &id,
        const QString &name, const QString &source, const QString &target, const QStringList &connectedFunctions)
{
    const GroupInfo info = m_groupInfos.value(name);

    // One interface group per function, keyed by the function's title, in order of creation.
    QList<std::pair<QString, IVInterfaceGroup *>> groups;
    const auto groupFor = [&groups](const QString &key) -> IVInterfaceGroup * {
        for (const auto &entry : qAsConst(groups)) {
            if (entry.first == key) {
                return entry.second;
            }
        }
        return nullptr;
    };

    // Group names need not be unique: of the interfaces recorded under the name, the group
    // takes those within its own enclosing object (it stands beside the functions it joins, or
    // inside the one that holds the other), and of these those on the two functions it names,
    // or, where it does not name both, on those its connections name (all of them when nothing
    // names any, as files with unique group names are read).
    const IVObject *enclosing = place.enclosing;
    const auto inside = [enclosing](const IVObject *function) {
        return function && (function == enclosing || function->parentObject() == enclosing);
    };
    QStringList wanted = connectedFunctions;
    wanted << source << target;
    wanted.removeAll(QString());
    for (const QPointer<IVInterface> &iface : info.interfaces) {
        if (!iface) {
            continue;
        }
        IVObject *owner = iface->parentObject();
        const QString key = owner ? owner->title() : QString();
        if (!inside(owner) || (!wanted.isEmpty() && !wanted.contains(key))) {
            continue;
        }
        if (IVInterfaceGroup *group = groupFor(key)) {
            group->addEntity(iface);
            continue;
        }
        auto group = new IVInterfaceGroup(IVInterface::CreationInfo(nullptr, nullptr, QPointF(0, 0),
                IVInterface::InterfaceType::Required, QUuid::createUuid(), {}, IVInterface::OperationKind::Sporadic,
                nullptr, QString(), IVInterface::CreationInfo::Policy::Init, nullptr));
        if (IVFunctionType *function = iface->function()) {
            function->addChild(group);
        } else {
            group->setParentObject(iface->parentObject());
        }
        group->setGroupName(name);
        group->addEntity(iface);
        groups.append({ key, group });
    }

    if (groups.size() != 2) {
        return nullptr;
    }

    IVInterfaceGroup *sourceGroup = source.isEmpty() ? groups.at(0).second : groupFor(source);
    IVInterfaceGroup *targetGroup = target.isEmpty() ? groups.at(1).second : groupFor(target);
    // One end named: the other end is the other function, never the same one twice.
    const auto other = [&groups](const IVInterfaceGroup *group) {
        return groups.at(0).second == group ? groups.at(1).second : groups.at(0).second;
    };
    if (source.isEmpty() && !target.isEmpty() && targetGroup) {
        sourceGroup = other(targetGroup);
    } else if (target.isEmpty() && !source.isEmpty() && sourceGroup) {
        targetGroup = other(sourceGroup);
    }
    if (!sourceGroup || !targetGroup) {
        return nullptr;
    }

    m_list(sourceGroup);
    m_list(targetGroup);

    auto group = new IVConnectionGroup(name, sourceGroup, targetGroup, {}, place.owner, id);
    group->setPendingConnectionIds(info.connectionIds);
    if (place.function) {
        place.function->addChild(group);
    }
    return group;
}

} // namespace ivm
