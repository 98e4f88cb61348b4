/*
 * Answers a template's questions about a connection group straight from the model object. Each
 * getter fetches the group anew through exportedObject and returns an empty value when there is
 * none. The two interface getters share one helper that turns a member list into a map, while
 * member connections become views through createFrom of the base class.
 */
#include "templating/exportableivconnectiongroup.h"

#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivinterface.h"

#include <QMetaEnum>

namespace ive {

namespace {

// A map holds one value per key, so a later interface replaces an earlier one of its kind:
// provided "a" followed by provided "b" leaves just "b" under ProvidedInterface.
QVariantMap interfacesByKind(const QList<QPointer<ivm::IVInterface>> &interfaces)
{
    static const QMetaEnum kinds = QMetaEnum::fromType<ivm::IVObject::Type>();
    QVariantMap result;
    for (const QPointer<ivm::IVInterface> &iface : interfaces) {
        // A QPointer turns null once its interface is deleted, so a stale member is passed over.
        if (iface) {
            result.insert(QString::fromLatin1(kinds.valueToKey(static_cast<int>(iface->type()))), iface->title());
        }
    }
    return result;
}

} // namespace

ExportableIVConnectionGroup::ExportableIVConnectionGroup(const ivm::IVConnectionGroup *group)
    : ExportableIVObject(group)
{
}

QString ExportableIVConnectionGroup::connectionGroupName() const
{
    const ivm::IVConnectionGroup *group = exportedObject<ivm::IVConnectionGroup>();
    return group ? group->title() : QString();
}

QString ExportableIVConnectionGroup::sourceName() const
{
    const ivm::IVConnectionGroup *group = exportedObject<ivm::IVConnectionGroup>();
    return group ? group->sourceName() : QString();
}

QString ExportableIVConnectionGroup::targetName() const
{
    const ivm::IVConnectionGroup *group = exportedObject<ivm::IVConnectionGroup>();
    return group ? group->targetName() : QString();
}

QVariantMap ExportableIVConnectionGroup::sourceInterfaces() const
{
    const ivm::IVConnectionGroup *group = exportedObject<ivm::IVConnectionGroup>();
    return group ? interfacesByKind(group->groupedSourceInterfaces()) : QVariantMap();
}

QVariantMap ExportableIVConnectionGroup::targetInterfaces() const
{
    const ivm::IVConnectionGroup *group = exportedObject<ivm::IVConnectionGroup>();
    return group ? interfacesByKind(group->groupedTargetInterfaces()) : QVariantMap();
}

QVariantList ExportableIVConnectionGroup::connections() const
{
    const ivm::IVConnectionGroup *group = exportedObject<ivm::IVConnectionGroup>();
    QVariantList result;
    if (!group) {
        return result;
    }
    const QList<QPointer<ivm::IVConnection>> connections = group->groupedConnections();
    for (const QPointer<ivm::IVConnection> &connection : connections) {
        // createFrom asserts on null, so a connection that has been deleted must be dropped before
        // the call.
        if (connection) {
            result.append(createFrom(connection));
        }
    }
    return result;
}

} // namespace ive
