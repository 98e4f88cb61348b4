/*
 * Holds the children of a function or function type, its context parameters and the instances
 * bound to it. addChild() and removeChild() keep the list of all children and the lists by kind in
 * step, then announce the change. Interface look-ups by title or id scan the lists, or go through
 * an index that is built when there are many interfaces and then kept up as interfaces are added,
 * renamed, removed or destroyed. Changes of the context parameters are signalled, which is how
 * bound functions follow them.
 */
#include "ivmodel/ivfunctiontype.h"

#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacegroup.h"

#include "entitycore/errorhub.h"

#include <algorithm>
#include <memory>

namespace ivm {

struct IVFunctionTypePrivate {
    QList<IVObject *> children; // not owned (the object tree owns them)
    QList<shared::ContextParameter> contextParams;
    // Weak references: an instance that was destroyed leaves a null entry here, so readers must
    // test for null.
    QList<QPointer<IVFunction>> instances;
    QList<IVFunctionType *> functionTypes;
    QList<IVFunction *> functions;
    QList<IVInterface *> pis;
    QList<IVInterface *> ris;
    QList<IVInterfaceGroup *> interfaceGroups;
    QList<IVComment *> comments;
    QList<IVConnection *> connections;
    QList<IVConnectionGroup *> connectionGroups;
    QList<IVArchetypeReference *> archetypeReferences;

    // The interfaces of each direction by the title each was filed under (case-folded, so that
    // either kind of look-up finds them), and all by id. A look-up checks the title again: one
    // changed without its interface being filed anew finds nothing. Made on the first look-up
    // in a function with many interfaces: most have a few, and a scan of those costs less than
    // the index's memory and upkeep.
    struct Filed {
        QString title;
        shared::Id id;
    };
    struct InterfaceIndex {
        // Element 0 is for provided, element 1 for required interfaces.
        QHash<QString, QList<IVInterface *>> byTitle[2];
        QHash<shared::Id, IVInterface *> byId;
        // Remembers the keys each interface was filed under, as its title may have changed or the
        // interface be gone when its entries have to be found.
        QHash<const IVInterface *, Filed> filed;
    };
    // Provided and required interfaces count together: 10 and 6 build the index, 10 and 5 are
    // scanned.
    static constexpr int kIndexedFrom = 16;
    std::unique_ptr<InterfaceIndex> index;

    // The index, made now if the function has many interfaces; null for a scan.
    InterfaceIndex *interfaceIndex(IVFunctionType *function);
    void fileInterface(IVFunctionType *function, IVInterface *iface);
    void unfileInterface(const IVInterface *iface);
};

// Once made, the index stays for the life of the function, even if the number of interfaces falls
// below the limit again.
IVFunctionTypePrivate::InterfaceIndex *IVFunctionTypePrivate::interfaceIndex(IVFunctionType *function)
{
    if (!index && pis.size() + ris.size() >= kIndexedFrom) {
        // Must be set before the loop, since fileInterface() does nothing without an index.
        index = std::make_unique<InterfaceIndex>();
        for (const QList<IVInterface *> *list : { &pis, &ris }) {
            for (IVInterface *iface : *list) {
                fileInterface(function, iface);
            }
        }
    }
    return index.get();
}

// Enters an interface into the index or, when it is already there, moves it to its present title
// and id. Interfaces that come while there is no index are picked up from the lists when
// interfaceIndex() builds it.
void IVFunctionTypePrivate::fileInterface(IVFunctionType *function, IVInterface *iface)
{
    if (!index) {
        return;
    }
    // Asked before unfileInterface() erases the entry. An interface filed earlier already has its
    // destroyed() connection, and refiling would otherwise add one more.
    const bool known = index->filed.contains(iface);
    unfileInterface(iface);
    const QString title = iface->title().toCaseFolded();
    index->byTitle[iface->isRequired() ? 1 : 0][title].append(iface);
    index->byId.insert(iface->id(), iface);
    index->filed.insert(iface, { title, iface->id() });
    if (!known) {
        // Only the address is used: the interface is gone by then.
        QObject::connect(iface, &QObject::destroyed, function, [this, iface]() { unfileInterface(iface); });
    }
}

// Works from the remembered keys and the address alone, so it can be called from destroyed(), when
// the interface can no longer be asked for its title or id.
void IVFunctionTypePrivate::unfileInterface(const IVInterface *iface)
{
    if (!index) {
        return;
    }
    const auto entry = index->filed.find(iface);
    if (entry == index->filed.end()) {
        return;
    }
    // Both directions: the interface may be gone, its direction unknown.
    for (auto &byTitle : index->byTitle) {
        const auto titled = byTitle.find(entry->title);
        if (titled != byTitle.end()) {
            titled->removeAll(const_cast<IVInterface *>(iface));
            if (titled->isEmpty()) {
                byTitle.erase(titled);
            }
        }
    }
    const auto byId = index->byId.find(entry->id);
    // Another interface with the same id may have been filed later and replaced this one; its
    // entry must stay.
    if (byId != index->byId.end() && byId.value() == iface) {
        index->byId.erase(byId);
    }
    // Comes last, because the title and id used above are read through this entry.
    index->filed.erase(entry);
}

namespace {

// The cast is unchecked: the caller must have chosen T by the object's type().
template<typename T>
void removeAll(QList<T *> &list, IVObject *object)
{
    list.removeAll(static_cast<T *>(object));
}

// A registered child may be destroyed by another owner (a grouped connection belongs to its
// connection group): its entry goes with it instead of dangling. \a list lives as long as \a owner.
template<typename T>
void appendGuarded(QList<T *> &list, T *child, QObject *owner)
{
    list.append(child);
    QObject::connect(child, &QObject::destroyed, owner, [&list, child]() { list.removeAll(child); });
}

} // namespace

// The is_type attribute marks a type; IVFunction uses the other constructor and so does not get
// it.
IVFunctionType::IVFunctionType(QObject *parent, const shared::Id &id)
    : IVFunctionType(IVObject::Type::FunctionType, parent, id)
{
    setEntityAttribute(meta::Props::token(meta::Props::Token::is_type), QStringLiteral("YES"));
}

IVFunctionType::IVFunctionType(IVObject::Type type, QObject *parent, const shared::Id &id)
    : IVObject(type, parent, id)
    , d(std::make_unique<IVFunctionTypePrivate>())
{
}

IVFunctionType::~IVFunctionType() = default;

// Null and already registered children are refused with false. childAdded() goes out last, so a
// listener already finds the child in the lists.
bool IVFunctionType::addChild(IVObject *child)
{
    if (!child || d->children.contains(child)) {
        return false;
    }

    child->setParentObject(this);
    appendGuarded(d->children, child, this);

    switch (child->type()) {
    case IVObject::Type::Function:
        appendGuarded(d->functions, static_cast<IVFunction *>(child), this);
        break;
    case IVObject::Type::FunctionType:
        appendGuarded(d->functionTypes, static_cast<IVFunctionType *>(child), this);
        break;
    case IVObject::Type::RequiredInterface:
    case IVObject::Type::ProvidedInterface: {
        auto iface = static_cast<IVInterface *>(child);
        appendGuarded(iface->isRequired() ? d->ris : d->pis, iface, this);
        d->fileInterface(this, iface);
        iface->alignToParentFunction();
        break;
    }
    case IVObject::Type::Comment:
        appendGuarded(d->comments, static_cast<IVComment *>(child), this);
        break;
    case IVObject::Type::ConnectionGroup:
        appendGuarded(d->connectionGroups, static_cast<IVConnectionGroup *>(child), this);
        break;
    case IVObject::Type::Connection:
        appendGuarded(d->connections, static_cast<IVConnection *>(child), this);
        break;
    case IVObject::Type::InterfaceGroup:
        appendGuarded(d->interfaceGroups, static_cast<IVInterfaceGroup *>(child), this);
        static_cast<IVInterfaceGroup *>(child)->alignToParentFunction();
        break;
    case IVObject::Type::ArchetypeReference:
        appendGuarded(d->archetypeReferences, static_cast<IVArchetypeReference *>(child), this);
        break;
    default:
        shared::ErrorHub::addError(shared::ErrorItem::Warning,
                tr("attempt to reg unsupported Function child: %1").arg(IVObject::typeToString(child->type())),
                QString(), -1);
        return false;
    }

    Q_EMIT childAdded(child->id());
    return true;
}

// The child is taken out but not deleted; it is left without a parent, so the caller has to see to
// its lifetime.
bool IVFunctionType::removeChild(IVObject *child)
{
    if (!child || !d->children.contains(child)) {
        return false;
    }

    child->setParentObject(nullptr);
    d->children.removeAll(child);

    switch (child->type()) {
    case IVObject::Type::Function:
        removeAll(d->functions, child);
        break;
    case IVObject::Type::FunctionType:
        removeAll(d->functionTypes, child);
        break;
    case IVObject::Type::RequiredInterface:
    case IVObject::Type::ProvidedInterface:
        removeAll(child->type() == IVObject::Type::RequiredInterface ? d->ris : d->pis, child);
        if (d->index && d->index->filed.contains(static_cast<IVInterface *>(child))) {
            d->unfileInterface(static_cast<IVInterface *>(child));
            // Cuts all destroyed() connections from this child to the function, the list guards
            // included. It has left the lists already, and adding it again connects anew.
            disconnect(child, &QObject::destroyed, this, nullptr);
        }
        break;
    case IVObject::Type::Comment:
        removeAll(d->comments, child);
        break;
    case IVObject::Type::ConnectionGroup:
        removeAll(d->connectionGroups, child);
        break;
    case IVObject::Type::Connection:
        removeAll(d->connections, child);
        break;
    case IVObject::Type::InterfaceGroup:
        removeAll(d->interfaceGroups, child);
        break;
    case IVObject::Type::ArchetypeReference:
        removeAll(d->archetypeReferences, child);
        break;
    default:
        shared::ErrorHub::addError(shared::ErrorItem::Warning,
                tr("attempt to unreg unsupported Function child: %1").arg(IVObject::typeToString(child->type())),
                QString(), -1);
        return false;
    }

    Q_EMIT childRemoved(child->id());
    return true;
}

QList<IVObject *> IVFunctionType::children() const
{
    return d->children;
}

QList<IVFunctionType *> IVFunctionType::functionTypes() const
{
    return d->functionTypes;
}

QList<IVFunction *> IVFunctionType::functions() const
{
    return d->functions;
}

QList<IVInterface *> IVFunctionType::pis() const
{
    return d->pis;
}

QList<IVInterface *> IVFunctionType::ris() const
{
    return d->ris;
}

QList<IVInterfaceGroup *> IVFunctionType::interfaceGroups() const
{
    return d->interfaceGroups;
}

QList<IVComment *> IVFunctionType::comments() const
{
    return d->comments;
}

QList<IVConnection *> IVFunctionType::connections() const
{
    return d->connections;
}

QList<IVConnectionGroup *> IVFunctionType::connectionGroups() const
{
    return d->connectionGroups;
}

QList<IVArchetypeReference *> IVFunctionType::archetypeReferences() const
{
    return d->archetypeReferences;
}

void IVFunctionType::setArchetypeReferences(const QList<IVArchetypeReference *> &references)
{
    d->archetypeReferences = references;
}

QList<IVInterface *> IVFunctionType::interfaces() const
{
    return d->pis + d->ris;
}

// Interface groups are interfaces too but are kept in a list of their own; they come after the
// provided and the required interfaces.
QList<IVInterface *> IVFunctionType::allInterfaces() const
{
    QList<IVInterface *> result = d->pis + d->ris;
    for (IVInterfaceGroup *group : qAsConst(d->interfaceGroups)) {
        result.append(group);
    }
    return result;
}

bool IVFunctionType::hasInterface(const QString &name, Qt::CaseSensitivity caseSensitivity) const
{
    return getInterfaceByName(name, caseSensitivity) != nullptr;
}

// Finds an exact, case-sensitive match in one direction. The interface given as except is passed
// over, so a caller can check whether another one shares its title.
IVInterface *IVFunctionType::interfaceWithTitle(bool required, const QString &title, const IVInterface *except) const
{
    // A const look-up may build the index; the cast is needed because the function becomes the
    // context of the destroyed() connections.
    if (const IVFunctionTypePrivate::InterfaceIndex *index = d->interfaceIndex(const_cast<IVFunctionType *>(this))) {
        const QHash<QString, QList<IVInterface *>> &byTitle = index->byTitle[required ? 1 : 0];
        const auto entry = byTitle.constFind(title.toCaseFolded());
        if (entry == byTitle.constEnd()) {
            return nullptr;
        }
        for (IVInterface *iface : entry.value()) {
            // One entry can hold both Start and START, and a title may have changed since it was
            // filed, so the title is compared again.
            if (iface != except && iface->title() == title) {
                return iface;
            }
        }
        return nullptr;
    }
    for (IVInterface *iface : required ? d->ris : d->pis) {
        if (iface != except && iface->title() == title) {
            return iface;
        }
    }
    return nullptr;
}

IVInterface *IVFunctionType::interfaceWithId(const shared::Id &id) const
{
    if (const IVFunctionTypePrivate::InterfaceIndex *index = d->interfaceIndex(const_cast<IVFunctionType *>(this))) {
        IVInterface *iface = index->byId.value(id);
        // An id changed after filing gives null rather than an interface with another id.
        return iface && iface->id() == id ? iface : nullptr;
    }
    for (const QList<IVInterface *> *list : { &d->pis, &d->ris }) {
        for (IVInterface *iface : *list) {
            if (iface->id() == id) {
                return iface;
            }
        }
    }
    return nullptr;
}

QList<IVInterface *> IVFunctionType::interfacesWithTitle(
        bool required, const QString &title, Qt::CaseSensitivity caseSensitivity) const
{
    const IVFunctionTypePrivate::InterfaceIndex *index = d->interfaceIndex(const_cast<IVFunctionType *>(this));
    // With an index the start is the entry for the folded title, without one the whole list of
    // that direction; the filter below narrows either to the matches. It is a copy, so erasing
    // leaves the function's lists alone.
    QList<IVInterface *> result =
            index ? index->byTitle[required ? 1 : 0].value(title.toCaseFolded()) : (required ? d->ris : d->pis);
    result.erase(std::remove_if(result.begin(), result.end(),
                         [&title, caseSensitivity](const IVInterface *iface) {
                             return QString::compare(iface->title(), title, caseSensitivity) != 0;
                         }),
            result.end());
    return result;
}

// To be called after the new title is set, as the title is read here. Renaming Run to Stop moves
// the interface from the entry run to stop; an interface that is not in the index is ignored.
void IVFunctionType::interfaceTitleChanged(IVInterface *iface)
{
    if (iface && d->index && d->index->filed.contains(iface)) {
        d->fileInterface(this, iface);
    }
}

// Provided interfaces win over required ones. With a provided Run and a required run, the name run
// finds the required one when case matters and the provided one when it does not.
IVInterface *IVFunctionType::getInterfaceByName(const QString &name, Qt::CaseSensitivity caseSensitivity) const
{
    if (caseSensitivity == Qt::CaseSensitive) {
        IVInterface *provided = interfaceWithTitle(false, name);
        return provided ? provided : interfaceWithTitle(true, name);
    }
    for (const QList<IVInterface *> *list : { &d->pis, &d->ris }) {
        for (IVInterface *iface : *list) {
            if (QString::compare(iface->title(), name, caseSensitivity) == 0) {
                return iface;
            }
        }
    }
    return nullptr;
}

// Interfaces, connections and their groups do not count as nested content.
bool IVFunctionType::hasNestedChildren() const
{
    return !d->functionTypes.isEmpty() || !d->functions.isEmpty() || !d->comments.isEmpty();
}

QList<shared::ContextParameter> IVFunctionType::contextParams() const
{
    return d->contextParams;
}

// An empty or unknown name gives a default-constructed parameter, which
// IVFunction::reflectContextParams() tests for with isNull().
shared::ContextParameter IVFunctionType::contextParam(const QString &name) const
{
    if (!name.isEmpty()) {
        for (const shared::ContextParameter &param : qAsConst(d->contextParams)) {
            if (param.name() == name) {
                return param;
            }
        }
    }
    return shared::ContextParameter();
}

void IVFunctionType::addContextParam(const shared::ContextParameter &param)
{
    if (d->contextParams.contains(param)) {
        return;
    }
    d->contextParams.append(param);
    Q_EMIT contextParamsChanged();
}

bool IVFunctionType::removeContextParam(const shared::ContextParameter &param)
{
    const int idx = d->contextParams.indexOf(param);
    if (idx < 0) {
        return false;
    }
    d->contextParams.removeAt(idx);
    Q_EMIT contextParamsChanged();
    return true;
}

void IVFunctionType::setContextParams(const QList<shared::ContextParameter> &params)
{
    // An equal list raises no signal, which spares bound functions a new mirroring of the
    // parameters.
    if (d->contextParams == params) {
        return;
    }
    d->contextParams = params;
    Q_EMIT contextParamsChanged();
}

void IVFunctionType::clearContextParams()
{
    if (d->contextParams.isEmpty()) {
        return;
    }
    d->contextParams.clear();
    Q_EMIT contextParamsChanged();
}

QList<QPointer<IVFunction>> IVFunctionType::instances() const
{
    return d->instances;
}

// Called when a function is bound. A function already in the list is not entered twice; null
// entries of destroyed instances are passed over.
void IVFunctionType::rememberInstance(IVFunction *function)
{
    if (!function) {
        return;
    }
    for (const QPointer<IVFunction> &instance : qAsConst(d->instances)) {
        if (instance && instance == function) {
            return;
        }
    }
    d->instances.append(QPointer<IVFunction>(function));
}

// Removes the entry of this function only; null entries of destroyed instances stay, since
// function is not null here.
void IVFunctionType::forgetInstance(IVFunction *function)
{
    if (!function) {
        return;
    }
    d->instances.erase(std::remove_if(d->instances.begin(), d->instances.end(),
                               [function](const QPointer<IVFunction> &instance) { return instance == function; }),
            d->instances.end());
}

} // namespace ivm
