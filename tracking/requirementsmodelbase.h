#pragma once

#include "tracking/requirement.h"
#include "tracking/trackeritemsmodel.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

namespace requirement {

class RequirementsManager;

/*!
 * The requirements of the tracker project, one row each: "ID", "Title" and a "Selected" check
 * box. The check boxes read and write a list of selected ids, which may name requirements that
 * are not listed; it survives clearing and refilling.
 */
class RequirementsModelBase : public tracecommon::TrackerItemsModel<Requirement>
{
    Q_OBJECT

public:
    enum Columns
    {
        IdColumn = 0,
        TitleColumn = 1,
        CheckColumn = 2,
    };

    // Fills itself from \a manager's listings when one is given; the manager is not owned.
    explicit RequirementsModelBase(RequirementsManager *manager = nullptr, QObject *parent = nullptr);
    ~RequirementsModelBase() override;

    virtual void clearRequirements();
    virtual void setRequirements(const QList<Requirement> &requirements);
    // Appends the requirements whose id is not listed yet.
    virtual void addRequirements(const QList<Requirement> &requirements);
    virtual QStringList selectedRequirements() const;
    virtual void setSelectedRequirements(const QStringList &ids);

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString getReqIfIdFromModelIndex(const QModelIndex &index) const;
    bool reqIfIDExists(const QString &id) const;
    Requirement requirementFromId(const QString &id) const;
    // \a index must be an index of this model, not of a proxy.
    Requirement requirementFromIndex(const QModelIndex &index) const;

protected:
    QVariant itemRoleData(const Requirement &requirement, int column, int role) const override;
    QStringList columnTitles() const override;
    void itemsListed(const QList<Requirement> &requirements, bool reset) override;

    QStringList m_selectedRequirements;
    QPointer<RequirementsManager> m_manager;

private:
    // The ids listed, so that a page is checked against them at the cost of its own size.
    QSet<QString> m_listedIds;
};

} // namespace requirement
