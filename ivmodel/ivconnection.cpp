/*
 * Holds the two ends of a connection and, when it was read from a file, finds them from its
 * postponed end points. postInit() looks up each end by interface id and then by names, has the
 * pair checked by the validator and stores it through setData(), which puts the calling side first
 * and tells the model. After that the required interface takes the provided one as prototype, and
 * signals from both keep this up to date. The lookups go through model(), so the functions and
 * interfaces must be in the model before postInit() runs.
 */
#include "ivmodel/ivconnection.h"

#include "ivmodel/connectioncreationvalidator.h"
#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivnamevalidator.h"

#include "entitycore/common.h"
#include "entitycore/errorhub.h"

#include <QPointer>

#include <algorithm>

namespace ivm {

// The ends are guarded pointers: when an interface is destroyed its end turns null, and
// needPostponedInit() is true again. The delayed end points are cleared once the ends are
// resolved, but stay filled for a connection into a function written as a reference.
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
    // The walk ends at the first parent that is not an interface-view object, so a null start or
    // an unrelated branch gives false.
    for (const QObject *current = start; current && qobject_cast<const IVObject *>(current);
            current = current->parent()) {
        if (current == wanted) {
            return true;
        }
    }
    return false;
}

// The end that is a required (provided) interface, the source first.
IVInterfaceRequired *requiredEnd(IVInterface *source, IVInterface *target)
{
    // For two required interfaces this yields the source, and for two provided ones null. Callers
    // that need a real pair therefore test both requiredEnd() and providedEnd(), or rule out
    // isOneDirection() first.
    if (auto ri = qobject_cast<IVInterfaceRequired *>(source)) {
        return ri;
    }
    return qobject_cast<IVInterfaceRequired *>(target);
}

IVInterfaceProvided *providedEnd(IVInterface *source, IVInterface *target)
{
    if (auto pi = qobject_cast<IVInterfaceProvided *>(source)) {
        return pi;
    }
    return qobject_cast<IVInterfaceProvided *>(target);
}

// The calling side first: the required interface, or for two interfaces of one direction the
// one that passes the call on.
void orderEnds(IVInterface *&a, IVInterface *&b)
{
    if (!a || !b) {
        return;
    }
    // With different directions only a provided first end and a required second end are swapped;
    // any other mix stays as given.
    if (a->direction() != b->direction()) {
        if (a->isProvided() && b->isRequired()) {
            std::swap(a, b);
        }
        return;
    }
    const QObject *aParent = a->parentObject();
    const QObject *bParent = b->parentObject();
    // Here b belongs to a's function or to one nested in it. Two required interfaces carry a call
    // outwards, so the inner b must come first and the ends are swapped. Two provided ones carry
    // it inwards, so the outer a stays first.
    if (aParent && meets(bParent, aParent)) {
        if (a->isRequired()) {
            std::swap(a, b);
        }
    } else if (bParent && meets(aParent, bParent)) {
        // The mirrored case, with a on the inner function: a provided pair is swapped to put the
        // outer end first, a required pair is already right. If neither function contains the
        // other, the given order stays.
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
    // Must come after d is created, since setData() writes to it. For a connection group this runs
    // before the group's own part is constructed, so virtual calls on the object still end in
    // IVConnection at this point.
    setData(source, target);
}

IVConnection::~IVConnection()
{
    clearPostponedEndpoints();
    // The inheritance this connection established ends with it.
    IVInterfaceRequired *ri = requiredEnd(d->source, d->target);
    const IVInterfaceProvided *pi = providedEnd(d->source, d->target);
    // If either interface is already destroyed there is no inheritance left to undo. A connection
    // between two interfaces of one direction never has both ends here, so it is skipped too.
    if (ri && pi) {
        ri->unsetPrototype(pi);
    }
}

void IVConnection::setData(IVInterface *source, IVInterface *target)
{
    // The caller's order is only a proposal: a provided source with a required target is stored
    // the other way round. Null ends are accepted and left in place. Inheritance is not touched
    // here; setInheritPI() follows as a separate step.
    orderEnds(source, target);
    d->source = source;
    d->target = target;
    if (IVModel *ivModel = model()) {
        ivModel->noteConnectionEnds(this);
    }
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
    // The target's title wins; the source's is used only when the target is missing or has no
    // title.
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
    // Since setData() turns a provided source with a required target round, a mixed pair normally
    // shows up as RequiredToProvided.
    if (d->source->isProvided()) {
        return d->target->isRequired() ? ConnectionType::ProvidedToRequired : ConnectionType::ProvidedToProvided;
    }
    return d->target->isRequired() ? ConnectionType::RequiredToRequired : ConnectionType::RequiredToProvided;
}

bool IVConnection::isProtected() const
{
    // One protected end is enough to make the whole connection protected.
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
        // The ends must agree on the layer. If they differ, or one end is missing, the connection
        // falls back to the default layer; without a model the result is null.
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
    // Goes through every object of the model, so the groups come out in model order and the cost
    // grows with the size of the view, not with the number of groups.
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
    // A single missing end is enough, since both ends are always resolved and stored together.
    return !d->source || !d->target;
}

void IVConnection::clearPostponedEndpoints()
{
    d->delayedStart = EndPointInfo();
    d->delayedEnd = EndPointInfo();
}

bool IVConnection::postInit()
{
    // resolvePostponedEndpoints() can succeed and still leave both ends null, when one lies in a
    // function written as a reference. setInheritPI() then finds no pair and does nothing.
    if (needPostponedInit() && !resolvePostponedEndpoints()) {
        shared::ErrorHub::addError(
                shared::ErrorItem::Warning, tr("Postponed Connection initialization failed"), QString(), -1);
        return false;
    }
    setInheritPI();
    // No automatic name: a connection read without one is written back without one.
    return true;
}

bool IVConnection::findEndById(const EndPointInfo &info, IVFunction *&function, IVInterface *&iface) const
{
    const IVModel *ivModel = model();
    if (!ivModel || info.m_interfaceId.isNull()) {
        return false;
    }
    IVInterface *named = ivModel->getInterface(info.m_interfaceId);
    IVFunctionType *holder = named ? named->function() : nullptr;
    // A function type is turned down even if it holds the interface: only real functions can be
    // the end of a connection here, and the cast below relies on this test.
    if (!holder || !holder->isFunction()) {
        return false;
    }
    // Both results are written only on success, so the callers' null values survive a failed
    // search.
    function = static_cast<IVFunction *>(holder);
    iface = named;
    return true;
}

IVFunction *IVConnection::findFunction(const EndPointInfo &info) const
{
    const IVModel *ivModel = model();
    if (!info.isReady() || !ivModel) {
        return nullptr;
    }

    // resolvePostponedEndpoints() gets here only after findEndById() has failed for the same id,
    // so from there this branch serves to report the missing function.
    if (info.m_functionName.isEmpty()) {
        // Given by interface id only: the function is the one holding that interface.
        const IVInterface *iface = ivModel->getInterface(info.m_interfaceId);
        IVFunctionType *holder = iface ? iface->function() : nullptr;
        if (holder && holder->isFunction()) {
            return static_cast<IVFunction *>(holder);
        }
        const QString name = holder ? holder->title() : info.m_functionName;
        shared::ErrorHub::addError(shared::ErrorItem::Warning,
                tr("Connection removed - Unable to find Fn/FnType %1").arg(name), QString(), -1);
        return nullptr;
    }

    auto function = qobject_cast<IVFunction *>(
            ivModel->getObjectByName(info.m_functionName, IVObject::Type::Function, Qt::CaseInsensitive));
    // The name in the file may be in its unencoded form while the view holds the encoded one, so a
    // second search uses the encoded name before the function is reported as missing.
    if (!function) {
        const QString encoded = IVNameValidator::encodeName(IVObject::Type::Function, info.m_functionName);
        function = qobject_cast<IVFunction *>(
                ivModel->getObjectByName(encoded, IVObject::Type::Function, Qt::CaseInsensitive));
    }
    if (!function) {
        shared::ErrorHub::addError(shared::ErrorItem::Warning,
                tr("Connection removed - Unable to find Fn/FnType %1").arg(info.m_functionName), QString(), -1);
    }
    return function;
}

bool IVConnection::endsInReference(const EndPointInfo &info) const
{
    const IVModel *ivModel = model();
    if (!ivModel || !info.isReady()) {
        return false;
    }
    IVFunction *function = nullptr;
    IVInterface *iface = nullptr;
    // An interface that is present in the view is an ordinary end, even if its function is a
    // reference.
    if (findEndById(info, function, iface)) {
        return false;
    }
    function = qobject_cast<IVFunction *>(
            ivModel->getObjectByName(info.m_functionName, IVObject::Type::Function, Qt::CaseInsensitive));
    if (function) {
        // A function found by name decides alone: it must be a reference and must lack the
        // interface. If it is an ordinary function the answer is no, and the missing interface is
        // reported later as an error.
        return function->isReference() && !findInterfaceQuietly(info, function);
    }
    // Written as a reference, a function keeps only its id: an end that names nothing of the
    // view may lie in any such function, whatever name it was given on reading.
    if (!info.m_interfaceId.isNull() && ivModel->getObject(info.m_interfaceId)) {
        return false;
    }
    const QList<IVFunction *> functions = ivModel->allObjectsByType<IVFunction>();
    // One reference anywhere in the view is enough. Say the end names function "F" and an id, and
    // the view knows neither: with a reference present the connection is kept unresolved, without
    // one it fails with a warning.
    return std::any_of(
            functions.cbegin(), functions.cend(), [](const IVFunction *candidate) { return candidate->isReference(); });
}

IVInterface *IVConnection::findInterface(const EndPointInfo &info, IVFunction *function) const
{
    IVInterface *iface = findInterfaceQuietly(info, function);
    // Warns only if a search was really possible; an end that is not ready, or a missing model,
    // gives null silently. endsInReference() uses the quiet variant because a missing interface is
    // an expected answer there.
    if (!iface && info.isReady() && model()) {
        shared::ErrorHub::addError(shared::ErrorItem::Warning,
                tr("Connection removed - Unable to find interface %1").arg(info.m_interfaceName), QString(), -1);
    }
    return iface;
}

IVInterface *IVConnection::findInterfaceQuietly(const EndPointInfo &info, IVFunction *function) const
{
    const IVModel *ivModel = model();
    if (!info.isReady() || !ivModel) {
        return nullptr;
    }

    if (!info.m_interfaceId.isNull()) {
        // Without a function any parent will do, as for the search by name.
        IVInterface *iface = ivModel->getInterface(info.m_interfaceId);
        // An interface with the right id but on another function is not taken. The search goes on
        // by name within the given function instead.
        if (iface && (!function || iface->parentObject() == function)) {
            return iface;
        }
    }

    IVInterface *iface = ivModel->getIfaceByName(info.m_interfaceName, info.m_ifaceDirection, function);
    if (!iface) {
        // The required-interface rules encode the name for both directions; the direction itself
        // is still passed to the search.
        const QString encoded = IVNameValidator::encodeName(IVObject::Type::RequiredInterface, info.m_interfaceName);
        iface = ivModel->getIfaceByName(encoded, info.m_ifaceDirection, function);
    }
    if (!iface && function) {
        // An interface renamed by inheritance is still known by the name it had before.
        const QString nameAttr = meta::Props::token(meta::Props::Token::name);
        const QList<IVInterface *> candidates = function->allInterfaces();
        for (IVInterface *candidate : candidates) {
            // For example, a required interface read as "call" and renamed "run" after its
            // prototype is still found for an end that says "call". The first match wins.
            const QVariant original = candidate->originalAttributeValue(nameAttr);
            if (original.isValid() && original.toString() == info.m_interfaceName) {
                iface = candidate;
                break;
            }
        }
    }
    return iface;
}

bool IVConnection::resolvePostponedEndpoints()
{
    if (!d->delayedStart.isReady()) {
        shared::ErrorHub::addError(
                shared::ErrorItem::Warning, tr("Connection removed - Source missing"), QString(), -1);
        return false;
    }
    // Both end points are tested for completeness before any lookup, so an incomplete connection
    // yields one clear warning instead of several about functions and interfaces.
    if (!d->delayedEnd.isReady()) {
        shared::ErrorHub::addError(
                shared::ErrorItem::Warning, tr("Connection removed - Target missing"), QString(), -1);
        return false;
    }

    // A function written as a reference is written without its interfaces: a connection to one
    // of them is kept as read, and written back so.
    if (endsInReference(d->delayedStart) || endsInReference(d->delayedEnd)) {
        // The ends stay null and the delayed end points stay filled, as they are all that is known
        // of this connection. This has to be settled before the searches below, which would warn
        // about the missing interface.
        return true;
    }

    // The id first: the function names are unique per level only, so a name search may find a
    // function of that name elsewhere and connect across levels.
    IVFunction *sourceFunction = nullptr;
    IVInterface *sourceIface = nullptr;
    if (!findEndById(d->delayedStart, sourceFunction, sourceIface)) {
        sourceFunction = findFunction(d->delayedStart);
        sourceIface = findInterface(d->delayedStart, sourceFunction);
    }
    IVFunction *targetFunction = nullptr;
    IVInterface *targetIface = nullptr;
    if (!findEndById(d->delayedEnd, targetFunction, targetIface)) {
        targetFunction = findFunction(d->delayedEnd);
        targetIface = findInterface(d->delayedEnd, targetFunction);
    }
    // No message is needed here: findFunction() and findInterface() have already reported what
    // they could not find.
    if (!sourceFunction || !sourceIface || !targetFunction || !targetIface) {
        return false;
    }

    const ConnectionCreationValidator::FailReason reason =
            ConnectionCreationValidator::canConnect(sourceFunction, targetFunction, sourceIface, targetIface);
    if (reason != ConnectionCreationValidator::FailReason::NotFail) {
        // The log gets the details of all four objects, while the error hub gets one readable
        // message with the reason. The delayed end points are kept on this path.
        qWarning().noquote().nospace() << QStringLiteral("Can't connect %1.%2->%3.%4 - ")
                                                  .arg(sourceFunction->title(), sourceIface->title(),
                                                          targetFunction->title(), targetIface->title())
                                       << reason;
        qWarning() << *sourceFunction;
        qWarning() << *sourceIface << sourceIface->parentObject();
        qWarning() << *targetFunction;
        qWarning() << *targetIface << targetIface->parentObject();

        shared::ErrorHub::addError(shared::ErrorItem::Warning,
                tr("Connection '%1'.'%2' -> '%3'.'%4' removed - Reason: %5")
                        .arg(sourceFunction->title(), sourceIface->titleUI(), targetFunction->title(),
                                targetIface->titleUI(), shared::typeName(reason)),
                QString(), -1);
        return false;
    }

    // The end points may be cleared only after the ends are stored. setData() may also swap the
    // pair, so the end read as source can become the target.
    setData(sourceIface, targetIface);
    clearPostponedEndpoints();
    return true;
}

void IVConnection::updateIdDependency(shared::VEObject *object, const shared::Id &oldId, const shared::Id &newId)
{
    // Only end points still waiting to be resolved refer to interfaces by id; resolved ends are
    // pointers and need no change. Without this update a later postInit() would search for the old
    // id.
    Q_UNUSED(object)
    if (d->delayedStart.m_interfaceId == oldId) {
        d->delayedStart.m_interfaceId = newId;
    }
    if (d->delayedEnd.m_interfaceId == oldId) {
        d->delayedEnd.m_interfaceId = newId;
    }
}

void IVConnection::setInheritPI()
{
    if (!isOneDirection()) {
        handleInheritPIChange(InheritPIChange::Enabled);
    }
}

void IVConnection::unsetInheritPI()
{
    if (!isOneDirection()) {
        handleInheritPIChange(InheritPIChange::Disabled);
    }
}

void IVConnection::handleInheritPIChange(bool inherit)
{
    // Receives the required interface's switch signal. The enum class does not convert to bool, so
    // the two overloads cannot be mixed up.
    if (inherit) {
        setInheritPI();
    } else {
        unsetInheritPI();
    }
}

void IVConnection::handleInheritPIChange(InheritPIChange change)
{
    if (isOneDirection()) {
        return;
    }
    IVInterfaceRequired *ri = requiredEnd(d->source, d->target);
    IVInterfaceProvided *pi = providedEnd(d->source, d->target);
    if (!ri || !pi) {
        return;
    }
    // Also while the switch is off, so that switching it on later makes the PI a prototype.
    connect(ri, &IVInterfaceRequired::propChanged_InheritPI, this,
            qOverload<bool>(&IVConnection::handleInheritPIChange), Qt::UniqueConnection);
    // While the switch is off and no prototype is set, observing it is all there is to do. When
    // the user turns it off, the prototype is still set at this moment, so the call passes this
    // test and reaches Disabled to remove it.
    if (!ri->isInheritPI() && !ri->hasPrototypePi()) {
        return;
    }

    switch (change) {
    case InheritPIChange::Disabled:
        // The switch stays observed: turning it on again makes the PI a prototype again.
        disconnect(pi, &IVObject::titleChanged, this, &IVConnection::handleProvidedTitleChanged);
        ri->unsetPrototype(pi);
        break;
    case InheritPIChange::Enabled:
        // The pair is already linked, so neither the prototype nor the title connection is set
        // again.
        if (ri->hasPrototype(pi)) {
            return;
        }
        ri->setPrototype(pi);
        connect(pi, &IVObject::titleChanged, this, &IVConnection::handleProvidedTitleChanged, Qt::UniqueConnection);
        break;
    }
}

void IVConnection::handleProvidedTitleChanged(const QString &title)
{
    Q_UNUSED(title)
    if (isOneDirection()) {
        return;
    }
    IVInterfaceRequired *ri = requiredEnd(d->source, d->target);
    if (!ri || !ri->isInheritPI()) {
        return;
    }
    // Sets the same prototype once more, without the hasPrototype() test used above, because that
    // test would stop a rename from getting through to the required interface.
    ri->setPrototype(providedEnd(d->source, d->target));
}

QDebug operator<<(QDebug debug, const IVConnection &connection)
{
    // Restores the caller's spacing when the operator returns. Missing ends print as empty names,
    // so an unresolved connection shows as ".->.".
    QDebugStateSaver saver(debug);
    debug.nospace() << QStringLiteral("%1.%2->%3.%4")
                               .arg(connection.sourceName(), connection.sourceInterfaceName(), connection.targetName(),
                                       connection.targetInterfaceName());
    return debug;
}

} // namespace ivm
