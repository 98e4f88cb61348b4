/*
 * Answers connection queries from the index of the merge under way, or from the model when no
 * index covers it. Each Merge swaps its own displacer and indexes into the run and puts the
 * previous ones back, so nested merges must end innermost first.
 */
#include "merger/mergerun.h"

#include "merger/connectionindex.h"
#include "merger/heldobjectdisplacer.h"
#include "merger/interfaceviewfiles.h"

#include "ivmodel/ivmodel.h"

#include <utility>

namespace fendrill {

MergeRun::MergeRun()
    : m_displacer(std::make_unique<HeldObjectDisplacer>())
{
}

// Defined here because unique_ptr needs the complete held types to delete them.
MergeRun::~MergeRun() = default;

ConnectionIndex *MergeRun::indexOf(const ivm::IVModel &model) const
{
    // Models match by address, not content; both indexes are null outside a merge.
    for (ConnectionIndex *index : { m_targetIndex.get(), m_sourceIndex.get() }) {
        if (index && &index->model() == &model) {
            return index;
        }
    }
    return nullptr;
}

QList<ivm::IVConnection *> MergeRun::connectionsForFunction(const ivm::IVModel &model, const shared::Id &id) const
{
    const ConnectionIndex *index = indexOf(model);
    return index ? index->connectionsForFunction(id) : model.getConnectionsForFunction(id);
}

void MergeRun::noteAdded(const ivm::IVModel &model, ivm::IVConnection *connection)
{
    if (ConnectionIndex *index = indexOf(model)) {
        index->add(connection);
    }
}

QList<ivm::IVConnection *> MergeRun::addedConnections(const ivm::IVModel &model) const
{
    // An empty list can also mean that the model has no index.
    const ConnectionIndex *index = indexOf(model);
    return index ? index->added() : QList<ivm::IVConnection *>();
}

InterfaceViewFiles &MergeRun::startFiles()
{
    // The models of an earlier run go before the definitions they use are read again.
    m_files.reset();
    m_files = std::make_unique<InterfaceViewFiles>();
    return *m_files;
}

// Each exchange installs the new object and keeps the old one, null for the indexes of an
// outermost merge.
MergeRun::Merge::Merge(MergeRun &run, const ivm::IVModel &target, const ivm::IVModel &source)
    : m_run(run)
    , m_outerDisplacer(std::exchange(run.m_displacer, std::make_unique<HeldObjectDisplacer>()))
    , m_outerTargetIndex(std::exchange(run.m_targetIndex, std::make_unique<ConnectionIndex>(target)))
    , m_outerSourceIndex(std::exchange(run.m_sourceIndex, std::make_unique<ConnectionIndex>(source)))
{
}

MergeRun::Merge::~Merge()
{
    m_run.m_displacer = std::move(m_outerDisplacer);
    m_run.m_targetIndex = std::move(m_outerTargetIndex);
    m_run.m_sourceIndex = std::move(m_outerSourceIndex);
}

} // namespace fendrill
