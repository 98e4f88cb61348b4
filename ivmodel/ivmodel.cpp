#include "ivmodel/ivmodel.h"

#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivinterfacegroup.h"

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
    shared::Id rootId;
    // Guarded: an object destroyed while listed must never be handed out.
    QList<QPointer<IVObject>> visibleObjects;
    std::function<QList<IVFunctionType *>()> sharedTypeRequester;
    std::function<IVObject *(const QUuid &)> objectRequester;
    // Set while the copies of a referenced object are added: they are never expanded again.
    bool expandingReference = false;
};

namespace {

bool isFunctionKind(const IVObject *object)
{
    return object && (object->isFunction() || object->isFunctionType());
}

// Whether \a ancestor is on the chain of parent objects above \a object.
bool isAbove(const IVObject *ancestor, const IVObject *object)
{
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

bool hasId(const shared::VEObject *object, const shared::Id &id)
{
    return object && object->id() == id;
}

} // namespace

IVModel::IVModel(shared::PropertyTemplateConfig *config, QObject *parent)
    : shared::VEModel(parent)
    , d(std::make_unique<IVModelPrivate>())
{
    d->config = config;
}

IVModel::~IVModel() = default;

shared::PropertyTemplateConfig *IVModel::dynPropConfig() const
{
    return d->config;
}

void IVModel::setConnectionLayersModel(IVModel *layersModel)
{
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

bool IVModel::addObjectImpl(shared::VEObject *obj)
{
    auto object = qobject_cast<IVObject *>(obj);
    if (!object) {
        return false;
    }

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
    d->visibleObjects.append(QPointer<IVObject>(object));

    if (!d->config) {
        return true;
    }

    // In list order: a default stored here can make a later definition apply.
    const QList<shared::PropertyTemplate *> templates = d->config->propertyTemplatesForObject(object);
    for (const shared::PropertyTemplate *propTemplate : templates) {
        if (!propTemplate->validate(object) || propTemplate->isOptional()) {
            continue;
        }
        const QString name = propTemplate->name();
        if (!object->entityAttribute(name).isNull()) {
            continue;
        }
        const QVariant defaultValue = propTemplate->defaultValue();
        if (defaultValue.isNull()) {
            continue;
        }
        switch (propTemplate->info()) {
        case shared::PropertyTemplate::Info::Attribute:
            object->setEntityAttribute(name, defaultValue);
            break;
        case shared::PropertyTemplate::Info::Property:
            object->setEntityProperty(name, defaultValue);
            break;
        default:
            shared::ErrorHub::addError(shared::ErrorItem::Warning,
                    tr("Unknown dynamic property info: %1").arg(shared::typeName(propTemplate->info())), QString(),
                    -1);
            break;
        }
    }
    return true;
}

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
    reference->setParent(this);

    QList<IVObject *> copies;
    clone(referenced, copies, CloneType::SameIds, parentFunction, QPointF());
    d->expandingReference = true;
    shared::VEModel::addObjects(copies);
    d->expandingReference = false;

    const QString referenceAttr = meta::Props::token(meta::Props::Token::reference);
    for (IVObject *copy : qAsConst(copies)) {
        copy->setEntityAttribute(referenceAttr, true);
    }
    return true;
}

bool IVModel::insideExpandedReference(const IVObject *object) const
{
    for (const IVObject *ancestor = object->parentObject(); ancestor; ancestor = ancestor->parentObject()) {
        if (ancestor->isReference() && getObject(ancestor->id()) != ancestor) {
            return true;
        }
    }
    return false;
}

bool IVModel::removeObject(shared::VEObject *obj)
{
    if (!shared::VEModel::removeObject(obj)) {
        return false;
    }
    auto object = qobject_cast<IVObject *>(obj);
    IVObject *parentObj = object ? object->parentObject() : nullptr;
    if (isFunctionKind(parentObj)) {
        static_cast<IVFunctionType *>(parentObj)->removeChild(object);
    }
    return true;
}

void IVModel::clear()
{
    d->visibleObjects.clear();
    d->rootId = shared::Id();
    shared::VEModel::clear();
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
    if (d->rootId == rootId) {
        return;
    }

    d->rootId = rootId;
    d->visibleObjects.clear();
    const QList<IVObject *> visible = visibleObjects(rootId);
    for (IVObject *object : visible) {
        d->visibleObjects.append(QPointer<IVObject>(object));
    }

    if (auto root = qobject_cast<IVFunctionType *>(rootObject())) {
        const QString coordinates = meta::Props::token(meta::Props::Token::coordinates);
        const QString rootCoordinates = meta::Props::token(meta::Props::Token::RootCoordinates);
        const QList<IVConnection *> connections = root->connections();
        for (IVConnection *connection : connections) {
            connection->setAttributeExportable(coordinates, true);
        }
        const QList<IVInterface *> rootIfaces = root->interfaces();
        for (IVInterface *iface : rootIfaces) {
            iface->setAttributeExportable(rootCoordinates, true);
        }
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

    Q_EMIT rootObjectChanged(rootId);
}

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

IVFunctionType *IVModel::getFunctionType(const shared::Id &id) const
{
    return qobject_cast<IVFunctionType *>(getObject(id));
}

IVObject *IVModel::getObjectByName(const QString &name, IVObject::Type type, Qt::CaseSensitivity caseSensitivity) const
{
    if (name.isEmpty()) {
        return nullptr;
    }
    // Insertion order decides "first", so results never depend on the hash.
    for (const shared::Id &id : objectsOrder()) {
        IVObject *object = getObject(id);
        if (object && (type == IVObject::Type::Unknown || object->type() == type)
                && titleMatches(object, name, caseSensitivity)) {
            return object;
        }
    }
    return nullptr;
}

IVFunction *IVModel::getFunction(const QString &name, Qt::CaseSensitivity caseSensitivity) const
{
    return qobject_cast<IVFunction *>(getObjectByName(name, IVObject::Type::Function, caseSensitivity));
}

IVFunctionType *IVModel::getFunctionType(const QString &name, Qt::CaseSensitivity caseSensitivity) const
{
    return qobject_cast<IVFunctionType *>(getObjectByName(name, IVObject::Type::FunctionType, caseSensitivity));
}

IVInterface *IVModel::getIfaceByName(const QString &name, IVInterface::InterfaceType direction,
        const IVFunctionType *parent, Qt::CaseSensitivity caseSensitivity) const
{
    if (name.isEmpty()) {
        return nullptr;
    }
    for (const shared::Id &id : objectsOrder()) {
        auto iface = qobject_cast<IVInterface *>(getObject(id));
        if (iface && iface->direction() == direction && (!parent || iface->parentObject() == parent)
                && titleMatches(iface, name, caseSensitivity)) {
            return iface;
        }
    }
    return nullptr;
}

QList<IVInterface *> IVModel::getIfacesByName(const QString &name, Qt::CaseSensitivity caseSensitivity) const
{
    QList<IVInterface *> result;
    if (name.isEmpty()) {
        return result;
    }
    for (const shared::Id &id : objectsOrder()) {
        auto iface = qobject_cast<IVInterface *>(getObject(id));
        if (iface && titleMatches(iface, name, caseSensitivity)) {
            result.append(iface);
        }
    }
    return result;
}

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
    QList<IVConnection *> result;
    for (const shared::Id &objectId : objectsOrder()) {
        auto connection = qobject_cast<IVConnection *>(getObject(objectId));
        if (connection && (hasId(connection->sourceInterface(), id) || hasId(connection->targetInterface(), id))) {
            result.append(connection);
        }
    }
    return result;
}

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
        if (layer && layer->title() == name) {
            return layer;
        }
    }
    return nullptr;
}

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
    const QList<IVArchetypeLibraryReference *> current = getArchetypeLibraryReferences();
    for (IVArchetypeLibraryReference *reference : current) {
        removeObject(reference);
    }
    for (IVArchetypeLibraryReference *reference : references) {
        addObjectImpl(reference);
    }
}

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
    const QList<IVFunctionType *> direct = result;
    for (const IVFunctionType *child : direct) {
        result.append(nestedFunctions(child));
    }
    return result;
}

QSet<QString> IVModel::nestedFunctionNames(const IVFunctionType *fnt) const
{
    QSet<QString> result;
    if (fnt) {
        result.insert(fnt->title());
        const QList<IVFunctionType *> nested = nestedFunctions(fnt);
        for (const IVFunctionType *function : nested) {
            result.insert(function->title());
        }
        return result;
    }
    for (const shared::Id &id : objectsOrder()) {
        const IVObject *object = getObject(id);
        if (isFunctionKind(object)) {
            result.insert(object->title());
        }
    }
    return result;
}

QSet<QStringList> IVModel::nestedFunctionPaths(const IVFunctionType *fnt) const
{
    QSet<QStringList> result;
    if (fnt) {
        result.insert(fnt->path());
        const QList<IVFunctionType *> nested = nestedFunctions(fnt);
        for (const IVFunctionType *function : nested) {
            result.insert(function->path());
        }
        return result;
    }
    for (const shared::Id &id : objectsOrder()) {
        const IVObject *object = getObject(id);
        if (isFunctionKind(object)) {
            result.insert(object->path());
        }
    }
    return result;
}

namespace {

const shared::PropertyTemplate *functionLanguageTemplate(const shared::PropertyTemplateConfig *config)
{
    if (!config) {
        return nullptr;
    }
    const IVFunction probe;
    return config->propertyTemplateForObject(&probe, meta::Props::token(meta::Props::Token::language));
}

} // namespace

QString IVModel::defaultFunctionLanguage() const
{
    const shared::PropertyTemplate *languageTemplate = functionLanguageTemplate(d->config);
    return languageTemplate ? languageTemplate->defaultValue().toString() : QString();
}

QStringList IVModel::availableFunctionLanguages() const
{
    const shared::PropertyTemplate *languageTemplate = functionLanguageTemplate(d->config);
    return languageTemplate ? languageTemplate->value().toStringList() : QStringList();
}

} // namespace ivm

namespace ivm {

namespace {

// The copy of \a original made earlier in \a result: an interface or interface group of the same
// title, kind and operation kind on a function of the same title. Interface groups carry no
// title, so their group name must match as well.
IVInterface *findCopy(const QList<IVObject *> &result, const IVInterface *original)
{
    const IVObject *originalFunction = original->parentObject();
    const QString functionTitle = originalFunction ? originalFunction->title() : QString();
    for (IVObject *candidate : result) {
        if (!candidate->isInterface() || candidate->type() != original->type()
                || candidate->title() != original->title()) {
            continue;
        }
        const IVObject *candidateFunction = candidate->parentObject();
        if (!candidateFunction || candidateFunction->title() != functionTitle) {
            continue;
        }
        auto iface = static_cast<IVInterface *>(candidate);
        if (iface->kind() != original->kind()
                || (original->isInterfaceGroup() && iface->groupName() != original->groupName())) {
            continue;
        }
        return iface;
    }
    return nullptr;
}

// The end point of a copied connection: the one read from the file while it is still pending,
// otherwise the living interface at that end.
IVConnection::EndPointInfo endPointFor(const IVConnection::EndPointInfo &delayed, const IVInterface *iface)
{
    if (delayed.isReady() || !iface) {
        return delayed;
    }
    IVConnection::EndPointInfo info;
    const IVFunctionType *function = iface->function();
    info.m_functionName = function ? function->title() : QString();
    info.m_interfaceName = iface->title();
    info.m_ifaceDirection = iface->direction();
    info.m_interfaceId = iface->id();
    return info;
}

// The children of a function in the order in which they are copied.
QList<IVObject *> childrenToClone(const IVFunctionType *function)
{
    QList<IVObject *> children;
    const QList<IVFunction *> functions = function->functions();
    for (IVFunction *child : functions) {
        children.append(child);
    }
    const QList<IVFunctionType *> types = function->functionTypes();
    for (IVFunctionType *child : types) {
        children.append(child);
    }
    const QList<IVInterface *> ifaces = function->allInterfaces();
    for (IVInterface *child : ifaces) {
        children.append(child);
    }
    const QList<IVConnectionGroup *> groups = function->connectionGroups();
    for (IVConnectionGroup *child : groups) {
        children.append(child);
    }
    const QList<IVConnection *> connections = function->connections();
    for (IVConnection *child : connections) {
        children.append(child);
    }
    // A grouped connection that the function lists too is copied once only.
    for (const IVConnectionGroup *group : groups) {
        const QList<QPointer<IVConnection>> grouped = group->groupedConnections();
        for (const QPointer<IVConnection> &connection : grouped) {
            if (connection && !children.contains(connection.data())) {
                children.append(connection.data());
            }
        }
    }
    const QList<IVComment *> comments = function->comments();
    for (IVComment *child : comments) {
        children.append(child);
    }
    return children;
}

} // namespace

void IVModel::clone(IVObject *object, QList<IVObject *> &result, CloneType type, IVFunctionType *parent,
        const QPointF &position) const
{
    if (!object || type == CloneType::NoClone) {
        return;
    }

    if (type == CloneType::Collect) {
        result.append(object);
        if (isFunctionKind(object)) {
            auto function = static_cast<IVFunctionType *>(object);
            const QList<IVObject *> children = childrenToClone(function);
            for (IVObject *child : children) {
                clone(child, result, type, function, QPointF());
            }
        }
        return;
    }

    const shared::Id id = type == CloneType::NewIds ? shared::createId() : object->id();
    if (getObject(id)) {
        return;
    }

    IVObject *copy = nullptr;
    IVConnectionGroup *joinedGroup = nullptr;
    switch (object->type()) {
    case IVObject::Type::Function:
        copy = new IVFunction(parent, id);
        break;
    case IVObject::Type::FunctionType:
        copy = new IVFunctionType(parent, id);
        break;
    case IVObject::Type::RequiredInterface:
    case IVObject::Type::ProvidedInterface: {
        IVInterface::CreationInfo info =
                IVInterface::CreationInfo::cloneIface(static_cast<IVInterface *>(object), parent);
        info.id = id;
        copy = IVInterface::createIface(info);
        break;
    }
    case IVObject::Type::Comment:
        copy = new IVComment(parent, id);
        break;
    case IVObject::Type::InterfaceGroup: {
        const IVInterface::CreationInfo info(nullptr, nullptr, QPointF(), IVInterface::InterfaceType::Required, id,
                {}, IVInterface::OperationKind::Sporadic, nullptr, QString(), IVInterface::CreationInfo::Policy::Init,
                nullptr);
        auto group = new IVInterfaceGroup(info);
        group->setGroupName(object->groupName());
        if (parent && parent->isFunction()) {
            parent->addChild(group);
        } else {
            group->setParentObject(parent);
        }
        const QList<QPointer<IVInterface>> members = static_cast<IVInterfaceGroup *>(object)->entities();
        for (const QPointer<IVInterface> &member : members) {
            if (IVInterface *memberCopy = member ? findCopy(result, member) : nullptr) {
                group->addEntity(memberCopy);
            }
        }
        copy = group;
        break;
    }
    case IVObject::Type::ConnectionGroup: {
        auto group = static_cast<IVConnectionGroup *>(object);
        IVInterfaceGroup *source = group->sourceInterfaceGroup();
        IVInterfaceGroup *target = group->targetInterfaceGroup();
        auto sourceCopy = qobject_cast<IVInterfaceGroup *>(source ? findCopy(result, source) : nullptr);
        auto targetCopy = qobject_cast<IVInterfaceGroup *>(target ? findCopy(result, target) : nullptr);
        if (!sourceCopy || !targetCopy) {
            return;
        }
        const QString name = group->groupName().isEmpty() ? group->title() : group->groupName();
        copy = new IVConnectionGroup(name, sourceCopy, targetCopy, {}, parent, id);
        break;
    }
    case IVObject::Type::Connection: {
        auto connection = static_cast<IVConnection *>(object);
        auto connectionCopy = new IVConnection(nullptr, nullptr, parent, id);
        connectionCopy->setDelayedStart(endPointFor(connection->delayedStart(), connection->sourceInterface()));
        connectionCopy->setDelayedEnd(endPointFor(connection->delayedEnd(), connection->targetInterface()));
        const QString groupName = connection->groupName();
        if (!groupName.isEmpty()) {
            for (IVObject *candidate : qAsConst(result)) {
                if (candidate->type() == IVObject::Type::ConnectionGroup && candidate->title() == groupName) {
                    joinedGroup = static_cast<IVConnectionGroup *>(candidate);
                    break;
                }
            }
        }
        copy = connectionCopy;
        break;
    }
    default:
        return;
    }

    if (parent) {
        parent->addChild(copy);
    }
    // Grouped after the registration, so that the group is its owner, as when read from a file.
    if (joinedGroup) {
        joinedGroup->addGroupedConnection(QPointer<IVConnection>(static_cast<IVConnection *>(copy)));
    }

    const QList<EntityAttribute> values = copy->sortedAttributesValues(object->entityAttributes());
    for (const EntityAttribute &value : values) {
        copy->setEntityAttribute(value);
    }
    const QHash<QString, EntityAttribute> external = extEntityAttributes(object->id());
    const QList<EntityAttribute> externalValues = copy->sortedAttributesValues(external);
    for (const EntityAttribute &value : externalValues) {
        copy->setEntityAttribute(value);
    }

    if (!position.isNull()) {
        QRectF rect = topohelp::geom::rect(object->coordinates());
        rect.moveTopLeft(position);
        copy->setCoordinates(topohelp::geom::coordinates(rect));
    }

    result.append(copy);

    if (isFunctionKind(object)) {
        auto copyFunction = static_cast<IVFunctionType *>(copy);
        const QList<IVObject *> children = childrenToClone(static_cast<IVFunctionType *>(object));
        for (IVObject *child : children) {
            clone(child, result, type, copyFunction, QPointF());
        }
    }
}

} // namespace ivm
