#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

namespace tracecommon {

// Shows the rows whose description, title or author holds the filter text.
class IssueTextProxyModel : public QSortFilterProxyModel
{
public:
    explicit IssueTextProxyModel(QObject *parent = nullptr);

    // Filters by \a text taken literally, letter case as filterCaseSensitivity() says. Qt 5's
    // setFilterFixedString() leaves filterRegularExpression() empty, so it is not used either.
    // A text that holds the one before only narrows the rows shown: the others are not read
    // again.
    void setFilterFixedText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool matches(int sourceRow, const QModelIndex &sourceParent) const;

    QString m_text;
    // While a new text is applied: whether it accepts each source row, decided beforehand.
    QVector<bool> m_decided;
};

} // namespace tracecommon
