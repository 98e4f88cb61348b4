/*
 * Brings functions that name a moved function type in their instance_of attribute back in line
 * with that type's interfaces. The entry point indexes the moved types, nested ones included, by
 * case-folded title, then scans the functions of the target model and hands those with a known
 * type to mirrorType. There, interfaces are paired up, missing ones cloned and leftovers removed
 * together with their connections. The moved types must already have their final interfaces and
 * coordinates when this runs, since both are read from them.
 */
#include "merger/instancemirror.h"

#include "merger/mergertext.h"
#include "merger/mergewalk.h"
#include "merger/mirroredcallers.h"
#include "merger/runnotices.h"
#include "merger/savedconnection.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/geometry.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace fendrill {

namespace {

// Works in two passes: the first walks the type's interfaces and reuses or creates a counterpart
// for each, collecting them in matched; the second drops what the instance had before and nothing
// claimed.
void mirrorType(ivm::IVModel &target, ivm::IVFunction *instance, ivm::IVFunctionType *type, RunNotices &notices)
{
    // A list of its own, so that clones added below are not in it and children can be removed
    // while it is walked.
    const QList<ivm::IVInterface *> own = instance->interfaces();
    QSet<const ivm::IVInterface *> matched;
    const QRectF typeRect = functionRect(type);
    const QRectF instanceRect = functionRect(instance);
    // False when the model finds nothing, or another object, under the instance's id; new
    // interfaces then become children without being added to the model.
    const bool registered = target.getObject(instance->id()) == instance;
    // The first of each, as the model finds an existing clone; looked up, as a function may have
    // thousands of interfaces.
    const auto nameKey = [](const ivm::IVInterface *iface) -> QString {
        // The number holds no space, so direction and title cannot run together: value 1 and title
        // "run" give "1 run". Titles are compared case-sensitively here, unlike type names.
        return QString::number(int(iface->direction())) + QLatin1Char(' ') + iface->title();
    };
    QHash<shared::Id, ivm::IVInterface *> byOrigin;
    QHash<QString, ivm::IVInterface *> byName;
    for (ivm::IVInterface *iface : own) {
        if (iface->cloneOf() && !byOrigin.contains(iface->cloneOf()->id())) {
            byOrigin.insert(iface->cloneOf()->id(), iface);
        }
        if (!byName.contains(nameKey(iface))) {
            byName.insert(nameKey(iface), iface);
        }
    }
    const QList<ivm::IVInterface *> typeInterfaces = type->interfaces();
    for (ivm::IVInterface *typeIface : typeInterfaces) {
        // The clone of the type's interface as it was, else one of the same direction and name.
        ivm::IVInterface *clone = byOrigin.value(typeIface->id());
        // An interface serves one counterpart only: if the type has two of the same direction and
        // name and the instance one, the first takes it and the second gets a new clone.
        if (!clone || matched.contains(clone)) {
            ivm::IVInterface *named = byName.value(nameKey(typeIface));
            clone = matched.contains(named) ? nullptr : named;
        }
        if (clone) {
            matched.insert(clone);
            // Needed after a match by name, where the interface may have had another origin or
            // none; the object stays, and its connections with it.
            clone->setCloneOrigin(typeIface);
            callersMirrorAgain(target, clone);
            continue;
        }
        ivm::IVInterface::CreationInfo info = ivm::IVInterface::CreationInfo::cloneIface(typeIface, instance);
        info.model = &target;
        // Where the type has it, relative to the function's corner; the function puts it on its border.
        info.position = instanceRect.topLeft() + (topohelp::geom::pos(typeIface->coordinates()) - typeRect.topLeft());
        // Owned by the instance, whose child it is made.
        ivm::IVInterface *created = ivm::IVInterface::createIface(info);
        instance->addChild(created);
        // With the type's corner at (100, 100), its interface at (100, 140) and the instance's
        // corner at (500, 300), the position is (500, 340).
        created->setCoordinates(topohelp::geom::coordinates(info.position));
        if (registered) {
            target.addObject(created);
        }
        matched.insert(created);
    }
    for (ivm::IVInterface *iface : own) {
        if (matched.contains(iface)) {
            continue;
        }
        const QList<ivm::IVConnection *> connections = target.getConnectionsForIface(iface->id());
        for (ivm::IVConnection *connection : connections) {
            // Reported while the connection is still in the model and its interface still has its
            // title.
            SavedConnection(connection)
                    .reportDropped(notices,
                            fendrillTr("The function type %1 no longer has the interface %2")
                                    .arg(type->title(), iface->title()));
            if (auto group = qobject_cast<ivm::IVConnectionGroup *>(connection->parentObject())) {
                group->removeConnection(connection);
            }
            removeFromModel(target, connection);
        }
        // The id may lead to a different object in the model, which must stay.
        if (registered && target.getObject(iface->id()) == iface) {
            removeFromModel(target, iface);
        }
        instance->removeChild(iface);
        // Without a parent nobody would own the removed interface; as a child of the model it is
        // deleted along with it.
        if (!iface->parent()) {
            iface->setParent(&target);
        }
    }
}

} // namespace

void instancesMirrorTheirTypes(
        ivm::IVModel &target, const QList<ivm::IVFunctionType *> &movedFunctions, RunNotices &notices)
{
    // The merged types, by the name instances know them by; moved ones only, so that a view
    // merged with unchanged copies keeps its instances as they were.
    QHash<QString, ivm::IVFunctionType *> types;
    for (ivm::IVFunctionType *function : movedFunctions) {
        // Starts with the function itself, so a moved type counts as well as the types nested in
        // it.
        QList<ivm::IVObject *> moved { function };
        collectContentParentsFirst(function, moved);
        for (ivm::IVObject *object : qAsConst(moved)) {
            const QString name = object->title().toCaseFolded();
            // The first type of a name wins; "Pump" and "PUMP" share one key.
            if (object->isFunctionType() && !types.contains(name)) {
                types.insert(name, static_cast<ivm::IVFunctionType *>(object));
            }
        }
    }
    if (types.isEmpty()) {
        return;
    }
    static const QString instanceOfToken = ivm::meta::Props::token(ivm::meta::Props::Token::instance_of);
    const QList<ivm::IVFunction *> functions = target.allObjectsByType<ivm::IVFunction>();
    for (ivm::IVFunction *instance : functions) {
        const QString typeName = instance->entityAttributeValue<QString>(instanceOfToken, QString());
        if (typeName.isEmpty() || instance->isReference()) {
            continue;
        }
        // Null for a type that was not moved, whose instances are left alone.
        if (ivm::IVFunctionType *type = types.value(typeName.toCaseFolded())) {
            mirrorType(target, instance, type, notices);
        }
    }
}

} // namespace fendrill
