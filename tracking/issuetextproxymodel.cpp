#include "tracking/issuetextproxymodel.h"

#include "tracking/tracecommonmodelbase.h"

#include <QRegularExpression>

namespace tracecommon {

IssueTextProxyModel::IssueTextProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void IssueTextProxyModel::setFilterFixedText(const QString &text)
{
    const QRegularExpression::PatternOptions options = filterCaseSensitivity() == Qt::CaseInsensitive
            ? QRegularExpression::CaseInsensitiveOption
            : QRegularExpression::NoPatternOption;
    setFilterRegularExpression(QRegularExpression(QRegularExpression::escape(text), options));
}

bool IssueTextProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QRegularExpression expression = filterRegularExpression();
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    for (const int role : { TraceCommonModelBase::DescriptionRole, TraceCommonModelBase::TitleRole,
                 TraceCommonModelBase::AuthorRole }) {
        if (expression.match(index.data(role).toString()).hasMatch()) {
            return true;
        }
    }
    return false;
}

} // namespace tracecommon
