#include "tracking/issuetextproxymodel.h"

#include "tracking/tracecommonmodelbase.h"

namespace tracecommon {

namespace {

// Rows that come or go beyond which one layout change costs the views and proxies above less than
// signals per run of rows: a sorting proxy above scatters the runs, and each costs the view in
// proportion to all rows.
constexpr int kMostRowsSignalled = 256;

} // namespace

IssueTextProxyModel::IssueTextProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void IssueTextProxyModel::setFilterFixedText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    const QAbstractItemModel *source = sourceModel();
    if (!source) {
        m_text = text;
        invalidateFilter();
        return;
    }
    const int rows = source->rowCount();
    QVector<bool> shown(rows, false);
    for (int row = 0, count = rowCount(); row < count; ++row) {
        const int sourceRow = mapToSource(index(row, 0)).row();
        if (sourceRow >= 0 && sourceRow < rows) {
            shown[sourceRow] = true;
        }
    }
    // A row holding the new text holds the old one: only rows shown now can stay.
    const bool narrowing = !m_text.isEmpty() && text.contains(m_text, filterCaseSensitivity());
    m_text = text;
    m_decided.fill(false, rows);
    int changed = 0;
    for (int row = 0; row < rows; ++row) {
        m_decided[row] = (!narrowing || shown.at(row)) && matches(row, QModelIndex());
        changed += m_decided.at(row) != shown.at(row) ? 1 : 0;
    }
    if (changed > kMostRowsSignalled) {
        invalidate();
    } else {
        invalidateFilter();
    }
    m_decided.clear();
}

bool IssueTextProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!sourceParent.isValid() && sourceRow < m_decided.size()) {
        return m_decided.at(sourceRow);
    }
    return matches(sourceRow, sourceParent);
}

bool IssueTextProxyModel::matches(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty()) {
        return true;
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
