#include "ivconnection.h"

#include "ivconnectiongroup.h"
#include "ivconnectionlayertype.h"
#include "ivfunctiontype.h"
#include "ivinterface.h"
#include "ivmodel.h"

#include "errorhub.h"

#include <QPointer>

namespace ivm {

struct ConnectionHolder {
    IVConnection::EndPointInfo delayedStart;
    IVConnection::EndPointInfo delayedEnd;
    QPointer<IVInterface> source;
    QPointer<IVInterface> target;
};

namespace {

// Whether walking up from \a start (itself first) through interface-view objects meets \a wanted.
bool meets(const QObject *start, const QObject *wanted)
{
    for (const QObject *current = start; current && qobject_cast<const IVObject *>(current);
            current = current->parent()) {
        if (current == wanted) {
            return true;
        }
    }
    return false;
}

// The calling side first: the required interface, or for two interfaces of one direction the
// one that passes the call on.
void orderEnds(IVInterface *&a, IVInterface *&b)
{
    if (!a || !b) {
        return;
    }
    if (a->direction() != b->direction()) {
        if (a->isProvided() && b->isRequired()) {
            std::swap(a, b);
        }
        return;
    }
    const QObject *aParent = a->parentObject();
    const QObject *bParent = b->parentObject();
    if (aParent && meets(bParent, aParent)) {
        if (a->isRequired()) {
            std::swap(a, b);
        }
    } else if (bParent && meets(aParent, bParent)) {
        if (a->isProvided()) {
            std::swap(a, b);
        }
    }
}

} // namespace

bool IVConnection::EndPointInfo::isReady() const
{
    return (!m_functionName.isEmpty() && !m_interfaceName.isEmpty()) || !m_interfaceId.isNull();
}

IVConnection::IVConnection(IVInterface *source, IVInterface *target, QObject *parent, const shared::Id &id)
    : IVConnection(IVObject::Type::Connection, source, target, parent, id)
{
}

IVConnection::IVConnection(
        IVObject::Type type, IVInterface *source, IVInterface *target, QObject *parent, const shared::Id &id)
    : IVObject(type, parent, id)
    , d(std::make_unique<ConnectionHolder>())
{
    setData(source, target);
}

IVConnection::~IVConnection()
{
    clearPostponedEndpoints();
}

void IVConnection::setData(IVInterface *source, IVInterface *target)
{
    orderEnds(source, target);
    d->source = source;
    d->target = target;
}

IVInterface *IVConnection::sourceInterface() const
{
    return d->source.data();
}

IVInterface *IVConnection::targetInterface() const
{
    return d->target.data();
}

IVFunctionType *IVConnection::source() const
{
    return d->source ? d->source->function() : nullptr;
}

IVFunctionType *IVConnection::target() const
{
    return d->target ? d->target->function() : nullptr;
}

QString IVConnection::sourceName() const
{
    const IVFunctionType *function = source();
    return function ? function->title() : QString();
}

QString IVConnection::targetName() const
{
    const IVFunctionType *function = target();
    return function ? function->title() : QString();
}

QString IVConnection::sourceInterfaceName() const
{
    return d->source ? d->source->title() : QString();
}

QString IVConnection::targetInterfaceName() const
{
    return d->target ? d->target->title() : QString();
}

QString IVConnection::name() const
{
    const QString targetIfaceName = targetInterfaceName();
    return targetIfaceName.isEmpty() ? sourceInterfaceName() : targetIfaceName;
}

QList<shared::InterfaceParameter> IVConnection::params() const
{
    if (d->target) {
        return d->target->params();
    }
    if (d->source) {
        return d->source->params();
    }
    return {};
}

bool IVConnection::isOneDirection() const
{
    return d->source && d->target && d->source->direction() == d->target->direction();
}

IVConnection::ConnectionType IVConnection::connectionType() const
{
    if (!d->source || !d->target) {
        return ConnectionType::Invalid;
    }
    if (d->source->isProvided()) {
        return d->target->isRequired() ? ConnectionType::ProvidedToRequired : ConnectionType::ProvidedToProvided;
    }
    return d->target->isRequired() ? ConnectionType::RequiredToRequired : ConnectionType::RequiredToProvided;
}

bool IVConnection::isProtected() const
{
    return (d->source && d->source->kind() == IVInterface::OperationKind::Protected)
            || (d->target && d->target->kind() == IVInterface::OperationKind::Protected);
}

IVConnectionLayerType *IVConnection::layer() const
{
    const IVModel *ivModel = model();
    if (!ivModel) {
        return nullptr;
    }
    if (d->source && d->target) {
        IVConnectionLayerType *sourceLayer = d->source->layer();
        if (sourceLayer == d->target->layer()) {
            return sourceLayer;
        }
    }
    return ivModel->getConnectionLayerByName(IVConnectionLayerType::DefaultLayerName);
}

QList<IVConnectionGroup *> IVConnection::connectionGroups() const
{
    QList<IVConnectionGroup *> result;
    const IVModel *ivModel = model();
    if (!ivModel) {
        return result;
    }
    for (const shared::Id &id : ivModel->objectsOrder()) {
        auto group = qobject_cast<IVConnectionGroup *>(ivModel->getObject(id));
        if (group && group->contains(this)) {
            result.append(group);
        }
    }
    return result;
}

void IVConnection::setDelayedStart(const EndPointInfo &start)
{
    d->delayedStart = start;
}

void IVConnection::setDelayedEnd(const EndPointInfo &end)
{
    d->delayedEnd = end;
}

const IVConnection::EndPointInfo &IVConnection::delayedStart() const
{
    return d->delayedStart;
}

const IVConnection::EndPointInfo &IVConnection::delayedEnd() const
{
    return d->delayedEnd;
}

bool IVConnection::needPostponedInit() const
{
    return !d->source || !d->target;
}

void IVConnection::clearPostponedEndpoints()
{
    d->delayedStart = EndPointInfo();
    d->delayedEnd = EndPointInfo();
}

bool IVConnection::postInit()
{
    if (needPostponedInit()) {
        shared::ErrorHub::addError(
                shared::ErrorItem::Warning, tr("Postponed Connection initialization failed"), QString(), -1);
        return false;
    }
    return IVObject::postInit();
}

void IVConnection::updateIdDependency(shared::VEObject *object, const shared::Id &oldId, const shared::Id &newId)
{
    Q_UNUSED(object)
    if (d->delayedStart.m_interfaceId == oldId) {
        d->delayedStart.m_interfaceId = newId;
    }
    if (d->delayedEnd.m_interfaceId == oldId) {
        d->delayedEnd.m_interfaceId = newId;
    }
}

QDebug operator<<(QDebug debug, const IVConnection &connection)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << QStringLiteral("%1.%2->%3.%4")
                               .arg(connection.sourceName(), connection.sourceInterfaceName(),
                                       connection.targetName(), connection.targetInterfaceName());
    return debug;
}

} // namespace ivm
