#pragma once

#include "tracking/issue.h"
#include "tracking/label.h"
#include "tracking/review.h"

#include <QObject>

namespace reviews {

// Turns the issues of the tracker into review items.
class GitLabReviews : public QObject
{
    Q_OBJECT

public:
    explicit GitLabReviews(QObject *parent = nullptr);

    // One review per issue, in order; also emitted as listOfReviews.
    QList<Review> convertIssues(const QList<gitlab::Issue> &issues);

    static Review reviewFromIssue(const gitlab::Issue &issue);
    // The id on the issue's "#revid" line, else the issue number.
    static QString parseRevIfId(const gitlab::Issue &issue);
    // The label names other than the review label, each once.
    static QStringList tagsFromLabels(const QList<gitlab::Label> &labels);

Q_SIGNALS:
    void listOfReviews(const QList<reviews::Review> &reviews);
};

} // namespace reviews
