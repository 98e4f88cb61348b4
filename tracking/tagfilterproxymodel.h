#pragma once

#include <QSortFilterProxyModel>
#include <QStringList>

namespace tracecommon {

// Shows the rows that carry at least one of the selected tags; all rows when none is selected.
class TagFilterProxyModel : public QSortFilterProxyModel
{
public:
    explicit TagFilterProxyModel(QObject *parent = nullptr);

    void addTag(const QString &tag);
    void removeTag(const QString &tag);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QStringList m_tags;
};

} // namespace tracecommon
