#include "merger/fendrill.h"

#include "merger/interfaceviewfiles.h"

#include "ivmodel/ivarchetypelibraryreference.h"
#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivarchetypereference.h"
#include "ivmodel/ivcomment.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivconnectionlayertype.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"

#include "geometry/connection.h"
#include "geometry/geometry.h"

#include "entitycore/errorhub.h"
#include "entitycore/vemodel.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace fendrill {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("fendrill::Fendrill", text);
}

// Removed objects are no longer owned by anybody; the model keeps them until it dies.
void removeFromModel(ivm::IVModel &model, ivm::IVObject *object)
{
    if (model.removeObject(object) && !object->parent()) {
        object->setParent(&model);
    }
}

// Every object below the function, deepest first.
void collectDescendants(const ivm::IVFunctionType *function, QList<ivm::IVObject *> &result)
{
    const QList<ivm::IVObject *> children = function->children();
    for (ivm::IVObject *child : children) {
        if (auto nested = qobject_cast<const ivm::IVFunctionType *>(child)) {
            collectDescendants(nested, result);
        }
        result.append(child);
    }
}

// Every object inside the function, each before what it holds, grouped connections included.
void collectContentParentsFirst(const ivm::IVFunctionType *function, QList<ivm::IVObject *> &result)
{
    const QList<ivm::IVObject *> children = function->children();
    for (ivm::IVObject *child : children) {
        result.append(child);
        if (auto nested = qobject_cast<const ivm::IVFunctionType *>(child)) {
            collectContentParentsFirst(nested, result);
        } else if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(child)) {
            const QList<QPointer<ivm::IVConnection>> grouped = group->groupedConnections();
            for (const QPointer<ivm::IVConnection> &connection : grouped) {
                if (connection) {
                    result.append(connection);
                }
            }
        }
    }
}

// Objects that may stand in each other's place: a function and a function type, or two
// interfaces of either direction; anything else only in the place of its own kind.
int kindOf(const ivm::IVObject *object)
{
    switch (object->type()) {
    case ivm::IVObject::Type::FunctionType:
        return int(ivm::IVObject::Type::Function);
    case ivm::IVObject::Type::ProvidedInterface:
        return int(ivm::IVObject::Type::RequiredInterface);
    default:
        return int(object->type());
    }
}

bool isInside(const ivm::IVObject *object, const ivm::IVObject *container)
{
    for (const ivm::IVObject *owner = object->parentObject(); owner; owner = owner->parentObject()) {
        if (owner == container) {
            return true;
        }
    }
    return false;
}

// An instance names its type by title: one left naming the replaced title would lose its type
// when the file is read again.
void instancesFollowReplacingType(
        ivm::IVModel &target, const ivm::IVFunctionType *replaced, const ivm::IVFunctionType *replacing)
{
    if (!replaced->isFunctionType() || !replacing->isFunctionType() || replaced->title() == replacing->title()) {
        return;
    }
    const QList<ivm::IVFunction *> functions = target.allObjectsByType<ivm::IVFunction>();
    for (ivm::IVFunction *instance : functions) {
        if (instance->instanceOf() == replaced) {
            instance->setEntityAttribute(
                    ivm::meta::Props::token(ivm::meta::Props::Token::instance_of), replacing->title());
        }
    }
}

QRectF functionRect(const ivm::IVObject *object)
{
    return topohelp::geom::rect(object->coordinates());
}

// The connection's two ends as saved: function id and interface name of each.
Fendrill::Entry entryOf(const ivm::IVConnection *connection)
{
    const ivm::IVFunctionType *sourceFn = connection->source();
    const ivm::IVFunctionType *targetFn = connection->target();
    return { { sourceFn ? sourceFn->id() : shared::Id(), connection->sourceInterfaceName() },
        { targetFn ? targetFn->id() : shared::Id(), connection->targetInterfaceName() } };
}

void shiftInterfaces(ivm::IVFunctionType *function, const QPointF &offset)
{
    const QList<ivm::IVInterface *> interfaces = function->interfaces();
    for (ivm::IVInterface *iface : interfaces) {
        const QPointF position = topohelp::geom::pos(iface->coordinates()) + offset;
        iface->setCoordinates(topohelp::geom::coordinates(position));
    }
}

QList<ivm::IVFunctionType *> allFunctions(const ivm::IVModel &model)
{
    return model.allObjectsByType<ivm::IVFunctionType>();
}

/*
  The connections of each function of a model, in the model's order, made once per merge: asking
  the model scans every object, once per replaced or added function. Connections removed since
  are skipped; none is added before the merge stops asking.
 */
class ConnectionIndex
{
public:
    explicit ConnectionIndex(const ivm::IVModel &model)
        : m_model(model)
    {
        const QList<ivm::IVConnection *> connections = model.allObjectsByType<ivm::IVConnection>();
        for (ivm::IVConnection *connection : connections) {
            const ivm::IVFunctionType *source = connection->source();
            const ivm::IVFunctionType *target = connection->target();
            if (source) {
                m_byFunction[source->id()].append(connection);
            }
            if (target && target != source) {
                m_byFunction[target->id()].append(connection);
            }
        }
    }

    const ivm::IVModel &model() const { return m_model; }

    QList<ivm::IVConnection *> connectionsForFunction(const shared::Id &id) const
    {
        QList<ivm::IVConnection *> result;
        const QList<ivm::IVConnection *> listed = m_byFunction.value(id);
        for (ivm::IVConnection *connection : listed) {
            if (m_model.getObject(connection->id()) == connection) {
                result.append(connection);
            }
        }
        return result;
    }

private:
    const ivm::IVModel &m_model;
    QHash<shared::Id, QList<ivm::IVConnection *>> m_byFunction;
};

// The indexes of the merge under way; outside a merge the models are asked directly.
const ConnectionIndex *s_targetIndex = nullptr;
const ConnectionIndex *s_sourceIndex = nullptr;

QList<ivm::IVConnection *> connectionsForFunction(const ivm::IVModel &model, const shared::Id &id)
{
    for (const ConnectionIndex *index : { s_targetIndex, s_sourceIndex }) {
        if (index && &index->model() == &model) {
            return index->connectionsForFunction(id);
        }
    }
    return model.getConnectionsForFunction(id);
}

class IndexScope
{
public:
    IndexScope(const ivm::IVModel &target, const ivm::IVModel &source)
        : m_target(target)
        , m_source(source)
    {
        s_targetIndex = &m_target;
        s_sourceIndex = &m_source;
    }
    ~IndexScope()
    {
        s_targetIndex = nullptr;
        s_sourceIndex = nullptr;
    }

private:
    ConnectionIndex m_target;
    ConnectionIndex m_source;
};

QList<QRectF> obstaclesOf(const QList<ivm::IVFunctionType *> &functions)
{
    QList<QRectF> obstacles;
    obstacles.reserve(functions.size());
    for (const ivm::IVFunctionType *function : functions) {
        obstacles.append(functionRect(function));
    }
    return obstacles;
}

// Re-creates one connection between the named interfaces, routed around the router's obstacles.
void addRoutedConnection(ivm::IVModel &target, const topohelp::connection::ConnectionRouter &router,
        ivm::IVFunctionType *sourceFunction, const QString &sourceIfaceName, ivm::IVFunctionType *targetFunction,
        const QString &targetIfaceName)
{
    ivm::IVInterface *sourceIface = sourceFunction->getInterfaceByName(sourceIfaceName, Qt::CaseInsensitive);
    ivm::IVInterface *targetIface = targetFunction->getInterfaceByName(targetIfaceName, Qt::CaseInsensitive);
    if (!sourceIface || !targetIface) {
        return;
    }

    const QList<QPointF> route =
            router.path(functionRect(sourceFunction), topohelp::geom::pos(sourceIface->coordinates()),
                    functionRect(targetFunction), topohelp::geom::pos(targetIface->coordinates()));

    // Owned by the target model once added.
    auto connection = new ivm::IVConnection(sourceIface, targetIface, nullptr, shared::InvalidId);
    if (!target.addObject(connection)) {
        delete connection;
        return;
    }
    connection->setCoordinates(topohelp::geom::coordinates(route));
}

} // namespace

Fendrill::Fendrill() = default;

Fendrill::~Fendrill() = default;

bool Fendrill::mergeInterfaceViews(const QString &targetFileName, const QString &sourceFileName)
{
    return InterfaceViewFiles::mergeFiles(targetFileName, sourceFileName,
            [this](ivm::IVModel &target, ivm::IVModel &source, const DocumentOrder &sourceOrder) {
                return mergeInterfaceViews(target, source, sourceOrder);
            });
}

bool Fendrill::parseInterfaceView(ivm::IVModel *model, const QString &fileName)
{
    return InterfaceViewFiles::read(model, fileName);
}

bool Fendrill::saveInterfaceView(ivm::IVModel *model, const QString &fileName)
{
    return InterfaceViewFiles::write(model, fileName, QVariantMap());
}

bool Fendrill::mergeInterfaceViews(ivm::IVModel &target, ivm::IVModel &source)
{
    return mergeInterfaceViews(target, source, DocumentOrder());
}

bool Fendrill::mergeInterfaceViews(ivm::IVModel &target, ivm::IVModel &source, const DocumentOrder &sourceOrder)
{
    QList<ivm::IVFunctionType *> sourceAll = allFunctions(source);
    if (sourceAll.isEmpty()) {
        shared::ErrorHub::addError(
                shared::ErrorItem::Error, tr("Source Interface View file does not contain any functions"));
        return false;
    }

    QList<ivm::IVFunctionType *> targetAll = allFunctions(target);
    QList<ivm::IVFunctionType *> targetTopLevel;
    collectTopLevelFunctions(targetAll, targetTopLevel);
    QList<ivm::IVFunctionType *> sourceTopLevel;
    collectTopLevelFunctions(sourceAll, sourceTopLevel);

    m_movedContentIds.clear();
    m_displacedConnections.clear();
    // Refused before either model changes.
    if (!checkIdClashes(target, sourceTopLevel)) {
        return false;
    }

    ConnectionsMap connections;
    MergedSet merged;
    const IndexScope indexes(target, source);
    // Functions the order does not know keep the model's order, after those it knows.
    QList<ivm::IVFunctionType *> inDocumentOrder = sourceTopLevel;
    std::stable_sort(inDocumentOrder.begin(), inDocumentOrder.end(),
            [&sourceOrder](const ivm::IVFunctionType *lhs, const ivm::IVFunctionType *rhs) {
                return sourceOrder.value(lhs->id(), std::numeric_limits<int>::max())
                        < sourceOrder.value(rhs->id(), std::numeric_limits<int>::max());
            });
    QHash<const ivm::IVFunctionType *, int> documentOrder;
    for (const ivm::IVFunctionType *function : qAsConst(inDocumentOrder)) {
        documentOrder.insert(function, documentOrder.size());
    }
    mergeFunctions(target, source, sourceTopLevel, targetAll, connections, merged);
    addNewFunctions(target, source, inDocumentOrder, targetTopLevel, connections, merged);
    carryOverLayers(target, source, sourceTopLevel);
    carryOverLibraryReferences(target, source, sourceTopLevel);
    // Connections are made again function by function in the source file's order, whatever the
    // order of replacing and placing was.
    std::stable_sort(connections.begin(), connections.end(),
            [&documentOrder](const SavedConnections &lhs, const SavedConnections &rhs) {
                return documentOrder.value(lhs.function) < documentOrder.value(rhs.function);
            });

    targetAll = allFunctions(target);
    targetTopLevel.clear();
    collectTopLevelFunctions(targetAll, targetTopLevel);
    restoreConnections(target, targetTopLevel, connections);
    restoreDisplacedConnections(target);
    m_movedContentIds.clear();
    m_displacedConnections.clear();
    return true;
}

void Fendrill::collectTopLevelFunctions(
        QList<ivm::IVFunctionType *> &allFunctions, QList<ivm::IVFunctionType *> &topLevelFunctions)
{
    for (ivm::IVFunctionType *function : qAsConst(allFunctions)) {
        if (!function->isNested()) {
            topLevelFunctions.append(function);
        }
    }
}

void Fendrill::mergeFunctions(ivm::IVModel &target, ivm::IVModel &source, QList<ivm::IVFunctionType *> &sourceTopLevel,
        QList<ivm::IVFunctionType *> &targetAll, ConnectionsMap &connections, MergedSet &merged)
{
    // Only membership is ever asked: a top-level source function is kept when some target
    // function has another id.
    QSet<shared::Id> targetIds;
    for (const ivm::IVFunctionType *function : qAsConst(targetAll)) {
        targetIds.insert(function->id());
    }
    QSet<shared::Id> keep;
    for (const ivm::IVFunctionType *function : qAsConst(sourceTopLevel)) {
        if (!function->isNested()
                && (targetIds.size() > 1 || (targetIds.size() == 1 && !targetIds.contains(function->id())))) {
            keep.insert(function->id());
        }
    }

    QHash<shared::Id, ivm::IVFunctionType *> targetById;
    for (ivm::IVFunctionType *function : qAsConst(targetAll)) {
        targetById.insert(function->id(), function);
    }
    for (ivm::IVFunctionType *sourceFunction : qAsConst(sourceTopLevel)) {
        ivm::IVFunctionType *targetFunction = targetById.value(sourceFunction->id());
        if (!targetFunction) {
            continue;
        }
        QList<Entry> entries;
        replaceFunction(target, source, targetFunction, sourceFunction, entries, keep);
        auto saved = std::find_if(connections.begin(), connections.end(),
                [sourceFunction](const SavedConnections &item) { return item.function == sourceFunction; });
        if (saved != connections.end()) {
            saved->entries = entries;
        } else {
            connections.append({ sourceFunction, entries });
        }
        merged.insert(sourceFunction);
    }
}

void Fendrill::replaceFunction(ivm::IVModel &target, ivm::IVModel &source, ivm::IVFunctionType *targetFunction,
        ivm::IVFunctionType *sourceFunction, QList<Entry> &entries, const QSet<shared::Id> &keep)
{
    const QList<ivm::IVConnection *> targetConnections = connectionsForFunction(target, targetFunction->id());
    for (ivm::IVConnection *connection : targetConnections) {
        if (connection->isNested()) {
            continue;
        }
        entries.append(entryOf(connection));
        removeFromModel(target, connection);
    }

    const QList<ivm::IVConnection *> sourceConnections = connectionsForFunction(source, sourceFunction->id());
    for (ivm::IVConnection *connection : sourceConnections) {
        const bool sourceKept = connection->source() && keep.contains(connection->source()->id());
        const bool targetKept = connection->target() && keep.contains(connection->target()->id());
        if (!connection->isNested() && !sourceKept && !targetKept) {
            removeFromModel(source, connection);
        }
    }

    const QRectF targetRect = functionRect(targetFunction);
    const QRectF sourceRect = functionRect(sourceFunction);
    const QPointF offset = targetRect.topLeft() - sourceRect.topLeft();

    instancesFollowReplacingType(target, targetFunction, sourceFunction);
    removeFunctionAndItsChildren(target, targetFunction);
    displaceHeldContent(target, sourceFunction);
    shiftInterfaces(sourceFunction, offset);
    reparentRecursive(target, sourceFunction);
    sourceFunction->setCoordinates(topohelp::geom::coordinates(QRectF(targetRect.topLeft(), sourceRect.size())));
}

void Fendrill::removeFunctionAndItsChildren(ivm::IVModel &model, ivm::IVFunctionType *function)
{
    // A connection beside the function (inside its parent) would be written with an end that
    // is gone; the top-level ones were saved and removed before.
    const QList<ivm::IVConnection *> connections = connectionsForFunction(model, function->id());
    for (ivm::IVConnection *connection : connections) {
        removeFromModel(model, connection);
    }
    // The whole content leaves: what stayed registered would be written as top-level elements.
    QList<ivm::IVObject *> descendants;
    collectDescendants(function, descendants);
    for (ivm::IVObject *object : qAsConst(descendants)) {
        removeFromModel(model, object);
    }
    removeFromModel(model, function);
}

void Fendrill::reparentRecursive(ivm::IVModel &model, ivm::IVObject *object)
{
    if (object->isFunctionType()) {
        const QList<ivm::IVObject *> children = static_cast<ivm::IVFunctionType *>(object)->children();
        for (ivm::IVObject *child : children) {
            reparentRecursive(model, child);
        }
    }
    // The target's objects of the same ids have left before (displaceHeldContent).
    model.addObject(object);
}

void Fendrill::addNewFunctions(ivm::IVModel &target, ivm::IVModel &source, QList<ivm::IVFunctionType *> &sourceTopLevel,
        QList<ivm::IVFunctionType *> &targetTopLevel, ConnectionsMap &connections, MergedSet &merged)
{
    static constexpr qreal kGap = 300.0;
    qreal maxRight = 0.0;
    qreal minTop = 0.0;
    const auto extend = [&maxRight, &minTop](const ivm::IVObject *object) {
        const QString text = object->entityAttributeValue(QStringLiteral("Korvo::coordinates")).toString();
        const QRectF rect = topohelp::geom::rect(shared::VEObject::coordinatesFromString(text));
        maxRight = std::max(maxRight, rect.right());
        minTop = std::min(minTop, rect.top());
    };
    if (!targetTopLevel.isEmpty()) {
        maxRight = std::numeric_limits<qreal>::min();
        minTop = std::numeric_limits<qreal>::max();
        for (const ivm::IVFunctionType *function : qAsConst(targetTopLevel)) {
            extend(function);
        }
        if (maxRight == std::numeric_limits<qreal>::min()) {
            maxRight = 0.0;
        }
        if (minTop == std::numeric_limits<qreal>::max()) {
            minTop = 0.0;
        }
    }
    const QList<ivm::IVComment *> comments = target.allObjectsByType<ivm::IVComment>();
    for (const ivm::IVComment *comment : comments) {
        extend(comment);
    }

    // Stable: functions with equal left edges keep the source's order, so runs agree. Each left
    // edge is read once, not per comparison.
    std::vector<std::pair<qreal, ivm::IVFunctionType *>> byLeft;
    byLeft.reserve(size_t(sourceTopLevel.size()));
    for (ivm::IVFunctionType *function : qAsConst(sourceTopLevel)) {
        byLeft.emplace_back(functionRect(function).left(), function);
    }
    std::stable_sort(
            byLeft.begin(), byLeft.end(), [](const auto &lhs, const auto &rhs) { return lhs.first < rhs.first; });
    for (int i = 0; i < sourceTopLevel.size(); ++i) {
        sourceTopLevel[i] = byLeft[size_t(i)].second;
    }

    for (ivm::IVFunctionType *function : qAsConst(sourceTopLevel)) {
        if (merged.contains(function)) {
            continue;
        }
        QList<Entry> entries;
        const QList<ivm::IVConnection *> sourceConnections = connectionsForFunction(source, function->id());
        for (ivm::IVConnection *connection : sourceConnections) {
            if (connection->isNested()) {
                continue;
            }
            entries.append(entryOf(connection));
            removeFromModel(source, connection);
        }

        displaceHeldContent(target, function);
        reparentRecursive(target, function);

        const QRectF rect = functionRect(function);
        const qreal x = maxRight + kGap;
        shiftInterfaces(function, QPointF(x - rect.left(), minTop - rect.top()));
        function->setCoordinates(topohelp::geom::coordinates(QRectF(QPointF(x, minTop), rect.size())));
        maxRight = maxRight + kGap + rect.width();

        connections.append({ function, entries });
    }
}

void Fendrill::carryOverLayers(
        ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions)
{
    QSet<QString> known;
    const QList<ivm::IVConnectionLayerType *> targetLayers = target.allObjectsByType<ivm::IVConnectionLayerType>();
    for (const ivm::IVConnectionLayerType *layer : targetLayers) {
        known.insert(layer->title());
    }
    // By name: the source's last layer of each name, as the reader keeps it.
    QHash<QString, ivm::IVConnectionLayerType *> sourceLayers;
    const QList<ivm::IVConnectionLayerType *> allSourceLayers = source.allObjectsByType<ivm::IVConnectionLayerType>();
    for (ivm::IVConnectionLayerType *layer : allSourceLayers) {
        sourceLayers.insert(layer->title(), layer);
    }
    if (sourceLayers.isEmpty()) {
        return;
    }

    // In the order the moved interfaces name them, so that runs agree.
    const auto carry = [&](const ivm::IVInterface *iface) {
        const QString name = iface->layerName();
        if (name.isEmpty() || known.contains(name)) {
            return;
        }
        known.insert(name);
        // Stays owned by the source model, as the moved functions do.
        if (ivm::IVConnectionLayerType *layer = sourceLayers.value(name)) {
            target.addObject(layer);
        }
    };
    for (const ivm::IVFunctionType *function : movedFunctions) {
        QList<ivm::IVObject *> content;
        collectDescendants(function, content);
        for (const ivm::IVObject *object : qAsConst(content)) {
            if (auto iface = qobject_cast<const ivm::IVInterface *>(object)) {
                carry(iface);
            }
        }
    }
}

void Fendrill::carryOverLibraryReferences(
        ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions)
{
    QSet<QString> known;
    const auto targetReferences = target.allObjectsByType<ivm::IVArchetypeLibraryReference>();
    for (const ivm::IVArchetypeLibraryReference *reference : targetReferences) {
        known.insert(reference->getLibraryName());
    }
    // By name: the source's last reference of each name.
    QHash<QString, ivm::IVArchetypeLibraryReference *> sourceReferences;
    const auto allSourceReferences = source.allObjectsByType<ivm::IVArchetypeLibraryReference>();
    for (ivm::IVArchetypeLibraryReference *reference : allSourceReferences) {
        sourceReferences.insert(reference->getLibraryName(), reference);
    }
    if (sourceReferences.isEmpty()) {
        return;
    }

    // In the order the moved functions name them, so that runs agree.
    for (const ivm::IVFunctionType *function : movedFunctions) {
        QList<ivm::IVObject *> content;
        collectContentParentsFirst(function, content);
        for (const ivm::IVObject *object : qAsConst(content)) {
            auto reference = qobject_cast<const ivm::IVArchetypeReference *>(object);
            if (!reference || reference->getLibraryName().isEmpty() || known.contains(reference->getLibraryName())) {
                continue;
            }
            known.insert(reference->getLibraryName());
            // Stays owned by the source model, as the moved functions do.
            if (ivm::IVArchetypeLibraryReference *carried = sourceReferences.value(reference->getLibraryName())) {
                target.addObject(carried);
            }
        }
    }
}

bool Fendrill::checkIdClashes(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel)
{
    for (ivm::IVFunctionType *function : sourceTopLevel) {
        QList<ivm::IVObject *> moved { function };
        collectContentParentsFirst(function, moved);
        for (const ivm::IVObject *object : qAsConst(moved)) {
            if (object != function) {
                m_movedContentIds.insert(object->id());
            }
            const ivm::IVObject *held = target.getObject(object->id());
            if (held && kindOf(held) != kindOf(object)) {
                shared::ErrorHub::addError(shared::ErrorItem::Error,
                        tr("The id %1 is held by a %2 in the source and by a %3 in the target")
                                .arg(object->id().toString(), ivm::IVObject::typeToString(object->type()),
                                        ivm::IVObject::typeToString(held->type())));
                return false;
            }
        }
    }
    return true;
}

void Fendrill::displaceHeldContent(ivm::IVModel &target, ivm::IVFunctionType *movedFunction)
{
    // Outer objects first: what leaves with an outer one is not looked at again.
    QList<ivm::IVObject *> content;
    collectContentParentsFirst(movedFunction, content);
    for (ivm::IVObject *moved : qAsConst(content)) {
        ivm::IVObject *held = target.getObject(moved->id());
        if (held && held != moved) {
            displaceObject(target, held, moved);
        }
    }
}

void Fendrill::displaceObject(ivm::IVModel &target, ivm::IVObject *held, ivm::IVObject *moved)
{
    // A moved connection of the same id takes the place of a saved one.
    const auto keepsItsPlace = [this](const ivm::IVConnection *connection) {
        return !m_movedContentIds.contains(connection->id());
    };
    if (auto function = qobject_cast<ivm::IVFunctionType *>(held)) {
        const QList<ivm::IVConnection *> connections = connectionsForFunction(target, function->id());
        for (const ivm::IVConnection *connection : connections) {
            // Connections inside the function leave with it.
            if (!isInside(connection, function) && keepsItsPlace(connection)) {
                m_displacedConnections.append(entryOf(connection));
            }
        }
        instancesFollowReplacingType(target, function, static_cast<ivm::IVFunctionType *>(moved));
        removeFunctionAndItsChildren(target, function);
        return;
    }
    if (auto iface = qobject_cast<ivm::IVInterface *>(held)) {
        // The saved end moves to the moved interface, on the function that holds it.
        const ivm::IVObject *movedOwner = moved->parentObject();
        const End movedEnd { movedOwner ? movedOwner->id() : shared::Id(), moved->title() };
        const ivm::IVObject *owner = iface->parentObject();
        const QList<ivm::IVConnection *> connections =
                owner ? connectionsForFunction(target, owner->id()) : QList<ivm::IVConnection *>();
        for (ivm::IVConnection *connection : connections) {
            if (connection->sourceInterface() != iface && connection->targetInterface() != iface) {
                continue;
            }
            if (keepsItsPlace(connection)) {
                Entry entry = entryOf(connection);
                if (connection->sourceInterface() == iface) {
                    entry.first = movedEnd;
                }
                if (connection->targetInterface() == iface) {
                    entry.second = movedEnd;
                }
                m_displacedConnections.append(entry);
            }
            // A group that stays would still write it.
            if (auto group = qobject_cast<ivm::IVConnectionGroup *>(connection->parentObject())) {
                group->removeConnection(connection);
            }
            removeFromModel(target, connection);
        }
    }
    removeFromModel(target, held);
}

void Fendrill::restoreDisplacedConnections(ivm::IVModel &target)
{
    if (m_displacedConnections.isEmpty()) {
        return;
    }
    // Every function of the merged view by id, also those that only their parent lists.
    QHash<shared::Id, ivm::IVFunctionType *> functions;
    QList<ivm::IVFunctionType *> topLevel;
    QList<ivm::IVFunctionType *> all = allFunctions(target);
    collectTopLevelFunctions(all, topLevel);
    for (ivm::IVFunctionType *function : qAsConst(topLevel)) {
        functions.insert(function->id(), function);
        QList<ivm::IVObject *> content;
        collectContentParentsFirst(function, content);
        for (ivm::IVObject *object : qAsConst(content)) {
            if (auto nested = qobject_cast<ivm::IVFunctionType *>(object)) {
                functions.insert(nested->id(), nested);
            }
        }
    }
    const topohelp::connection::ConnectionRouter topLevelRouter(obstaclesOf(topLevel));

    for (const Entry &entry : qAsConst(m_displacedConnections)) {
        ivm::IVFunctionType *from = functions.value(entry.first.first);
        ivm::IVFunctionType *to = functions.value(entry.second.first);
        if (!from || !to) {
            continue;
        }
        // Written inside the function that holds both ends, or that is one end and holds the
        // other; ends further apart cannot be connected.
        ivm::IVObject *fromOwner = from->parentObject();
        ivm::IVObject *toOwner = to->parentObject();
        ivm::IVObject *owner = nullptr;
        if (fromOwner == toOwner) {
            owner = fromOwner;
        } else if (fromOwner == to || toOwner == from) {
            owner = fromOwner == to ? to : from;
        } else {
            continue;
        }
        auto ownerFunction = qobject_cast<ivm::IVFunctionType *>(owner);
        if (!ownerFunction) {
            addRoutedConnection(target, topLevelRouter, from, entry.first.second, to, entry.second.second);
            continue;
        }
        ivm::IVInterface *fromIface = from->getInterfaceByName(entry.first.second, Qt::CaseInsensitive);
        ivm::IVInterface *toIface = to->getInterfaceByName(entry.second.second, Qt::CaseInsensitive);
        if (!fromIface || !toIface) {
            continue;
        }
        QList<ivm::IVFunctionType *> siblings = ownerFunction->functionTypes();
        for (ivm::IVFunction *nested : ownerFunction->functions()) {
            siblings.append(nested);
        }
        const topohelp::connection::ConnectionRouter router(obstaclesOf(siblings));
        const QList<QPointF> route = router.path(functionRect(from), topohelp::geom::pos(fromIface->coordinates()),
                functionRect(to), topohelp::geom::pos(toIface->coordinates()));
        // Owned by the function that holds it; listed by the target only where that function is.
        auto connection = new ivm::IVConnection(fromIface, toIface, nullptr, shared::InvalidId);
        ownerFunction->addChild(connection);
        if (target.getObject(ownerFunction->id()) == ownerFunction) {
            target.addObject(connection);
        }
        connection->setCoordinates(topohelp::geom::coordinates(route));
    }
}

void Fendrill::restoreConnections(
        ivm::IVModel &target, QList<ivm::IVFunctionType *> &topLevel, ConnectionsMap connections)
{
    // No function moves while connections are made: the obstacles are the same for all.
    const topohelp::connection::ConnectionRouter router(obstaclesOf(topLevel));
    QHash<shared::Id, QList<ivm::IVFunctionType *>> topLevelById;
    for (ivm::IVFunctionType *function : qAsConst(topLevel)) {
        topLevelById[function->id()].append(function);
    }
    for (const SavedConnections &saved : qAsConst(connections)) {
        ivm::IVFunctionType *function = saved.function;
        for (const Entry &entry : saved.entries) {
            if (entry.first.first == function->id()) {
                const QList<ivm::IVFunctionType *> others = topLevelById.value(entry.second.first);
                for (ivm::IVFunctionType *other : others) {
                    addRoutedConnection(target, router, function, entry.first.second, other, entry.second.second);
                }
            } else if (entry.second.first == function->id()) {
                const QList<ivm::IVFunctionType *> others = topLevelById.value(entry.first.first);
                for (ivm::IVFunctionType *other : others) {
                    addRoutedConnection(target, router, other, entry.first.second, function, entry.second.second);
                }
            }
        }
    }
}

void Fendrill::realizeConnection(ivm::IVModel &target, const QList<ivm::IVFunctionType *> &topLevel,
        ivm::IVFunctionType *sourceFunction, const QString &sourceIfaceName, ivm::IVFunctionType *targetFunction,
        const QString &targetIfaceName)
{
    addRoutedConnection(target, topohelp::connection::ConnectionRouter(obstaclesOf(topLevel)), sourceFunction,
            sourceIfaceName, targetFunction, targetIfaceName);
}

} // namespace fendrill
