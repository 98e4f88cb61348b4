#pragma once

#include <QSortFilterProxyModel>

namespace tracecommon {

// Shows the rows whose description, title or author matches the filter expression.
class IssueTextProxyModel : public QSortFilterProxyModel
{
public:
    explicit IssueTextProxyModel(QObject *parent = nullptr);

    // Filters by \a text taken literally, letter case as filterCaseSensitivity() says. Qt 5's
    // setFilterFixedString() leaves filterRegularExpression() empty, so it is not used.
    void setFilterFixedText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};

} // namespace tracecommon
