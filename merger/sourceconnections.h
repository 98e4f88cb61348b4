#pragma once

#include "merger/savedconnection.h"

#include "entitycore/common.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <utility>

namespace ivm {
class IVConnection;
class IVFunctionType;
class IVModel;
} // namespace ivm

namespace fendrill {

class MergeRun;
class ResultView;

/*!
 * What the source draws stands in the merged view, within the model's connection rules.
 *
 * A connection from a required interface without multicast takes that interface's one place:
 * the target's connections from it to anything else leave, named, and so does a target
 * connection whose id the source gives to a connection with another end. A connection of the
 * source that no other step of the merge carries (one reaching a function nested in a copy, or
 * one from such an interface between two copies) is made where its ends stand. Then every
 * connection the merge made or moved is judged with the model's rules as if it were drawn in
 * the merged view, the source's first: one they refuse leaves again, named.
 *
 * Made within the merge's run once the target as read was noted, before the merge changes
 * either model; clearTheirPlaces() before the functions move, make() once every connection of
 * the target stands again.
 */
class SourceConnections
{
public:
    SourceConnections(const ivm::IVModel &target, const ivm::IVModel &source,
            const QList<ivm::IVFunctionType *> &sourceTopLevel, MergeRun &run);

    // Takes out of the target, naming each, the connections whose place the source's take.
    void clearTheirPlaces(ivm::IVModel &target, MergeRun &run) const;
    // Makes the source's connections that are not made yet, then judges what the merge made.
    // The view is the merged target's, kept in step with what is made and taken out.
    void make(ivm::IVModel &target, ResultView &view, MergeRun &run) const;

private:
    // A source connection the merge carries, and the target connections whose place it takes:
    // of its id, and from its interface without multicast, that interface's one place.
    struct Claim {
        QString toFunctionName;
        QString toIfaceName;
        QList<QPointer<ivm::IVConnection>> displaced; // not owned: the target model's
    };

    void takeOut(ivm::IVModel &target, ivm::IVConnection *connection, const Claim &claim, MergeRun &run) const;
    void settle(ivm::IVModel &target, ResultView &view, MergeRun &run) const;

    QList<SavedConnection> m_drawn; // made here
    QList<Claim> m_claims; // of every source connection the merge carries
    QSet<std::pair<shared::Id, shared::Id>> m_carriedEnds; // the interface ids of those
    QSet<shared::Id> m_sourceFunctionIds;
};

} // namespace fendrill
