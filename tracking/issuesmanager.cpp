#include "tracking/issuesmanager.h"

#include "tracking/issuerequestoptions.h"
#include "tracking/issuesmanager_p.h"
#include "tracking/labelsrequestoptions.h"
#include "tracking/projecturl.h"
#include "tracking/qgitlabclient.h"

#include <QDebug>

namespace tracecommon {

void warnUnknownRepositoryType()
{
    qDebug() << "unknown repository type";
}

IssuesManagerPrivate::IssuesManagerPrivate(IssuesManager::REPO_TYPE type)
    : repoType(type)
    , client(type == IssuesManager::GITLAB ? new gitlab::QGitlabClient : nullptr)
{
}

IssuesManagerPrivate::~IssuesManagerPrivate()
{
    delete converter;
    delete client;
}

IssuesManager::IssuesManager(QObject *parent)
    : QObject(parent)
{
}

IssuesManager::~IssuesManager() = default;

void IssuesManager::init(IssuesManagerPrivate *d)
{
    m_d = d;
    if (!m_d || m_d->repoType != GITLAB || !m_d->client) {
        warnUnknownRepositoryType();
        return;
    }
    gitlab::QGitlabClient *client = m_d->client;
    connect(client, &gitlab::QGitlabClient::connectionError, this, [this](const QString &errorString) {
        if (m_labelsListing) {
            m_labelsFailed = true;
        }
        Q_EMIT connectionError(errorString);
    });
    connect(client, &gitlab::QGitlabClient::projectNotFound, this, [this]() {
        if (m_lookupSerial == m_credentialsSerial) {
            Q_EMIT projectNotFound(m_projectUrl);
        }
    });
    connect(client, &gitlab::QGitlabClient::entriesSkipped, this, [this](int count) {
        if (listingIsCurrent()) {
            Q_EMIT entriesSkipped(count);
        }
    });
    connect(client, &gitlab::QGitlabClient::listingStoppedEarly, this, [this]() {
        if (listingIsCurrent()) {
            Q_EMIT listingIncomplete();
        }
    });
    connect(client, &gitlab::QGitlabClient::busyStateChanged, this, &IssuesManager::busyChanged);
    connect(client, &gitlab::QGitlabClient::requestedProjectID, this, [this](int id) {
        // The answer is about a project the credentials no longer name; the lookup they could
        // not start while the client was busy runs now.
        if (m_lookupSerial != m_credentialsSerial) {
            m_lookupSerial = -1;
            if (!m_projectUrl.isEmpty() && !m_token.isEmpty()) {
                requestProjectID(m_projectUrl);
            }
            return;
        }
        m_lookingUp = false;
        setProjectID(id);
    });
    // Queued: the request that kept the client busy has told its result first.
    connect(
            client, &gitlab::QGitlabClient::busyStateChanged, this,
            [this]() {
                if (m_lookupWanted && !isBusy() && !m_projectUrl.isEmpty() && !m_token.isEmpty()) {
                    requestProjectID(m_projectUrl);
                }
            },
            Qt::QueuedConnection);
    connect(client, &gitlab::QGitlabClient::labelsFetchingDone, this, [this]() {
        m_labelsListing = false;
        // A page that failed would drop its tags, and with them a filter in use: the tags
        // listed before stay (the failure was told as a connection error).
        if (listingIsCurrent() && !m_labelsFailed) {
            Q_EMIT listOfTags(m_tagsBuffer);
        }
    });
}

IssuesManagerPrivate *IssuesManager::d_func() const
{
    return m_d;
}

bool IssuesManager::setCredentials(const QString &url, const QString &token)
{
    const QUrl projectUrl(url, QUrl::TolerantMode);
    if (projectUrl == m_projectUrl && token == m_token) {
        return true;
    }
    // Every request goes where it went: a listing or a create under way stays the project's.
    if (namesProject(projectUrl, token)) {
        m_projectUrl = projectUrl;
        Q_EMIT projectUrlChanged(m_projectUrl);
        return true;
    }
    m_projectUrl = projectUrl;
    m_token = token;
    ++m_credentialsSerial;
    m_lookupWanted = false;
    // Told as looked up from the start: the panels must not show the new project as not found
    // while the old one's request is being stopped.
    m_lookingUp = !m_projectUrl.isEmpty() && !m_token.isEmpty() && m_d && m_d->client;
    setProjectID(-1);
    Q_EMIT projectUrlChanged(m_projectUrl);
    Q_EMIT tokenChanged(m_token);
    // What is under way for the credentials before would only hold up the new project's look-up.
    if (m_d && m_d->client && m_d->client->cancelListing()) {
        m_labelsListing = false;
    }

    if (m_projectUrl.isEmpty() || m_token.isEmpty()) {
        return false;
    }
    // Only the host is taken: the API is always reached over https on its default port.
    // Set as a host, not pasted as text: an IPv6 address needs its brackets.
    QUrl root;
    root.setScheme(QStringLiteral("https"));
    root.setHost(m_projectUrl.host(QUrl::FullyDecoded));
    if (m_d && m_d->client) {
        m_d->client->setCredentials(root.toString(), m_token);
    }
    const bool sent = requestProjectID(QUrl(url, QUrl::TolerantMode));
    m_lookupWanted = !sent;
    return sent;
}

bool IssuesManager::namesProject(const QUrl &url, const QString &token) const
{
    if (token != m_token || url.isEmpty() || m_projectUrl.isEmpty()) {
        return false;
    }
    // The server is asked by host and project path alone.
    return url == m_projectUrl
            || ((hasValidProjectID() || m_lookingUp) && gitlab::projectKey(url) == gitlab::projectKey(m_projectUrl));
}

bool IssuesManager::requestProjectID(const QUrl &url)
{
    if (!m_d || !m_d->client) {
        warnUnknownRepositoryType();
        return false;
    }
    if (m_d->client->requestProjectId(url)) {
        return false;
    }
    m_lookupSerial = m_credentialsSerial;
    m_lookupWanted = false;
    m_lookingUp = true;
    return true;
}

bool IssuesManager::requestTags()
{
    if (!m_d || !m_d->client) {
        warnUnknownRepositoryType();
        return false;
    }
    gitlab::LabelsRequestOptions options;
    options.page = 1;
    options.projectID = m_projectID;
    if (m_d->client->requestListofLabels(options)) {
        return false;
    }
    m_listingSerial = m_credentialsSerial;
    m_tagsBuffer.clear();
    m_labelsListing = true;
    m_labelsFailed = false;
    return true;
}

void IssuesManager::setProjectID(int newProjectID)
{
    if (newProjectID == m_projectID) {
        return;
    }
    m_projectID = newProjectID;
    Q_EMIT projectIDChanged();
}

int IssuesManager::projectID() const
{
    return m_projectID;
}

bool IssuesManager::hasValidProjectID() const
{
    return m_projectID >= 0;
}

bool IssuesManager::isBusy() const
{
    return m_d && m_d->client && m_d->client->isBusy();
}

bool IssuesManager::lastErrorRefused() const
{
    return m_d && m_d->client && m_d->client->lastErrorRefused();
}

int IssuesManager::lastErrorStatus() const
{
    return m_d && m_d->client ? m_d->client->lastErrorStatus() : 0;
}

bool IssuesManager::isLookingUp() const
{
    return m_lookingUp;
}

QString IssuesManager::projectUrl() const
{
    return m_projectUrl.toString();
}

const QString &IssuesManager::token() const
{
    return m_token;
}

QStringList IssuesManager::tagsBuffer()
{
    return m_tagsBuffer;
}

void IssuesManager::appendTags(const QStringList &tags)
{
    m_tagsBuffer.append(tags);
}

bool IssuesManager::requestOpenIssues(const QString &typeLabel) const
{
    if (!m_d || !m_d->client) {
        warnUnknownRepositoryType();
        return false;
    }
    gitlab::IssueRequestOptions options;
    options.page = 1;
    options.projectID = m_projectID;
    options.labels = QStringList { typeLabel };
    options.scope = QStringLiteral("all");
    options.state = QStringLiteral("opened");
    if (m_d->client->requestIssues(options)) {
        return false;
    }
    m_listingSerial = m_credentialsSerial;
    m_labelsListing = false;
    return true;
}

bool IssuesManager::listingIsCurrent() const
{
    return m_listingSerial == m_credentialsSerial;
}

void IssuesManager::followListing(QObject *context, const std::function<void(const QList<gitlab::Issue> &)> &takeIssues,
        const std::function<void()> &ended, const std::function<QStringList(const QList<gitlab::Label> &)> &tagsOf)
{
    gitlab::QGitlabClient *client = m_d->client;
    connect(client, &gitlab::QGitlabClient::listOfIssues, context,
            [this, takeIssues](const QList<gitlab::Issue> &issues) {
                if (listingIsCurrent()) {
                    takeIssues(issues);
                }
            });
    connect(client, &gitlab::QGitlabClient::issueFetchingDone, this, [this, ended]() {
        if (listingIsCurrent()) {
            ended();
        }
    });
    connect(client, &gitlab::QGitlabClient::listOfLabels, this, [this, tagsOf](const QList<gitlab::Label> &labels) {
        if (listingIsCurrent()) {
            appendTags(tagsOf(labels));
        }
    });
}

bool IssuesManager::createMarkedIssue(const QString &title, const QString &marker, const QString &id,
        const QString &description, const QStringList &labels) const
{
    if (!m_d || !m_d->client) {
        warnUnknownRepositoryType();
        return false;
    }
    // One pass of arg(): a "%2" inside the id is not filled again.
    const QString text = QStringLiteral("%1 %2\n\n%3").arg(marker, id, description);
    return !m_d->client->createIssue(m_projectID, title, text, labels);
}

bool IssuesManager::closeIssue(int issueIID) const
{
    if (!m_d || !m_d->client) {
        warnUnknownRepositoryType();
        return false;
    }
    return !m_d->client->closeIssue(m_projectID, issueIID);
}

} // namespace tracecommon
