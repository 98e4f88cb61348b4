/*
 * Moves the top-level functions of a source view model into a target model, in place of a target
 * function with the same id or as a new one in a row. Connections are taken out and saved before
 * their functions move, then made again once the functions stand in the target. The steps share a
 * MergeRun, which holds the notices, the displacer and the connection lookup; a step hands its run
 * on to the steps it calls, so that clean-up happens once, in the outermost. Replacing has to come
 * before adding, because it fills the set of merged functions that adding skips. The checks of the
 * result come last, when the connections are back.
 */
#include "merger/fendrill.h"

#include "merger/carrieddefinitions.h"
#include "merger/connectionrestore.h"
#include "merger/connectionsbetweencopies.h"
#include "merger/groupnames.h"
#include "merger/heldobjectdisplacer.h"
#include "merger/instancemirror.h"
#include "merger/interfaceviewfiles.h"
#include "merger/mergecheck.h"
#include "merger/mergerefusal.h"
#include "merger/mergerun.h"
#include "merger/mergertext.h"
#include "merger/mergewalk.h"
#include "merger/movedcontent.h"
#include "merger/newfunctionrow.h"
#include "merger/runnotices.h"
#include "merger/resultview.h"
#include "merger/savedconnection.h"
#include "merger/sourceconnections.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/geometry.h"

#include "entitycore/errorhub.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace fendrill {

namespace {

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
            // The old interface may have no position either. Then this one stays without, and
            // replaceFunction finds it through interfacesWithoutPlace and puts it along the
            // border.
            if (!old->coordinates().isEmpty()) {
                iface->setCoordinates(old->coordinates());
            }
        }
    }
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

    // Passing the address of this run to another step makes that step a borrower: it works on the
    // same notices and displacer and leaves the finishing to the owner.
    MergeRun &run() { return m_run; }
    MergeRun *operator->() { return &m_run; }
    bool isOwn() const { return m_own != nullptr; }

    // The connections the step took out beside what it moved or removed come back where their
    // ends still stand at one level, else are named.
    void finish(ivm::IVModel &target)
    {
        // A borrowed run is left alone, as later steps may still move an end of a displaced
        // connection. When mergeFunctions is called alone, it owns the run and each
        // replaceFunction borrows it, so the connections come back once, after the last
        // replacement, not after each.
        if (m_own) {
            m_run.displacer().restoreDisplacedConnections(target, m_run);
        }
    }

private:
    // Declared before m_run, as members are initialised in the order of declaration and m_run may
    // refer to the object held here.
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
    // Reading, merging and writing share this run, so notices from all three gather in one place.
    // When the caller gave no run, it dies on return, and what it gathered goes with it.
    MergeRun &within = step.run();
    return InterfaceViewFiles::mergeFiles(
            targetFileName, sourceFileName,
            [this, &within](ivm::IVModel &target, ivm::IVModel &source, const DocumentOrder &sourceOrder) {
                // Goes straight to the overload with the document order. The one without it calls
                // clearDropped on the notices, which would touch what reading the source has just
                // put there.
                return mergeInterfaceViews(target, source, sourceOrder, &within);
            },
            within);
}

bool Fendrill::parseInterfaceView(ivm::IVModel *model, const QString &fileName, MergeRun *run)
{
    StepRun step(run);
    ViewReadDetails details;
    // Points into the step's run, so the details must not outlive this call. A caller who wants to
    // see the notices has to give a run.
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
    // With an empty order every function gets the same sort key, and the stable sort then leaves
    // them in the model's order.
    return mergeInterfaceViews(target, source, DocumentOrder(), &step.run());
}

bool Fendrill::mergeInterfaceViews(
        ivm::IVModel &target, ivm::IVModel &source, const DocumentOrder &sourceOrder, MergeRun *run)
{
    StepRun step(run);
    QList<ivm::IVFunctionType *> sourceAll = allFunctions(source);
    // Tested before anything is changed, so both models are as they were when this returns false.
    if (sourceAll.isEmpty()) {
        shared::ErrorHub::addError(
                shared::ErrorItem::Error, fendrillTr("Source Interface View file does not contain any functions"));
        return false;
    }

    QList<ivm::IVFunctionType *> targetAll = allFunctions(target);
    QList<ivm::IVFunctionType *> targetTopLevel;
    collectTopLevelFunctions(targetAll, targetTopLevel);
    QList<ivm::IVFunctionType *> sourceTopLevel;
    collectTopLevelFunctions(sourceAll, sourceTopLevel);

    // Lives until the function returns, by whichever return, and so spans every step below.
    const MergeRun::Merge merging(step.run(), target, source);
    // The last point at which the merge can stop with both models unchanged; a step that alters
    // either of them has to stay below it.
    if (!mayMerge(target, sourceTopLevel)) {
        return false;
    }
    HeldObjectDisplacer &displacer = step->displacer();
    // Done for all functions before the first one moves. The steps below borrow this run and
    // therefore do not note the content themselves.
    for (const ivm::IVFunctionType *function : qAsConst(sourceTopLevel)) {
        noteContentOfMoved(displacer, function);
    }

    const ConnectionsBetweenCopies betweenCopies(target, source, sourceTopLevel, step.run());
    // The target as read, walked once; the merge changes it from here on.
    auto asRead = std::make_unique<const ResultView>(target);
    // This and the merge check must take what they need while they are constructed: the view they
    // read is freed right after, and it would no longer match the target once functions move.
    const GroupNames groupNames(*asRead);
    const MergeCheck mergeCheck(*asRead);
    asRead.reset();
    // Collected while the source functions still stand in their own model, but made only near the
    // end, when the functions and the target's saved connections are in place.
    const SourceConnections sourceConnections(target, source, sourceTopLevel, step.run());
    sourceConnections.clearTheirPlaces(target, step.run());

    ConnectionsMap connections;
    MergedSet merged;
    // Functions the order does not know keep the model's order, after those it knows.
    QList<ivm::IVFunctionType *> inDocumentOrder = sourceTopLevel;
    // With the order B=0, A=1 and the model's list A, C, B, the keys are 1, the maximum and 0,
    // which gives B, A, C.
    std::stable_sort(inDocumentOrder.begin(), inDocumentOrder.end(),
            [&sourceOrder](const ivm::IVFunctionType *lhs, const ivm::IVFunctionType *rhs) {
                return sourceOrder.value(lhs->id(), std::numeric_limits<int>::max())
                        < sourceOrder.value(rhs->id(), std::numeric_limits<int>::max());
            });
    // Ranks by pointer, without ties: the first function gets 0, the next 1. A separate table is
    // needed because addNewFunctions sorts the list it is given by left edge, after which the list
    // no longer tells the document order.
    QHash<const ivm::IVFunctionType *, int> documentOrder;
    for (const ivm::IVFunctionType *function : qAsConst(inDocumentOrder)) {
        documentOrder.insert(function, documentOrder.size());
    }
    mergeFunctions(target, source, sourceTopLevel, targetAll, connections, merged, &step.run());
    // Takes the list in document order, so that functions with equal left edges are placed in that
    // order.
    addNewFunctions(target, source, inDocumentOrder, targetTopLevel, connections, merged, &step.run());
    carryOverLayers(target, source, sourceTopLevel);
    carryOverLibraryReferences(target, source, sourceTopLevel);
    // Connections are made again function by function in the source file's order, whatever the
    // order of replacing and placing was.
    std::stable_sort(connections.begin(), connections.end(),
            [&documentOrder](const SavedConnections &lhs, const SavedConnections &rhs) {
                return documentOrder.value(lhs.function) < documentOrder.value(rhs.function);
            });

    // The lists from before the merge still name the replaced functions and lack the new ones. The
    // top-level list is cleared first because collectTopLevelFunctions appends.
    targetAll = allFunctions(target);
    targetTopLevel.clear();
    collectTopLevelFunctions(targetAll, targetTopLevel);
    restoreConnections(target, targetTopLevel, connections, &step.run());
    // The steps above borrowed the run and so left the displaced connections out. They are made
    // again here, after the saved ones.
    displacer.restoreDisplacedConnections(target, step.run());
    instancesMirrorTheirTypes(target, sourceTopLevel, step->notices());
    // Built after the restoring, so that it shows the merged target; the source connections, the
    // group names and the final check then use the same view.
    ResultView result(target);
    sourceConnections.make(target, result, step.run());
    betweenCopies.report(target, step.run());
    groupNames.takeOffUnheld(result);
    // A false here differs from the refusal above: the target has already been changed, so the
    // caller must drop it and not write it.
    return mergeCheck.check(result);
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
    // Decides which source connections outlast a replacement. With A alone in the target and A and
    // B in the source, A is not kept and B is. The connection A–B therefore stays in the source
    // while A is replaced, and can still be saved when B is added. With two or more target ids
    // every top-level source function is kept; with an empty target none is.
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
        // The lookup covers nested target functions too, so a top-level source function can
        // replace one that lies inside another. The copy then stands at the top level, which the
        // notice tells the user.
        ivm::IVFunctionType *targetFunction = targetById.value(sourceFunction->id());
        if (!targetFunction) {
            continue;
        }
        if (const ivm::IVObject *parent = targetFunction->isNested() ? targetFunction->parentObject() : nullptr) {
            step->notices().add(fendrillTr("Function %1 moves from %2 to the top level")
                            .arg(sourceFunction->title(), parent->title()));
        }
        QList<Entry> entries;
        replaceFunction(target, source, targetFunction, sourceFunction, entries, keep, &step.run());
        // Keeps one record per function: if the caller's list already has one for this function,
        // its entries are replaced, not doubled.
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
        // Saved before the removal, while both ends can still be read from the connection. Nested
        // connections are passed over here and are not among the entries.
        entries.append(SavedConnection(connection));
        removeKeepingGroupNames(target, connection);
    }

    const QList<ivm::IVConnection *> sourceConnections = step->connectionsForFunction(source, sourceFunction->id());
    for (ivm::IVConnection *connection : sourceConnections) {
        // A connection without a source end counts as not kept at that end; the same goes for the
        // target end below.
        const bool sourceKept = connection->source() && keep.contains(connection->source()->id());
        const bool targetKept = connection->target() && keep.contains(connection->target()->id());
        if (!connection->isNested() && !sourceKept && !targetKept) {
            removeFromModel(source, connection);
        }
    }

    const QRectF targetRect = functionRect(targetFunction);
    const QRectF sourceRect = functionRect(sourceFunction);
    // Measured while the old function still stands. With the old box at (100, 50) and the copy at
    // (300, 200), the offset is (-200, -150).
    const QPointF offset = targetRect.topLeft() - sourceRect.topLeft();
    // A copy made without a layout stands where the function it replaces stood; interfaces it
    // places stand as on a box at the origin, as when it was added new.
    const bool placed = !sourceFunction->coordinates().isEmpty();
    QList<ivm::IVInterface *> unplaced;
    if (!placed) {
        // Shifting goes before taking over the old positions, which are already right for the
        // target and would otherwise be moved by the offset as well. What has no position after
        // both is listed before the copy is added, since adding can place interfaces.
        shiftInterfaces(sourceFunction, offset, true);
        takeReplacedPositions(targetFunction, sourceFunction);
        unplaced = interfacesWithoutPlace(sourceFunction);
    }

    instancesFollowReplacingType(target, targetFunction, sourceFunction);
    // In a merge the copy has the id of the function it replaces, so the old one must leave the
    // model before the copy enters. The step above is given both functions and therefore runs
    // first.
    removeFunctionAndItsChildren(target, targetFunction, &step.run());
    step->displacer().displaceHeldContent(target, sourceFunction, step.run());
    // A type's interfaces are put on its box as they are added: on the copy's box, before they
    // move with it.
    reparentRecursive(target, sourceFunction, &step.run());
    if (placed) {
        shiftInterfaces(sourceFunction, offset);
        // toPoint() rounds to the nearest whole number: an offset of (10.4, -3.6) moves the
        // content by (10, -4), while the interfaces get the unrounded offset.
        moveHeldContent(sourceFunction, offset.toPoint());
    }
    // A placed copy keeps its own size at the old corner: one of 80 by 60 that replaces a box at
    // (100, 50) ends at (100, 50) with 80 by 60. An unplaced copy takes the old box whole, size
    // included.
    sourceFunction->setCoordinates(
            topohelp::geom::coordinates(placed ? QRectF(targetRect.topLeft(), sourceRect.size()) : targetRect));
    // Has to follow the setting of the box, as the interfaces are aligned to the border it now
    // has.
    if (!placed) {
        // On the border now, as reading the written view would put them there: a second run
        // writes the same layout. Those new to the function go along it, not onto one point.
        alignInterfaces(sourceFunction);
        placeAlongBorder(sourceFunction, unplaced);
    }
    step.finish(target);
}

void Fendrill::removeFunctionAndItsChildren(ivm::IVModel &model, ivm::IVFunctionType *function, MergeRun *run)
{
    StepRun step(run);
    step->displacer().removeFunctionAndItsChildren(model, function, step.run());
    step.finish(model);
}

void Fendrill::reparentRecursive(ivm::IVModel &model, ivm::IVObject *object, MergeRun *run)
{
    // Adds and nothing more. A caller moving a function in must first let the displacer run
    // displaceHeldContent, as replaceFunction and addNewFunctions do.
    StepRun step(run);
    addWithContent(model, object, step.run());
}

void Fendrill::addNewFunctions(ivm::IVModel &target, ivm::IVModel &source, QList<ivm::IVFunctionType *> &sourceTopLevel,
        QList<ivm::IVFunctionType *> &targetTopLevel, ConnectionsMap &connections, MergedSet &merged, MergeRun *run)
{
    StepRun step(run);
    NewFunctionRow row(target, targetTopLevel);
    // Sorts the caller's own list in place, so the row grows in the order the functions had from
    // left to right in the source.
    NewFunctionRow::sortByLeftEdge(sourceTopLevel);
    noteContentOfMovedInOwnRun(step, sourceTopLevel);
    for (ivm::IVFunctionType *function : qAsConst(sourceTopLevel)) {
        // These already stand in the target where the function they replaced stood; placing them
        // again would move them into the row.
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
            // Taking the connection out of the source also keeps it from being saved twice: one
            // between two new functions goes into the entries of whichever is added first.
            removeKeepingGroupNames(source, connection, true);
        }

        step->displacer().displaceHeldContent(target, function, step.run());
        reparentRecursive(target, function, &step.run());
        row.place(function);
        // A function without connections gets a record too, with no entries. No search for an
        // earlier record is needed here, as replaced functions were skipped above.
        connections.append({ function, entries });
    }
    step.finish(target);
}

void Fendrill::carryOverLayers(
        ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions)
{
    carryLayersOver(target, source, movedFunctions);
}

void Fendrill::carryOverLibraryReferences(
        ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions)
{
    carryLibraryReferencesOver(target, source, movedFunctions);
}

// The saved connections are taken by value, so whatever the restoring does to the list, the
// caller's stays as it was.
void Fendrill::restoreConnections(
        ivm::IVModel &target, QList<ivm::IVFunctionType *> &topLevel, ConnectionsMap connections, MergeRun *run)
{
    StepRun step(run);
    restoreSavedConnections(target, topLevel, connections, step.run());
    step.finish(target);
}

void Fendrill::realizeConnection(ivm::IVModel &target, const QList<ivm::IVFunctionType *> &topLevel,
        ivm::IVFunctionType *sourceFunction, const QString &sourceIfaceName, ivm::IVFunctionType *targetFunction,
        const QString &targetIfaceName, MergeRun *run)
{
    // Called alone, this works in a run that ends with the call, and notices made on the way are
    // lost; give a run to keep them.
    StepRun step(run);
    connectNamedInterfaces(
            target, topLevel, sourceFunction, sourceIfaceName, targetFunction, targetIfaceName, step.run());
}

} // namespace fendrill
