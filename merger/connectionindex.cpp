#include "merger/connectionindex.h"

#include "merger/mergewalk.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivmodel.h"

namespace fendrill {

namespace {

// The indexes of the merge under way; outside a merge the models are asked directly.
const ConnectionIndex *s_targetIndex = nullptr;
const ConnectionIndex *s_sourceIndex = nullptr;

} // namespace

ConnectionIndex::ConnectionIndex(const ivm::IVModel &model)
    : m_model(model)
{
    const QList<ivm::IVConnection *> connections = model.allObjectsByType<ivm::IVConnection>();
    for (ivm::IVConnection *connection : connections) {
        const ivm::IVFunctionType *source = connection->source();
        const ivm::IVFunctionType *target = connection->target();
        if (source) {
            m_byFunction[source->id()].append(connection);
        }
        if (target && target != source) {
            m_byFunction[target->id()].append(connection);
        }
    }
}

QList<ivm::IVConnection *> ConnectionIndex::connectionsForFunction(const shared::Id &id) const
{
    QList<ivm::IVConnection *> result;
    const QList<ivm::IVConnection *> listed = m_byFunction.value(id);
    for (ivm::IVConnection *connection : listed) {
        if (m_model.getObject(connection->id()) == connection) {
            result.append(connection);
        }
    }
    return result;
}

IndexScope::IndexScope(const ivm::IVModel &target, const ivm::IVModel &source)
    : m_target(target)
    , m_source(source)
{
    s_targetIndex = &m_target;
    s_sourceIndex = &m_source;
}

IndexScope::~IndexScope()
{
    s_targetIndex = nullptr;
    s_sourceIndex = nullptr;
}

QList<ivm::IVConnection *> connectionsForFunction(const ivm::IVModel &model, const shared::Id &id)
{
    for (const ConnectionIndex *index : { s_targetIndex, s_sourceIndex }) {
        if (index && &index->model() == &model) {
            return index->connectionsForFunction(id);
        }
    }
    return model.getConnectionsForFunction(id);
}

} // namespace fendrill
