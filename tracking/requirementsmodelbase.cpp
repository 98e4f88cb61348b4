/*
 * Holds the listed requirements as table rows and, apart from them, the list of ticked ids. The
 * manager's signals drive it: the start of a listing clears the rows, and each page is appended
 * after dropping ids already listed. Rows change through resetItems() and appendItems(), while
 * itemsListed() keeps the set of listed ids in step for fast lookups. The ticked ids take no part
 * in that cycle, so a tick shows again when its requirement is listed again.
 */
#include "tracking/requirementsmodelbase.h"

#include "tracking/requirementsmanager.h"

namespace requirement {

RequirementsModelBase::RequirementsModelBase(RequirementsManager *manager, QObject *parent)
    : tracecommon::TrackerItemsModel<Requirement>(parent)
    , m_manager(manager)
{
    if (m_manager) {
        connect(m_manager, &RequirementsManager::listOfRequirements, this, &RequirementsModelBase::addRequirements);
        connect(m_manager, &RequirementsManager::startingFetchingRequirements, this,
                &RequirementsModelBase::clearRequirements);
    }
}

RequirementsModelBase::~RequirementsModelBase() = default;

void RequirementsModelBase::clearRequirements()
{
    setRequirements({});
}

void RequirementsModelBase::setRequirements(const QList<Requirement> &requirements)
{
    resetItems(requirements);
}

void RequirementsModelBase::addRequirements(const QList<Requirement> &requirements)
{
    QList<Requirement> collected;
    for (const Requirement &requirement : requirements) {
        // Only earlier pages are checked: with A listed, a page of A, B, B adds both B rows,
        // because the set grows in itemsListed() and not in this loop.
        if (!m_listedIds.contains(requirement.id)) {
            collected.append(requirement);
        }
    }
    appendItems(collected);
}

void RequirementsModelBase::itemsListed(const QList<Requirement> &requirements, bool reset)
{
    if (reset) {
        m_listedIds.clear();
    }
    for (const Requirement &requirement : requirements) {
        m_listedIds.insert(requirement.id);
    }
}

QStringList RequirementsModelBase::selectedRequirements() const
{
    return m_selectedRequirements;
}

void RequirementsModelBase::setSelectedRequirements(const QStringList &ids)
{
    // The new list may change the check mark of every row, so views are told to read everything
    // again; a reset also drops their selection.
    beginResetModel();
    m_selectedRequirements = ids;
    endResetModel();
}

QVariant RequirementsModelBase::itemRoleData(const Requirement &requirement, int column, int role) const
{
    switch (role) {
    case Qt::CheckStateRole:
        if (column == CheckColumn) {
            return m_selectedRequirements.contains(requirement.id) ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

bool RequirementsModelBase::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != CheckColumn || role != Qt::CheckStateRole) {
        return tracecommon::TraceCommonModelBase::setData(index, value, role);
    }
    const QString id = getReqIfIdFromModelIndex(index);
    // Qt::Checked is 2 and Qt::Unchecked is 0, so toBool() tells them apart. Unticking removes
    // every copy of the id, however often it was added.
    if (value.toBool()) {
        m_selectedRequirements.append(id);
    } else {
        m_selectedRequirements.removeAll(id);
    }
    Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    return true;
}

QStringList RequirementsModelBase::columnTitles() const
{
    return TraceCommonModelBase::columnTitles() << tr("Selected");
}

Qt::ItemFlags RequirementsModelBase::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = tracecommon::TraceCommonModelBase::flags(index);
    if (index.column() == CheckColumn) {
        result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

QString RequirementsModelBase::getReqIfIdFromModelIndex(const QModelIndex &index) const
{
    return data(this->index(index.row(), IdColumn), ItemIdRole).toString();
}

bool RequirementsModelBase::reqIfIDExists(const QString &id) const
{
    return m_listedIds.contains(id);
}

Requirement RequirementsModelBase::requirementFromId(const QString &id) const
{
    for (const Requirement &requirement : m_items) {
        if (requirement.id == id) {
            return requirement;
        }
    }
    // An unknown id gives a requirement with empty id and title, for which isValid() is false.
    return Requirement();
}

Requirement RequirementsModelBase::requirementFromIndex(const QModelIndex &index) const
{
    // Looks the row up by its issue number and not by its requirement id, which two rows may
    // share.
    const int issueID = this->index(index.row(), IdColumn).data(IssueIdRole).toInt();
    for (const Requirement &requirement : m_items) {
        if (requirement.issueID == issueID) {
            return requirement;
        }
    }
    return Requirement();
}

} // namespace requirement
