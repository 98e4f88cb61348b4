#pragma once

// Walks over the objects of a view that the merger's units share.

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/geometry.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <utility>

namespace fendrill {

// Removed objects are no longer owned by anybody; the model keeps them until it dies. A source
// connection taken out to be made again in the target may leave its caller's mirror as it is.
inline void removeFromModel(ivm::IVModel &model, ivm::IVObject *object, bool keepMirror = false)
{
    // A caller no longer mirrors what a connection that left joined it to: it would write that
    // one's name and kind, which the next read gives back.
    auto connection = keepMirror ? nullptr : qobject_cast<ivm::IVConnection *>(object);
    if (connection) {
        connection->unsetInheritPI();
    }
    if (model.removeObject(object) && !object->parent()) {
        object->setParent(&model);
    }
}

// Taking a connection group or one of its members out ungroups members, which takes the
// group's name off the interfaces at both ends: they keep it here, so that the group can come
// back between them, and a far end that the merge does not touch keeps what the user drew. Only
// a group that does not come back takes the names off (SavedConnection::restore).
inline void removeKeepingGroupNames(ivm::IVModel &model, ivm::IVConnection *connection, bool keepMirror = false)
{
    // A plain connection between interfaces of no group ungroups nothing: a function with
    // thousands of connections is not scanned once per connection.
    const bool grouped = connection->type() == ivm::IVObject::Type::ConnectionGroup
            || !connection->groupName().isEmpty()
            || (connection->sourceInterface() && !connection->sourceInterface()->groupName().isEmpty())
            || (connection->targetInterface() && !connection->targetInterface()->groupName().isEmpty());
    if (!grouped) {
        removeFromModel(model, connection, keepMirror);
        return;
    }
    QList<std::pair<QPointer<ivm::IVInterface>, QString>> named;
    for (const ivm::IVFunctionType *end : { connection->source(), connection->target() }) {
        const QList<ivm::IVInterface *> interfaces = end ? end->interfaces() : QList<ivm::IVInterface *>();
        for (ivm::IVInterface *iface : interfaces) {
            if (!iface->groupName().isEmpty()) {
                named.append({ iface, iface->groupName() });
            }
        }
    }
    removeFromModel(model, connection, keepMirror);
    for (const auto &[iface, name] : qAsConst(named)) {
        if (iface && iface->groupName() != name) {
            iface->setGroupName(name);
        }
    }
}

inline QList<ivm::IVFunctionType *> allFunctions(const ivm::IVModel &model)
{
    return model.allObjectsByType<ivm::IVFunctionType>();
}

// Every object below the function, deepest first.
inline void collectDescendants(const ivm::IVFunctionType *function, QList<ivm::IVObject *> &result)
{
    const QList<ivm::IVObject *> children = function->children();
    for (ivm::IVObject *child : children) {
        if (auto nested = qobject_cast<const ivm::IVFunctionType *>(child)) {
            collectDescendants(nested, result);
        }
        result.append(child);
    }
}

// Every object inside the function, each before what it holds, grouped connections included.
inline void collectContentParentsFirst(const ivm::IVFunctionType *function, QList<ivm::IVObject *> &result)
{
    const QList<ivm::IVObject *> children = function->children();
    for (ivm::IVObject *child : children) {
        result.append(child);
        if (auto nested = qobject_cast<const ivm::IVFunctionType *>(child)) {
            collectContentParentsFirst(nested, result);
        } else if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(child)) {
            const QList<QPointer<ivm::IVConnection>> grouped = group->groupedConnections();
            for (const QPointer<ivm::IVConnection> &connection : grouped) {
                if (connection) {
                    result.append(connection);
                }
            }
        }
    }
}

// The target's functions that source functions of the same ids replace, in the source's order.
inline QList<const ivm::IVFunctionType *> replacedFunctions(
        const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel)
{
    QList<const ivm::IVFunctionType *> replaced;
    for (const ivm::IVFunctionType *function : sourceTopLevel) {
        if (auto held = qobject_cast<const ivm::IVFunctionType *>(target.getObject(function->id()))) {
            replaced.append(held);
        }
    }
    return replaced;
}

inline bool isInside(const ivm::IVObject *object, const ivm::IVObject *container)
{
    for (const ivm::IVObject *owner = object->parentObject(); owner; owner = owner->parentObject()) {
        if (owner == container) {
            return true;
        }
    }
    return false;
}

inline QRectF functionRect(const ivm::IVObject *object)
{
    return topohelp::geom::rect(object->coordinates());
}

inline QList<QRectF> obstaclesOf(const QList<ivm::IVFunctionType *> &functions)
{
    QList<QRectF> obstacles;
    obstacles.reserve(functions.size());
    for (const ivm::IVFunctionType *function : functions) {
        obstacles.append(functionRect(function));
    }
    return obstacles;
}

// An instance names its type by title: one left naming the replaced title would lose its type
// when the file is read again.
inline void instancesFollowReplacingType(
        ivm::IVModel &target, const ivm::IVFunctionType *replaced, const ivm::IVFunctionType *replacing)
{
    if (!replaced->isFunctionType() || !replacing->isFunctionType() || replaced->title() == replacing->title()) {
        return;
    }
    const QList<ivm::IVFunction *> functions = target.allObjectsByType<ivm::IVFunction>();
    for (ivm::IVFunction *instance : functions) {
        if (instance->instanceOf() == replaced) {
            instance->setEntityAttribute(
                    ivm::meta::Props::token(ivm::meta::Props::Token::instance_of), replacing->title());
        }
    }
}

} // namespace fendrill
