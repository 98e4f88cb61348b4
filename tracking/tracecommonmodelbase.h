#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace tracecommon {

/*!
 * The base of the tracker tables. Panels and filters read a row through these roles; every
 * column of a row answers them alike.
 */
class TraceCommonModelBase : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Roles
    {
        IssueLinkRole = Qt::UserRole + 1, // QUrl
        IssueIdRole = Qt::UserRole + 2, // int, the issue's number in its project
        TagsRole = Qt::UserRole + 3, // QStringList
        TitleRole = Qt::UserRole + 4, // QString
        DescriptionRole = Qt::UserRole + 5, // QString
        AuthorRole = Qt::UserRole + 6, // QString, review items only
        ItemIdRole = Qt::UserRole + 8, // QString, the requirement or review id
    };

    explicit TraceCommonModelBase(QObject *parent = nullptr);

    // As many columns as columnTitles() names, headed by those titles.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // The title of each column in order; every table starts with the id and the title.
    virtual QStringList columnTitles() const;

private:
    // Asked for by every index the views and filters make: counted once, the columns never change.
    mutable int m_columns = -1;
};

} // namespace tracecommon
