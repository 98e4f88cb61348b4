/*
 * Gives the tracker tables their column count and headings from one list of titles, which a
 * subclass changes by overriding columnTitles().
 */
#include "tracking/tracecommonmodelbase.h"

namespace tracecommon {

TraceCommonModelBase::TraceCommonModelBase(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int TraceCommonModelBase::columnCount(const QModelIndex &) const
{
    // Counted on first use, not in the constructor, where the virtual call would not reach a
    // subclass's titles.
    if (m_columns < 0) {
        m_columns = columnTitles().size();
    }
    return m_columns;
}

QVariant TraceCommonModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    const QStringList titles = columnTitles();
    return section >= 0 && section < titles.size() ? QVariant(titles.at(section)) : QVariant();
}

QStringList TraceCommonModelBase::columnTitles() const
{
    return { tr("ID"), tr("Title") };
}

} // namespace tracecommon
