#pragma once

#include "tracking/review.h"
#include "tracking/trackeritemsmodel.h"

#include <QPointer>

namespace reviews {

class ReviewsManager;

// The review items of the tracker project, one row each, in order of arrival.
class ReviewsModelBase : public tracecommon::TrackerItemsModel<Review>
{
    Q_OBJECT

public:
    enum Columns
    {
        IdColumn = 0,
        TitleColumn = 1,
        AuthorColumn = 2,
        CriticalityColumn = 3,
    };

    // Fills itself from \a manager's listings when one is given; the manager is not owned.
    explicit ReviewsModelBase(ReviewsManager *manager = nullptr, QObject *parent = nullptr);
    ~ReviewsModelBase() override;

    virtual void clearReviews();
    virtual void setReviews(const QList<Review> &reviews);
    // Appends all of them, also reviews that are listed already.
    virtual void addReviews(const QList<Review> &reviews);
    virtual bool reviewIDExists(const QString &id) const;

    // The review of \a index's row, read through the index's own model, so a filter's index
    // works too; a default review when none matches.
    Review reviewFromIndex(const QModelIndex &index) const;

protected:
    QStringList columnTitles() const override;
    QVariant itemRoleData(const Review &review, int column, int role) const override;

private:
    QPointer<ReviewsManager> m_manager;
};

} // namespace reviews
