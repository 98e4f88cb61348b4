#include "tracking/gitlabreviews.h"

#include "tracking/markerline.h"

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
    Q_EMIT listOfReviews(result);
    return result;
}

Review GitLabReviews::reviewFromIssue(const gitlab::Issue &issue)
{
    Review review;
    review.tags = issue.labels;
    review.tags.removeAll(QLatin1String(k_reviewsTypeLabel));
    review.id = parseRevIfId(issue);
    review.title = issue.title;
    review.description = issue.description;
    review.author = issue.author;
    review.issueID = issue.iid;
    review.issueLink = issue.webUrl;
    return review;
}

QString GitLabReviews::parseRevIfId(const gitlab::Issue &issue)
{
    return tracecommon::idFromMarkerLine(issue.description, QStringLiteral("#revid"), issue.iid);
}

QStringList GitLabReviews::tagsFromLabels(const QList<gitlab::Label> &labels)
{
    QStringList tags;
    for (const gitlab::Label &label : labels) {
        if (label.name != QLatin1String(k_reviewsTypeLabel) && !tags.contains(label.name)) {
            tags.append(label.name);
        }
    }
    return tags;
}

} // namespace reviews
