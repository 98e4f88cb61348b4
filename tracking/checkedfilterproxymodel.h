#pragma once

#include <QSortFilterProxyModel>

namespace requirement {

// Shows the rows whose check box (in the filter key column) is on, or those where it is off.
class CheckedFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CheckedFilterProxyModel(QObject *parent = nullptr);

    // Takes effect with the next filtering.
    void setFilterChecked(bool checked);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_filterChecked = true;
};

} // namespace requirement
