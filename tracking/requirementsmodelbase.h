#pragma once

#include "tracking/requirement.h"
#include "tracking/tracecommonmodelbase.h"

#include <QPointer>
#include <QStringList>

namespace requirement {

class RequirementsManager;

/*!
 * The requirements of the tracker project, one row each: "ID", "Title" and a "Selected" check
 * box. The check boxes read and write a list of selected ids, which may name requirements that
 * are not listed; it survives clearing and refilling.
 */
class RequirementsModelBase : public tracecommon::TraceCommonModelBase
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

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString getReqIfIdFromModelIndex(const QModelIndex &index) const;
    bool reqIfIDExists(const QString &id) const;
    Requirement requirementFromId(const QString &id) const;
    // \a index must be an index of this model, not of a proxy.
    Requirement requirementFromIndex(const QModelIndex &index) const;

protected:
    QList<Requirement> m_requirements;
    QStringList m_selectedRequirements;
    QPointer<RequirementsManager> m_manager;
};

} // namespace requirement
