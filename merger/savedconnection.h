#pragma once

#include "ivmodel/ivinterface.h"

#include "entitycore/common.h"

#include <QPointF>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace ivm {
class IVConnection;
class IVFunctionType;
class IVModel;
} // namespace ivm

namespace topohelp::connection {
class ConnectionRouter;
}

namespace fendrill {

class RunNotices;

// One end of a saved connection as it stood when it was taken out.
struct SavedEnd {
    shared::Id functionId;
    QString functionName;
    shared::Id ifaceId;
    QString ifaceName;
    ivm::IVInterface::InterfaceType direction = ivm::IVInterface::InterfaceType::Required;
    QPointF position;
    shared::Id parentId; // of its function; null at the top level

    static SavedEnd of(const ivm::IVInterface *iface);
};

/*!
 * A connection taken out of the merged view while its ends move, to be made again between the
 * functions that stand at its ends afterwards. What the user gave it (id, attributes,
 * properties, route) is read from the removed connection, which the model it left keeps alive.
 */
class SavedConnection
{
public:
    explicit SavedConnection(ivm::IVConnection *connection);

    SavedEnd source;
    SavedEnd target;
    shared::Id holderId; // the function that held it; null at the top level

    // Each end's function stands in the function its end named when it was saved.
    bool endsStandWhereTheyStood(const ivm::IVFunctionType *from, const ivm::IVFunctionType *to) const;

    // Makes the connection again between the two functions, inside the owner (none: top level),
    // routed with the router where its ends moved; returns it, owned as the model's objects are.
    // Null, with a warning naming why in the notices, when the interfaces are not there or
    // cannot be connected.
    ivm::IVConnection *restore(ivm::IVModel &model, ivm::IVFunctionType *from, ivm::IVFunctionType *to,
            ivm::IVFunctionType *owner, const topohelp::connection::ConnectionRouter &router,
            RunNotices &notices) const;
    // The warning of a connection that is not made again.
    void reportDropped(RunNotices &notices, const QString &reason) const;
    // The warning of a connection of the source that the merge does not carry into the target.
    static void reportNotMerged(RunNotices &notices, const QString &sourceFunction, const QString &sourceIface,
            const QString &targetFunction, const QString &targetIface, const QString &reason);
    // A group is made again after its members, around those that came back.
    bool isGroup() const;

    // The function's interface of the saved end's direction: by id, then by name, then by name
    // ignoring case.
    static ivm::IVInterface *matchInterface(const ivm::IVFunctionType *function, const SavedEnd &end);

private:
    ivm::IVConnection *restoreGroup(ivm::IVModel &model, ivm::IVFunctionType *from, ivm::IVFunctionType *to,
            ivm::IVFunctionType *owner, RunNotices &notices) const;
    void carryOver(ivm::IVConnection *connection) const;
    // A group not made again: the interfaces it grouped on the two functions lose its name.
    void dropGroupNames(const ivm::IVFunctionType *from, const ivm::IVFunctionType *to) const;

    QPointer<ivm::IVConnection> m_connection; // not owned: the model it left keeps it
    QList<shared::Id> m_memberIds; // of a group
    QList<QPointer<ivm::IVInterface>> m_memberEnds; // of a group; not owned
};

// The saved connections of one moved source function, in the order they were saved.
struct SavedConnections {
    ivm::IVFunctionType *function = nullptr; // not owned
    QList<SavedConnection> entries;
};
// In the order the functions were moved, which follows the source file, never pointer values.
using ConnectionsMap = QList<SavedConnections>;

} // namespace fendrill
