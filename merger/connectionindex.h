#pragma once

#include "entitycore/common.h"

#include <QHash>
#include <QList>

namespace ivm {
class IVConnection;
class IVModel;
} // namespace ivm

namespace fendrill {

/*!
 * The connections of each function of a model, in the model's order, made once per merge: asking
 * the model scans every object, once per replaced or added function. Connections removed since
 * are skipped; a connection added to the model since is listed once add() names it, which the
 * merge does for every connection it adds (MergeRun::noteAdded).
 */
class ConnectionIndex
{
public:
    explicit ConnectionIndex(const ivm::IVModel &model);

    const ivm::IVModel &model() const { return m_model; }
    QList<ivm::IVConnection *> connectionsForFunction(const shared::Id &id) const;
    // Lists a connection added to the model after the index was made.
    void add(ivm::IVConnection *connection);
    // Those, in the order they were added; removed ones included.
    QList<ivm::IVConnection *> added() const { return m_added; }

private:
    void file(ivm::IVConnection *connection);

    const ivm::IVModel &m_model; // not owned
    QHash<shared::Id, QList<ivm::IVConnection *>> m_byFunction;
    QList<ivm::IVConnection *> m_added; // not owned
};

} // namespace fendrill
