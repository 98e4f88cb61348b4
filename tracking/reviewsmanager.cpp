#include "reviewsmanager.h"

#include "tracking/gitlabreviews.h"
#include "tracking/issuerequestoptions.h"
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
    if (type != GITLAB) {
        return;
    }
    auto *converter = static_cast<GitLabReviews *>(d->converter);
    gitlab::QGitlabClient *client = d->client;
    connect(client, &gitlab::QGitlabClient::listOfIssues, converter, &GitLabReviews::convertIssues);
    connect(client, &gitlab::QGitlabClient::issueFetchingDone, this, &ReviewsManager::fetchingReviewsEnded);
    connect(client, &gitlab::QGitlabClient::listOfLabels, this,
            [this](const QList<gitlab::Label> &labels) { appendTags(GitLabReviews::tagsFromLabels(labels)); });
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
    tracecommon::IssuesManagerPrivate *d = d_func();
    if (!d->client) {
        tracecommon::warnUnknownRepositoryType();
        return false;
    }
    gitlab::IssueRequestOptions options;
    options.page = 1;
    options.projectID = projectID();
    options.labels = QStringList { QLatin1String(k_reviewsTypeLabel) };
    options.scope = QStringLiteral("all");
    options.state = QStringLiteral("opened");
    if (d->client->requestIssues(options)) {
        return false;
    }
    Q_EMIT startingFetchingReviews();
    return true;
}

bool ReviewsManager::createReview(const QString &title, const QString &reviewId, const QString &description,
        const QString &criticality) const
{
    tracecommon::IssuesManagerPrivate *d = d_func();
    if (!d->client) {
        tracecommon::warnUnknownRepositoryType();
        return false;
    }
    // One pass: a "%2" typed inside the id stays as typed.
    const QString text = QStringLiteral("#revid %1\n\n%2").arg(reviewId, description);
    return !d->client->createIssue(
            projectID(), title, text, QStringList { QLatin1String(k_reviewsTypeLabel), criticality });
}

bool ReviewsManager::removeReview(const Review &review) const
{
    tracecommon::IssuesManagerPrivate *d = d_func();
    if (!d->client) {
        tracecommon::warnUnknownRepositoryType();
        return false;
    }
    return !d->client->closeIssue(projectID(), review.issueID);
}

} // namespace reviews
