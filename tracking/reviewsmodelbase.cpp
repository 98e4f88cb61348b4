/*
 * Keeps the reviews as table rows and supplies the columns and roles particular to them. The
 * manager's start signal empties the model, and each list that follows is appended, so the start
 * has to come before the lists.
 */
#include "tracking/reviewsmodelbase.h"

#include "tracking/reviewsmanager.h"

namespace reviews {

ReviewsModelBase::ReviewsModelBase(ReviewsManager *manager, QObject *parent)
    : tracecommon::TrackerItemsModel<Review>(parent)
    , m_manager(manager)
{
    if (m_manager) {
        connect(m_manager, &ReviewsManager::listOfReviews, this, &ReviewsModelBase::addReviews);
        connect(m_manager, &ReviewsManager::startingFetchingReviews, this, &ReviewsModelBase::clearReviews);
    }
}

ReviewsModelBase::~ReviewsModelBase() = default;

void ReviewsModelBase::clearReviews()
{
    setReviews({});
}

void ReviewsModelBase::setReviews(const QList<Review> &reviews)
{
    resetItems(reviews);
}

void ReviewsModelBase::addReviews(const QList<Review> &reviews)
{
    appendItems(reviews);
}

bool ReviewsModelBase::reviewIDExists(const QString &id) const
{
    for (const Review &review : m_items) {
        if (review.id == id) {
            return true;
        }
    }
    return false;
}

Review ReviewsModelBase::reviewFromIndex(const QModelIndex &index) const
{
    // An invalid index would read as issue number 0, which is also the number of a default review.
    if (!index.model()) {
        return Review();
    }
    // The number is compared, not the row: row 0 of a filter may be the third item here. The first
    // match wins.
    const int issueID = index.data(IssueIdRole).toInt();
    for (const Review &review : m_items) {
        if (review.issueID == issueID) {
            return review;
        }
    }
    return Review();
}

QVariant ReviewsModelBase::itemRoleData(const Review &review, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case AuthorColumn:
            return review.author;
        case CriticalityColumn:
            return review.criticality();
        default:
            return QVariant();
        }
    case AuthorRole:
        return review.author;
    default:
        return QVariant();
    }
}

QStringList ReviewsModelBase::columnTitles() const
{
    // The order must match Columns: the base titles take 0 and 1, Author is 2 and Criticality 3.
    return TraceCommonModelBase::columnTitles() << tr("Author") << tr("Criticality");
}

} // namespace reviews
