/*
 * Filters table rows by the selected tags and speeds up the sorting that follows a change in a
 * filter proxy underneath. When the source model is itself a proxy, its layoutAboutToBeChanged
 * signal has the rows of the model below it ranked by sort text, and lessThan() compares those
 * ranks until layoutChanged. Signals from the model below drop the ranks when its data, rows or
 * columns change. Where ranks can't be used, the base class compares the values itself; the ranks
 * are built to give the same order.
 */
#include "tracking/tagfilterproxymodel.h"

#include "tracking/tracecommonmodelbase.h"

#include <QAbstractProxyModel>
#include <algorithm>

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

// One shared tag is enough: with "ui" and "core" selected, a row tagged "core" and "docs" passes,
// and one tagged "docs" alone does not.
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

void TagFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // Otherwise a former source model could still switch the ranking on and off here.
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceConnections)) {
        disconnect(connection);
    }
    m_sourceConnections.clear();
    // The base class goes first: followRowsBelow() reads sourceModel(), and the base's own
    // handlers must be connected before the ones added here.
    QSortFilterProxyModel::setSourceModel(model);
    followRowsBelow();
    auto *filter = qobject_cast<QAbstractProxyModel *>(model);
    if (!filter) {
        return;
    }
    m_sourceConnections << connect(
            filter, &QAbstractProxyModel::sourceModelChanged, this, [this]() { followRowsBelow(); });
    // Connected after the proxy's own handling: the rows are sorted again within the change.
    m_sourceConnections << connect(
            filter, &QAbstractItemModel::layoutAboutToBeChanged, this, [this]() { m_ranking = rankRowsBelow(); });
    // Slots run in the order they were connected, so the base class has sorted by rank before this
    // ends the ranking.
    m_sourceConnections << connect(filter, &QAbstractItemModel::layoutChanged, this, [this]() { m_ranking = false; });
}

void TagFilterProxyModel::followRowsBelow()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_belowConnections)) {
        disconnect(connection);
    }
    m_belowConnections.clear();
    forgetRanks();
    const auto *filter = qobject_cast<const QAbstractProxyModel *>(sourceModel());
    m_below = filter ? filter->sourceModel() : nullptr;
    // The end of a reordering begun in the former model is no longer heard here, so a flag left
    // set would go on blocking the ranks.
    m_belowReordering = false;
    if (!m_below) {
        return;
    }
    // Told before the filter passes the change on, so that no ranks of rows gone or moved are
    // compared; a change of data is passed on first, but outside a change of the filter's rows
    // the ranks are not compared.
    const auto forget = [this]() { forgetRanks(); };
    m_belowConnections << connect(m_below, &QAbstractItemModel::dataChanged, this, forget)
                       << connect(m_below, &QAbstractItemModel::rowsAboutToBeInserted, this, forget)
                       << connect(m_below, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget)
                       << connect(m_below, &QAbstractItemModel::columnsAboutToBeInserted, this, forget)
                       << connect(m_below, &QAbstractItemModel::columnsAboutToBeRemoved, this, forget)
                       << connect(m_below, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    // The filter passes a reordering below on as a change of its own layout, announced while the
    // rows below are still in their old order: ranks taken then would sort the rows by their old
    // places once the change is done.
    const auto reordering = [this]() {
        forgetRanks();
        m_belowReordering = true;
    };
    const auto reordered = [this]() { m_belowReordering = false; };
    m_belowConnections << connect(m_below, &QAbstractItemModel::rowsAboutToBeMoved, this, reordering)
                       << connect(m_below, &QAbstractItemModel::columnsAboutToBeMoved, this, reordering)
                       << connect(m_below, &QAbstractItemModel::layoutAboutToBeChanged, this, reordering)
                       << connect(m_below, &QAbstractItemModel::rowsMoved, this, reordered)
                       << connect(m_below, &QAbstractItemModel::columnsMoved, this, reordered)
                       << connect(m_below, &QAbstractItemModel::layoutChanged, this, reordered);
}

bool TagFilterProxyModel::RankedBy::operator==(const RankedBy &other) const
{
    return column == other.column && role == other.role && sensitivity == other.sensitivity
            && localeAware == other.localeAware;
}

// Returns whether lessThan() may use the ranks. Texts "b", "a", none, "a" in rows 0 to 3 give the
// ranks 1, 0, 2, 0.
bool TagFilterProxyModel::rankRowsBelow()
{
    const RankedBy by { sortColumn(), sortRole(), sortCaseSensitivity(), isSortLocaleAware() };
    // The sort column is used unmapped on the model below, so that model needs as many columns as
    // the filter; a negative column means no sorting.
    if (!m_below || m_belowReordering || by.column < 0 || m_below->columnCount() != sourceModel()->columnCount()) {
        return false;
    }
    // The ranks cover the rows below whether the filter passes them or not, so they serve one
    // filter change after another until the rows or the sort settings change.
    if (m_ranksHeld && by == m_rankedBy) {
        return true;
    }
    forgetRanks();
    // Ordered as QSortFilterProxyModel::lessThan() orders texts: data that is no text is left to it.
    const int rows = m_below->rowCount();
    QVector<QString> texts(rows);
    QVector<int> order;
    order.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QVariant value = m_below->index(row, by.column).data(by.role);
        if (!value.isValid()) {
            continue; // after every row that has a value, all alike
        }
        if (value.userType() != QMetaType::QString) {
            // One value of another type rules out ranks for the whole column, as its place among
            // the texts is not worked out here.
            return false;
        }
        texts[row] = value.toString();
        order.append(row);
    }
    const auto less = [&texts, by](int left, int right) {
        return by.localeAware ? texts.at(left).localeAwareCompare(texts.at(right)) < 0
                              : texts.at(left).compare(texts.at(right), by.sensitivity) < 0;
    };
    std::sort(order.begin(), order.end(), less);
    int rank = 0;
    m_ranks.fill(-1, rows);
    for (int n = 0; n < order.size(); ++n) {
        // Texts that compare equal share a rank, so neither row is less than the other, just as
        // when the texts themselves are compared.
        if (n > 0 && less(order.at(n - 1), order.at(n))) {
            ++rank;
        }
        m_ranks[order.at(n)] = rank;
    }
    for (int &ranked : m_ranks) {
        if (ranked < 0) {
            ranked = rank + 1;
        }
    }
    m_rankedBy = by;
    m_ranksHeld = true;
    return true;
}

void TagFilterProxyModel::forgetRanks()
{
    m_ranks.clear();
    m_ranksHeld = false;
    m_ranking = false;
}

int TagFilterProxyModel::rowBelow(const QModelIndex &sourceIndex) const
{
    // The cast holds because m_ranking, which lessThan() checks first, is set only by a handler
    // that setSourceModel() connects when the source is a proxy.
    return static_cast<const QAbstractProxyModel *>(sourceModel())->mapToSource(sourceIndex).row();
}

bool TagFilterProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    if (m_ranking) {
        const int left = rowBelow(sourceLeft);
        const int right = rowBelow(sourceRight);
        if (left >= 0 && right >= 0 && left < m_ranks.size() && right < m_ranks.size()) {
            return m_ranks.at(left) < m_ranks.at(right);
        }
    }
    return QSortFilterProxyModel::lessThan(sourceLeft, sourceRight);
}

} // namespace tracecommon
