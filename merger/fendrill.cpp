#include "merger/fendrill.h"

#include "merger/connectionsbetweencopies.h"
#include "merger/groupnames.h"
#include "merger/heldobjectdisplacer.h"
#include "merger/interfaceviewfiles.h"
#include "merger/mergecheck.h"
#include "merger/mergerun.h"
#include "merger/mergewalk.h"
#include "merger/mirroredcallers.h"
#include "merger/movedcontent.h"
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
#include <QVector>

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

// With placedOnly, those without a position of their own stay without.
void shiftInterfaces(ivm::IVFunctionType *function, const QPointF &offset, bool placedOnly = false)
{
    const QList<ivm::IVInterface *> interfaces = function->interfaces();
    for (ivm::IVInterface *iface : interfaces) {
        if (placedOnly && iface->coordinates().isEmpty()) {
            continue;
        }
        const QPointF position = topohelp::geom::pos(iface->coordinates()) + offset;
        iface->setCoordinates(topohelp::geom::coordinates(position));
    }
}

void alignInterfaces(ivm::IVFunctionType *function)
{
    const QList<ivm::IVInterface *> interfaces = function->interfaces();
    for (ivm::IVInterface *iface : interfaces) {
        iface->alignToParentFunction();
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

// The objects inside a moved function: a target connection of the same id as one of them is
// replaced, not made again.
void noteContentOfMoved(HeldObjectDisplacer &displacer, const ivm::IVFunctionType *function)
{
    QList<ivm::IVObject *> content;
    collectContentParentsFirst(function, content);
    for (const ivm::IVObject *object : qAsConst(content)) {
        displacer.noteMovedContent(object->id());
    }
}

// The run a step works in: the one given, else one of its own, which the step finishes before
// it returns, so that a step called alone does what it does within a merge.
class StepRun
{
public:
    explicit StepRun(MergeRun *given)
        : m_own(given ? nullptr : std::make_unique<MergeRun>())
        , m_run(given ? *given : *m_own)
    {
    }

    MergeRun &run() { return m_run; }
    MergeRun *operator->() { return &m_run; }
    bool isOwn() const { return m_own != nullptr; }

    // The connections the step took out beside what it moved or removed come back where their
    // ends still stand at one level, else are named.
    void finish(ivm::IVModel &target)
    {
        if (m_own) {
            m_run.displacer().restoreDisplacedConnections(target, m_run);
        }
    }

private:
    std::unique_ptr<MergeRun> m_own;
    MergeRun &m_run;
};

// A step called alone notes what it moves itself; within a merge the merge has noted it before.
void noteContentOfMovedInOwnRun(StepRun &step, const QList<ivm::IVFunctionType *> &functions)
{
    if (step.isOwn()) {
        for (const ivm::IVFunctionType *function : functions) {
            noteContentOfMoved(step->displacer(), function);
        }
    }
}

} // namespace

Fendrill::Fendrill() = default;

Fendrill::~Fendrill() = default;

bool Fendrill::mergeInterfaceViews(const QString &targetFileName, const QString &sourceFileName, MergeRun *run)
{
    StepRun step(run);
    // Reading the source names what it cannot carry, before the merge does.
    step->notices().clear();
    MergeRun &within = step.run();
    return InterfaceViewFiles::mergeFiles(
            targetFileName, sourceFileName,
            [this, &within](ivm::IVModel &target, ivm::IVModel &source, const DocumentOrder &sourceOrder) {
                return mergeInterfaceViews(target, source, sourceOrder, &within);
            },
            within);
}

bool Fendrill::parseInterfaceView(ivm::IVModel *model, const QString &fileName, MergeRun *run)
{
    StepRun step(run);
    ViewReadDetails details;
    details.notices = &step->notices();
    return InterfaceViewFiles::read(model, fileName, details);
}

bool Fendrill::saveInterfaceView(ivm::IVModel *model, const QString &fileName, MergeRun *run)
{
    StepRun step(run);
    return InterfaceViewFiles::write(model, fileName, QVariantMap(), std::function<bool()>(), QStringList(),
            InterfaceViewFiles::FunctionOrder(), &step->notices());
}

bool Fendrill::mergeInterfaceViews(ivm::IVModel &target, ivm::IVModel &source, MergeRun *run)
{
    StepRun step(run);
    step->notices().clearDropped();
    return mergeInterfaceViews(target, source, DocumentOrder(), &step.run());
}

bool Fendrill::mergeInterfaceViews(
        ivm::IVModel &target, ivm::IVModel &source, const DocumentOrder &sourceOrder, MergeRun *run)
{
    StepRun step(run);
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

    const MergeRun::Merge merging(step.run(), target, source);
    HeldObjectDisplacer &displacer = step->displacer();
    // Refused before either model changes.
    if (!checkIdClashes(target, sourceTopLevel, displacer) || !checkReplacedTypes(target, sourceTopLevel)
            || !checkNewFunctionNames(target, sourceTopLevel)) {
        return false;
    }

    const ConnectionsBetweenCopies betweenCopies(target, source, sourceTopLevel, step.run());
    const GroupNames groupNames(target, sourceTopLevel, step.run());
    const MergeCheck mergeCheck(target, sourceTopLevel, step.run());

    ConnectionsMap connections;
    MergedSet merged;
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
    mergeFunctions(target, source, sourceTopLevel, targetAll, connections, merged, &step.run());
    addNewFunctions(target, source, inDocumentOrder, targetTopLevel, connections, merged, &step.run());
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
    restoreConnections(target, targetTopLevel, connections, &step.run());
    displacer.restoreDisplacedConnections(target, step.run());
    instancesMirrorTheirTypes(target, sourceTopLevel, step->notices());
    betweenCopies.report(target, step.run());
    groupNames.takeOffUnheld(target, step.run());
    return mergeCheck.check(target, step.run());
}

void Fendrill::instancesMirrorTheirTypes(
        ivm::IVModel &target, const QList<ivm::IVFunctionType *> &movedFunctions, RunNotices &notices)
{
    // The merged types, by the name instances know them by; moved ones only, so that a view
    // merged with unchanged copies keeps its instances as they were.
    QHash<QString, ivm::IVFunctionType *> types;
    for (ivm::IVFunctionType *function : movedFunctions) {
        QList<ivm::IVObject *> moved { function };
        collectContentParentsFirst(function, moved);
        for (ivm::IVObject *object : qAsConst(moved)) {
            const QString name = object->title().toCaseFolded();
            if (object->isFunctionType() && !types.contains(name)) {
                types.insert(name, static_cast<ivm::IVFunctionType *>(object));
            }
        }
    }
    if (types.isEmpty()) {
        return;
    }
    static const QString instanceOfToken = ivm::meta::Props::token(ivm::meta::Props::Token::instance_of);
    const QList<ivm::IVFunction *> functions = target.allObjectsByType<ivm::IVFunction>();
    for (ivm::IVFunction *instance : functions) {
        const QString typeName = instance->entityAttributeValue<QString>(instanceOfToken, QString());
        if (typeName.isEmpty() || instance->isReference()) {
            continue;
        }
        if (ivm::IVFunctionType *type = types.value(typeName.toCaseFolded())) {
            mirrorType(target, instance, type, notices);
        }
    }
}

void Fendrill::mirrorType(
        ivm::IVModel &target, ivm::IVFunction *instance, ivm::IVFunctionType *type, RunNotices &notices)
{
    const QList<ivm::IVInterface *> own = instance->interfaces();
    QSet<const ivm::IVInterface *> matched;
    const QRectF typeRect = functionRect(type);
    const QRectF instanceRect = functionRect(instance);
    const bool registered = target.getObject(instance->id()) == instance;
    // The first of each, as the model finds an existing clone; looked up, as a function may have
    // thousands of interfaces.
    const auto nameKey = [](const ivm::IVInterface *iface) -> QString {
        return QString::number(int(iface->direction())) + QLatin1Char(' ') + iface->title();
    };
    QHash<shared::Id, ivm::IVInterface *> byOrigin;
    QHash<QString, ivm::IVInterface *> byName;
    for (ivm::IVInterface *iface : own) {
        if (iface->cloneOf() && !byOrigin.contains(iface->cloneOf()->id())) {
            byOrigin.insert(iface->cloneOf()->id(), iface);
        }
        if (!byName.contains(nameKey(iface))) {
            byName.insert(nameKey(iface), iface);
        }
    }
    const QList<ivm::IVInterface *> typeInterfaces = type->interfaces();
    for (ivm::IVInterface *typeIface : typeInterfaces) {
        // The clone of the type's interface as it was, else one of the same direction and name.
        ivm::IVInterface *clone = byOrigin.value(typeIface->id());
        if (!clone || matched.contains(clone)) {
            ivm::IVInterface *named = byName.value(nameKey(typeIface));
            clone = matched.contains(named) ? nullptr : named;
        }
        if (clone) {
            matched.insert(clone);
            clone->setCloneOrigin(typeIface);
            callersMirrorAgain(target, clone);
            continue;
        }
        ivm::IVInterface::CreationInfo info = ivm::IVInterface::CreationInfo::cloneIface(typeIface, instance);
        info.model = &target;
        // Where the type has it, relative to the function's corner; the function puts it on its border.
        info.position = instanceRect.topLeft() + (topohelp::geom::pos(typeIface->coordinates()) - typeRect.topLeft());
        // Owned by the instance, whose child it is made.
        ivm::IVInterface *created = ivm::IVInterface::createIface(info);
        instance->addChild(created);
        created->setCoordinates(topohelp::geom::coordinates(info.position));
        if (registered) {
            target.addObject(created);
        }
        matched.insert(created);
    }
    for (ivm::IVInterface *iface : own) {
        if (matched.contains(iface)) {
            continue;
        }
        const QList<ivm::IVConnection *> connections = target.getConnectionsForIface(iface->id());
        for (ivm::IVConnection *connection : connections) {
            SavedConnection(connection)
                    .reportDropped(notices,
                            tr("The function type %1 no longer has the interface %2")
                                    .arg(type->title(), iface->title()));
            if (auto group = qobject_cast<ivm::IVConnectionGroup *>(connection->parentObject())) {
                group->removeConnection(connection);
            }
            removeFromModel(target, connection);
        }
        if (registered && target.getObject(iface->id()) == iface) {
            removeFromModel(target, iface);
        }
        instance->removeChild(iface);
        if (!iface->parent()) {
            iface->setParent(&target);
        }
    }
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
        QList<ivm::IVFunctionType *> &targetAll, ConnectionsMap &connections, MergedSet &merged, MergeRun *run)
{
    StepRun step(run);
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
    noteContentOfMovedInOwnRun(step, sourceTopLevel);
    for (ivm::IVFunctionType *sourceFunction : qAsConst(sourceTopLevel)) {
        ivm::IVFunctionType *targetFunction = targetById.value(sourceFunction->id());
        if (!targetFunction) {
            continue;
        }
        if (const ivm::IVObject *parent = targetFunction->isNested() ? targetFunction->parentObject() : nullptr) {
            step->notices().add(
                    tr("Function %1 moves from %2 to the top level").arg(sourceFunction->title(), parent->title()));
        }
        QList<Entry> entries;
        replaceFunction(target, source, targetFunction, sourceFunction, entries, keep, &step.run());
        auto saved = std::find_if(connections.begin(), connections.end(),
                [sourceFunction](const SavedConnections &item) { return item.function == sourceFunction; });
        if (saved != connections.end()) {
            saved->entries = entries;
        } else {
            connections.append({ sourceFunction, entries });
        }
        merged.insert(sourceFunction);
    }
    step.finish(target);
}

void Fendrill::replaceFunction(ivm::IVModel &target, ivm::IVModel &source, ivm::IVFunctionType *targetFunction,
        ivm::IVFunctionType *sourceFunction, QList<Entry> &entries, const QSet<shared::Id> &keep, MergeRun *run)
{
    StepRun step(run);
    noteContentOfMovedInOwnRun(step, { sourceFunction });
    const QList<ivm::IVConnection *> targetConnections = step->connectionsForFunction(target, targetFunction->id());
    for (ivm::IVConnection *connection : targetConnections) {
        if (connection->isNested()) {
            continue;
        }
        entries.append(SavedConnection(connection));
        removeKeepingGroupNames(target, connection);
    }

    const QList<ivm::IVConnection *> sourceConnections = step->connectionsForFunction(source, sourceFunction->id());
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
    // A copy made without a layout stands where the function it replaces stood; interfaces it
    // places stand as on a box at the origin, as when it was added new.
    const bool placed = !sourceFunction->coordinates().isEmpty();
    if (!placed) {
        shiftInterfaces(sourceFunction, offset, true);
        takeReplacedPositions(targetFunction, sourceFunction);
    }

    instancesFollowReplacingType(target, targetFunction, sourceFunction);
    removeFunctionAndItsChildren(target, targetFunction, &step.run());
    step->displacer().displaceHeldContent(target, sourceFunction, *this, step.run());
    // A type's interfaces are put on its box as they are added: on the copy's box, before they
    // move with it.
    reparentRecursive(target, sourceFunction, &step.run());
    if (placed) {
        shiftInterfaces(sourceFunction, offset);
        moveHeldContent(sourceFunction, offset.toPoint());
    }
    sourceFunction->setCoordinates(
            topohelp::geom::coordinates(placed ? QRectF(targetRect.topLeft(), sourceRect.size()) : targetRect));
    if (!placed) {
        // On the border now, as reading the written view would put them there: a second run
        // writes the same layout.
        alignInterfaces(sourceFunction);
    }
    step.finish(target);
}

void Fendrill::removeFunctionAndItsChildren(ivm::IVModel &model, ivm::IVFunctionType *function, MergeRun *run)
{
    StepRun step(run);
    // A connection beside the function (inside its parent) would be written with an end that
    // is gone: it is made again after the merge where its ends still stand at one level, else
    // named. The top-level ones were saved and removed before; those inside leave with it. So
    // do those of the functions it holds that reach outside it.
    QList<ivm::IVObject *> descendants;
    collectDescendants(function, descendants);
    QList<const ivm::IVObject *> ends { function };
    for (const ivm::IVObject *object : qAsConst(descendants)) {
        if (object->isFunction() || object->isFunctionType()) {
            ends.append(object);
        }
    }
    for (const ivm::IVObject *end : qAsConst(ends)) {
        const QList<ivm::IVConnection *> connections = step->connectionsForFunction(model, end->id());
        for (ivm::IVConnection *connection : connections) {
            if (!isInside(connection, function)) {
                step->displacer().saveConnection(connection);
            } else if (end != function) {
                continue;
            }
            removeKeepingGroupNames(model, connection);
        }
    }
    // The whole content leaves: what stayed registered would be written as top-level elements.
    for (ivm::IVObject *object : qAsConst(descendants)) {
        removeFromModel(model, object);
    }
    removeFromModel(model, function);
    step.finish(model);
}

void Fendrill::reparentRecursive(ivm::IVModel &model, ivm::IVObject *object, MergeRun *run)
{
    StepRun step(run);
    if (object->isFunctionType()) {
        const QList<ivm::IVObject *> children = static_cast<ivm::IVFunctionType *>(object)->children();
        for (ivm::IVObject *child : children) {
            reparentRecursive(model, child, &step.run());
        }
    }
    // The target's objects of the same ids have left before (HeldObjectDisplacer).
    if (model.addObject(object)) {
        if (auto connection = qobject_cast<ivm::IVConnection *>(object)) {
            step->noteAdded(model, connection);
        }
    }
}

void Fendrill::addNewFunctions(ivm::IVModel &target, ivm::IVModel &source, QList<ivm::IVFunctionType *> &sourceTopLevel,
        QList<ivm::IVFunctionType *> &targetTopLevel, ConnectionsMap &connections, MergedSet &merged, MergeRun *run)
{
    StepRun step(run);
    static constexpr qreal kGap = 300.0;
    static constexpr QSizeF kUnplacedBoxSize(100.0, 50.0);
    qreal maxRight = 0.0;
    qreal minTop = 0.0;
    const auto extend = [&maxRight, &minTop](const ivm::IVObject *object) {
        // The box as the file gives it: coordinates() reads another key for a view's root object.
        const QString text = object->entityAttributeValue(QStringLiteral("Korvo::coordinates")).toString();
        const QRectF rect = topohelp::geom::rect(shared::VEObject::coordinatesFromString(text));
        maxRight = std::max(maxRight, rect.right());
        minTop = std::min(minTop, rect.top());
    };
    if (!targetTopLevel.isEmpty()) {
        // The least positive value: boxes left of the origin count as 0, so the row never starts left
        // of the gap.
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

    noteContentOfMovedInOwnRun(step, sourceTopLevel);
    for (ivm::IVFunctionType *function : qAsConst(sourceTopLevel)) {
        if (merged.contains(function)) {
            continue;
        }
        QList<Entry> entries;
        const QList<ivm::IVConnection *> sourceConnections = step->connectionsForFunction(source, function->id());
        for (ivm::IVConnection *connection : sourceConnections) {
            if (connection->isNested()) {
                continue;
            }
            entries.append(SavedConnection(connection));
            removeKeepingGroupNames(source, connection);
        }

        step->displacer().displaceHeldContent(target, function, *this, step.run());
        reparentRecursive(target, function, &step.run());

        const QRectF rect = functionRect(function);
        // Without a box of its own it gets the smallest the editor draws, so that it is written
        // with one and its interfaces stand on it, as the next run reads them.
        const bool boxed = rect.width() > 0 && rect.height() > 0;
        const QSizeF size = boxed ? rect.size() : kUnplacedBoxSize;
        const qreal x = maxRight + kGap;
        const QPointF offset(x - rect.left(), minTop - rect.top());
        shiftInterfaces(function, offset);
        function->setCoordinates(topohelp::geom::coordinates(QRectF(QPointF(x, minTop), size)));
        if (boxed) {
            moveHeldContent(function, offset.toPoint());
        } else {
            alignInterfaces(function);
        }
        maxRight = maxRight + kGap + size.width();

        connections.append({ function, entries });
    }
    step.finish(target);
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
    // Names are unique in a view: the next read would connect only one of two functions of
    // one name. Functions and function types are named apart.
    QSet<shared::Id> leaving;
    for (const ivm::IVFunctionType *function : sourceTopLevel) {
        QList<ivm::IVObject *> moved { const_cast<ivm::IVFunctionType *>(function) };
        collectContentParentsFirst(function, moved);
        for (const ivm::IVObject *object : qAsConst(moved)) {
            leaving.insert(object->id());
        }
    }
    const auto key = [](const ivm::IVFunctionType *function) -> QString {
        return QString(function->isFunctionType() ? QLatin1Char('T') : QLatin1Char('F')) + function->title();
    };
    // In the model's order, so that the first of several is named.
    QHash<QString, const ivm::IVFunctionType *> staying;
    const QList<ivm::IVFunctionType *> targetFunctions = allFunctions(target);
    for (const ivm::IVFunctionType *function : targetFunctions) {
        if (!leaving.contains(function->id()) && !staying.contains(key(function))) {
            staying.insert(key(function), function);
        }
    }
    const auto refuse = [](const QString &text) {
        shared::ErrorHub::addError(shared::ErrorItem::Error, text);
        return false;
    };
    // The source's own functions by name, the first of each; a pair that only repeats what the
    // target already holds is left as it is.
    QHash<QString, const ivm::IVFunctionType *> sourceNames;
    QSet<const ivm::IVFunctionType *> namedAnew;
    for (const ivm::IVFunctionType *function : sourceTopLevel) {
        const auto replaced = qobject_cast<const ivm::IVFunctionType *>(target.getObject(function->id()));
        const bool anew = !replaced || replaced->title() != function->title();
        const ivm::IVFunctionType *named = anew ? staying.value(key(function)) : nullptr;
        if (named) {
            return refuse((replaced ? tr("The source's function %1 (%2) has the name of the target's function %3 (%4)")
                                    : tr("The source's new function %1 (%2) has the name of the target's function %3 "
                                         "(%4)"))
                            .arg(function->title(), function->id().toString(), named->title(), named->id().toString()));
        }
        const ivm::IVFunctionType *earlier = sourceNames.value(key(function));
        if (!earlier) {
            sourceNames.insert(key(function), function);
        } else if (anew || namedAnew.contains(earlier)) {
            const bool bothNew = !replaced && !target.getObject(earlier->id());
            return refuse(
                    (bothNew ? tr("The source's new function %1 (%2) has the name of the source's new function %3 "
                                  "(%4)")
                             : tr("The source's function %1 (%2) has the name of the source's function %3 (%4)"))
                            .arg(function->title(), function->id().toString(), earlier->title(),
                                    earlier->id().toString()));
        }
        if (anew) {
            namedAnew.insert(function);
        }
    }
    return true;
}

bool Fendrill::checkIdClashes(
        const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel, HeldObjectDisplacer &displacer)
{
    // What the merge replaces: each target function that a moved function stands in for, with
    // everything it holds. A function of the same id is the same function, wherever it moves.
    QSet<const ivm::IVObject *> replaced;
    // Each moved function with all it holds; nothing below changes either model.
    QVector<QList<ivm::IVObject *>> movedOf;
    movedOf.reserve(sourceTopLevel.size());
    for (ivm::IVFunctionType *function : sourceTopLevel) {
        QList<ivm::IVObject *> moved { function };
        collectContentParentsFirst(function, moved);
        movedOf.append(moved);
        for (const ivm::IVObject *object : qAsConst(moved)) {
            auto held = qobject_cast<const ivm::IVFunctionType *>(target.getObject(object->id()));
            if (!held || !qobject_cast<const ivm::IVFunctionType *>(object) || replaced.contains(held)) {
                continue;
            }
            replaced.insert(held);
            QList<ivm::IVObject *> content;
            collectContentParentsFirst(held, content);
            for (const ivm::IVObject *inside : qAsConst(content)) {
                replaced.insert(inside);
            }
        }
    }
    const auto isReplaced = [&replaced](const ivm::IVObject *held) {
        if (replaced.contains(held)) {
            return true;
        }
        // A connection that loses an end is taken out and made again by the merge.
        auto connection = qobject_cast<const ivm::IVConnection *>(held);
        return connection && (replaced.contains(connection->source()) || replaced.contains(connection->target()));
    };

    for (int i = 0; i < sourceTopLevel.size(); ++i) {
        noteContentOfMoved(displacer, sourceTopLevel.at(i));
        for (const ivm::IVObject *object : movedOf.at(i)) {
            const ivm::IVObject *held = target.getObject(object->id());
            if (!held) {
                continue;
            }
            if (kindOf(held) != kindOf(object)) {
                shared::ErrorHub::addError(shared::ErrorItem::Error,
                        tr("The id %1 is held by a %2 in the source and by a %3 in the target")
                                .arg(object->id().toString(), ivm::IVObject::typeToString(object->type()),
                                        ivm::IVObject::typeToString(held->type())));
                return false;
            }
            if (!isReplaced(held)) {
                shared::ErrorHub::addError(shared::ErrorItem::Error,
                        tr("The id %1 of %2 in the source is held by %3 in the target, which the merge does not replace")
                                .arg(object->id().toString(), describeObject(object), describeObject(held)));
                return false;
            }
        }
    }
    return true;
}

void Fendrill::restoreConnections(
        ivm::IVModel &target, QList<ivm::IVFunctionType *> &topLevel, ConnectionsMap connections, MergeRun *run)
{
    StepRun step(run);
    // No function moves while connections are made: the obstacles are the same for all.
    const topohelp::connection::ConnectionRouter router(obstaclesOf(topLevel));
    QHash<shared::Id, QList<ivm::IVFunctionType *>> topLevelById;
    // An interface that moved from one replaced function to another takes its connections along,
    // unless it changed direction.
    QHash<shared::Id, ivm::IVInterface *> interfaceOwners;
    for (ivm::IVFunctionType *function : qAsConst(topLevel)) {
        topLevelById[function->id()].append(function);
        const QList<ivm::IVInterface *> interfaces = function->interfaces();
        for (ivm::IVInterface *iface : interfaces) {
            interfaceOwners.insert(iface->id(), iface);
        }
    }
    const auto owner = [&interfaceOwners](ivm::IVFunctionType *function, const SavedEnd &end) {
        const ivm::IVInterface *held = interfaceOwners.value(end.ifaceId);
        return held && held->direction() == end.direction ? held->function() : function;
    };
    // Groups after all plain connections: a group gathers its members as they came back.
    for (const bool groups : { false, true }) {
        for (const SavedConnections &saved : qAsConst(connections)) {
            restoreSaved(target, router, topLevelById, saved, groups, owner, step.run());
        }
    }
    step.finish(target);
}

void Fendrill::restoreSaved(ivm::IVModel &target, const topohelp::connection::ConnectionRouter &router,
        const QHash<shared::Id, QList<ivm::IVFunctionType *>> &topLevelById, const SavedConnections &saved, bool groups,
        const EndOwner &owner, MergeRun &run)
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
            // Made again with those that lost an end inside a function, or named.
            run.displacer().keepSaved(entry);
            continue;
        }
        for (ivm::IVFunctionType *other : others) {
            ivm::IVFunctionType *from = fromHere ? function : other;
            ivm::IVFunctionType *to = fromHere ? other : function;
            if (ivm::IVConnection *made = entry.restore(
                        target, owner(from, entry.source), owner(to, entry.target), nullptr, router, run.notices())) {
                run.noteAdded(target, made);
            }
        }
    }
}

void Fendrill::realizeConnection(ivm::IVModel &target, const QList<ivm::IVFunctionType *> &topLevel,
        ivm::IVFunctionType *sourceFunction, const QString &sourceIfaceName, ivm::IVFunctionType *targetFunction,
        const QString &targetIfaceName, MergeRun *run)
{
    StepRun step(run);
    // A caller and what it calls, whichever end calls: never two of one direction.
    const auto named = [](const ivm::IVFunctionType *function, const QString &name, bool required) {
        const QList<ivm::IVInterface *> found = function->interfacesWithTitle(required, name, Qt::CaseInsensitive);
        return found.isEmpty() ? nullptr : found.first();
    };
    ivm::IVInterface *sourceIface = named(sourceFunction, sourceIfaceName, true);
    ivm::IVInterface *targetIface = named(targetFunction, targetIfaceName, false);
    if (!sourceIface || !targetIface) {
        sourceIface = named(sourceFunction, sourceIfaceName, false);
        targetIface = named(targetFunction, targetIfaceName, true);
    }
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
    step->noteAdded(target, connection);
    connection->setCoordinates(topohelp::geom::coordinates(route));
}

} // namespace fendrill
