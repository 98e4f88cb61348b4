/*
 * Converts GitLab issues into requirements and keeps no state between calls. The slot builds one
 * item per issue, in order, and emits the whole page in a single signal, even when the page is
 * empty.
 */
#include "tracking/gitlabrequirements.h"

#include "tracking/issueitems.h"

namespace requirement {

GitLabRequirements::GitLabRequirements(QObject *parent)
    : QObject(parent)
{
}

void GitLabRequirements::listOfIssues(const QList<gitlab::Issue> &issues)
{
    QList<Requirement> requirements;
    for (const gitlab::Issue &issue : issues) {
        requirements.append(requirementFromIssue(issue));
    }
    Q_EMIT listOfRequirements(requirements);
}

Requirement GitLabRequirements::requirementFromIssue(const gitlab::Issue &issue)
{
    // The marker has to match the one in parseReqIfId, or the two would give different ids for one
    // issue.
    return tracecommon::itemFromIssue<Requirement>(issue, QStringLiteral("#reqid"), k_requirementsTypeLabel);
}

QString GitLabRequirements::parseReqIfId(const gitlab::Issue &issue)
{
    return tracecommon::idFromMarkerLine(issue.description, QStringLiteral("#reqid"), issue.iid);
}

QStringList GitLabRequirements::tagsFromLabels(const QList<gitlab::Label> &labels)
{
    return tracecommon::tagsFromLabels(labels, k_requirementsTypeLabel, tracecommon::RepeatedLabels::Keep);
}

} // namespace requirement
