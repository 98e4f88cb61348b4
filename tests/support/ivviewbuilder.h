#pragma once

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivobject.h"

#include "entitycore/veobject.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ivtest {

// Sorted, then added in one batch, as the reader's caller does (the batch add calls postInit on
// each).
inline void loadSorted(ivm::IVModel &model, QList<ivm::IVObject *> objects)
{
    ivm::IVObject::sortObjectList(objects);
    model.addObjects(objects);
}

// An interface created and registered as the reader does it; the kind is the direction's
// natural default unless one is given.
inline ivm::IVInterface *addIface(ivm::IVFunctionType *function, ivm::IVInterface::InterfaceType type,
        const QString &name, const QList<int> &coordinates = {})
{
    ivm::IVInterface::CreationInfo info;
    info.function = function;
    info.type = type;
    info.name = name;
    info.resetKind();
    ivm::IVInterface *iface = ivm::IVInterface::createIface(info);
    function->addChild(iface);
    if (!coordinates.isEmpty()) {
        iface->setCoordinates(coordinates);
    }
    return iface;
}

inline ivm::IVInterface *addPi(ivm::IVFunctionType *function, const QString &name, const QList<int> &coordinates = {})
{
    return addIface(function, ivm::IVInterface::InterfaceType::Provided, name, coordinates);
}

inline ivm::IVInterface *addRi(ivm::IVFunctionType *function, const QString &name, const QList<int> &coordinates = {})
{
    return addIface(function, ivm::IVInterface::InterfaceType::Required, name, coordinates);
}

// Loads a view built in code as the reader's caller does: the top-level objects and everything
// below them, children listed before their parents, sorted, then added in one batch (which
// calls postInit on each).
inline void load(ivm::IVModel &model, const QList<ivm::IVObject *> &topLevel)
{
    QList<ivm::IVObject *> objects;
    for (ivm::IVObject *object : topLevel) {
        const QList<shared::VEObject *> below = object->descendants();
        for (shared::VEObject *child : below) {
            if (auto ivObject = qobject_cast<ivm::IVObject *>(child)) {
                objects.append(ivObject);
            }
        }
        objects.append(object);
    }
    loadSorted(model, objects);
}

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

    ivm::IVInterface *iface(ivm::IVFunctionType *function, ivm::IVInterface::InterfaceType direction,
            const QString &name, const QString &kind = QString(), const QList<shared::InterfaceParameter> &params = {},
            const shared::Id &id = shared::createId())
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
        ivm::IVInterface *created = iface(function, ivm::IVInterface::InterfaceType::Required, name, kind, params, id);
        created->setEntityProperty(QStringLiteral("Korvo::Autonamed"), true);
        return created;
    }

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

    ivm::IVConnection *connect(
            const ivm::IVInterface *source, const ivm::IVInterface *target, ivm::IVFunctionType *parent = nullptr)
    {
        return pending(endOf(source), endOf(target), parent);
    }

    // An interface group on the function, with the given members, as a file declares it.
    ivm::IVInterfaceGroup *interfaceGroup(
            ivm::IVFunctionType *function, const QString &groupName, const QList<ivm::IVInterface *> &members = {})
    {
        auto group = new ivm::IVInterfaceGroup(ivm::IVInterface::CreationInfo());
        function->addChild(group);
        group->setGroupName(groupName);
        for (ivm::IVInterface *member : members) {
            group->addEntity(member);
        }
        m_objects.append(group);
        return group;
    }

    void add(ivm::IVObject *object) { m_objects.append(object); }

    QList<ivm::IVObject *> objects() const { return m_objects; }

    void load(ivm::IVModel &model) { loadSorted(model, m_objects); }

private:
    QList<ivm::IVObject *> m_objects;
};

} // namespace ivtest
