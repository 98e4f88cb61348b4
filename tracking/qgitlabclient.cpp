#include "tracking/qgitlabclient.h"

#include "tracking/headernumber.h"
#include "tracking/projecturl.h"
#include "tracking/replyfailure.h"
#include "tracking/replyoutcome.h"
#include "tracking/requesttimeout.h"
#include "tracking/sendoncenetworkaccessmanager.h"
#include "tracking/urlcomposer.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QVariant>
#include <cmath>

namespace gitlab {

const char kContentType[] = "application/x-www-form-urlencoded";

namespace {

// A server whose paging headers never end the listing must not keep the client busy forever.
constexpr int kMaxPages = 1000;
// GitLab's page size where none is asked for or told.
constexpr int kDefaultPageSize = 20;

int httpStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Answered 2xx and read whole: a reply given up half-way keeps the status of its head. What a
// 2xx carries is judged by its body.
bool answeredOk(QNetworkReply *reply)
{
    const int status = httpStatus(reply);
    return status >= 200 && status < 300 && reply->error() == QNetworkReply::NoError;
}

void warnReplyError(const char *where, QNetworkReply *reply)
{
    qWarning() << where << reply->error() << reply->errorString();
}

QString parseErrorText(const char *where, const QJsonParseError &error)
{
    return tracecommon::notJsonText()
            + QStringLiteral(": ERROR: %1: Parsing json data: %2, #%3")
                      .arg(QLatin1String(where), error.errorString(), QString::number(error.offset));
}

// An issue is acted on by its number in the project: without one it is no issue.
bool isIssueEntry(const QJsonValue &value)
{
    const QJsonValue iid = value.toObject().value(QStringLiteral("iid"));
    return value.isObject() && iid.isDouble() && iid.toDouble() >= 1 && iid.toDouble() == std::floor(iid.toDouble());
}

// A label is shown and filtered by its name.
bool isLabelEntry(const QJsonValue &value)
{
    const QJsonValue name = value.toObject().value(QStringLiteral("name"));
    return value.isObject() && name.isString() && !name.toString().trimmed().isEmpty();
}

} // namespace

class QGitlabClientPrivate
{
public:
    UrlComposer composer;
    QString token;
    // Creates go out once: never re-sent by the transport.
    tracecommon::SendOnceNetworkAccessManager manager;
    bool busy = false;
    // Pages handled by the listing under way, counting the one being asked for.
    int listingPages = 0;
    // Entries of the pages listed so far, and the count of entries the latest page told (-1:
    // none told).
    int listingEntries = 0;
    int listingTotal = -1;
    bool continuingListing = false;
    // A listing asks every page of the server it started on, with that server's token.
    UrlComposer listingComposer;
    QString listingToken;
    // The latest failure was the server's whole answer refusing the request.
    bool lastErrorRefused = false;
    int lastErrorStatus = 0;
    // The reply of the lookup or listing page under way, owned by the network access manager.
    QPointer<QNetworkReply> listingReply;
};

QGitlabClient::QGitlabClient(QObject *parent)
    : QObject(parent)
    , d(new QGitlabClientPrivate)
{
    qRegisterMetaType<gitlab::Issue>();
    qRegisterMetaType<QList<gitlab::Issue>>();
    qRegisterMetaType<gitlab::Label>();
    qRegisterMetaType<QList<gitlab::Label>>();
}

QGitlabClient::~QGitlabClient()
{
    // Destroying the manager aborts the replies still under way; their handlers must not run
    // on a client that is half gone.
    const QList<QNetworkReply *> replies = d->manager.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        disconnect(reply, nullptr, this, nullptr);
    }
}

bool QGitlabClient::isBusy() const
{
    return d->busy;
}

bool QGitlabClient::lastErrorRefused() const
{
    return d->lastErrorRefused;
}

int QGitlabClient::lastErrorStatus() const
{
    return d->lastErrorStatus;
}

bool QGitlabClient::cancelListing()
{
    QNetworkReply *reply = d->listingReply;
    if (!d->busy || !reply || reply->isFinished()) {
        return false;
    }
    d->listingReply.clear();
    // Aborting finishes the reply at once: its handler must not run.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    d->continuingListing = false;
    setBusy(false);
    return true;
}

QString QGitlabClient::withoutOperationName(const QString &errorString)
{
    static const QRegularExpression name(QStringLiteral("(ERROR: )?QGitlabClient::\\w+(: )?"));
    static const QRegularExpression trailing(QStringLiteral("[\\s:]+$"));
    QString text = errorString;
    text.remove(name);
    text.remove(trailing);
    return text;
}

void QGitlabClient::setCredentials(const QString &url, const QString &token)
{
    QUrl apiUrl(url, QUrl::TolerantMode);
    apiUrl.setPath(QStringLiteral("/api/v4"));
    d->composer.setBaseURL(QUrl(apiUrl.toString(), QUrl::TolerantMode));
    d->token = token;
}

void QGitlabClient::setBusy(bool busy)
{
    if (d->busy == busy) {
        return;
    }
    d->busy = busy;
    Q_EMIT busyStateChanged(busy);
}

void QGitlabClient::watchListingReply(QNetworkReply *reply)
{
    d->listingReply = reply;
}

void QGitlabClient::startListingPage()
{
    if (d->continuingListing) {
        ++d->listingPages;
    } else {
        d->listingPages = 1;
        d->listingEntries = 0;
        d->listingTotal = -1;
        d->listingComposer = d->composer;
        d->listingToken = d->token;
    }
    d->continuingListing = false;
}

QNetworkReply *QGitlabClient::sendRequest(ReqType type, const QUrl &url)
{
    return sendRequest(type, url, d->token);
}

QNetworkReply *QGitlabClient::sendRequest(ReqType type, const QUrl &url, const QString &token)
{
    QNetworkRequest request(url);
    tracecommon::applyRequestTimeout(&request);
    request.setRawHeader("PRIVATE-TOKEN", token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kContentType));
    QNetworkReply *reply = nullptr;
    switch (type) {
    case GET:
        reply = d->manager.get(request);
        break;
    case POST: {
        // The parameters travel in the form body only.
        QUrl target = url;
        target.setQuery(QString());
        request.setUrl(target);
        reply = d->manager.post(request, url.query(QUrl::FullyEncoded).toUtf8());
        break;
    }
    case PUT:
        reply = d->manager.sendCustomRequest(request, QByteArrayLiteral("PUT"));
        break;
    }
    if (!reply) {
        qWarning() << "Unknown request";
        return nullptr;
    }
    tracecommon::applyRequestDeadline(reply);
    return reply;
}

bool QGitlabClient::requestProjectId(const QUrl &projectUrl)
{
    if (d->busy) {
        return true;
    }
    startListingPage();
    setBusy(true);
    // Searched by the project's own name, whatever page of it the URL shows.
    const QString name = projectPath(projectUrl).section(QLatin1Char('/'), -1);
    requestProjectPage(projectUrl, name, 1);
    return false;
}

void QGitlabClient::requestProjectPage(const QUrl &projectUrl, const QString &name, int page)
{
    QNetworkReply *reply = sendRequest(GET, d->listingComposer.composeProjectUrl(name, page), d->listingToken);
    watchListingReply(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, projectUrl, name, page]() {
        handleProjectId(reply, projectUrl, name, page);
        reply->deleteLater();
    });
}

void QGitlabClient::handleProjectId(QNetworkReply *reply, const QUrl &projectUrl, const QString &name, int page)
{
    int id = -1;
    const int status = httpStatus(reply);
    if (!answeredOk(reply)) {
        setBusy(false);
        warnReplyError("QGitlabClient::requestProjectId", reply);
        // A reply given up half-way counts as not answered.
        notifyError(reply, QStringLiteral("Response %1 != 200").arg(status == 200 ? 0 : status));
        Q_EMIT requestedProjectID(id);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        setBusy(false);
        qWarning() << "ERROR: Parsing json data: " << error.errorString();
        const QString text = parseErrorText("QGitlabClient::requestProjectId", error);
        qWarning() << text;
        notifyError(reply, text);
        Q_EMIT requestedProjectID(id);
        return;
    }
    // URLs of one project compare equal in the forms users copy them in.
    const QString wanted = projectKey(projectUrl);
    const QJsonArray projects = document.array();
    for (const QJsonValue &value : projects) {
        const QJsonObject project = value.toObject();
        if (project.isEmpty() || !project.contains(QStringLiteral("web_url"))
                || !project.contains(QStringLiteral("id"))) {
            continue;
        }
        if (projectKey(QUrl(project.value(QStringLiteral("web_url")).toString(), QUrl::TolerantMode)) == wanted) {
            id = static_cast<int>(project.value(QStringLiteral("id")).toDouble());
            break;
        }
    }
    // Not on this page: the search goes on with the next one and the client stays busy.
    bool stoppedEarly = false;
    const int next = id == -1 ? nextPage(reply, page, projects.size(), &stoppedEarly) : -1;
    if (next > 0) {
        startListingPage();
        requestProjectPage(projectUrl, name, next);
        return;
    }
    setBusy(false);
    if (id == -1) {
        Q_EMIT projectNotFound(projectUrl);
    }
    Q_EMIT requestedProjectID(id);
}

bool QGitlabClient::requestIssues(const IssueRequestOptions &options)
{
    if (d->busy) {
        return true;
    }
    startListingPage();
    setBusy(true);
    QNetworkReply *reply =
            sendRequest(GET, d->listingComposer.composeGetIssuesUrl(options.projectID, options), d->listingToken);
    watchListingReply(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, options]() {
        handleIssues(reply, options);
        reply->deleteLater();
    });
    return false;
}

void QGitlabClient::handleIssues(QNetworkReply *reply, const IssueRequestOptions &options)
{
    if (!answeredOk(reply)) {
        warnReplyError("QGitlabClient::requestIssues", reply);
        setBusy(false);
        notifyError(reply, QStringLiteral("QGitlabClient::requestIssues"));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    int entries = -1;
    if (error.error != QJsonParseError::NoError) {
        const QString text = parseErrorText("QGitlabClient::requestIssues", error);
        qWarning() << text;
        notifyError(reply, text);
    } else if (!document.isArray()) {
        // A page is a list; anything else (a proxy's message, a sign-in answer) lists nothing.
        warnReplyError("QGitlabClient::requestIssues", reply);
        notifyError(reply, tracecommon::notJsonText() + QStringLiteral(": QGitlabClient::requestIssues"));
    } else if (answeredForAnotherPage(reply, options.page)) {
        // Usually the first page again, from a server or proxy that ignores the page asked for.
        entries = document.array().size();
    } else {
        QList<Issue> issues;
        int skipped = 0;
        const QJsonArray values = document.array();
        entries = values.size();
        for (const QJsonValue &value : values) {
            if (isIssueEntry(value)) {
                issues.append(Issue(value.toObject()));
            } else {
                ++skipped;
            }
        }
        if (skipped > 0) {
            Q_EMIT entriesSkipped(skipped);
        }
        Q_EMIT listOfIssues(issues);
    }
    if (!requestNextPage(reply, options, entries)) {
        setBusy(false);
        Q_EMIT issueFetchingDone();
    }
}

bool QGitlabClient::requestListofLabels(const LabelsRequestOptions &options)
{
    if (d->busy) {
        return true;
    }
    startListingPage();
    setBusy(true);
    QNetworkReply *reply = sendRequest(GET, d->listingComposer.composeProjectLabelsUrl(options), d->listingToken);
    watchListingReply(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, options]() {
        handleLabels(reply, options);
        reply->deleteLater();
    });
    return false;
}

void QGitlabClient::handleLabels(QNetworkReply *reply, const LabelsRequestOptions &options)
{
    setBusy(false);
    if (!answeredOk(reply)) {
        warnReplyError("QGitlabClient::requestListofLabels", reply);
        notifyError(reply, QStringLiteral("QGitlabClient::requestListofLabels"));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    int entries = -1;
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "ERROR: Parsing json data: " << error.errorString();
        notifyError(reply, tracecommon::notJsonText() + QStringLiteral(": QGitlabClient::requestListofLabels"));
    } else if (!document.isArray()) {
        warnReplyError("QGitlabClient::requestListofLabels", reply);
        notifyError(reply, tracecommon::notJsonText() + QStringLiteral(": QGitlabClient::requestListofLabels"));
    } else if (answeredForAnotherPage(reply, options.page)) {
        entries = document.array().size();
    } else {
        QList<Label> labels;
        int skipped = 0;
        const QJsonArray values = document.array();
        entries = values.size();
        for (const QJsonValue &value : values) {
            if (isLabelEntry(value)) {
                labels.append(Label(value.toObject()));
            } else {
                ++skipped;
            }
        }
        if (skipped > 0) {
            Q_EMIT entriesSkipped(skipped);
        }
        Q_EMIT listOfLabels(labels);
    }
    if (!requestNextPage(reply, options, entries)) {
        setBusy(false);
        Q_EMIT labelsFetchingDone();
    }
}

bool QGitlabClient::createIssue(
        const int &projectID, const QString &title, const QString &description, const QStringList &labels)
{
    if (d->busy) {
        return true;
    }
    setBusy(true);
    QNetworkReply *reply =
            sendRequest(POST, d->composer.composeCreateIssueUrl(projectID, title, description, labels, QString()));
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        handleCreate(reply);
        reply->deleteLater();
    });
    return false;
}

void QGitlabClient::handleCreate(QNetworkReply *reply)
{
    setBusy(false);
    const int status = httpStatus(reply);
    // Only an answer that carries the new issue counts: anything else would hand on an empty
    // record as if the issue existed.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject()
                && document.object().contains(QStringLiteral("iid"))) {
            Q_EMIT issueCreated(Issue(document.object()));
            return;
        }
        warnReplyError("QGitlabClient::createIssue", reply);
        const QString why = error.error != QJsonParseError::NoError || !document.isObject()
                ? tracecommon::notJsonText()
                : tr("The answer names no issue");
        notifyError(reply, why + QStringLiteral(": QGitlabClient::createIssue"));
        return;
    }
    warnReplyError("QGitlabClient::createIssue", reply);
    notifyError(reply, QStringLiteral("QGitlabClient::createIssue"));
}

bool QGitlabClient::editIssue(const int &projectID, const Issue &issue)
{
    if (d->busy) {
        return true;
    }
    setBusy(true);
    QNetworkReply *reply = sendRequest(PUT,
            d->composer.composeEditIssueUrl(projectID, issue.iid, issue.title, issue.description, issue.assignee,
                    issue.stateEvent, issue.labels));
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        handleEdit(reply);
        reply->deleteLater();
    });
    return false;
}

void QGitlabClient::handleEdit(QNetworkReply *reply)
{
    setBusy(false);
    if (!answeredOk(reply)) {
        warnReplyError("QGitlabClient::editIssue", reply);
        notifyError(reply, QStringLiteral("QGitlabClient::editIssue"));
    }
}

bool QGitlabClient::closeIssue(const int &projectID, const int &issueIID)
{
    if (d->busy) {
        return true;
    }
    setBusy(true);
    QNetworkReply *reply = sendRequest(PUT,
            d->composer.composeEditIssueUrl(
                    projectID, issueIID, QString(), QString(), QString(), QStringLiteral("close"), {}));
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        handleClose(reply);
        reply->deleteLater();
    });
    return false;
}

void QGitlabClient::handleClose(QNetworkReply *reply)
{
    setBusy(false);
    if (answeredOk(reply)) {
        Q_EMIT issueClosed();
        return;
    }
    warnReplyError("QGitlabClient::closeIssue", reply);
    notifyError(reply, QStringLiteral("QGitlabClient::closeIssue"));
}

void QGitlabClient::notifyError(QNetworkReply *reply, const QString &text)
{
    // What the server said, or what became of the answer; Qt's own text of an answer that came
    // is the URL and "server replied: …", without the status.
    const QString replyError = reply ? tracecommon::replyFailure(reply) : QString();
    const bool whole = reply && tracecommon::answeredWhole(reply);
    const int status = whole ? httpStatus(reply) : 0;
    // Only the tracker itself refuses for certain: a gateway's 502 or 504 may come after it acted.
    d->lastErrorRefused = whole && tracecommon::isCertainRefusal(status, tracecommon::saysWhenToRetry(reply));
    d->lastErrorStatus = status;
    const QString message = QString(replyError + QLatin1Char('\n') + text).simplified();
    if (message.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Error message is empty, args were: reply='0x%1', text='%2'")
                                        .arg(reinterpret_cast<quintptr>(reply), 16, 16, QLatin1Char('0'))
                                        .arg(text);
    }
    Q_EMIT connectionError(message);
}

int QGitlabClient::pageSize(QNetworkReply *reply) const
{
    const int told = numberHeaderAttribute(reply, QStringLiteral("x-per-page"));
    if (told > 0) {
        return told;
    }
    const int asked = QUrlQuery(reply->url()).queryItemValue(QStringLiteral("per_page")).toInt();
    return asked > 0 ? asked : kDefaultPageSize;
}

int QGitlabClient::nextPage(QNetworkReply *reply, int requestedPage, int entries, bool *stoppedEarly)
{
    *stoppedEarly = false;
    const int requested = qMax(1, requestedPage);
    const int size = pageSize(reply);
    // The server's count of entries holds for the whole list, whatever page answered.
    const int count = numberHeaderAttribute(reply, QStringLiteral("x-total"));
    if (count >= 0) {
        d->listingTotal = count;
    }
    int page = pageNumberFromHeader(reply);
    if (page >= 0 && page != requested) {
        // The answer is for another page than was asked (a server or proxy that ignores the page
        // asked for): asking on would bring the same entries again. A page it names was not
        // listed, so the list lacks whatever that page held.
        *stoppedEarly = entries >= size || (page >= 1 && entries > 0);
        return -1;
    }
    page = requested;
    d->listingEntries += qMax(0, entries);
    const int total = totalPagesFromHeader(reply);
    int next = -1;
    if (total >= 0) {
        // The server counts its pages: the listing ends at the last, however long the pages are.
        if (page < total) {
            next = page + 1;
        }
    } else {
        // Above 10,000 matches the server counts no pages; it still names the next one.
        next = numberHeaderAttribute(reply, QStringLiteral("x-next-page"));
        if (next <= page) {
            next = -1;
        }
        // Without page counts the listing goes on past a full page, or while the count of entries
        // says more exist, until an empty page: the page size told may not be the one served.
        const bool more = count >= 0 ? d->listingEntries < count : entries >= size;
        if (next < 0 && entries > 0 && more) {
            next = page + 1;
        }
    }
    if (next < 0) {
        return -1;
    }
    if (d->listingPages >= kMaxPages) {
        qWarning() << "QGitlabClient: paging stopped after" << kMaxPages << "pages";
        *stoppedEarly = true;
        return -1;
    }
    d->continuingListing = true;
    return next;
}

bool QGitlabClient::requestNextPage(QNetworkReply *reply, const RequestOptions &options, int entries)
{
    bool stoppedEarly = false;
    const int next = nextPage(reply, options.page, entries, &stoppedEarly);
    // The server's count of entries, where it gives one, is what a whole list holds.
    if (next < 0 && d->listingTotal >= 0 && d->listingTotal != d->listingEntries) {
        stoppedEarly = true;
    }
    if (stoppedEarly) {
        Q_EMIT listingStoppedEarly();
    }
    if (next < 0) {
        return false;
    }
    if (const auto *issueOptions = dynamic_cast<const IssueRequestOptions *>(&options)) {
        IssueRequestOptions nextOptions = *issueOptions;
        nextOptions.page = next;
        d->busy = false;
        requestIssues(nextOptions);
        return true;
    }
    if (const auto *labelOptions = dynamic_cast<const LabelsRequestOptions *>(&options)) {
        LabelsRequestOptions nextOptions = *labelOptions;
        nextOptions.page = next;
        d->busy = false;
        requestListofLabels(nextOptions);
        return true;
    }
    d->continuingListing = false;
    return false;
}

int QGitlabClient::numberHeaderAttribute(QNetworkReply *reply, const QString &name) const
{
    if (!reply) {
        return -1;
    }
    // A paging header that is no whole number ("many", "1a", "+3") says nothing: taken as 0 it
    // would end the listing, or name a page nobody asked for. The other headers decide.
    return static_cast<int>(tracecommon::headerNumber(reply->rawHeader(name.toUtf8())));
}

int QGitlabClient::pageNumberFromHeader(QNetworkReply *reply) const
{
    return numberHeaderAttribute(reply, QStringLiteral("x-page"));
}

int QGitlabClient::totalPagesFromHeader(QNetworkReply *reply) const
{
    return numberHeaderAttribute(reply, QStringLiteral("x-total-pages"));
}

bool QGitlabClient::answeredForAnotherPage(QNetworkReply *reply, int requestedPage) const
{
    // A number that names no page (0, not a number) leaves the entries to the page asked for.
    const int page = pageNumberFromHeader(reply);
    return page >= 1 && page != qMax(1, requestedPage);
}

} // namespace gitlab
