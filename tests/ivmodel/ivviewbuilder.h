/*
 * Lets tests assemble an interface view in code and load it into an IVModel. Each creating method
 * of ViewBuilder makes an object, attaches it to its parent if it has one, and records it in a
 * shared list, which load() sorts and adds in one batch. Connections name their ends by text, so
 * they can be created without the interfaces being resolved. warnings() then gives the
 * descriptions collected by the ErrorHub for a test to compare.
 */
#pragma once

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"

#include "entitycore/errorhub.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ivtest {

/*!
  Builds an interface view in code the way the file reader does: objects created under their
  parents and registered with them, values set as attributes after creation, connections with
  postponed end points; load() hands them to a model sorted, in one batch.
 */
class ViewBuilder
{
public:
    ivm::IVFunction *function(const QString &name, ivm::IVFunctionType *parent = nullptr)
    {
        auto fn = new ivm::IVFunction(parent);
        fn->setEntityAttribute(QStringLiteral("name"), name);
        // Passing the parent to the constructor does not replace this call: the child is
        // registered with the parent explicitly. A null parent makes a top-level function.
        if (parent) {
            parent->addChild(fn);
        }
        m_objects.append(fn);
        return fn;
    }

    ivm::IVFunctionType *functionType(const QString &name, ivm::IVFunctionType *parent = nullptr)
    {
        auto type = new ivm::IVFunctionType(parent);
        type->setEntityAttribute(QStringLiteral("name"), name);
        if (parent) {
            parent->addChild(type);
        }
        m_objects.append(type);
        return type;
    }

    // The default id is evaluated anew on each call, so interfaces get separate ids unless the
    // test passes one, for instance to repeat it in end(). Parameters are added before name and
    // kind are set.
    ivm::IVInterface *iface(ivm::IVFunctionType *function, ivm::IVInterface::InterfaceType direction,
            const QString &name, const QString &kind = QString(),
            const QList<shared::InterfaceParameter> &params = {}, const shared::Id &id = shared::createId())
    {
        ivm::IVInterface::CreationInfo info;
        info.function = function;
        info.type = direction;
        info.id = id;
        ivm::IVInterface *created = ivm::IVInterface::createIface(info);
        function->addChild(created);
        for (const shared::InterfaceParameter &param : params) {
            created->addParam(param);
        }
        created->setEntityAttribute(QStringLiteral("name"), name);
        // An empty kind becomes "Sporadic" for both directions. It is set after createIface(), so
        // it does not depend on what the creation info held.
        created->setEntityAttribute(QStringLiteral("kind"), kind.isEmpty() ? QStringLiteral("Sporadic") : kind);
        m_objects.append(created);
        return created;
    }

    ivm::IVInterface *pi(ivm::IVFunctionType *function, const QString &name, const QString &kind = QString(),
            const QList<shared::InterfaceParameter> &params = {}, const shared::Id &id = shared::createId())
    {
        return iface(function, ivm::IVInterface::InterfaceType::Provided, name, kind, params, id);
    }

    // The layout data of a file marks an RI named after its PI as automatically named.
    ivm::IVInterface *ri(ivm::IVFunctionType *function, const QString &name, const QString &kind = QString(),
            const QList<shared::InterfaceParameter> &params = {}, const shared::Id &id = shared::createId())
    {
        ivm::IVInterface *created =
                iface(function, ivm::IVInterface::InterfaceType::Required, name, kind, params, id);
        // Set whatever the name is, so an RI given a name of its own carries the mark too.
        created->setEntityProperty(QStringLiteral("Korvo::Autonamed"), true);
        return created;
    }

    // Unless an id is passed, the end point holds a default-constructed one and is described by
    // function name, interface name and direction alone.
    static ivm::IVConnection::EndPointInfo end(const QString &function, const QString &iface,
            ivm::IVInterface::InterfaceType direction, const shared::Id &id = shared::Id())
    {
        ivm::IVConnection::EndPointInfo info;
        info.m_functionName = function;
        info.m_interfaceName = iface;
        info.m_ifaceDirection = direction;
        info.m_interfaceId = id;
        return info;
    }

    // The interface must belong to a function, which is dereferenced here. The titles are taken at
    // the time of the call, so a later rename does not reach an end point already built, and the
    // interface's id is not carried over.
    static ivm::IVConnection::EndPointInfo endOf(const ivm::IVInterface *iface)
    {
        return end(iface->function()->title(), iface->title(), iface->direction());
    }

    // A connection as read from a file: no interfaces, two postponed end points.
    ivm::IVConnection *pending(const ivm::IVConnection::EndPointInfo &start,
            const ivm::IVConnection::EndPointInfo &finish, ivm::IVFunctionType *parent = nullptr)
    {
        auto connection = new ivm::IVConnection(nullptr, nullptr, parent);
        if (parent) {
            parent->addChild(connection);
        }
        connection->setDelayedStart(start);
        connection->setDelayedEnd(finish);
        m_objects.append(connection);
        return connection;
    }

    // The two interfaces only supply their names and directions; the connection gets no pointer to
    // them and still has to be resolved from its postponed ends.
    ivm::IVConnection *connect(
            const ivm::IVInterface *source, const ivm::IVInterface *target, ivm::IVFunctionType *parent = nullptr)
    {
        return pending(endOf(source), endOf(target), parent);
    }

    // An interface group on the function, with the given members, as a file declares it.
    ivm::IVInterfaceGroup *interfaceGroup(ivm::IVFunctionType *function, const QString &groupName,
            const QList<ivm::IVInterface *> &members = {})
    {
        // The creation info is left at its defaults, so the group's link to the function comes
        // from addChild() below. Members are not recorded here, since iface() has already listed
        // them.
        auto group = new ivm::IVInterfaceGroup(ivm::IVInterface::CreationInfo());
        function->addChild(group);
        group->setGroupName(groupName);
        for (ivm::IVInterface *member : members) {
            group->addEntity(member);
        }
        m_objects.append(group);
        return group;
    }

    // Takes an object made elsewhere as it is: attaching it to a parent is up to the caller, and
    // adding it twice would list it twice.
    void add(ivm::IVObject *object) { m_objects.append(object); }

    QList<ivm::IVObject *> objects() const { return m_objects; }

    // Sorted, then added in one batch, as the reader's caller does.
    void load(ivm::IVModel &model)
    {
        // Sorting a copy leaves the builder's own list in creation order. That list is not
        // emptied, so a second load() would hand over the same objects again.
        QList<ivm::IVObject *> objects = m_objects;
        ivm::IVObject::sortObjectList(objects);
        model.addObjects(objects);
    }

private:
    // Plain pointers in creation order; the builder has no destructor that deletes them.
    QList<ivm::IVObject *> m_objects;
};

// Returns the description of each item held by the hub, without filtering by kind. Nothing is
// cleared here, so messages from earlier steps appear as well unless the hub was emptied before.
inline QStringList warnings()
{
    QStringList result;
    for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
        result.append(item.description);
    }
    return result;
}

} // namespace ivtest
