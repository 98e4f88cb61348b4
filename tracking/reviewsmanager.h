#pragma once

#include "tracking/issuesmanager.h"
#include "tracking/review.h"

namespace reviews {

/*!
 * Lists, creates and closes the review issues of the tracker project. Every request operation
 * returns true when the request was sent and false when it was not (client busy or no back end).
 */
class ReviewsManager : public tracecommon::IssuesManager
{
    Q_OBJECT

public:
    explicit ReviewsManager(REPO_TYPE type = GITLAB, QObject *parent = nullptr);
    ~ReviewsManager() override;

    bool requestAllReviews();
    // Creates an issue labelled "review" and \a criticality whose description starts with the
    // "#revid" line.
    bool createReview(const QString &title, const QString &reviewId, const QString &description,
            const QString &criticality) const;
    // Closes the review's issue; it is never deleted.
    bool removeReview(const Review &review) const;

Q_SIGNALS:
    void startingFetchingReviews();
    void listOfReviews(const QList<reviews::Review> &reviews);
    void fetchingReviewsEnded();
    void reviewAdded(const reviews::Review &review);
    void reviewClosed();
};

} // namespace reviews
