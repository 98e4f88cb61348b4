#include "tracking/tagfilterproxymodel.h"

#include "tracking/tracecommonmodelbase.h"

namespace tracecommon {

TagFilterProxyModel::TagFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void TagFilterProxyModel::addTag(const QString &tag)
{
    if (m_tags.contains(tag)) {
        return;
    }
    m_tags.append(tag);
    invalidateFilter();
}

void TagFilterProxyModel::removeTag(const QString &tag)
{
    m_tags.removeAll(tag);
    invalidateFilter();
}

bool TagFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_tags.isEmpty()) {
        return true;
    }
    const QModelIndex index = sourceModel()->index(sourceRow, filterKeyColumn(), sourceParent);
    const QStringList rowTags = index.data(TraceCommonModelBase::TagsRole).toStringList();
    for (const QString &tag : m_tags) {
        if (rowTags.contains(tag)) {
            return true;
        }
    }
    return false;
}

} // namespace tracecommon
