/*
 * Keeps the source rows whose check state equals the wanted one.
 */
#include "tracking/checkedfilterproxymodel.h"

namespace requirement {

CheckedFilterProxyModel::CheckedFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void CheckedFilterProxyModel::setFilterChecked(bool checked)
{
    m_filterChecked = checked;
}

bool CheckedFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, filterKeyColumn(), sourceParent);
    // A row without a check state gives an invalid variant, which reads as false like an unchecked
    // box.
    return index.data(Qt::CheckStateRole).toBool() == m_filterChecked;
}

} // namespace requirement
