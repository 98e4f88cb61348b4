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

class Fendrill;

/*!
 * During one merge: takes out of the target, whole, every object that has the id of an object
 * inside a moved source function, saving the target connections that lose an end there, and
 * makes them again once every function stands where the merge puts it. A connection that cannot
 * be made again is named in a warning.
 *
 * One displacer lives per merge, made current by its Scope, so that the merger's steps reach it.
 */
class HeldObjectDisplacer
{
public:
    // Makes the displacer the current one while the scope lives.
    class Scope
    {
    public:
        explicit Scope(HeldObjectDisplacer &displacer);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        HeldObjectDisplacer *m_previous; // not owned
    };

    // The displacer of the merge under way, or null.
    static HeldObjectDisplacer *current();

    // The ids of the objects inside a moved source function: a connection of such an id takes
    // the place of a saved one.
    void noteMovedContent(const shared::Id &id);
    void displaceHeldContent(ivm::IVModel &target, ivm::IVFunctionType *movedFunction, Fendrill &merger);
    // Keeps a connection that leaves the target because one of its ends does.
    void saveConnection(ivm::IVConnection *connection);
    // Makes the saved connections again where both ends stand at one level.
    void restoreDisplacedConnections(ivm::IVModel &target);

private:
    void displaceObject(ivm::IVModel &target, ivm::IVObject *held, ivm::IVObject *moved, Fendrill &merger);
    bool keepsItsPlace(const ivm::IVConnection *connection) const;
    void restoreOne(ivm::IVModel &target, const SavedConnection &saved,
            const QHash<shared::Id, ivm::IVFunctionType *> &functions,
            const topohelp::connection::ConnectionRouter &topLevelRouter);

    QSet<shared::Id> m_movedContentIds;
    QList<SavedConnection> m_displacedConnections;
};

} // namespace fendrill
