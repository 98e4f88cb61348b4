/*
 * Lists, creates and closes labelled requirement issues through the shared issue manager. The
 * constructor wires the path of a listing: issues from the client go to the converter, whose
 * requirements leave as this class's signals. Requests go out through inherited calls whose return
 * value tells only whether they were sent; results arrive later as signals.
 */
#include "tracking/requirementsmanager.h"

#include "tracking/gitlabrequirements.h"
#include "tracking/issuesmanager_p.h"
#include "tracking/qgitlabclient.h"

#include <QDebug>

namespace requirement {

RequirementsManager::RequirementsManager(REPO_TYPE type, QObject *parent)
    : tracecommon::IssuesManager(parent)
{
    qRegisterMetaType<QList<requirement::Requirement>>();
    auto *d = new tracecommon::IssuesManagerPrivate(type); // owned by this manager
    if (type == GITLAB) {
        d->converter = new GitLabRequirements;
    }
    init(d);
    if (type != GITLAB) {
        return;
    }
    // The cast holds because this point is reached only for GITLAB, where the converter was
    // created above.
    auto *converter = static_cast<GitLabRequirements *>(d->converter);
    followListing(
            converter, [converter](const QList<gitlab::Issue> &issues) { converter->listOfIssues(issues); },
            [this]() { Q_EMIT fetchingRequirementsEnded(); }, &GitLabRequirements::tagsFromLabels);
    gitlab::QGitlabClient *client = d->client;
    connect(client, &gitlab::QGitlabClient::issueCreated, this, &RequirementsManager::requirementAdded);
    connect(client, &gitlab::QGitlabClient::issueClosed, this, &RequirementsManager::requirementClosed);
    connect(converter, &GitLabRequirements::listOfRequirements, this, &RequirementsManager::listOfRequirements);
}

RequirementsManager::~RequirementsManager()
{
    delete d_func();
}

bool RequirementsManager::requestAllRequirements()
{
    if (!requestOpenIssues(QLatin1String(k_requirementsTypeLabel))) {
        return false;
    }
    // Announced only for a request that went out: RequirementsModelBase clears its rows on this
    // signal, so a refused request does not empty the model through it.
    Q_EMIT startingFetchingRequirements();
    return true;
}

bool RequirementsManager::createRequirement(
        const QString &title, const QString &reqIfId, const QString &description, const QString &testMethod)
{
    if (reqIfId.contains(QLatin1Char(','))) {
        qWarning() << "RequirementsManager::createRequirement(): a requirement id cannot hold \",\"";
        return false;
    }
    return createMarkedIssue(title, QStringLiteral("#reqid"), reqIfId, description,
            QStringList { QLatin1String(k_requirementsTypeLabel), testMethod });
}

bool RequirementsManager::removeRequirement(const Requirement &requirement)
{
    return closeIssue(requirement.issueID);
}

} // namespace requirement
