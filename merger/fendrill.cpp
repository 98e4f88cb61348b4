#include "merger/fendrill.h"

#include "merger/connectionindex.h"
#include "merger/heldobjectdisplacer.h"
#include "merger/interfaceviewfiles.h"
#include "merger/mergewalk.h"
#include "merger/runnotices.h"
#include "merger/savedconnection.h"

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

void shiftInterfaces(ivm::IVFunctionType *function, const QPointF &offset)
{
    const QList<ivm::IVInterface *> interfaces = function->interfaces();
    for (ivm::IVInterface *iface : interfaces) {
        const QPointF position = topohelp::geom::pos(iface->coordinates()) + offset;
        iface->setCoordinates(topohelp::geom::coordinates(position));
    }
}

// Interfaces without a position of their own take that of the replaced function's interface
// of the same id, else of the same direction and name.
void takeReplacedPositions(const ivm::IVFunctionType *replaced, ivm::IVFunctionType *replacing)
{
    const QList<ivm::IVInterface *> interfaces = replacing->interfaces();
    for (ivm::IVInterface *iface : interfaces) {
        if (!iface->coordinates().isEmpty()) {
            continue;
        }
        if (const ivm::IVInterface *old = SavedConnection::matchInterface(replaced, SavedEnd::of(iface))) {
            if (!old->coordinates().isEmpty()) {
                iface->setCoordinates(old->coordinates());
            }
        }
    }
}

QList<ivm::IVFunctionType *> allFunctions(const ivm::IVModel &model)
{
    return model.allObjectsByType<ivm::IVFunctionType>();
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

    SavedConnection::clearDroppedReports();
    HeldObjectDisplacer displacer;
    const HeldObjectDisplacer::Scope displacing(displacer);
    // Refused before either model changes.
    if (!checkIdClashes(target, sourceTopLevel) || !checkReplacedTypes(target, sourceTopLevel)
            || !checkNewFunctionNames(target, sourceTopLevel)) {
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
    displacer.restoreDisplacedConnections(target);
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
        if (const ivm::IVObject *parent = targetFunction->isNested() ? targetFunction->parentObject() : nullptr) {
            RunNotices::add(
                    tr("Function %1 moves from %2 to the top level").arg(sourceFunction->title(), parent->title()));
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
        entries.append(SavedConnection(connection));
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
    // A copy made without a layout stands where the function it replaces stood.
    const bool placed = !sourceFunction->coordinates().isEmpty();
    if (!placed) {
        takeReplacedPositions(targetFunction, sourceFunction);
    }

    instancesFollowReplacingType(target, targetFunction, sourceFunction);
    removeFunctionAndItsChildren(target, targetFunction);
    if (HeldObjectDisplacer *displacer = HeldObjectDisplacer::current()) {
        displacer->displaceHeldContent(target, sourceFunction, *this);
    }
    if (placed) {
        shiftInterfaces(sourceFunction, offset);
    }
    reparentRecursive(target, sourceFunction);
    sourceFunction->setCoordinates(
            topohelp::geom::coordinates(placed ? QRectF(targetRect.topLeft(), sourceRect.size()) : targetRect));
}

void Fendrill::removeFunctionAndItsChildren(ivm::IVModel &model, ivm::IVFunctionType *function)
{
    // A connection beside the function (inside its parent) would be written with an end that
    // is gone: it is made again after the merge where its ends still stand at one level, else
    // named. The top-level ones were saved and removed before; those inside leave with it.
    HeldObjectDisplacer *displacer = HeldObjectDisplacer::current();
    const QList<ivm::IVConnection *> connections = connectionsForFunction(model, function->id());
    for (ivm::IVConnection *connection : connections) {
        if (displacer && !isInside(connection, function)) {
            displacer->saveConnection(connection);
        }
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
    // The target's objects of the same ids have left before (HeldObjectDisplacer).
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
            entries.append(SavedConnection(connection));
            removeFromModel(source, connection);
        }

        if (HeldObjectDisplacer *displacer = HeldObjectDisplacer::current()) {
            displacer->displaceHeldContent(target, function, *this);
        }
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

bool Fendrill::checkReplacedTypes(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel)
{
    // An instance names its type: one whose type became a plain function would name nothing.
    const QList<ivm::IVFunction *> targetFunctions = target.allObjectsByType<ivm::IVFunction>();
    for (ivm::IVFunctionType *function : sourceTopLevel) {
        QList<ivm::IVObject *> moved { function };
        collectContentParentsFirst(function, moved);
        for (const ivm::IVObject *object : qAsConst(moved)) {
            const ivm::IVObject *held = target.getObject(object->id());
            if (!held || !held->isFunctionType() || !object->isFunction()) {
                continue;
            }
            for (const ivm::IVFunction *instance : targetFunctions) {
                if (instance->instanceOf() == held) {
                    shared::ErrorHub::addError(shared::ErrorItem::Error,
                            tr("Function type %1 is replaced by a function, but %2 is an instance of it")
                                    .arg(held->title(), instance->title()));
                    return false;
                }
            }
        }
    }
    return true;
}

bool Fendrill::checkNewFunctionNames(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel)
{
    // Names are unique in a view: the next read would connect only one of the two.
    QSet<shared::Id> leaving;
    for (const ivm::IVFunctionType *function : sourceTopLevel) {
        QList<ivm::IVObject *> moved { const_cast<ivm::IVFunctionType *>(function) };
        collectContentParentsFirst(function, moved);
        for (const ivm::IVObject *object : qAsConst(moved)) {
            leaving.insert(object->id());
        }
    }
    for (const ivm::IVFunctionType *function : sourceTopLevel) {
        if (target.getObject(function->id())) {
            continue; // replaces a function, whatever its name
        }
        const ivm::IVFunctionType *named = function->isFunctionType()
                ? static_cast<const ivm::IVFunctionType *>(target.getFunctionType(function->title(), Qt::CaseSensitive))
                : target.getFunction(function->title(), Qt::CaseSensitive);
        if (named && !leaving.contains(named->id())) {
            shared::ErrorHub::addError(shared::ErrorItem::Error,
                    tr("The source's new function %1 (%2) has the name of the target's function %3")
                            .arg(function->title(), function->id().toString(), named->id().toString()));
            return false;
        }
    }
    return true;
}

bool Fendrill::checkIdClashes(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel)
{
    for (ivm::IVFunctionType *function : sourceTopLevel) {
        QList<ivm::IVObject *> moved { function };
        collectContentParentsFirst(function, moved);
        for (const ivm::IVObject *object : qAsConst(moved)) {
            if (object != function) {
                if (HeldObjectDisplacer *displacer = HeldObjectDisplacer::current()) {
                    displacer->noteMovedContent(object->id());
                }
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

void Fendrill::restoreConnections(
        ivm::IVModel &target, QList<ivm::IVFunctionType *> &topLevel, ConnectionsMap connections)
{
    // No function moves while connections are made: the obstacles are the same for all.
    const topohelp::connection::ConnectionRouter router(obstaclesOf(topLevel));
    QHash<shared::Id, QList<ivm::IVFunctionType *>> topLevelById;
    for (ivm::IVFunctionType *function : qAsConst(topLevel)) {
        topLevelById[function->id()].append(function);
    }
    // Groups after all plain connections: a group gathers its members as they came back.
    for (const bool groups : { false, true }) {
        for (const SavedConnections &saved : qAsConst(connections)) {
            restoreSaved(target, router, topLevelById, saved, groups);
        }
    }
}

void Fendrill::restoreSaved(ivm::IVModel &target, const topohelp::connection::ConnectionRouter &router,
        const QHash<shared::Id, QList<ivm::IVFunctionType *>> &topLevelById, const SavedConnections &saved, bool groups)
{
    ivm::IVFunctionType *function = saved.function;
    for (const Entry &entry : saved.entries) {
        const bool fromHere = entry.source.functionId == function->id();
        if (entry.isGroup() != groups || (!fromHere && entry.target.functionId != function->id())) {
            continue;
        }
        const SavedEnd &far = fromHere ? entry.target : entry.source;
        const QList<ivm::IVFunctionType *> others = topLevelById.value(far.functionId);
        if (others.isEmpty()) {
            entry.reportDropped(tr("%1 is no longer a top-level function").arg(far.functionName));
            continue;
        }
        for (ivm::IVFunctionType *other : others) {
            entry.restore(target, fromHere ? function : other, fromHere ? other : function, nullptr, router);
        }
    }
}

void Fendrill::realizeConnection(ivm::IVModel &target, const QList<ivm::IVFunctionType *> &topLevel,
        ivm::IVFunctionType *sourceFunction, const QString &sourceIfaceName, ivm::IVFunctionType *targetFunction,
        const QString &targetIfaceName)
{
    ivm::IVInterface *sourceIface = sourceFunction->getInterfaceByName(sourceIfaceName, Qt::CaseInsensitive);
    ivm::IVInterface *targetIface = targetFunction->getInterfaceByName(targetIfaceName, Qt::CaseInsensitive);
    if (!sourceIface || !targetIface) {
        return;
    }
    const topohelp::connection::ConnectionRouter router(obstaclesOf(topLevel));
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

} // namespace fendrill
