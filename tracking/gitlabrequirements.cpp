#include "tracking/gitlabrequirements.h"

#include "tracking/markerline.h"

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
    Requirement requirement;
    requirement.id = parseReqIfId(issue);
    requirement.title = issue.title;
    requirement.description = issue.description;
    requirement.issueID = issue.iid;
    requirement.tags = issue.labels;
    requirement.tags.removeAll(QLatin1String(k_requirementsTypeLabel));
    requirement.issueLink = issue.webUrl;
    return requirement;
}

QString GitLabRequirements::parseReqIfId(const gitlab::Issue &issue)
{
    return tracecommon::idFromMarkerLine(issue.description, QStringLiteral("#reqid"), issue.iid);
}

QStringList GitLabRequirements::tagsFromLabels(const QList<gitlab::Label> &labels)
{
    QStringList tags;
    for (const gitlab::Label &label : labels) {
        if (label.name != QLatin1String(k_requirementsTypeLabel)) {
            tags.append(label.name);
        }
    }
    return tags;
}

} // namespace requirement
