#pragma once

#include "merger/savedconnection.h"

#include "entitycore/common.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

namespace ivm {
class IVConnection;
class IVFunctionType;
class IVInterface;
class IVModel;
} // namespace ivm

namespace fendrill {

class MergeRun;

/*!
 * Between two functions that both replace target functions the target's connections stand and
 * the source's are not carried. This says so where it matters: each source connection or
 * connection group the written view does not hold as the source draws it, and each target
 * connection that comes back although the copies no longer draw it.
 *
 * Made before the merge changes either model, within the merge's run; told once the merge has
 * made the connections again.
 */
class ConnectionsBetweenCopies
{
public:
    ConnectionsBetweenCopies(const ivm::IVModel &target, const ivm::IVModel &source,
            const QList<ivm::IVFunctionType *> &sourceTopLevel, const MergeRun &run);

    void report(ivm::IVModel &target, MergeRun &run) const;

private:
    // A source connection, or a connection group with its members, as the source draws it.
    struct Drawn {
        QPointer<ivm::IVConnection> connection; // not owned: the source model keeps it
        SavedEnd from;
        SavedEnd to;
        QString carried; // what it carries besides its ends, as compared with the written one
        QList<Drawn> members; // of a group
        QSet<shared::Id> memberIds; // of a group
    };

    static Drawn drawn(ivm::IVConnection *connection);
    static bool isWritten(const ivm::IVModel &target, const Drawn &drawn);

    QList<Drawn> m_drawn;
    QList<shared::Id> m_undrawn; // target connections the source no longer holds
};

} // namespace fendrill
