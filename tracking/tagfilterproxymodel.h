#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVector>

namespace tracecommon {

// Shows the rows that carry at least one of the selected tags; all rows when none is selected.
class TagFilterProxyModel : public QSortFilterProxyModel
{
public:
    explicit TagFilterProxyModel(QObject *parent = nullptr);

    void addTag(const QString &tag);
    void removeTag(const QString &tag);

    void setSourceModel(QAbstractItemModel *model) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;

private:
    // What the ranks were worked out for.
    struct RankedBy {
        int column = -1;
        int role = -1;
        Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
        bool localeAware = false;
        bool operator==(const RankedBy &other) const;
    };

    void followRowsBelow();
    bool rankRowsBelow();
    void forgetRanks();
    int rowBelow(const QModelIndex &sourceIndex) const;

    QStringList m_tags;

    // When a filter below this proxy changes which rows it passes, every row passed is sorted
    // again: reading each row's sort text through the filter for every comparison took most of
    // the time of a key typed. The rows of the model below the filter are ranked once, as
    // lessThan() orders them, and compared by rank while the filter's change is applied.
    QPointer<QAbstractItemModel> m_below;
    QVector<QMetaObject::Connection> m_belowConnections;
    QVector<QMetaObject::Connection> m_sourceConnections;
    QVector<int> m_ranks; // by row of the model below
    RankedBy m_rankedBy;
    bool m_ranksHeld = false;
    bool m_ranking = false;
    bool m_belowReordering = false; // between the two signals of a reordering below
};

} // namespace tracecommon
