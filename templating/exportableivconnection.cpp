#include "templating/exportableivconnection.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"

#include <QUuid>

namespace ive {

namespace {

QString functionPath(const ivm::IVFunctionType *function)
{
    return function ? function->path().join(QStringLiteral("::")) : QString();
}

QString interfaceId(const ivm::IVInterface *iface)
{
    return iface ? iface->id().toString(QUuid::WithBraces) : QString();
}

} // namespace

ExportableIVConnection::ExportableIVConnection(const ivm::IVConnection *connection)
    : ExportableIVObject(connection)
{
}

QString ExportableIVConnection::groupName() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    const auto group = connection ? qobject_cast<const ivm::IVConnectionGroup *>(connection->parent()) : nullptr;
    return group && group->contains(connection) ? connection->groupName() : QString();
}

QString ExportableIVConnection::sourceName() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection ? connection->sourceName() : QString();
}

QString ExportableIVConnection::targetName() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection ? connection->targetName() : QString();
}

QString ExportableIVConnection::sourcePath() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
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
    return connection ? connection->sourceInterfaceName() : QString();
}

QString ExportableIVConnection::targetInterfaceName() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection ? connection->targetInterfaceName() : QString();
}

QString ExportableIVConnection::sourceInterfaceId() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection ? interfaceId(connection->sourceInterface()) : QString();
}

QString ExportableIVConnection::targetInterfaceId() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection ? interfaceId(connection->targetInterface()) : QString();
}

bool ExportableIVConnection::sourceInterfaceIsRequired() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection && connection->sourceInterface() && connection->sourceInterface()->isRequired();
}

bool ExportableIVConnection::sourceInterfaceIsProvided() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection && connection->sourceInterface() && connection->sourceInterface()->isProvided();
}

bool ExportableIVConnection::targetInterfaceIsRequired() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection && connection->targetInterface() && connection->targetInterface()->isRequired();
}

bool ExportableIVConnection::targetInterfaceIsProvided() const
{
    const ivm::IVConnection *connection = exportedObject<ivm::IVConnection>();
    return connection && connection->targetInterface() && connection->targetInterface()->isProvided();
}

} // namespace ive
