#include "tracking/issuetextproxymodel.h"

#include "tracking/tracecommonmodelbase.h"

namespace tracecommon {

IssueTextProxyModel::IssueTextProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void IssueTextProxyModel::setFilterFixedText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    // A row holding the new text holds the old one: only rows shown now can stay.
    const bool narrowing = !m_text.isEmpty() && text.contains(m_text, filterCaseSensitivity()) && sourceModel();
    if (narrowing) {
        m_acceptedBefore.fill(false, sourceModel()->rowCount());
        for (int row = 0, rows = rowCount(); row < rows; ++row) {
            const int sourceRow = mapToSource(index(row, 0)).row();
            if (sourceRow >= 0 && sourceRow < m_acceptedBefore.size()) {
                m_acceptedBefore[sourceRow] = true;
            }
        }
    }
    m_text = text;
    // Filtering removes rows in many runs at 80,000 rows: each run costs the views and proxies
    // above in proportion to all rows. One layout change costs that once.
    invalidateFilter();
    m_acceptedBefore.clear();
}

bool IssueTextProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty()) {
        return true;
    }
    if (!sourceParent.isValid() && sourceRow < m_acceptedBefore.size() && !m_acceptedBefore.at(sourceRow)) {
        return false;
    }
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const Qt::CaseSensitivity sensitivity = filterCaseSensitivity();
    for (const int role : { TraceCommonModelBase::DescriptionRole, TraceCommonModelBase::TitleRole,
                 TraceCommonModelBase::AuthorRole }) {
        if (index.data(role).toString().contains(m_text, sensitivity)) {
            return true;
        }
    }
    return false;
}

} // namespace tracecommon
