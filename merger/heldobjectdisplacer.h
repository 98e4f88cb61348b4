#pragma once

#include "merger/savedconnection.h"

#include "entitycore/common.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace ivm {
class IVConnection;
class IVFunctionType;
class IVModel;
class IVObject;
} // namespace ivm

namespace fendrill {

class MergeRun;

/*!
 * During one merge: takes out of the target, whole, every object that has the id of an object
 * inside a moved source function, saving the target connections that lose an end there, and
 * makes them again once every function stands where the merge puts it. A connection that cannot
 * be made again is named in a warning.
 *
 * One displacer lives per merge, in the merge's run (MergeRun), which the merger's steps are given.
 */
class HeldObjectDisplacer
{
public:
    // The ids of the objects inside a moved source function: a connection of such an id takes
    // the place of a saved one.
    void noteMovedContent(const shared::Id &id);
    void displaceHeldContent(ivm::IVModel &target, ivm::IVFunctionType *movedFunction, MergeRun &run);
    // Takes the function out of the model with all it holds. A connection beside it or reaching
    // out of what it holds is saved, to be made again or named.
    void removeFunctionAndItsChildren(ivm::IVModel &model, ivm::IVFunctionType *function, MergeRun &run);
    // Keeps a connection that leaves the target because one of its ends does.
    void saveConnection(ivm::IVConnection *connection);
    // Keeps a saved connection whose far end no longer stands at the top level.
    void keepSaved(const SavedConnection &saved);
    // Makes the saved connections again where both ends stand at one level; the run is told of
    // each connection made and named each one that is not.
    void restoreDisplacedConnections(ivm::IVModel &target, MergeRun &run);

private:
    void displaceObject(ivm::IVModel &target, ivm::IVObject *held, ivm::IVObject *moved, MergeRun &run);
    bool keepsItsPlace(const ivm::IVConnection *connection) const;
    void restoreOne(ivm::IVModel &target, const SavedConnection &saved,
            const QHash<shared::Id, ivm::IVFunctionType *> &functions,
            const topohelp::connection::ConnectionRouter &topLevelRouter, MergeRun &run);

    QSet<shared::Id> m_movedContentIds;
    QList<SavedConnection> m_displacedConnections;
};

} // namespace fendrill
