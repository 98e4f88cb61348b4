/*
 * Holds the objects of one interface view and finds them by id, title, connection end and nesting.
 * Objects enter through addObjectImpl(), which may put copies in the place of a reference;
 * otherwise it records the object in the index and the visible list and fills in template
 * defaults. Lookups by title and by interface id rely on that index, so noteTitle() and
 * noteConnectionEnds() must report changes to it, while other queries walk the objects in model
 * order. setRootObject() selects the part that is shown. Shared types and referenced objects come
 * from callbacks set from outside.
 */
#include "ivmodel/ivmodel.h"

#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivcoreutils.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivinterfacegroup.h"
#include "ivmodel/ivmodelindex.h"

#include "entitycore/errorhub.h"
#include "geometry/geometry.h"
#include "entitycore/propertytemplate.h"
#include "entitycore/propertytemplateconfig.h"

#include <QPointer>
#include <QRectF>

namespace ivm {

struct IVModelPrivate {
    shared::PropertyTemplateConfig *config = nullptr; // not owned
    QPointer<IVModel> layersModel; // not owned
    // A null id, or one that matches no object, means no root: visibleObjects(rootId) then lists
    // the whole model.
    shared::Id rootId;
    // Guarded: an object destroyed while listed must never be handed out.
    QList<QPointer<IVObject>> visibleObjects;
    std::function<QList<IVFunctionType *>()> sharedTypeRequester;
    // While this is empty, addObjectImpl() skips the reference handling altogether and keeps
    // references as ordinary objects.
    std::function<IVObject *(const QUuid &)> objectRequester;
    // Set while the copies of a referenced object are added: they are never expanded again.
    bool expandingReference = false;
    std::unique_ptr<IVModelIndex> index;
};

namespace {

using utils::isFunctionKind;

// Whether \a ancestor is on the chain of parent objects above \a object.
bool isAbove(const IVObject *ancestor, const IVObject *object)
{
    // The walk starts at the parent, so an object is not above itself; callers that also want the
    // root compare with it separately. A null object gives false.
    for (const IVObject *current = object ? object->parentObject() : nullptr; current;
            current = current->parentObject()) {
        if (current == ancestor) {
            return true;
        }
    }
    return false;
}

bool titleMatches(const IVObject *object, const QString &name, Qt::CaseSensitivity caseSensitivity)
{
    return QString::compare(object->title(), name, caseSensitivity) == 0;
}

using detail::hasId;

} // namespace

IVModel::IVModel(shared::PropertyTemplateConfig *config, QObject *parent)
    : shared::VEModel(parent)
    , d(std::make_unique<IVModelPrivate>())
{
    d->config = config;
    d->index = std::make_unique<IVModelIndex>(this);
}

// Defined here because the unique_ptr needs the complete IVModelPrivate to delete it.
IVModel::~IVModel() = default;

shared::PropertyTemplateConfig *IVModel::dynPropConfig() const
{
    return d->config;
}

void IVModel::setConnectionLayersModel(IVModel *layersModel)
{
    // Held by a guarded pointer: once the layers model is destroyed this reads as null, and
    // getConnectionLayerByName() finds nothing.
    d->layersModel = layersModel;
}

IVModel *IVModel::getConnectionLayersModel() const
{
    return d->layersModel;
}

void IVModel::setSharedTypeRequester(const std::function<QList<IVFunctionType *>()> &requester)
{
    d->sharedTypeRequester = requester;
}

void IVModel::setObjectRequester(const std::function<IVObject *(const QUuid &)> &requester)
{
    d->objectRequester = requester;
}

conversion::ModelType IVModel::modelType() const
{
    return conversion::ModelType::InterfaceView;
}

// A false result does not always mean that nothing was added: a reference that was expanded is
// refused itself, but its copies are in the model by then. An object of another class than
// IVObject is refused at once.
bool IVModel::addObjectImpl(shared::VEObject *obj)
{
    auto object = qobject_cast<IVObject *>(obj);
    if (!object) {
        return false;
    }

    // The copies pass through here as well and carry the ids of what was referenced, so without
    // the flag they could be looked up and expanded again.
    if (d->objectRequester && !d->expandingReference) {
        if (insideExpandedReference(object)) {
            // Its content comes from the referenced object.
            return false;
        }
        if (object->isReference() && expandReference(object)) {
            return false;
        }
    }

    // A "reference" object that is not expanded is kept as an ordinary object here, so that it
    // is written back as a reference instead of being lost.
    if (!shared::VEModel::addObjectImpl(object)) {
        return false;
    }
    d->index->added(object);
    if (auto connection = qobject_cast<IVConnection *>(object)) {
        // A connection loaded with its ends already resolved is indexed now; ends that are found
        // or changed later need another call.
        noteConnectionEnds(connection);
    }
    d->visibleObjects.append(QPointer<IVObject>(object));

    if (!d->config) {
        return true;
    }

    // In list order: a default stored here can make a later definition apply.
    d->config->forEachTemplateForObject(object, [object](const shared::PropertyTemplate *propTemplate) {
        // The validators (regular expressions) last: only a default about to be stored needs them.
        if (propTemplate->isOptional()) {
            // An optional property stays absent, even if its template has a default.
            return true;
        }
        const QString name = propTemplate->name();
        const EntityAttribute *stored = object->findEntityAttribute(name);
        // An entry that holds a null value counts as absent and can still receive the default.
        if (stored && !stored->isNull()) {
            return true;
        }
        const QVariant defaultValue = propTemplate->defaultValue();
        if (defaultValue.isNull() || !propTemplate->validate(object)) {
            return true;
        }
        // The template says where the default belongs, since attributes and properties are stored
        // through different setters. An unknown kind only raises a warning, and the object stays
        // in the model.
        switch (propTemplate->info()) {
        case shared::PropertyTemplate::Info::Attribute:
            object->setEntityAttribute(name, defaultValue);
            break;
        case shared::PropertyTemplate::Info::Property:
            object->setEntityProperty(name, defaultValue);
            break;
        default:
            shared::ErrorHub::addError(shared::ErrorItem::Warning,
                    tr("Unknown dynamic property info: %1").arg(shared::typeName(propTemplate->info())), QString(), -1);
            break;
        }
        return true;
    });
    return true;
}

// Replaces a reference by copies of the object that the requester finds under the same id. It
// returns false before changing anything when there is no such object, which lets addObjectImpl()
// keep the reference itself.
bool IVModel::expandReference(IVObject *reference)
{
    IVObject *referenced = d->objectRequester(reference->id());
    if (!referenced) {
        return false;
    }

    IVObject *parentObj = reference->parentObject();
    IVFunctionType *parentFunction = isFunctionKind(parentObj) ? static_cast<IVFunctionType *>(parentObj) : nullptr;
    // The copies take the reference's place in its function; the reference itself, never added,
    // stays with the model so that it is freed with it.
    if (parentFunction) {
        parentFunction->removeChild(reference);
    }
    // The former parent function was read above, since it is still needed as the parent of the
    // copies after the reference has moved.
    reference->setParent(this);

    QList<IVObject *> copies;
    // With the same ids, the top copy answers to the id of the reference. Connections and lookups
    // that use the id reach the copy, and insideExpandedReference() depends on it too.
    clone(referenced, copies, CloneType::SameIds, parentFunction, QPointF());
    d->expandingReference = true;
    shared::VEModel::addObjects(copies);
    d->expandingReference = false;

    const QString referenceAttr = meta::Props::token(meta::Props::Token::reference);
    for (IVObject *copy : qAsConst(copies)) {
        // The copies are marked as references in their turn. Objects added below a marked copy
        // later are still accepted, because getObject() returns that very copy for its id.
        copy->setEntityAttribute(referenceAttr, true);
    }
    return true;
}

bool IVModel::insideExpandedReference(const IVObject *object) const
{
    for (const IVObject *ancestor = object->parentObject(); ancestor; ancestor = ancestor->parentObject()) {
        // A replaced reference still has its id, but the model holds the copy under it. With
        // reference R replaced by copy C, getObject(R's id) gives C, which differs from R, so a
        // child of R is refused. For a child of C, or of a reference kept unexpanded, both sides
        // are equal and the walk goes on upwards.
        if (ancestor->isReference() && getObject(ancestor->id()) != ancestor) {
            return true;
        }
    }
    return false;
}

bool IVModel::removeObject(shared::VEObject *obj)
{
    // If the base model refuses the object, the index and the parent function stay as they are.
    if (!shared::VEModel::removeObject(obj)) {
        return false;
    }
    auto object = qobject_cast<IVObject *>(obj);
    d->index->removed(object);
    IVObject *parentObj = object ? object->parentObject() : nullptr;
    if (isFunctionKind(parentObj)) {
        // The parent function keeps its own record of children, which must let go of the object
        // too, or it would go on listing something the model no longer has.
        static_cast<IVFunctionType *>(parentObj)->removeChild(object);
    }
    return true;
}

void IVModel::clear()
{
    d->visibleObjects.clear();
    d->rootId = shared::Id();
    shared::VEModel::clear();
    d->index->clear();
}

QUuid IVModel::rootObjectId() const
{
    return d->rootId;
}

IVObject *IVModel::rootObject() const
{
    return getObject(d->rootId);
}

void IVModel::setRootObject(const QUuid &rootId)
{
    // Setting the current root again neither rebuilds the visible list nor emits the signal.
    if (d->rootId == rootId) {
        return;
    }

    d->rootId = rootId;
    d->visibleObjects.clear();
    // Built from the model rather than from the old list, since a new root may show objects that
    // the previous one left out.
    const QList<IVObject *> visible = visibleObjects(rootId);
    for (IVObject *object : visible) {
        d->visibleObjects.append(QPointer<IVObject>(object));
    }

    // What is drawn inside the root gets its coordinates marked for export. This reaches one level
    // down: the root's connections, its direct functions and types, and the interfaces of those. A
    // root that is no function or type marks nothing.
    if (auto root = qobject_cast<IVFunctionType *>(rootObject())) {
        const QString coordinates = meta::Props::token(meta::Props::Token::coordinates);
        const QString rootCoordinates = meta::Props::token(meta::Props::Token::RootCoordinates);
        const QList<IVConnection *> connections = root->connections();
        for (IVConnection *connection : connections) {
            connection->setAttributeExportable(coordinates, true);
        }
        // The root's own interfaces are marked under a separate attribute, so their position in
        // this inner view does not take the place of their ordinary coordinates.
        const QList<IVInterface *> rootIfaces = root->interfaces();
        for (IVInterface *iface : rootIfaces) {
            iface->setAttributeExportable(rootCoordinates, true);
        }
        // functionTypes() and functions() are separate lists; they are joined so that one loop
        // serves both.
        QList<IVFunctionType *> nested = root->functionTypes();
        const QList<IVFunction *> functions = root->functions();
        for (IVFunction *function : functions) {
            nested.append(function);
        }
        for (IVFunctionType *function : qAsConst(nested)) {
            function->setAttributeExportable(coordinates, true);
            const QList<IVInterface *> ifaces = function->interfaces();
            for (IVInterface *iface : ifaces) {
                iface->setAttributeExportable(coordinates, true);
            }
        }
    }

    // Emitted last, so that listeners already find the new visible list and the export marks in
    // place.
    Q_EMIT rootObjectChanged(rootId);
}

// Returns what setRootObject() gathered together with the objects added since then, leaving out
// those destroyed meanwhile.
QList<IVObject *> IVModel::visibleObjects() const
{
    QList<IVObject *> result;
    for (const QPointer<IVObject> &object : qAsConst(d->visibleObjects)) {
        if (object) {
            result.append(object);
        }
    }
    return result;
}

// Computes the list afresh in model order and leaves the stored one alone. An id without an object
// does not give an empty list but every object of the model.
QList<IVObject *> IVModel::visibleObjects(const QUuid &rootId) const
{
    QList<IVObject *> result;
    const IVObject *root = getObject(rootId);
    for (const shared::Id &id : objectsOrder()) {
        IVObject *object = getObject(id);
        if (!object) {
            continue;
        }
        if (!root) {
            result.append(object);
            continue;
        }
        if (auto connection = qobject_cast<IVConnection *>(object)) {
            const IVInterface *source = connection->sourceInterface();
            const IVInterface *target = connection->targetInterface();
            // A connection is judged by its ends, not by its own parent, and both must lie below
            // the root. With root F holding A and B, a connection from A to B is listed, while one
            // from A to a function outside F is not. A connection with an unresolved end is left
            // out.
            if (source && target && isAbove(root, source) && isAbove(root, target)) {
                result.append(object);
            }
        } else if (object == root || isAbove(root, object)) {
            result.append(object);
        }
    }
    return result;
}

void IVModel::setNestedObjectsVisible()
{
    // With a root object the list is computed anew; without one the stored list is used.
    const QList<IVObject *> objects = rootObject() ? visibleObjects(d->rootId) : visibleObjects();
    for (IVObject *object : objects) {
        object->setVisible(true);
    }
}

void IVModel::setNestedObjectsVisible(const QUuid &objectId)
{
    IVObject *object = getObject(objectId);
    if (!object) {
        return;
    }
    const QList<shared::VEObject *> descendants = object->descendants();
    for (shared::VEObject *descendant : descendants) {
        if (auto ivObject = qobject_cast<IVObject *>(descendant)) {
            ivObject->setVisible(true);
        }
    }
}

// Null both for an unknown id and for an object of another class. The typed getters below cast
// this result again, so they give null in the same cases.
IVObject *IVModel::getObject(const shared::Id &id) const
{
    return qobject_cast<IVObject *>(shared::VEModel::getObject(id));
}

IVInterface *IVModel::getInterface(const shared::Id &id) const
{
    return qobject_cast<IVInterface *>(getObject(id));
}

IVInterfaceRequired *IVModel::getRequiredInterface(const shared::Id &id) const
{
    return qobject_cast<IVInterfaceRequired *>(getObject(id));
}

IVInterfaceProvided *IVModel::getProvidedInterface(const shared::Id &id) const
{
    return qobject_cast<IVInterfaceProvided *>(getObject(id));
}

IVConnection *IVModel::getConnection(const shared::Id &id) const
{
    return qobject_cast<IVConnection *>(getObject(id));
}

IVComment *IVModel::getCommentById(const shared::Id &id) const
{
    return qobject_cast<IVComment *>(getObject(id));
}

IVFunction *IVModel::getFunction(const shared::Id &id) const
{
    return qobject_cast<IVFunction *>(getObject(id));
}

// Also returns an IVFunction, which derives from IVFunctionType. Callers that need a real type
// must check isFunctionType().
IVFunctionType *IVModel::getFunctionType(const shared::Id &id) const
{
    return qobject_cast<IVFunctionType *>(getObject(id));
}

// Type::Unknown accepts objects of every type; any other value must match exactly.
IVObject *IVModel::getObjectByName(const QString &name, IVObject::Type type, Qt::CaseSensitivity caseSensitivity) const
{
    const QList<IVObject *> found = d->index->named(
            name, caseSensitivity,
            [type](const IVObject *object) { return type == IVObject::Type::Unknown || object->type() == type; }, true);
    return found.isEmpty() ? nullptr : found.first();
}

IVFunction *IVModel::getFunction(const QString &name, Qt::CaseSensitivity caseSensitivity) const
{
    return qobject_cast<IVFunction *>(getObjectByName(name, IVObject::Type::Function, caseSensitivity));
}

// Unlike the lookup by id, this compares the exact type, so a function with the same title is not
// returned.
IVFunctionType *IVModel::getFunctionType(const QString &name, Qt::CaseSensitivity caseSensitivity) const
{
    return qobject_cast<IVFunctionType *>(getObjectByName(name, IVObject::Type::FunctionType, caseSensitivity));
}

// Finds an interface by title and direction, in the whole model or, with a parent, among what that
// function holds. An empty name finds nothing, so interfaces without a title cannot be reached
// this way.
IVInterface *IVModel::getIfaceByName(const QString &name, IVInterface::InterfaceType direction,
        const IVFunctionType *parent, Qt::CaseSensitivity caseSensitivity) const
{
    if (name.isEmpty()) {
        return nullptr;
    }
    // Used for index results and for raw children alike, hence the class check. The index check
    // keeps out an interface that hangs below the function but does not belong to this model.
    auto accepted = [this, direction, &name, caseSensitivity](const IVObject *object) {
        auto iface = qobject_cast<const IVInterface *>(object);
        return iface && iface->direction() == direction && titleMatches(iface, name, caseSensitivity)
                && d->index->contains(iface);
    };
    if (!parent) {
        const QList<IVObject *> found = d->index->named(name, caseSensitivity, accepted, true);
        return found.isEmpty() ? nullptr : static_cast<IVInterface *>(found.first());
    }
    IVInterface *first = nullptr;
    const auto consider = [this, &accepted, &first](IVInterface *iface) {
        // Keeps the candidate that comes first in the index order, whatever order the function
        // lists them in. With candidates at 7 and then 3, the second replaces the first; one at 5
        // after that is ignored.
        if (iface && accepted(iface) && (!first || d->index->order(iface) < d->index->order(first))) {
            first = iface;
        }
    };
    // Those the function holds under that title, without a scan of a large function for each
    // connection to it; else any of its object children.
    const QList<IVInterface *> titled =
            parent->interfacesWithTitle(direction == IVInterface::InterfaceType::Required, name, caseSensitivity);
    for (IVInterface *iface : titled) {
        consider(iface);
    }
    // A match among the titled interfaces ends the search, so the slower walk over all children
    // runs only when there was none.
    if (first) {
        return first;
    }
    const QObjectList children = parent->QObject::children();
    for (QObject *child : children) {
        consider(qobject_cast<IVInterface *>(child));
    }
    return first;
}

// Collects both required and provided interfaces, in contrast to getIfaceByName(), which asks for
// one direction.
QList<IVInterface *> IVModel::getIfacesByName(const QString &name, Qt::CaseSensitivity caseSensitivity) const
{
    QList<IVInterface *> result;
    const QList<IVObject *> found = d->index->named(
            name, caseSensitivity,
            [](const IVObject *object) { return qobject_cast<const IVInterface *>(object) != nullptr; }, false);
    for (IVObject *object : found) {
        result.append(static_cast<IVInterface *>(object));
    }
    return result;
}

// The interface name is compared with the target end only; a source interface with a different
// name does not matter. If several connections fit, the first in model order is returned.
IVConnection *IVModel::getConnection(const QString &interfaceName, const QString &source, const QString &target,
        Qt::CaseSensitivity caseSensitivity) const
{
    for (const shared::Id &id : objectsOrder()) {
        auto connection = qobject_cast<IVConnection *>(getObject(id));
        if (connection && QString::compare(connection->targetInterfaceName(), interfaceName, caseSensitivity) == 0
                && QString::compare(connection->sourceName(), source, caseSensitivity) == 0
                && QString::compare(connection->targetName(), target, caseSensitivity) == 0) {
            return connection;
        }
    }
    return nullptr;
}

IVConnection *IVModel::getConnectionForIface(const shared::Id &id) const
{
    const QList<IVConnection *> connections = getConnectionsForIface(id);
    return connections.isEmpty() ? nullptr : connections.first();
}

QList<IVConnection *> IVModel::getConnectionsForIface(const shared::Id &id) const
{
    // Answered by the index instead of a scan, so it is right only as long as changed ends and
    // changed interface ids are reported to it.
    return d->index->connectionsOf(id);
}

// Adds the connections of the interface's clones after its own. All lookups go to the model that
// the interface belongs to, which need not be this one; an interface without a model gives an
// empty list.
QList<IVConnection *> IVModel::getRelatedConnections(IVInterface *iface) const
{
    QList<IVConnection *> result;
    if (!iface || !iface->model()) {
        return result;
    }
    const IVModel *ifaceModel = iface->model();
    result = ifaceModel->getConnectionsForIface(iface->id());
    const QList<QPointer<IVInterface>> clones = iface->clones();
    for (const QPointer<IVInterface> &clone : clones) {
        if (clone) {
            result.append(ifaceModel->getConnectionsForIface(clone->id()));
        }
    }
    return result;
}

QList<IVConnection *> IVModel::getConnectionsForFunction(const shared::Id &id) const
{
    QList<IVConnection *> result;
    for (const shared::Id &objectId : objectsOrder()) {
        auto connection = qobject_cast<IVConnection *>(getObject(objectId));
        // One test covers both ends, so a connection that starts and ends at the same function is
        // listed once.
        if (connection && (hasId(connection->source(), id) || hasId(connection->target(), id))) {
            result.append(connection);
        }
    }
    return result;
}

QList<IVConnection *> IVModel::getConnectionsBetweenFunctions(
        const shared::Id &sourceId, const shared::Id &targetId) const
{
    QList<IVConnection *> result;
    for (const shared::Id &objectId : objectsOrder()) {
        auto connection = qobject_cast<IVConnection *>(getObject(objectId));
        if (!connection) {
            continue;
        }
        const IVFunctionType *source = connection->source();
        const IVFunctionType *target = connection->target();
        // Direction does not matter: for ids A and B, both A to B and B to A are listed. A
        // connection with an unresolved end is skipped, as is one with an end at a third function.
        if (source && target && (source->id() == sourceId || source->id() == targetId)
                && (target->id() == sourceId || target->id() == targetId)) {
            result.append(connection);
        }
    }
    return result;
}

IVFunctionType *IVModel::getSharedFunctionType(const QString &name, Qt::CaseSensitivity caseSensitivity) const
{
    if (!d->sharedTypeRequester) {
        return nullptr;
    }
    // The requester is asked on each call and its answer is not kept, so a changed set of shared
    // types shows up at once.
    const QList<IVFunctionType *> sharedTypes = d->sharedTypeRequester();
    for (IVFunctionType *type : sharedTypes) {
        if (type && type->isFunctionType() && titleMatches(type, name, caseSensitivity)) {
            return type;
        }
    }
    return nullptr;
}

IVConnectionLayerType *IVModel::getConnectionLayerByName(const QString &name) const
{
    if (!d->layersModel) {
        return nullptr;
    }
    for (const shared::Id &id : d->layersModel->objectsOrder()) {
        auto layer = qobject_cast<IVConnectionLayerType *>(d->layersModel->getObject(id));
        // Compared exactly, case included, unlike the lookups that take a case sensitivity.
        if (layer && layer->title() == name) {
            return layer;
        }
    }
    return nullptr;
}

// Lists the types that a function may be an instance of, keyed by title. Two types with one title
// share an entry, and the later insertion wins.
QHash<QString, IVFunctionType *> IVModel::getAvailableFunctionTypes(const IVFunction *function) const
{
    QHash<QString, IVFunctionType *> result;
    if (!function) {
        return result;
    }

    for (const shared::Id &id : objectsOrder()) {
        auto type = qobject_cast<IVFunctionType *>(getObject(id));
        if (!type || !type->isFunctionType()) {
            continue;
        }
        // A nested type is offered only inside the function that holds it.
        if (const IVObject *typeParent = type->parentObject()) {
            // The holder must be strictly above the function. A type T held by F is offered to a
            // function G inside F, at any depth, but not to F itself.
            if (!isAbove(typeParent, function)) {
                continue;
            }
        }
        result.insert(type->title(), type);
    }

    if (d->sharedTypeRequester) {
        const QList<IVFunctionType *> sharedTypes = d->sharedTypeRequester();
        for (IVFunctionType *type : sharedTypes) {
            if (type && !type->parentObject()) {
                // Inserted after the model's own types, so a shared type replaces one of the same
                // title. Shared types nested in another object are not offered.
                result.insert(type->title(), type);
            }
        }
    }
    return result;
}

QList<IVArchetypeLibraryReference *> IVModel::getArchetypeLibraryReferences() const
{
    QList<IVArchetypeLibraryReference *> result;
    for (const shared::Id &id : objectsOrder()) {
        if (auto reference = qobject_cast<IVArchetypeLibraryReference *>(getObject(id))) {
            result.append(reference);
        }
    }
    return result;
}

void IVModel::setArchetypeLibraryReferences(const QList<IVArchetypeLibraryReference *> &references)
{
    // Collected into a list of its own first, since removing objects while walking the model's
    // order would change what is being walked.
    const QList<IVArchetypeLibraryReference *> current = getArchetypeLibraryReferences();
    for (IVArchetypeLibraryReference *reference : current) {
        removeObject(reference);
    }
    for (IVArchetypeLibraryReference *reference : references) {
        addObjectImpl(reference);
    }
}

// Must be called after a title has changed, because the name lookups go through the index and not
// through the objects.
void IVModel::noteTitle(IVObject *object)
{
    d->index->titleChanged(object);
}

void IVModel::noteConnectionEnds(IVConnection *connection)
{
    d->index->endsChanged(connection);
    // Either end may still be null while a connection is unresolved. An interface with three
    // connections comes by here three times, but the unique connection keeps a single link, so one
    // id change is handled once.
    for (IVInterface *end : { connection->sourceInterface(), connection->targetInterface() }) {
        if (end) {
            connect(end, &shared::VEObject::idChanged, this, &IVModel::onConnectionEndIdChanged, Qt::UniqueConnection);
        }
    }
}

// Connections are looked up by the id of their end, so they have to be moved from the old id to
// the new one.
void IVModel::onConnectionEndIdChanged(shared::VEObject *object, const shared::Id &oldId, const shared::Id &newId)
{
    Q_UNUSED(object)
    d->index->endIdChanged(oldId, newId);
}

// Returns everything below the function, but not the function itself. Direct types come first,
// then direct functions, then the content of each: if F holds type T and function G, and G holds
// H, the result is T, G, H.
QList<IVFunctionType *> nestedFunctions(const IVFunctionType *fnt)
{
    QList<IVFunctionType *> result;
    if (!fnt) {
        return result;
    }
    result = fnt->functionTypes();
    const QList<IVFunction *> functions = fnt->functions();
    for (IVFunction *function : functions) {
        result.append(function);
    }
    // A separate copy to walk, because the loop appends to the result.
    const QList<IVFunctionType *> direct = result;
    for (const IVFunctionType *child : direct) {
        result.append(nestedFunctions(child));
    }
    return result;
}

// Unlike nestedFunctions(), this includes the given function itself. Null stands for the whole
// model, that is, every function and type in it.
QList<const IVObject *> IVModel::functionsWithin(const IVFunctionType *fnt) const
{
    QList<const IVObject *> result;
    if (fnt) {
        result.append(fnt);
        const QList<IVFunctionType *> nested = nestedFunctions(fnt);
        for (const IVFunctionType *function : nested) {
            result.append(function);
        }
        return result;
    }
    for (const shared::Id &id : objectsOrder()) {
        const IVObject *object = getObject(id);
        if (isFunctionKind(object)) {
            result.append(object);
        }
    }
    return result;
}

// Being a set, this holds a title once even if functions in different parents share it;
// nestedFunctionPaths() keeps those apart.
QSet<QString> IVModel::nestedFunctionNames(const IVFunctionType *fnt) const
{
    QSet<QString> result;
    const QList<const IVObject *> functions = functionsWithin(fnt);
    for (const IVObject *function : functions) {
        result.insert(function->title());
    }
    return result;
}

QSet<QStringList> IVModel::nestedFunctionPaths(const IVFunctionType *fnt) const
{
    QSet<QStringList> result;
    const QList<const IVObject *> functions = functionsWithin(fnt);
    for (const IVObject *function : functions) {
        result.insert(function->path());
    }
    return result;
}

namespace {

const shared::PropertyTemplate *functionLanguageTemplate(const shared::PropertyTemplateConfig *config)
{
    if (!config) {
        return nullptr;
    }
    // Templates are chosen for an object, so a temporary function that never enters a model is
    // enough to ask for the one functions use.
    const IVFunction probe;
    return config->propertyTemplateForObject(&probe, meta::Props::token(meta::Props::Token::language));
}

} // namespace

QString IVModel::defaultFunctionLanguage() const
{
    const shared::PropertyTemplate *languageTemplate = functionLanguageTemplate(d->config);
    // An empty string when there is no configuration or no language template.
    return languageTemplate ? languageTemplate->defaultValue().toString() : QString();
}

QStringList IVModel::availableFunctionLanguages() const
{
    const shared::PropertyTemplate *languageTemplate = functionLanguageTemplate(d->config);
    // The template's value holds the list of choices, while its default value holds the single one
    // that is preselected.
    return languageTemplate ? languageTemplate->value().toStringList() : QStringList();
}

} // namespace ivm
