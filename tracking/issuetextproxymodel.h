#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>
#include <array>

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

    void setSourceModel(QAbstractItemModel *model) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    // The texts a row is searched in, read from the source once and kept until the row changes:
    // reading them through data() on every pass took most of a pass's time.
    struct SearchedTexts {
        bool read = false;
        std::array<QString, 3> texts;
        // The texts folded unit by unit, as a search ignoring letter case compares them, one after
        // the other; null where they hold surrogate pairs, and are searched as they are.
        QString folded;
    };

    bool matches(int sourceRow, const QModelIndex &sourceParent) const;
    bool matchesKept(int sourceRow);
    void readRows(int first, int last);
    void readRow(int sourceRow);
    void forgetAll();

    QVector<SearchedTexts> m_kept;

    QString m_text;
    QString m_foldedText; // empty where m_text cannot be searched for in the folded texts
    // While a new text is applied: whether it accepts each source row, decided beforehand.
    QVector<bool> m_decided;
};

} // namespace tracecommon
