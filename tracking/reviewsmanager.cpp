/*
 * Turns the generic issue requests of the base class into requests for reviews. With the GitLab
 * type, the constructor leads each listing through a converter, which makes reviews of the issues
 * before they are announced. Created and closed issues are announced from the client's own
 * signals.
 */
#include "tracking/reviewsmanager.h"

#include "tracking/gitlabreviews.h"
#include "tracking/issuesmanager_p.h"
#include "tracking/qgitlabclient.h"

namespace reviews {

ReviewsManager::ReviewsManager(REPO_TYPE type, QObject *parent)
    : tracecommon::IssuesManager(parent)
{
    registerReviewMetaTypes();
    auto *d = new tracecommon::IssuesManagerPrivate(type); // owned by this manager
    if (type == GITLAB) {
        d->converter = new GitLabReviews;
    }
    init(d);
    // The cast below holds only for the converter made above, so another type stops here.
    if (type != GITLAB) {
        return;
    }
    auto *converter = static_cast<GitLabReviews *>(d->converter);
    followListing(
            converter, [converter](const QList<gitlab::Issue> &issues) { converter->convertIssues(issues); },
            [this]() { Q_EMIT fetchingReviewsEnded(); }, &GitLabReviews::tagsFromLabels);
    gitlab::QGitlabClient *client = d->client;
    connect(converter, &GitLabReviews::listOfReviews, this, &ReviewsManager::listOfReviews);
    connect(client, &gitlab::QGitlabClient::issueCreated, this,
            [this](const gitlab::Issue &issue) { Q_EMIT reviewAdded(GitLabReviews::reviewFromIssue(issue)); });
    connect(client, &gitlab::QGitlabClient::issueClosed, this, &ReviewsManager::reviewClosed);
}

ReviewsManager::~ReviewsManager()
{
    delete d_func();
}

bool ReviewsManager::requestAllReviews()
{
    if (!requestOpenIssues(QLatin1String(k_reviewsTypeLabel))) {
        return false;
    }
    // Sent only after the request was accepted: models clear their rows on this signal, and a
    // refused request must leave them as they are.
    Q_EMIT startingFetchingReviews();
    return true;
}

bool ReviewsManager::createReview(
        const QString &title, const QString &reviewId, const QString &description, const QString &criticality) const
{
    return createMarkedIssue(title, QStringLiteral("#revid"), reviewId, description,
            QStringList { QLatin1String(k_reviewsTypeLabel), criticality });
}

bool ReviewsManager::removeReview(const Review &review) const
{
    // The tracker knows the issue by its number, not by the review's own id.
    return closeIssue(review.issueID);
}

} // namespace reviews
