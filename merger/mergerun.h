#pragma once

#include "merger/runnotices.h"

#include "entitycore/common.h"

#include <QList>

#include <memory>

namespace ivm {
class IVConnection;
class IVModel;
} // namespace ivm

namespace fendrill {

class ConnectionIndex;
class HeldObjectDisplacer;
class InterfaceViewFiles;

/*!
 * The state of one run of the merger: what it tells the user, the displacer and connection
 * indexes of the merge under way, and the models of the files it read. Made by whoever runs the
 * merge and handed to the steps; a step given none works in one of its own, so that no two runs
 * share anything.
 */
class MergeRun
{
public:
    MergeRun();
    ~MergeRun();
    MergeRun(const MergeRun &) = delete;
    MergeRun &operator=(const MergeRun &) = delete;

    RunNotices &notices() { return m_notices; }
    const RunNotices &notices() const { return m_notices; }

    // The displacer of the merge under way; outside a merge, one of the run's own, whose saved
    // connections the holder of the run makes again (HeldObjectDisplacer::restoreDisplacedConnections).
    HeldObjectDisplacer &displacer() { return *m_displacer; }

    // The connections of the function of that id: from the index of the merge under way where it
    // is of that model, else from the model.
    QList<ivm::IVConnection *> connectionsForFunction(const ivm::IVModel &model, const shared::Id &id) const;
    // Keeps the index of the model, if any, in step with a connection the merge added to it.
    void noteAdded(const ivm::IVModel &model, ivm::IVConnection *connection);
    // The connections the merge under way added to the model, in order; removed ones included.
    QList<ivm::IVConnection *> addedConnections(const ivm::IVModel &model) const;

    // Takes the file side of the run, whose models live as long as the run; the previous one's
    // models go first.
    InterfaceViewFiles &startFiles();

    // One merge of a source model into a target within the run: a fresh displacer and indexes of
    // both models while it lives; those of an enclosing merge come back after it.
    class Merge
    {
    public:
        Merge(MergeRun &run, const ivm::IVModel &target, const ivm::IVModel &source);
        ~Merge();
        Merge(const Merge &) = delete;
        Merge &operator=(const Merge &) = delete;

    private:
        MergeRun &m_run;
        std::unique_ptr<HeldObjectDisplacer> m_outerDisplacer;
        std::unique_ptr<ConnectionIndex> m_outerTargetIndex;
        std::unique_ptr<ConnectionIndex> m_outerSourceIndex;
    };

private:
    // The index of the merge under way of that model, if it has one.
    ConnectionIndex *indexOf(const ivm::IVModel &model) const;

    RunNotices m_notices;
    std::unique_ptr<HeldObjectDisplacer> m_displacer;
    std::unique_ptr<ConnectionIndex> m_targetIndex;
    std::unique_ptr<ConnectionIndex> m_sourceIndex;
    // Owns the models the displacer and indexes point into; nothing reads those once the run ends.
    std::unique_ptr<InterfaceViewFiles> m_files;
};

} // namespace fendrill
