/*
 * Files a model's connections under the ids of the functions at their ends, so that a lookup reads
 * one hash entry. Nothing is unfiled: a lookup filters out what the model no longer holds.
 */
#include "merger/connectionindex.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivmodel.h"

namespace fendrill {

ConnectionIndex::ConnectionIndex(const ivm::IVModel &model)
    : m_model(model)
{
    const QList<ivm::IVConnection *> connections = model.allObjectsByType<ivm::IVConnection>();
    for (ivm::IVConnection *connection : connections) {
        file(connection);
    }
}

void ConnectionIndex::add(ivm::IVConnection *connection)
{
    file(connection);
    m_added.append(connection);
}

void ConnectionIndex::file(ivm::IVConnection *connection)
{
    const ivm::IVFunctionType *source = connection->source();
    const ivm::IVFunctionType *target = connection->target();
    if (source) {
        m_byFunction[source->id()].append(connection);
    }
    // A connection from a function to itself is filed once, or a lookup would return it twice.
    if (target && target != source) {
        m_byFunction[target->id()].append(connection);
    }
}

QList<ivm::IVConnection *> ConnectionIndex::connectionsForFunction(const shared::Id &id) const
{
    QList<ivm::IVConnection *> result;
    const QList<ivm::IVConnection *> listed = m_byFunction.value(id);
    for (ivm::IVConnection *connection : listed) {
        // The id is read through the listed pointer, so a connection taken out of the model must
        // stay allocated while the index can be asked about its functions.
        if (m_model.getObject(connection->id()) == connection) {
            result.append(connection);
        }
    }
    return result;
}

} // namespace fendrill
