/*
 * Bundles connections between the same two functions into one connection whose own ends are two
 * interface groups. Members are first known by id only; postInit() looks them up in the model, and
 * addConnection() puts their ends into the interface groups, makes the group their parent and
 * records them. removeConnection() takes these steps back, but leaves an interface in its group
 * while another member uses it. aboutToBeRemoved() empties the group and turns the members back
 * into ids, so that a later postInit() can fill it again.
 */
#include "ivmodel/ivconnectiongroup.h"

#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"

#include <algorithm>

namespace ivm {

// The members, and the ids still waiting for postInit(). The group's own two ends are not here but
// in the base class's holder.
struct IVConnectionGroupPrivate {
    QList<QPointer<IVConnection>> connections;
    QList<shared::Id> connectionIds;
};

namespace {

QList<QPointer<IVInterface>> entitiesOf(const IVInterfaceGroup *group)
{
    return group ? group->entities() : QList<QPointer<IVInterface>>();
}

QList<IVInterface *> interfacesOf(const IVFunctionType *function)
{
    return function ? function->interfaces() : QList<IVInterface *>();
}

bool sameFunction(const IVObject *lhs, const IVObject *rhs)
{
    // Compares ids rather than pointers. A missing object equals nothing, not even another missing
    // one.
    return lhs && rhs && lhs->id() == rhs->id();
}

} // namespace

QVariantList IVConnectionGroup::CreationInfo::toVarList() const
{
    return { QVariant::fromValue(*this) };
}

IVConnectionGroup::IVConnectionGroup(const QString &name, IVInterfaceGroup *source, IVInterfaceGroup *target,
        const QList<QPointer<IVConnection>> &connections, QObject *parent, const shared::Id &id)
    : IVConnection(IVObject::Type::ConnectionGroup, source, target, parent, id)
    , d(std::make_unique<IVConnectionGroupPrivate>())
{
    Q_ASSERT(source && target);
    setTitle(name);
    // The assertion above exists in debug builds only, so both ends are tested again here.
    if (source) {
        source->setGroupName(name);
    }
    if (target) {
        target->setGroupName(name);
    }
    // Only the ids are stored, so groupedConnections() is still empty after construction; the
    // members join when postInit() runs.
    for (const QPointer<IVConnection> &connection : connections) {
        // A connection destroyed before the group was made has no id left to wait for.
        if (connection) {
            d->connectionIds.append(connection->id());
        }
    }
}

IVConnectionGroup::~IVConnectionGroup() = default;

QList<QPointer<IVConnection>> IVConnectionGroup::groupedConnections() const
{
    return d->connections;
}

IVInterfaceGroup *IVConnectionGroup::sourceInterfaceGroup() const
{
    // The ends are kept by the base class as plain interfaces, in the order setData() chose. The
    // result is null if the group interface has been destroyed.
    return qobject_cast<IVInterfaceGroup *>(sourceInterface());
}

IVInterfaceGroup *IVConnectionGroup::targetInterfaceGroup() const
{
    return qobject_cast<IVInterfaceGroup *>(targetInterface());
}

QList<QPointer<IVInterface>> IVConnectionGroup::groupedSourceInterfaces() const
{
    return entitiesOf(sourceInterfaceGroup());
}

QList<QPointer<IVInterface>> IVConnectionGroup::groupedTargetInterfaces() const
{
    return entitiesOf(targetInterfaceGroup());
}

QList<IVInterface *> IVConnectionGroup::sourceFunctionInterfaces() const
{
    return interfacesOf(source());
}

QList<IVInterface *> IVConnectionGroup::targetFunctionInterfaces() const
{
    return interfacesOf(target());
}

bool IVConnectionGroup::contains(const IVConnection *connection) const
{
    // A destroyed member leaves a null entry behind, which a null argument would match, so test
    // the argument first as addConnection() does.
    return std::any_of(d->connections.cbegin(), d->connections.cend(),
            [connection](const QPointer<IVConnection> &entry) { return entry.data() == connection; });
}

QList<shared::Id> IVConnectionGroup::pendingConnectionIds() const
{
    return d->connectionIds;
}

void IVConnectionGroup::setPendingConnectionIds(const QList<shared::Id> &ids)
{
    // Replaces the waiting ids instead of adding to them; nothing else changes until the next
    // postInit().
    d->connectionIds = ids;
}

void IVConnectionGroup::addGroupedConnection(const QPointer<IVConnection> &connection)
{
    if (!connection) {
        return;
    }
    // As the parent, the group now owns the connection and would delete it along with itself,
    // which is why removal has to hand it to another parent.
    connection->setParent(this);
    d->connections.append(connection);
    Q_EMIT connectionAdded(connection);
}

void IVConnectionGroup::addConnection(const QPointer<IVConnection> &connection)
{
    if (!connection || !connection->sourceInterface() || !connection->targetInterface()) {
        return;
    }
    IVInterfaceGroup *sourceGroup = sourceInterfaceGroup();
    IVInterfaceGroup *targetGroup = targetInterfaceGroup();
    // A repeated call for the same connection stops here, so a member is listed and announced only
    // once.
    if (!sourceGroup || !targetGroup || contains(connection)) {
        return;
    }

    connection->setGroupName(title());

    // The group joins two functions; the connection may run either way between them.
    IVInterface *connectionSource = connection->sourceInterface();
    IVInterface *connectionTarget = connection->targetInterface();
    // Take a group from F to G and a member running from G to F. Its source does not belong to F
    // but its target does, so the target goes into the source group, and below its source goes
    // into the target group.
    if (sameFunction(connectionSource->parentObject(), sourceGroup->parentObject())) {
        sourceGroup->addEntity(connectionSource);
    } else if (sameFunction(connectionTarget->parentObject(), sourceGroup->parentObject())) {
        sourceGroup->addEntity(connectionTarget);
    } else {
        return;
    }

    if (sameFunction(connectionTarget->parentObject(), targetGroup->parentObject())) {
        targetGroup->addEntity(connectionTarget);
    } else if (sameFunction(connectionSource->parentObject(), targetGroup->parentObject())) {
        targetGroup->addEntity(connectionSource);
    } else {
        return;
    }
    addGroupedConnection(connection);
}

void IVConnectionGroup::removeConnection(const QPointer<IVConnection> &connection)
{
    if (!connection) {
        return;
    }

    connection->setGroupName(QString());
    // Moves the connection up to the group's own parent, so it outlives the group.
    connection->setParent(parent());
    // Has to happen before stillUsed() is asked, or the connection would count as a user of its
    // own interfaces. The argument must not refer to an element of this list, since it is read
    // again after the erase.
    d->connections.erase(std::remove_if(d->connections.begin(), d->connections.end(),
                                 [&connection](const QPointer<IVConnection> &entry) { return entry == connection; }),
            d->connections.end());

    IVInterface *connectionSource = connection->sourceInterface();
    IVInterface *connectionTarget = connection->targetInterface();
    auto stillUsed = [this](const IVInterface *iface) {
        return iface
                && std::any_of(
                        d->connections.cbegin(), d->connections.cend(), [iface](const QPointer<IVConnection> &entry) {
                            return entry && (entry->sourceInterface() == iface || entry->targetInterface() == iface);
                        });
    };

    // Only a connection between the group's two functions put its ends into the interface
    // groups; running the other way, each end leaves the group of its own function.
    IVInterfaceGroup *sourceGroup = sourceInterfaceGroup();
    IVInterfaceGroup *targetGroup = targetInterfaceGroup();
    const IVObject *sourceFunction = sourceGroup ? sourceGroup->parentObject() : nullptr;
    const IVObject *targetFunction = targetGroup ? targetGroup->parentObject() : nullptr;
    auto runsBetween = [](const IVInterface *from, const IVInterface *to, const IVObject *fromFunction,
                               const IVObject *toFunction) {
        return from && to && sameFunction(from->parentObject(), fromFunction)
                && sameFunction(to->parentObject(), toFunction);
    };
    IVInterfaceGroup *groupOfSource = nullptr;
    IVInterfaceGroup *groupOfTarget = nullptr;
    if (runsBetween(connectionSource, connectionTarget, sourceFunction, targetFunction)) {
        groupOfSource = sourceGroup;
        groupOfTarget = targetGroup;
    } else if (runsBetween(connectionSource, connectionTarget, targetFunction, sourceFunction)) {
        groupOfSource = targetGroup;
        groupOfTarget = sourceGroup;
    }
    // If one required interface is joined to two provided ones by two members, removing the first
    // member drops only its provided interface. The required one leaves with the second member.
    if (groupOfSource && !stillUsed(connectionSource)) {
        groupOfSource->removeEntity(connectionSource);
    }
    if (groupOfTarget && !stillUsed(connectionTarget)) {
        groupOfTarget->removeEntity(connectionTarget);
    }

    // Sent last, so receivers see the member list and both interface groups in their final state.
    Q_EMIT connectionRemoved(connection);
}

bool IVConnectionGroup::postInit()
{
    // With no ids waiting, the present members are left as they are, so a second call changes
    // nothing.
    if (d->connectionIds.isEmpty()) {
        return true;
    }
    // A grouped connection whose ends are not resolved yet (its postInit comes after the
    // group's) cannot be tested now; dropping it would lose it, so it stays grouped.
    const QList<QPointer<IVConnection>> previous = d->connections;
    // The list is rebuilt from the ids. It has to be emptied first, because addConnection()
    // ignores connections that are already in it.
    d->connections.clear();
    for (const QPointer<IVConnection> &connection : previous) {
        if (connection && connection->needPostponedInit()) {
            d->connections.append(connection);
        }
    }
    const IVModel *ivModel = model();
    const QList<shared::Id> ids = d->connectionIds;
    for (const shared::Id &id : ids) {
        // An id that names no connection gives null, which addConnection() ignores. So does a
        // connection kept above, as its ends are not known yet.
        addConnection(QPointer<IVConnection>(ivModel ? ivModel->getConnection(id) : nullptr));
    }
    d->connectionIds.clear();
    return true;
}

bool IVConnectionGroup::aboutToBeRemoved()
{
    // Waiting ids are replaced only if there are members to take them from. A group that was never
    // initialised keeps its ids.
    if (!d->connections.isEmpty()) {
        d->connectionIds.clear();
    }
    while (!d->connections.isEmpty()) {
        // Taking the entry out here, even a null one, is what makes the loop end. Working from the
        // back reverses the order: members 1, 2, 3 leave the ids 3, 2, 1.
        const QPointer<IVConnection> connection = d->connections.takeLast();
        removeConnection(connection);
        if (connection) {
            d->connectionIds.append(connection->id());
        }
    }
    return IVObject::aboutToBeRemoved();
}

} // namespace ivm
