#pragma once

#include "tracking/tracecommonmodelbase.h"

#include <QList>
#include <QVariant>

namespace tracecommon {

/*!
 * A tracker table over the items listed, one row each. It answers the row count and the roles
 * every tracker row answers alike, in every column; each table answers its own roles in
 * itemRoleData().
 */
template<typename Item>
class TrackerItemsModel : public TraceCommonModelBase
{
public:
    using TraceCommonModelBase::TraceCommonModelBase;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_items.size();
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size()) {
            return QVariant();
        }
        const Item &item = m_items.at(index.row());
        switch (role) {
        case Qt::ToolTipRole:
        case DescriptionRole:
            return item.description;
        case IssueLinkRole:
            return item.issueLink;
        case IssueIdRole:
            return item.issueID;
        case TagsRole:
            return item.tags;
        case TitleRole:
            return item.title;
        case ItemIdRole:
            return item.id;
        case Qt::DisplayRole:
            // Every table starts with the id and the title.
            if (index.column() == 0) {
                return item.id;
            }
            if (index.column() == 1) {
                return item.title;
            }
            return itemRoleData(item, index.column(), role);
        default:
            return itemRoleData(item, index.column(), role);
        }
    }

protected:
    void resetItems(const QList<Item> &items)
    {
        beginResetModel();
        m_items = items;
        itemsListed(items, true);
        endResetModel();
    }
    // An empty list announces no rows.
    void appendItems(const QList<Item> &items)
    {
        if (items.isEmpty()) {
            return;
        }
        beginInsertRows(QModelIndex(), m_items.size(), m_items.size() + items.size() - 1);
        m_items.append(items);
        itemsListed(items, false);
        endInsertRows();
    }
    // Told of \a items just listed, after all listed before when \a reset is false, before the
    // views hear of them.
    virtual void itemsListed(const QList<Item> &items, bool reset)
    {
        Q_UNUSED(items)
        Q_UNUSED(reset)
    }

    // The table's own roles for the listed \a item; no value for a role it does not know.
    virtual QVariant itemRoleData(const Item &item, int column, int role) const = 0;

    QList<Item> m_items;
};

} // namespace tracecommon
