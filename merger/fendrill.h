#pragma once

#include "merger/savedconnection.h"

#include "entitycore/common.h"

#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

namespace ivm {
class IVFunctionType;
class IVModel;
class IVObject;
} // namespace ivm

namespace fendrill {

class MergeRun;

/*!
 * The merger: reads a target and a source interface view, moves the top-level functions of
 * the source into the target and writes the target back. Keeps no state between calls: a run's
 * state is the MergeRun its steps are given, and a step given none works in a run of its own,
 * finished when the step is. The reading and writing of the files is InterfaceViewFiles's.
 *
 * Ownership: objects moved from the source stay owned by the source model; objects that leave
 * a model are handed to that model as QObject children, so that they die with it.
 */
class Fendrill
{
public:
    Fendrill();
    ~Fendrill();
    Fendrill(const Fendrill &) = delete;
    Fendrill &operator=(const Fendrill &) = delete;

    // A saved connection: its two ends as they stood, and what it carried.
    using Entry = SavedConnection;
    using SavedConnections = fendrill::SavedConnections;
    using ConnectionsMap = fendrill::ConnectionsMap;
    using MergedSet = QSet<ivm::IVFunctionType *>;
    // The position of each function of a file, by id, in the order the file names them.
    using DocumentOrder = QHash<QUuid, int>;

    // The whole run on two files; true when the merged target was written.
    // The run keeps the models read and what the user is told; not owned.
    bool mergeInterfaceViews(const QString &targetFileName, const QString &sourceFileName, MergeRun *run = nullptr);
    // Reads one file into the model; true on success.
    bool parseInterfaceView(ivm::IVModel *model, const QString &fileName, MergeRun *run = nullptr);
    bool saveInterfaceView(ivm::IVModel *model, const QString &fileName, MergeRun *run = nullptr);

    // Moves the source's top-level functions into the target. False when the source has none, when
    // a refusal leaves both models as they were (clashing ids or names, replaced types), or when the
    // merged target breaks the model's rules, so that nothing may be written; the error channel
    // says why.
    // Without the source's document order, functions with equal left edges are placed, and their
    // connections made again, in the model's order.
    bool mergeInterfaceViews(ivm::IVModel &target, ivm::IVModel &source, MergeRun *run = nullptr);
    bool mergeInterfaceViews(
            ivm::IVModel &target, ivm::IVModel &source, const DocumentOrder &sourceOrder, MergeRun *run = nullptr);

    void collectTopLevelFunctions(
            QList<ivm::IVFunctionType *> &allFunctions, QList<ivm::IVFunctionType *> &topLevelFunctions);
    void mergeFunctions(ivm::IVModel &target, ivm::IVModel &source, QList<ivm::IVFunctionType *> &sourceTopLevel,
            QList<ivm::IVFunctionType *> &targetAll, ConnectionsMap &connections, MergedSet &merged,
            MergeRun *run = nullptr);
    void replaceFunction(ivm::IVModel &target, ivm::IVModel &source, ivm::IVFunctionType *targetFunction,
            ivm::IVFunctionType *sourceFunction, QList<Entry> &entries, const QSet<shared::Id> &keep,
            MergeRun *run = nullptr);
    void removeFunctionAndItsChildren(ivm::IVModel &model, ivm::IVFunctionType *function, MergeRun *run = nullptr);
    void reparentRecursive(ivm::IVModel &model, ivm::IVObject *object, MergeRun *run = nullptr);
    void addNewFunctions(ivm::IVModel &target, ivm::IVModel &source, QList<ivm::IVFunctionType *> &sourceTopLevel,
            QList<ivm::IVFunctionType *> &targetTopLevel, ConnectionsMap &connections, MergedSet &merged,
            MergeRun *run = nullptr);
    // Adds to the target every source layer that an interface of the moved functions names and
    // that the target lacks; a layer the target has keeps the target's definition.
    void carryOverLayers(
            ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions);
    // Adds to the target every source archetype library reference that an archetype reference of
    // the moved functions names and that the target lacks; one the target has keeps the target's.
    void carryOverLibraryReferences(
            ivm::IVModel &target, ivm::IVModel &source, const QList<ivm::IVFunctionType *> &movedFunctions);
    void restoreConnections(ivm::IVModel &target, QList<ivm::IVFunctionType *> &topLevel, ConnectionsMap connections,
            MergeRun *run = nullptr);
    // Joins the interfaces of those names: a required one of the source function to a provided
    // one of the target function, else a provided one to a required one; none else.
    void realizeConnection(ivm::IVModel &target, const QList<ivm::IVFunctionType *> &topLevel,
            ivm::IVFunctionType *sourceFunction, const QString &sourceIfaceName, ivm::IVFunctionType *targetFunction,
            const QString &targetIfaceName, MergeRun *run = nullptr);
};

} // namespace fendrill
