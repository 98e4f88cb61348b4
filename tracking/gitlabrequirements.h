#pragma once

#include "tracking/issue.h"
#include "tracking/label.h"
#include "tracking/requirement.h"

#include <QObject>

namespace requirement {

// Turns the issues of the tracker into requirements.
class GitLabRequirements : public QObject
{
    Q_OBJECT

public:
    explicit GitLabRequirements(QObject *parent = nullptr);

    static Requirement requirementFromIssue(const gitlab::Issue &issue);
    // The id on the issue's "#reqid" line, else the issue number.
    static QString parseReqIfId(const gitlab::Issue &issue);
    // The label names other than the requirement label; duplicates stay.
    static QStringList tagsFromLabels(const QList<gitlab::Label> &labels);

public Q_SLOTS:
    // Emits the requirements of one page of issues, invalid ones included.
    void listOfIssues(const QList<gitlab::Issue> &issues);

Q_SIGNALS:
    void listOfRequirements(const QList<requirement::Requirement> &requirements);
};

} // namespace requirement
