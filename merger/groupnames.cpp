#include "merger/groupnames.h"

#include "merger/mergerun.h"
#include "merger/mergewalk.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include <QPointer>

namespace fendrill {

namespace {

// The interfaces of the functions, all they hold included, that carry a group name of their
// own, each with the name; and whether a connection group there or touching them holds it.
struct NamedInterfaces {
    QList<std::pair<ivm::IVInterface *, QString>> named;
    QSet<std::pair<const ivm::IVInterface *, QString>> held;
};

void noteGroup(const ivm::IVConnectionGroup *group, NamedInterfaces &result)
{
    const QList<QPointer<ivm::IVConnection>> members = group->groupedConnections();
    for (const QPointer<ivm::IVConnection> &member : members) {
        if (member) {
            result.held.insert({ member->sourceInterface(), group->title() });
            result.held.insert({ member->targetInterface(), group->title() });
        }
    }
}

void noteObject(ivm::IVObject *object, NamedInterfaces &result)
{
    if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(object)) {
        noteGroup(group, result);
        return;
    }
    auto iface = qobject_cast<ivm::IVInterface *>(object);
    if (!iface || iface->type() == ivm::IVObject::Type::InterfaceGroup || iface->groupName().isEmpty()) {
        return;
    }
    result.named.append({ iface, iface->groupName() });
}

NamedInterfaces namedInterfaces(
        const ivm::IVModel &model, const QList<const ivm::IVFunctionType *> &functions, const MergeRun &run)
{
    NamedInterfaces result;
    QList<const ivm::IVObject *> all;
    for (const ivm::IVFunctionType *function : functions) {
        QList<ivm::IVObject *> content;
        collectContentParentsFirst(function, content);
        all.append(function);
        for (ivm::IVObject *object : qAsConst(content)) {
            noteObject(object, result);
            if (object->isFunction() || object->isFunctionType()) {
                all.append(object);
            }
        }
    }
    for (const ivm::IVObject *function : qAsConst(all)) {
        const QList<ivm::IVConnection *> connections = run.connectionsForFunction(model, function->id());
        for (const ivm::IVConnection *connection : connections) {
            if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(connection)) {
                noteGroup(group, result);
            }
        }
    }
    return result;
}

} // namespace

GroupNames::GroupNames(
        const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel, const MergeRun &run)
    : m_moved(sourceTopLevel)
{
    const QList<const ivm::IVFunctionType *> replaced = replacedFunctions(target, sourceTopLevel);
    const NamedInterfaces asRead = namedInterfaces(target, replaced, run);
    for (const auto &[iface, name] : asRead.named) {
        if (!asRead.held.contains({ iface, name })) {
            m_unheldAsRead.insert({ iface->id(), name });
        }
    }
}

void GroupNames::takeOffUnheld(const ivm::IVModel &target, const MergeRun &run) const
{
    const NamedInterfaces written =
            namedInterfaces(target, QList<const ivm::IVFunctionType *>(m_moved.cbegin(), m_moved.cend()), run);
    for (const auto &[iface, name] : written.named) {
        if (!written.held.contains({ iface, name }) && !m_unheldAsRead.contains({ iface->id(), name })) {
            iface->setGroupName(QString());
        }
    }
}

} // namespace fendrill
