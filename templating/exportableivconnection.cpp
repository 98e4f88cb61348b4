/*
 * Presents a connection to templates as plain strings and flags, computed from the model object at
 * each call. Each end has two possible sources: the live interface when the connection has one,
 * else the end point info kept from reading. The getters for names, ids and directions try the
 * kept end first through keptEnd(), then fall back to the connection. Paths and the group name
 * come from the live model alone. Without a connection, strings are empty and flags false.
 */
#include "templating/exportableivconnection.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"

#include <QUuid>

namespace ive {

namespace {

// Path elements Outer and Inner become "Outer::Inner"; a null function gives an empty string.
QString functionPath(const ivm::IVFunctionType *function)
{
    return function ? function->path().join(QStringLiteral("::")) : QString();
}

QString interfaceId(const ivm::IVInterface *iface)
{
    return iface ? iface->id().toString(QUuid::WithBraces) : QString();
}

// The end as read, for a connection kept unresolved (an end in a function written as a
// reference): it is written back as it was read.
const ivm::IVConnection::EndPointInfo *keptEnd(const ivm::IVConnection *connection, bool source)
{
    // The two ends are judged separately: with the source interface resolved and the target's
    // missing, the source getters read the live object while the target getters may read the kept
    // info.
    if (!connection || (source ? connection->sourceInterface() : connection->targetInterface())) {
        return nullptr;
    }
    // An end that is not ready counts as absent, which sends the caller to its fallback on the
    // connection.
    const ivm::IVConnection::EndPointInfo &end = source ? connection->delayedStart() : connection->delayedEnd();
    return end.isReady() ? &end : nullptr;
}

// A null id becomes an empty string here, as QUuid would otherwise write it out as a braced row of
// zeros. Other ids get the same braced form as in interfaceId().
QString keptId(const ivm::IVConnection::EndPointInfo &end)
{
    return end.m_interfaceId.isNull() ? QString() : end.m_interfaceId.toString(QUuid::WithBraces);
}

} // namespace

ExportableIVConnection::ExportableIVConnection(const ivm::IVConnection *connection)
    : ExportableIVObject(connection)
{
}

QString ExportableIVConnection::groupName() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    // The parent alone does not decide: a connection whose parent is a group has a group name only
    // if that group also lists it as contained.
    const auto group = connection ? qobject_cast<const ivm::IVConnectionGroup *>(connection->parent()) : nullptr;
    return group && group->contains(connection) ? connection->groupName() : QString();
}

QString ExportableIVConnection::sourceName() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    // Must come before the fallback, so that an unresolved end keeps the name it was read with.
    if (const auto kept = keptEnd(connection, true)) {
        return kept->m_functionName;
    }
    return connection ? connection->sourceName() : QString();
}

QString ExportableIVConnection::targetName() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    if (const auto kept = keptEnd(connection, false)) {
        return kept->m_functionName;
    }
    return connection ? connection->targetName() : QString();
}

QString ExportableIVConnection::sourcePath() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    // No kept end is consulted: when source() is null the path is empty, even if sourceName()
    // still gives a name.
    return connection ? functionPath(connection->source()) : QString();
}

QString ExportableIVConnection::targetPath() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection ? functionPath(connection->target()) : QString();
}

QString ExportableIVConnection::sourceInterfaceName() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    if (const auto kept = keptEnd(connection, true)) {
        return kept->m_interfaceName;
    }
    return connection ? connection->sourceInterfaceName() : QString();
}

QString ExportableIVConnection::targetInterfaceName() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    if (const auto kept = keptEnd(connection, false)) {
        return kept->m_interfaceName;
    }
    return connection ? connection->targetInterfaceName() : QString();
}

QString ExportableIVConnection::sourceInterfaceId() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    // A kept end without an id yields an empty string and does not fall through to the live
    // interface, which is null in this case anyway.
    if (const auto kept = keptEnd(connection, true)) {
        return keptId(*kept);
    }
    return connection ? interfaceId(connection->sourceInterface()) : QString();
}

QString ExportableIVConnection::targetInterfaceId() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    if (const auto kept = keptEnd(connection, false)) {
        return keptId(*kept);
    }
    return connection ? interfaceId(connection->targetInterface()) : QString();
}

// Not the opposite of sourceInterfaceIsProvided(): both are false when there is neither a kept end
// nor a live interface, so a template should test the one it means.
bool ExportableIVConnection::sourceInterfaceIsRequired() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    if (const auto kept = keptEnd(connection, true)) {
        return kept->m_ifaceDirection == ivm::IVInterface::InterfaceType::Required;
    }
    return connection && connection->sourceInterface() && connection->sourceInterface()->isRequired();
}

bool ExportableIVConnection::sourceInterfaceIsProvided() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    if (const auto kept = keptEnd(connection, true)) {
        return kept->m_ifaceDirection == ivm::IVInterface::InterfaceType::Provided;
    }
    return connection && connection->sourceInterface() && connection->sourceInterface()->isProvided();
}

bool ExportableIVConnection::targetInterfaceIsRequired() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    if (const auto kept = keptEnd(connection, false)) {
        return kept->m_ifaceDirection == ivm::IVInterface::InterfaceType::Required;
    }
    // The interface is checked before use because keptEnd() also returns null for an end with no
    // interface and no ready info.
    return connection && connection->targetInterface() && connection->targetInterface()->isRequired();
}

bool ExportableIVConnection::targetInterfaceIsProvided() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    if (const auto kept = keptEnd(connection, false)) {
        return kept->m_ifaceDirection == ivm::IVInterface::InterfaceType::Provided;
    }
    return connection && connection->targetInterface() && connection->targetInterface()->isProvided();
}

} // namespace ive
