// Copies of model objects: collected, or made with new or the same ids.

#include "ivmodel/ivmodel.h"

#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivcoreutils.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"

#include "geometry/geometry.h"

#include <QPointer>
#include <QRectF>

namespace ivm {

namespace {

using utils::isFunctionKind;

// The copy of \a original made earlier in \a result: an interface or interface group of the same
// title, kind and operation kind on a function of the same title. Interface groups carry no
// title, so their group name must match as well.
IVInterface *findCopy(const QList<IVObject *> &result, const IVInterface *original)
{
    // Copies made with new ids share no id with their originals, so the match goes by titles. For
    // an original without a function the title sought is empty.
    const IVObject *originalFunction = original->parentObject();
    const QString functionTitle = originalFunction ? originalFunction->title() : QString();
    for (IVObject *candidate : result) {
        // The type is compared too, so a provided interface is not taken for a required one of the
        // same title. The cast further down relies on isInterface() having held here.
        if (!candidate->isInterface() || candidate->type() != original->type()
                || candidate->title() != original->title()) {
            continue;
        }
        const IVObject *candidateFunction = candidate->parentObject();
        // A candidate without a parent is passed over, even when the original has no function
        // either. A copy must therefore have its parent before others look for it.
        if (!candidateFunction || candidateFunction->title() != functionTitle) {
            continue;
        }
        auto iface = static_cast<IVInterface *>(candidate);
        if (iface->kind() != original->kind()
                || (original->isInterfaceGroup() && iface->groupName() != original->groupName())) {
            continue;
        }
        return iface;
    }
    return nullptr;
}

// The end point of a copied connection: the one read from the file while it is still pending,
// otherwise the living interface at that end.
IVConnection::EndPointInfo endPointFor(const IVConnection::EndPointInfo &delayed, const IVInterface *iface)
{
    // A connection without an interface at this end also keeps its delayed information, ready or
    // not, as there is nothing else to describe the end with.
    if (delayed.isReady() || !iface) {
        return delayed;
    }
    // The end is described by names and direction as well as by id. The id is that of the original
    // interface, which its copy shares under SameIds but not under NewIds.
    IVConnection::EndPointInfo info;
    const IVFunctionType *function = iface->function();
    info.m_functionName = function ? function->title() : QString();
    info.m_interfaceName = iface->title();
    info.m_ifaceDirection = iface->direction();
    info.m_interfaceId = iface->id();
    return info;
}

// The children of a function in the order in which they are copied.
QList<IVObject *> childrenToClone(const IVFunctionType *function)
{
    // The order matters because clone() looks up earlier copies in its result. Connection groups
    // need the interface groups of the nested functions and of this one, and connections need the
    // connection group they join. Moving connections ahead of the groups would leave their copies
    // ungrouped.
    QList<IVObject *> children;
    const QList<IVFunction *> functions = function->functions();
    for (IVFunction *child : functions) {
        children.append(child);
    }
    const QList<IVFunctionType *> types = function->functionTypes();
    for (IVFunctionType *child : types) {
        children.append(child);
    }
    const QList<IVInterface *> ifaces = function->allInterfaces();
    for (IVInterface *child : ifaces) {
        children.append(child);
    }
    const QList<IVConnectionGroup *> groups = function->connectionGroups();
    for (IVConnectionGroup *child : groups) {
        children.append(child);
    }
    const QList<IVConnection *> connections = function->connections();
    for (IVConnection *child : connections) {
        children.append(child);
    }
    // A grouped connection that the function lists too is copied once only.
    for (const IVConnectionGroup *group : groups) {
        const QList<QPointer<IVConnection>> grouped = group->groupedConnections();
        for (const QPointer<IVConnection> &connection : grouped) {
            // The check also covers a connection held by two groups, and a connection destroyed
            // since reads as null and is skipped.
            if (connection && !children.contains(connection.data())) {
                children.append(connection.data());
            }
        }
    }
    const QList<IVComment *> comments = function->comments();
    for (IVComment *child : comments) {
        children.append(child);
    }
    return children;
}

IVObject *copyInterface(IVInterface *original, IVFunctionType *parent, const shared::Id &id)
{
    IVInterface::CreationInfo info = IVInterface::CreationInfo::cloneIface(original, parent);
    // Set after cloneIface(), so the id chosen by clone() replaces whatever id that call filled
    // in.
    info.id = id;
    return IVInterface::createIface(info);
}

// Its members are the copies made earlier of the original's members.
IVObject *copyInterfaceGroup(
        IVInterfaceGroup *original, IVFunctionType *parent, const shared::Id &id, const QList<IVObject *> &result)
{
    const IVInterface::CreationInfo info(nullptr, nullptr, QPointF(), IVInterface::InterfaceType::Required, id, {},
            IVInterface::OperationKind::Sporadic, nullptr, QString(), IVInterface::CreationInfo::Policy::Init, nullptr);
    auto group = new IVInterfaceGroup(info);
    group->setGroupName(original->groupName());
    // The group gets its parent before its members. findCopy() needs that parent's title when a
    // connection group later looks for this copy.
    if (parent && parent->isFunction()) {
        parent->addChild(group);
    } else {
        group->setParentObject(parent);
    }
    const QList<QPointer<IVInterface>> members = original->entities();
    for (const QPointer<IVInterface> &member : members) {
        // A member that is gone or has no copy in the result yet is left out, so the copied group
        // can be smaller than the original: with copies of two out of three members, it gets two.
        if (IVInterface *memberCopy = member ? findCopy(result, member) : nullptr) {
            group->addEntity(memberCopy);
        }
    }
    return group;
}

// Null unless both interface groups were copied before.
IVObject *copyConnectionGroup(
        IVConnectionGroup *original, IVFunctionType *parent, const shared::Id &id, const QList<IVObject *> &result)
{
    IVInterfaceGroup *source = original->sourceInterfaceGroup();
    IVInterfaceGroup *target = original->targetInterfaceGroup();
    // findCopy() compares types, so a match for an interface group is itself a group. The cast
    // passes a null result through.
    auto sourceCopy = qobject_cast<IVInterfaceGroup *>(source ? findCopy(result, source) : nullptr);
    auto targetCopy = qobject_cast<IVInterfaceGroup *>(target ? findCopy(result, target) : nullptr);
    if (!sourceCopy || !targetCopy) {
        // clone() then adds nothing for this group. Its connections are still copied, and stay
        // ungrouped unless another copied group has the same title.
        return nullptr;
    }
    // The name has to survive the copy because groupToJoin() finds the group by its title. The
    // group starts with an empty connection list, which clone() fills as the connections are
    // copied.
    const QString name = original->groupName().isEmpty() ? original->title() : original->groupName();
    return new IVConnectionGroup(name, sourceCopy, targetCopy, {}, parent, id);
}

// A copy with postponed end points, resolved when it is added to a model.
IVObject *copyConnection(IVConnection *original, IVFunctionType *parent, const shared::Id &id)
{
    // Both interfaces stay null here. The copy knows its ends only through the two delayed
    // descriptions, so it does not point at the original's interfaces.
    auto copy = new IVConnection(nullptr, nullptr, parent, id);
    copy->setDelayedStart(endPointFor(original->delayedStart(), original->sourceInterface()));
    copy->setDelayedEnd(endPointFor(original->delayedEnd(), original->targetInterface()));
    return copy;
}

// The copied connection group that the copy of a grouped connection joins.
IVConnectionGroup *groupToJoin(const IVConnection *original, const QList<IVObject *> &result)
{
    const QString groupName = original->groupName();
    if (groupName.isEmpty()) {
        return nullptr;
    }
    // Only the title is compared, not the function holding the group, and the first match in the
    // order of copying is taken.
    for (IVObject *candidate : result) {
        if (candidate->type() == IVObject::Type::ConnectionGroup && candidate->title() == groupName) {
            return static_cast<IVConnectionGroup *>(candidate);
        }
    }
    return nullptr;
}

} // namespace

// Works recursively, parents before children. The result is both the output and the table in which
// groups and connections find the copies made before them, so a caller that copies several objects
// should pass the same list and put the interfaces before the groups that refer to them.
void IVModel::clone(IVObject *object, QList<IVObject *> &result, CloneType type, IVFunctionType *parent,
        const QPointF &position) const
{
    if (!object || type == CloneType::NoClone) {
        return;
    }

    // Nothing is created here: the originals themselves are appended, each function followed by
    // its whole content. The position is ignored.
    if (type == CloneType::Collect) {
        result.append(object);
        if (isFunctionKind(object)) {
            auto function = static_cast<IVFunctionType *>(object);
            const QList<IVObject *> children = childrenToClone(function);
            for (IVObject *child : children) {
                clone(child, result, type, function, QPointF());
            }
        }
        return;
    }

    const shared::Id id = type == CloneType::NewIds ? shared::createId() : object->id();
    // An id already in this model ends the copying of the object and of everything inside it. With
    // SameIds, an object that this model holds is thus not copied; that mode needs a model without
    // the original.
    if (getObject(id)) {
        return;
    }

    IVObject *copy = nullptr;
    IVConnectionGroup *joinedGroup = nullptr;
    switch (object->type()) {
    case IVObject::Type::Function:
        copy = new IVFunction(parent, id);
        break;
    case IVObject::Type::FunctionType:
        copy = new IVFunctionType(parent, id);
        break;
    case IVObject::Type::RequiredInterface:
    case IVObject::Type::ProvidedInterface:
        copy = copyInterface(static_cast<IVInterface *>(object), parent, id);
        break;
    case IVObject::Type::Comment:
        copy = new IVComment(parent, id);
        break;
    case IVObject::Type::InterfaceGroup:
        copy = copyInterfaceGroup(static_cast<IVInterfaceGroup *>(object), parent, id, result);
        break;
    case IVObject::Type::ConnectionGroup:
        copy = copyConnectionGroup(static_cast<IVConnectionGroup *>(object), parent, id, result);
        break;
    case IVObject::Type::Connection:
        copy = copyConnection(static_cast<IVConnection *>(object), parent, id);
        joinedGroup = groupToJoin(static_cast<IVConnection *>(object), result);
        break;
    default:
        break;
    }
    // Reached for types without a case above and for connection groups whose ends were not copied.
    // Neither leaves an entry in the result.
    if (!copy) {
        return;
    }

    // Without a parent no registration takes place, and the caller reaches the copy through the
    // result.
    if (parent) {
        parent->addChild(copy);
    }
    // Grouped after the registration, so that the group is its owner, as when read from a file.
    if (joinedGroup) {
        joinedGroup->addGroupedConnection(QPointer<IVConnection>(static_cast<IVConnection *>(copy)));
    }

    // A new function gets only a parent and an id from its constructor. Its values are set before
    // its children are visited, since findCopy() compares the titles of functions.
    const QList<EntityAttribute> values = copy->sortedAttributesValues(object->entityAttributes());
    for (const EntityAttribute &value : values) {
        copy->setEntityAttribute(value);
    }
    // This model keeps the external attributes under the id of the original, so they are looked up
    // with that id and written into the copy itself. They are set last and win where both sets
    // hold the same attribute.
    const QHash<QString, EntityAttribute> external = extEntityAttributes(object->id());
    const QList<EntityAttribute> externalValues = copy->sortedAttributesValues(external);
    for (const EntityAttribute &value : externalValues) {
        copy->setEntityAttribute(value);
    }

    // A null position means that the copied coordinates stay, and (0, 0) counts as null. Otherwise
    // only the top left corner moves: a rectangle of 100 by 50 at (10, 20) copied to (200, 300)
    // keeps its size of 100 by 50.
    if (!position.isNull()) {
        QRectF rect = topohelp::geom::rect(object->coordinates());
        rect.moveTopLeft(position);
        copy->setCoordinates(topohelp::geom::coordinates(rect));
    }

    // Appended before the children are copied, so a parent precedes its content in the result.
    result.append(copy);

    if (isFunctionKind(object)) {
        auto copyFunction = static_cast<IVFunctionType *>(copy);
        const QList<IVObject *> children = childrenToClone(static_cast<IVFunctionType *>(object));
        for (IVObject *child : children) {
            // Children get a null position and keep the coordinates of their originals, even when
            // the outer function was moved.
            clone(child, result, type, copyFunction, QPointF());
        }
    }
}

} // namespace ivm
