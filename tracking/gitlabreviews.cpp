/*
 * Converts GitLab issues into review items and keeps no state between calls. A shared template
 * fills the fields common to tracker items, and the batch is both emitted and returned.
 */
#include "tracking/gitlabreviews.h"

#include "tracking/issueitems.h"

namespace reviews {

GitLabReviews::GitLabReviews(QObject *parent)
    : QObject(parent)
{
}

QList<Review> GitLabReviews::convertIssues(const QList<gitlab::Issue> &issues)
{
    QList<Review> result;
    for (const gitlab::Issue &issue : issues) {
        result.append(reviewFromIssue(issue));
    }
    // Emitted before the return: directly connected slots have run by the time the caller gets the
    // list.
    Q_EMIT listOfReviews(result);
    return result;
}

Review GitLabReviews::reviewFromIssue(const gitlab::Issue &issue)
{
    Review review = tracecommon::itemFromIssue<Review>(issue, QStringLiteral("#revid"), k_reviewsTypeLabel);
    // The template leaves the author alone, as only reviews take it from the issue.
    review.author = issue.author;
    return review;
}

QString GitLabReviews::parseRevIfId(const gitlab::Issue &issue)
{
    return tracecommon::idFromMarkerLine(issue.description, QStringLiteral("#revid"), issue.iid);
}

QStringList GitLabReviews::tagsFromLabels(const QList<gitlab::Label> &labels)
{
    return tracecommon::tagsFromLabels(labels, k_reviewsTypeLabel, tracecommon::RepeatedLabels::Drop);
}

} // namespace reviews
