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
 * are skipped; none is added before the merge stops asking.
 */
class ConnectionIndex
{
public:
    explicit ConnectionIndex(const ivm::IVModel &model);

    const ivm::IVModel &model() const { return m_model; }
    QList<ivm::IVConnection *> connectionsForFunction(const shared::Id &id) const;

private:
    const ivm::IVModel &m_model; // not owned
    QHash<shared::Id, QList<ivm::IVConnection *>> m_byFunction;
};

// Makes the indexes of the two models the ones connectionsForFunction() asks while it lives.
class IndexScope
{
public:
    IndexScope(const ivm::IVModel &target, const ivm::IVModel &source);
    ~IndexScope();
    IndexScope(const IndexScope &) = delete;
    IndexScope &operator=(const IndexScope &) = delete;

private:
    ConnectionIndex m_target;
    ConnectionIndex m_source;
};

} // namespace fendrill
