#include "tracking/qgitlabclient.h"
#include "tracking/headernumber.h"
#include "tracking/requesttimeout.h"

#include "connectiondrain.h"
#include "gitlabstandin.h"
#include "messagecollector.h"
#include "sentinel.h"
#include "signalrecorder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>
#include <memory>

using namespace gitlab;
using testsupport::GitlabStandIn;
using testsupport::RecordedRequest;
using testsupport::HeaderList;
using testsupport::StandInReply;

namespace {

const QString kToken = QStringLiteral("glpat-Zq7xSecretTokenValue");
constexpr int kProject = 3;

QString item(const QList<QPair<QString, QString>> &items, const QString &key)
{
    for (const auto &pair : items) {
        if (pair.first == key) {
            return pair.second;
        }
    }
    return QStringLiteral("<absent>");
}

QStringList keys(const QList<QPair<QString, QString>> &items)
{
    QStringList list;
    for (const auto &pair : items) {
        list << pair.first;
    }
    return list;
}

IssueRequestOptions openRequirements()
{
    IssueRequestOptions options;
    options.projectID = kProject;
    options.labels = QStringList { QStringLiteral("requirement") };
    options.scope = QStringLiteral("all");
    options.state = QStringLiteral("opened");
    return options;
}

LabelsRequestOptions projectLabels()
{
    LabelsRequestOptions options;
    options.projectID = kProject;
    return options;
}

} // namespace

class tst_QGitlabClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void projectLookup_data();
    void projectLookup();
    void issuesOverThreePages();
    void labelsOverThreePages();
    void refusedWhileBusy();
    void cancelledListingSaysNothingMore_data();
    void cancelledListingSaysNothingMore();
    void errorTexts_data();
    void errorTexts();
    void unansweredRequestsTimeOut_data();
    void unansweredRequestsTimeOut();
    void pagingGoesOnAfterUnreadablePage();
    void pagingWithoutTotals();
    void pagingEnds_data();
    void pagingEnds();
    void pagingGoesOnPastCutHeaders_data();
    void pagingGoesOnPastCutHeaders();
    void pagingEndsWhereTheServerSays_data();
    void pagingEndsWhereTheServerSays();
    void pagingStopsAtCap();
    void pagingHeaderValues_data();
    void pagingHeaderValues();
    void pageAnsweredForAnotherPage_data();
    void pageAnsweredForAnotherPage();
    void createEditClose();
    void createSentOnceWhenAnswerIsLost();
    void tricklingServerMeetsTheDeadline_data();
    void tricklingServerMeetsTheDeadline();
    void credentialsReplaceThePath();
    void listingKeepsItsServer();
    void tokenOnlyInItsHeader();
    void destroyedWhileWaiting();
    void overTls();
    void failureSaysWhatHappened_data();
    void failureSaysWhatHappened();
    void malformedEntriesSkipped();

private:
    void start(GitlabStandIn *server);
    // Starts one request by its name in the test tables; the client's busy flag as returned.
    bool start(const QString &operation);
    void addIssues(int count, const QString &label, const QString &state = QStringLiteral("opened"));
    // Every answer goes without the headers \a removed and with \a headers set.
    void rewriteHeaders(const QByteArrayList &removed, const HeaderList &headers);

    std::unique_ptr<GitlabStandIn> m_server;
    std::unique_ptr<QGitlabClient> m_client;
    std::unique_ptr<SignalRecorder> m_recorder;
};

void tst_QGitlabClient::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void tst_QGitlabClient::init()
{
    m_server = std::make_unique<GitlabStandIn>();
    start(m_server.get());
}

void tst_QGitlabClient::start(GitlabStandIn *server)
{
    QVERIFY(server->start());
    server->setToken(kToken);
    server->addProject(kProject, QStringLiteral("alpha"), server->rootUrl().toString() + "/team/alpha");
    m_client = std::make_unique<QGitlabClient>();
    m_client->setCredentials(server->rootUrl().toString(), kToken);
    m_recorder = std::make_unique<SignalRecorder>(m_client.get());
}

bool tst_QGitlabClient::start(const QString &operation)
{
    Issue issue { QJsonObject() };
    issue.iid = 1;
    issue.title = QStringLiteral("changed");
    if (operation == "lookup") {
        return m_client->requestProjectId(QUrl(m_server->rootUrl().toString() + "/team/alpha"));
    }
    if (operation == "issues") {
        return m_client->requestIssues(openRequirements());
    }
    if (operation == "labels") {
        return m_client->requestListofLabels(projectLabels());
    }
    if (operation == "create") {
        return m_client->createIssue(kProject, "t", "d", {});
    }
    if (operation == "edit") {
        return m_client->editIssue(kProject, issue);
    }
    if (operation == "close") {
        return m_client->closeIssue(kProject, 1);
    }
    qWarning("unknown operation");
    return true;
}

void tst_QGitlabClient::cleanup()
{
    tracecommon::setRequestTimeout(0);
    tracecommon::setRequestDeadline(0);
    m_recorder.reset();
    m_client.reset();
    QVERIFY(testsupport::drainConnections({ m_server.get() }));
    m_server.reset();
}

void tst_QGitlabClient::addIssues(int count, const QString &label, const QString &state)
{
    for (int i = 0; i < count; ++i) {
        m_server->addIssue(kProject,
                QJsonObject { { "title", QStringLiteral("Issue %1").arg(i) }, { "state", state },
                        { "labels", QJsonArray { label } } });
    }
}

void tst_QGitlabClient::rewriteHeaders(const QByteArrayList &removed, const HeaderList &headers)
{
    m_server->setInterceptor([removed, headers](const RecordedRequest &, StandInReply &reply) {
        for (const QByteArray &name : removed) {
            reply.removeHeader(name);
        }
        for (const auto &header : headers) {
            reply.setHeader(header.first, header.second);
        }
    });
}

void tst_QGitlabClient::projectLookup_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("pagesAsked");
    QTest::addColumn<QString>("searched");

    const QStringList beta { "team/beta" };
    QTest::newRow("top-level project") << beta << 20 << "team/beta" << 10 << 1 << "beta";
    QTest::newRow("subgroup, searched by its last segment")
            << QStringList { "team/sub/beta" } << 20 << "team/sub/beta" << 10 << 1 << "beta";
    QTest::newRow("second of two of one name")
            << QStringList { "one/beta", "two/beta" } << 20 << "two/beta" << 11 << 1 << "beta";
    QTest::newRow("match on a later search page") << QStringList { "g1/beta", "g2/beta", "g3/beta", "g4/beta",
        "g5/beta" } << 2 << "g5/beta" << 14 << 3 << "beta";
    QTest::newRow("no project of that name") << QStringList() << 20 << "team/beta" << -1 << 1 << "beta";
    QTest::newRow("a project whose name only starts alike") << beta << 20 << "team/bet" << -1 << 1 << "bet";
    // The forms in which users copy a project's address name the same project.
    QTest::newRow("trailing slash") << beta << 20 << "team/beta/" << 10 << 1 << "beta";
    QTest::newRow("letter case") << beta << 20 << "TEAM/Beta" << 10 << 1 << "Beta";
    QTest::newRow("issues page") << beta << 20 << "team/beta/-/issues" << 10 << 1 << "beta";
    QTest::newRow("clone address") << beta << 20 << "team/beta.git" << 10 << 1 << "beta";
    QTest::newRow("fragment") << beta << 20 << "team/beta#readme" << 10 << 1 << "beta";
    QTest::newRow("query") << beta << 20 << "team/beta?tab=readme" << 10 << 1 << "beta";
    QTest::newRow("other scheme") << beta << 20 << "other-scheme:team/beta" << 10 << 1 << "beta";
}

void tst_QGitlabClient::projectLookup()
{
    QFETCH(QStringList, paths);
    QFETCH(int, pageSize);
    QFETCH(QString, asked);
    QFETCH(int, expected);
    QFETCH(int, pagesAsked);
    QFETCH(QString, searched);

    const QString root = m_server->rootUrl().toString();
    for (int i = 0; i < paths.size(); ++i) {
        m_server->addProject(10 + i, paths.at(i).section('/', -1), root + '/' + paths.at(i));
    }
    m_server->setDefaultPageSize(pageSize);

    QUrl askedUrl(root + '/' + asked);
    if (asked.startsWith("other-scheme:")) {
        askedUrl = QUrl(root + '/' + asked.mid(13));
        askedUrl.setScheme(askedUrl.scheme() == "https" ? "http" : "https");
    }
    QCOMPARE(m_client->requestProjectId(askedUrl), false);
    QTRY_VERIFY(m_recorder->sawAny({ "project:*" }));
    QCOMPARE(m_recorder->events, (QStringList { "busy", "idle", QStringLiteral("project:%1").arg(expected) }));

    const QList<RecordedRequest> requests = m_server->requests();
    QCOMPARE(requests.size(), pagesAsked);
    for (int page = 1; page <= pagesAsked; ++page) {
        const RecordedRequest &request = requests.at(page - 1);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.decodedPath(), QStringLiteral("/api/v4/projects"));
        QCOMPARE(item(request.queryItems(), "search"), searched);
        QCOMPARE(item(request.queryItems(), "page"), page == 1 ? QStringLiteral("<absent>") : QString::number(page));
    }
}

void tst_QGitlabClient::issuesOverThreePages()
{
    addIssues(170, "requirement");
    addIssues(4, "requirement", "closed");
    addIssues(3, "review");

    QCOMPARE(m_client->requestIssues(openRequirements()), false);
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone", "error" }));
    QCOMPARE(m_recorder->events,
            (QStringList { "busy", "issues:80", "busy", "issues:80", "busy", "issues:10", "idle", "issuesDone" }));
    QCOMPARE(m_recorder->issues.first().title, QStringLiteral("Issue 0"));
    QCOMPARE(m_recorder->issues.last().title, QStringLiteral("Issue 169"));

    const QList<RecordedRequest> requests = m_server->requests();
    QCOMPARE(requests.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(requests.at(i).decodedPath(), QStringLiteral("/api/v4/projects/3/issues"));
        QCOMPARE(keys(requests.at(i).queryItems()), (QStringList { "labels", "page", "per_page", "scope", "state" }));
        QCOMPARE(item(requests.at(i).queryItems(), "page"), QString::number(i + 1));
        QCOMPARE(item(requests.at(i).queryItems(), "per_page"), QStringLiteral("80"));
        QCOMPARE(item(requests.at(i).queryItems(), "labels"), QStringLiteral("requirement"));
    }
    QVERIFY(!m_client->isBusy());
}

void tst_QGitlabClient::labelsOverThreePages()
{
    m_server->setDefaultPageSize(2);
    for (const char *name : { "requirement", "bug", "C++", "high", "low" }) {
        m_server->addLabel(kProject, QString::fromLatin1(name));
    }

    QCOMPARE(m_client->requestListofLabels(projectLabels()), false);
    QTRY_VERIFY(m_recorder->sawAny({ "labelsDone", "error" }));
    QCOMPARE(m_recorder->events,
            (QStringList { "busy", "idle", "labels:2", "busy", "idle", "labels:2", "busy", "idle", "labels:1",
                    "labelsDone" }));
    QCOMPARE(m_recorder->labels.at(2).name, QStringLiteral("C++"));
    QVERIFY(m_recorder->labels.at(2).color.isValid());

    const QList<RecordedRequest> requests = m_server->requests();
    QCOMPARE(requests.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(keys(requests.at(i).queryItems()), QStringList { "page" });
        QCOMPARE(item(requests.at(i).queryItems(), "page"), QString::number(i + 1));
    }
}

void tst_QGitlabClient::refusedWhileBusy()
{
    addIssues(2, "requirement");
    m_server->setHoldReplies(true);
    QCOMPARE(m_client->requestIssues(openRequirements()), false);
    QTRY_COMPARE(m_server->heldCount(), 1);

    Issue issue { QJsonObject() };
    issue.iid = 1;
    QCOMPARE(m_client->requestProjectId(QUrl(m_server->rootUrl().toString() + "/team/alpha")), true);
    QCOMPARE(m_client->requestIssues(openRequirements()), true);
    QCOMPARE(m_client->requestListofLabels(projectLabels()), true);
    QCOMPARE(m_client->createIssue(kProject, "t", "d", {}), true);
    QCOMPARE(m_client->editIssue(kProject, issue), true);
    QCOMPARE(m_client->closeIssue(kProject, 1), true);
    QCOMPARE(m_recorder->events, QStringList { "busy" });
    QVERIFY(m_client->isBusy());

    // The first request is still under way and finishes normally; it is the barrier: the
    // refused ones never went out.
    m_server->releaseHeld();
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone" }));
    QCOMPARE(m_recorder->events, (QStringList { "busy", "issues:2", "idle", "issuesDone" }));
    QCOMPARE(m_server->requests().size(), 1);
}

void tst_QGitlabClient::cancelledListingSaysNothingMore_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("cancelled");

    QTest::newRow("lookup") << "lookup" << true;
    QTest::newRow("issues") << "issues" << true;
    QTest::newRow("labels") << "labels" << true;
    // What changes the server runs on: its outcome is still to be told.
    QTest::newRow("create") << "create" << false;
    QTest::newRow("close") << "close" << false;
}

// A lookup or listing stopped is over at once: the client is free, and the answer that comes
// later is not read.
void tst_QGitlabClient::cancelledListingSaysNothingMore()
{
    QFETCH(QString, operation);
    QFETCH(bool, cancelled);

    addIssues(170, "requirement");
    m_server->addLabel(kProject, "requirement");
    m_server->setHoldReplies(true);
    QCOMPARE(start(operation), false);
    QTRY_COMPARE(m_server->heldCount(), 1);
    QCOMPARE(m_client->cancelListing(), cancelled);
    QCOMPARE(m_client->isBusy(), !cancelled);
    m_server->setHoldReplies(false);
    m_server->releaseHeld();
    QVERIFY(testsupport::passSentinel(*m_server));
    QTRY_VERIFY(!m_client->isBusy());
    if (cancelled) {
        QCOMPARE(m_recorder->events, (QStringList { "busy", "idle" }));
        QCOMPARE(m_server->requests().size(), 2); // the held one and the sentinel
    } else {
        QVERIFY(m_recorder->events.size() > 2);
    }
    QVERIFY(!m_client->cancelListing());
}

void tst_QGitlabClient::errorTexts_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("afterReplyError");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("lookup, server error") << "lookup" << 500 << QByteArray("{}") << "Response 500 != 200" << true
                                          << QStringList { "busy", "idle", "error", "project:-1" };
    QTest::newRow("lookup, not JSON")
            << "lookup" << 200 << QByteArray("<html>")
            << "The answer is not JSON: ERROR: QGitlabClient::requestProjectId: Parsing json data: illegal value, #1"
            << false << QStringList { "busy", "idle", "error", "project:-1" };
    QTest::newRow("issues, server error") << "issues" << 500 << QByteArray("{}") << "QGitlabClient::requestIssues"
                                          << true << QStringList { "busy", "idle", "error" };
    QTest::newRow("issues, not found") << "issues" << 404 << QByteArray() << "QGitlabClient::requestIssues" << true
                                       << QStringList { "busy", "idle", "error" };
    QTest::newRow("issues, not JSON")
            << "issues" << 200 << QByteArray("[1,")
            << "The answer is not JSON: ERROR: QGitlabClient::requestIssues: Parsing json data: "
               "unterminated array, #3"
            << false << QStringList { "busy", "error", "stoppedEarly", "idle", "issuesDone" };
    QTest::newRow("labels, server error") << "labels" << 500 << QByteArray("{}") << "QGitlabClient::requestListofLabels"
                                          << true << QStringList { "busy", "idle", "error" };
    QTest::newRow("labels, not JSON") << "labels" << 200 << QByteArray("oops")
                                      << "The answer is not JSON: QGitlabClient::requestListofLabels" << false
                                      << QStringList { "busy", "idle", "error", "stoppedEarly", "labelsDone" };
    QTest::newRow("create, server error") << "create" << 500 << QByteArray("{}") << "QGitlabClient::createIssue" << true
                                          << QStringList { "busy", "idle", "error" };
    QTest::newRow("create, created but not JSON")
            << "create" << 201 << QByteArray("done") << "The answer is not JSON: QGitlabClient::createIssue" << false
            << QStringList { "busy", "idle", "error" };
    QTest::newRow("create, object without iid")
            << "create" << 201 << QByteArray(R"({"id": 4})") << "The answer names no issue: QGitlabClient::createIssue"
            << false << QStringList { "busy", "idle", "error" };
    QTest::newRow("edit, not found") << "edit" << 404 << QByteArray("{}") << "QGitlabClient::editIssue" << true
                                     << QStringList { "busy", "idle", "error" };
    QTest::newRow("edit, accepted") << "edit" << 200 << QByteArray("{}") << QString() << false
                                    << QStringList { "busy", "idle" };
    QTest::newRow("close, not found") << "close" << 404 << QByteArray("{}") << "QGitlabClient::closeIssue" << true
                                      << QStringList { "busy", "idle", "error" };
    // Any 2xx closed it; a listing or lookup answered without a body has no JSON to read. A
    // listing page that cannot be read leaves the server's entries unlisted: the list may lack them.
    QTest::newRow("close, answered 201") << "close" << 201 << QByteArray("{}") << QString() << false
                                         << QStringList { "busy", "idle", "closed" };
    QTest::newRow("close, answered 204") << "close" << 204 << QByteArray() << QString() << false
                                         << QStringList { "busy", "idle", "closed" };
    QTest::newRow("edit, answered 204") << "edit" << 204 << QByteArray() << QString() << false
                                        << QStringList { "busy", "idle" };
    QTest::newRow("issues, answered 204")
            << "issues" << 204 << QByteArray()
            << "The answer is not JSON: ERROR: QGitlabClient::requestIssues: Parsing json data: illegal value, #0"
            << false << QStringList { "busy", "error", "stoppedEarly", "idle", "issuesDone" };
    QTest::newRow("labels, answered 204")
            << "labels" << 204 << QByteArray() << "The answer is not JSON: QGitlabClient::requestListofLabels" << false
            << QStringList { "busy", "idle", "error", "stoppedEarly", "labelsDone" };
    QTest::newRow("issues, an object for a page")
            << "issues" << 200 << QByteArray(R"({"message":"signed out"})")
            << "The answer is not JSON: QGitlabClient::requestIssues" << false
            << QStringList { "busy", "error", "stoppedEarly", "idle", "issuesDone" };
    QTest::newRow("labels, an object for a page")
            << "labels" << 200 << QByteArray("{}") << "The answer is not JSON: QGitlabClient::requestListofLabels"
            << false << QStringList { "busy", "idle", "error", "stoppedEarly", "labelsDone" };
    QTest::newRow("lookup, answered 204")
            << "lookup" << 204 << QByteArray()
            << "The answer is not JSON: ERROR: QGitlabClient::requestProjectId: Parsing json data: illegal value, #0"
            << false << QStringList { "busy", "idle", "error", "project:-1" };
    QTest::newRow("close, answered 200") << "close" << 200 << QByteArray("{}") << QString() << false
                                         << QStringList { "busy", "idle", "closed" };
}

void tst_QGitlabClient::errorTexts()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(bool, afterReplyError);
    QFETCH(QStringList, events);

    addIssues(1, "requirement");
    m_server->addLabel(kProject, "requirement");
    m_server->setInterceptor([&](const RecordedRequest &, StandInReply &reply) {
        reply.status = status;
        reply.body = body;
    });

    QCOMPARE(start(operation), false);
    QTRY_COMPARE(m_server->requests().size(), 1);
    // The reply is handled in one go: its last signal is the last there is.
    QTRY_COMPARE(m_recorder->events.size(), events.size());
    QCOMPARE(m_recorder->events, events);

    if (text.isEmpty()) {
        QVERIFY(m_recorder->errors.isEmpty());
    } else if (afterReplyError) {
        // The reply's own error text comes first, on the same line.
        const QString error = m_recorder->errors.value(0);
        QVERIFY2(error.endsWith(QLatin1Char(' ') + text) && error.size() > text.size() + 1, qPrintable(error));
        QVERIFY2(!error.contains(QLatin1Char('\n')), qPrintable(error));
    } else {
        QCOMPARE(m_recorder->errors.value(0), text);
    }
    QVERIFY(!m_client->isBusy());
}

void tst_QGitlabClient::unansweredRequestsTimeOut_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("lookup") << "lookup" << QStringList { "busy", "idle", "error", "project:-1" };
    QTest::newRow("issues") << "issues" << QStringList { "busy", "idle", "error" };
    QTest::newRow("labels") << "labels" << QStringList { "busy", "idle", "error" };
    QTest::newRow("create") << "create" << QStringList { "busy", "idle", "error" };
    QTest::newRow("edit") << "edit" << QStringList { "busy", "idle", "error" };
    QTest::newRow("close") << "close" << QStringList { "busy", "idle", "error" };
}

// A server that never answers must not keep the client busy for good: the request ends the way
// a network error does, and says why.
void tst_QGitlabClient::unansweredRequestsTimeOut()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, events);

    QCOMPARE(tracecommon::requestTimeout(), 30000);
    tracecommon::setRequestTimeout(300);
    m_server->setHoldReplies(true);
    MessageCollector log;
    QCOMPARE(start(operation), false);
    QTRY_COMPARE(m_server->heldCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_client->isBusy(), 5000);
    QCOMPARE(m_recorder->events, events);
    const QString error = m_recorder->errors.value(0);
    QVERIFY2(error.startsWith(QStringLiteral("The server did not answer within 1 second ")), qPrintable(error));
    QVERIFY(!error.contains(kToken));
    QVERIFY(!log.joined().contains(kToken));
}

void tst_QGitlabClient::pagingGoesOnAfterUnreadablePage()
{
    addIssues(170, "requirement");
    m_server->setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        if (request.queryItems().contains({ "page", "2" })) {
            reply.body = "not json";
        }
    });

    m_client->requestIssues(openRequirements());
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone" }));
    QCOMPARE(m_recorder->events,
            (QStringList {
                    "busy", "issues:80", "busy", "error", "busy", "issues:10", "stoppedEarly", "idle", "issuesDone" }));
    QCOMPARE(m_server->requests().size(), 3);
}

// Above 10,000 matches the server counts no pages: the listing follows the next page it names.
void tst_QGitlabClient::pagingWithoutTotals()
{
    addIssues(170, "requirement");
    m_server->setOmitTotals(true);

    QCOMPARE(m_client->requestIssues(openRequirements()), false);
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone", "error" }));
    QCOMPARE(m_recorder->events,
            (QStringList { "busy", "issues:80", "busy", "issues:80", "busy", "issues:10", "idle", "issuesDone" }));
    QCOMPARE(m_server->requests().size(), 3);
    QVERIFY(m_server->requests().last().header("X-Total-Pages").isEmpty());
}

void tst_QGitlabClient::pagingEnds_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("totalPages");
    QTest::addColumn<QByteArray>("nextPage");
    QTest::addColumn<int>("requests");
    // Pages listed: one answered for another page than asked is not.
    QTest::addColumn<int>("listed");

    QTest::newRow("page number does not advance") << QByteArray("1") << QByteArray("3") << QByteArray() << 2 << 1;
    QTest::newRow("page number goes back") << QByteArray("0") << QByteArray("3") << QByteArray() << 1 << 1;
    QTest::newRow("page number not a number") << QByteArray("two") << QByteArray("3") << QByteArray() << 3 << 3;
    QTest::newRow("no total pages") << QByteArray("1") << QByteArray() << QByteArray() << 1 << 1;
    // Without a page number the totals still count the pages.
    QTest::newRow("no page number") << QByteArray() << QByteArray("3") << QByteArray() << 3 << 3;
    QTest::newRow("last page") << QByteArray("3") << QByteArray("3") << QByteArray("4") << 1 << 0;
    QTest::newRow("no totals, next page does not advance")
            << QByteArray("1") << QByteArray() << QByteArray("2") << 2 << 1;
    QTest::newRow("no totals, next page goes back") << QByteArray("1") << QByteArray() << QByteArray("1") << 1 << 1;
    QTest::newRow("no totals, next page not a number")
            << QByteArray("1") << QByteArray() << QByteArray("two") << 1 << 1;
}

void tst_QGitlabClient::pagingEnds()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, totalPages);
    QFETCH(QByteArray, nextPage);
    QFETCH(int, requests);
    QFETCH(int, listed);

    addIssues(2, "requirement");
    m_server->setInterceptor([&](const RecordedRequest &, StandInReply &reply) {
        reply.removeHeader("X-Page");
        reply.removeHeader("X-Total-Pages");
        reply.removeHeader("X-Next-Page");
        if (!page.isEmpty()) {
            reply.setHeader("x-PAGE", page);
        }
        if (!totalPages.isEmpty()) {
            reply.setHeader("X-Total-Pages", totalPages);
        }
        if (!nextPage.isEmpty()) {
            reply.setHeader("X-Next-Page", nextPage);
        }
    });

    m_client->requestIssues(openRequirements());
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone" }));
    QCOMPARE(m_server->requests().size(), requests);
    QCOMPARE(m_recorder->events.filter(QRegularExpression("^issues:")).size(), listed);
    QCOMPARE(m_recorder->events.mid(m_recorder->events.size() - 2), (QStringList { "idle", "issuesDone" }));
}

void tst_QGitlabClient::pagingGoesOnPastCutHeaders_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArrayList>("removed");
    QTest::addColumn<HeaderList>("headers");
    QTest::addColumn<int>("requests");

    const QByteArrayList none;
    QTest::newRow("no page number") << 200 << QByteArrayList { "X-Page" } << HeaderList() << 3;
    QTest::newRow("next page points back")
            << 200 << QByteArrayList { "X-Total", "X-Total-Pages" } << HeaderList { { "X-Next-Page", "1" } } << 3;
    QTest::newRow("no paging headers") << 200
                                       << QByteArrayList { "X-Page", "X-Per-Page", "X-Total", "X-Total-Pages",
                                              "X-Next-Page" }
                                       << HeaderList() << 3;
    // A full last page: the count ends the listing, else an empty page does.
    QTest::newRow("full last page, counted") << 160 << none << HeaderList() << 2;
    QTest::newRow("full last page, not counted")
            << 160 << QByteArrayList { "X-Total", "X-Total-Pages" } << HeaderList() << 3;
}

// Paging headers that are missing or do not add up do not cut the list to its first page: after
// a full page the next is asked for until a short or empty one.
void tst_QGitlabClient::pagingGoesOnPastCutHeaders()
{
    QFETCH(int, count);
    QFETCH(QByteArrayList, removed);
    QFETCH(HeaderList, headers);
    QFETCH(int, requests);

    addIssues(count, "requirement");
    rewriteHeaders(removed, headers);
    m_client->requestIssues(openRequirements());
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone", "error" }));
    QCOMPARE(m_recorder->issues.size(), count);
    QCOMPARE(m_recorder->issues.last().title, QStringLiteral("Issue %1").arg(count - 1));
    QCOMPARE(m_server->requests().size(), requests);
    for (int i = 0; i < requests; ++i) {
        QCOMPARE(item(m_server->requests().at(i).queryItems(), "page"), QString::number(i + 1));
    }
    QVERIFY(!m_recorder->events.contains("stoppedEarly"));
    QCOMPARE(m_recorder->events.mid(m_recorder->events.size() - 2), (QStringList { "idle", "issuesDone" }));
}

void tst_QGitlabClient::pagingEndsWhereTheServerSays_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArrayList>("removed");
    QTest::addColumn<HeaderList>("headers");
    QTest::addColumn<int>("listed");
    // The count the server gives differs from what was listed, or pages were left: the list may
    // be incomplete.
    QTest::addColumn<bool>("cut");

    const QByteArrayList none;
    const QByteArrayList noPageHeaders { "X-Page", "X-Total-Pages", "X-Next-Page" };
    const HeaderList largerPages { { "X-Per-Page", "100" } };
    // A server that says it serves pages of 100 and serves 80: the page counts rule, not the size.
    QTest::newRow("pages shorter than X-Per-Page, pages counted") << 203 << none << largerPages << 203 << false;
    QTest::newRow("pages shorter than X-Per-Page, only X-Total") << 203 << noPageHeaders << largerPages << 203 << false;
    QTest::newRow("pages shorter than X-Per-Page, nothing counted")
            << 203 << noPageHeaders + QByteArrayList { "X-Total" } << largerPages << 80 << false;
    QTest::newRow("total pages say 1, X-Total says more")
            << 200 << none << HeaderList { { "X-Total-Pages", "1" } } << 80 << true;
    QTest::newRow("X-Total more than the pages hold")
            << 170 << none << HeaderList { { "X-Total", "175" } } << 170 << true;
    QTest::newRow("X-Total less than the pages hold")
            << 170 << none << HeaderList { { "X-Total", "100" } } << 170 << true;
    QTest::newRow("X-Total what the pages hold") << 170 << none << HeaderList() << 170 << false;
}

// The listing goes on while the page asked for is below the total pages; without page counts, a
// short page ends it unless X-Total says more rows exist. A count that the listed rows do not
// meet says the list may be incomplete.
void tst_QGitlabClient::pagingEndsWhereTheServerSays()
{
    QFETCH(int, count);
    QFETCH(QByteArrayList, removed);
    QFETCH(HeaderList, headers);
    QFETCH(int, listed);
    QFETCH(bool, cut);

    addIssues(count, "requirement");
    rewriteHeaders(removed, headers);
    m_client->requestIssues(openRequirements());
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone", "error" }));
    QCOMPARE(m_recorder->issues.size(), listed);
    QCOMPARE(m_server->requests().size(), (listed + 79) / 80);
    QCOMPARE(m_recorder->events.contains("stoppedEarly"), cut);
    QCOMPARE(m_recorder->events.mid(m_recorder->events.size() - 2), (QStringList { "idle", "issuesDone" }));
}

void tst_QGitlabClient::pagingStopsAtCap()
{
    // Every reply announces a further page: the listing still ends.
    m_server->setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        reply.setHeader("X-Page", item(request.queryItems(), "page").toLatin1());
        reply.setHeader("X-Total-Pages", "1000000");
    });
    MessageCollector messages;
    // A real event loop: the polling of QTRY_* would sleep between the thousand replies.
    QSignalSpy done(m_client.get(), &QGitlabClient::issueFetchingDone);
    m_client->requestIssues(openRequirements());
    QVERIFY(done.wait(60000));
    QCOMPARE(m_server->requests().size(), 1000);
    QCOMPARE(m_recorder->events.mid(m_recorder->events.size() - 3),
            (QStringList { "stoppedEarly", "idle", "issuesDone" }));
    QVERIFY2(messages.joined().contains(QStringLiteral("1000 pages")), qPrintable(messages.joined()));
    QVERIFY(!m_client->isBusy());
}

void tst_QGitlabClient::pagingHeaderValues_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("number");

    QTest::newRow("digits") << QByteArray("3") << qint64(3);
    QTest::newRow("leading zeros") << QByteArray("007") << qint64(7);
    QTest::newRow("largest int") << QByteArray("2147483647") << qint64(2147483647);
    // HTTP drops the blanks around a value before the client sees it; within it they stay.
    QTest::newRow("blank before") << QByteArray(" 3") << qint64(-1);
    QTest::newRow("blank after") << QByteArray("3 ") << qint64(-1);
    QTest::newRow("plus sign") << QByteArray("+3") << qint64(-1);
    QTest::newRow("minus sign") << QByteArray("-1") << qint64(-1);
    QTest::newRow("full-width digit") << QByteArray("\xef\xbc\x93") << qint64(-1);
    QTest::newRow("letters after digits") << QByteArray("1a") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
    QTest::newRow("one above the largest int") << QByteArray("2147483648") << qint64(-1);
    QTest::newRow("far beyond any number") << QByteArray("99999999999999999999") << qint64(-1);
}

// Only a whole number in ASCII digits is read; anything else counts as no header.
void tst_QGitlabClient::pagingHeaderValues()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, number);

    QCOMPARE(tracecommon::headerNumber(value), number);
}

void tst_QGitlabClient::pageAnsweredForAnotherPage_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("answeredPage");
    // X-Total, where it is not what the server counts.
    QTest::addColumn<QByteArray>("total");
    QTest::addColumn<QStringList>("events");

    // A server or proxy that ignores the page asked for sends the first page again: its rows
    // are not listed twice.
    QTest::newRow("issues, full page answered as the first")
            << "issues" << 170 << QByteArray("1") << QByteArray()
            << QStringList { "busy", "issues:80", "busy", "stoppedEarly", "idle", "issuesDone" };
    QTest::newRow("labels, full page answered as the first")
            << "labels" << 5 << QByteArray("1") << QByteArray()
            << QStringList { "busy", "idle", "labels:2", "busy", "idle", "stoppedEarly", "labelsDone" };
    // The rows of a page nobody asked for are left out, and the list says it is not whole.
    QTest::newRow("issues, first page answered as a later one")
            << "issues" << 2 << QByteArray("3") << QByteArray()
            << QStringList { "busy", "stoppedEarly", "idle", "issuesDone" };
    // Nothing listed, and the server counts entries: the list lacks them.
    QTest::newRow("issues, empty page answered as a later one, X-Total counts more")
            << "issues" << 0 << QByteArray("2") << QByteArray("5")
            << QStringList { "busy", "stoppedEarly", "idle", "issuesDone" };
}

void tst_QGitlabClient::pageAnsweredForAnotherPage()
{
    QFETCH(QString, operation);
    QFETCH(int, count);
    QFETCH(QByteArray, answeredPage);
    QFETCH(QByteArray, total);
    QFETCH(QStringList, events);

    if (operation == "labels") {
        m_server->setDefaultPageSize(2);
        for (int i = 0; i < count; ++i) {
            m_server->addLabel(kProject, QStringLiteral("label %1").arg(i));
        }
    } else {
        addIssues(count, "requirement");
    }
    m_server->setInterceptor([&](const RecordedRequest &, StandInReply &reply) {
        reply.setHeader("X-Page", answeredPage);
        if (!total.isEmpty()) {
            reply.setHeader("X-Total", total);
        }
    });

    QCOMPARE(start(operation), false);
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone", "labelsDone", "error" }));
    QCOMPARE(m_recorder->events, events);
    QStringList shown;
    for (const Issue &issue : qAsConst(m_recorder->issues)) {
        shown << issue.title;
    }
    for (const Label &label : qAsConst(m_recorder->labels)) {
        shown << label.name;
    }
    QCOMPARE(shown.removeDuplicates(), 0);
    QVERIFY(!m_client->isBusy());
}

// The server makes the issue, then the connection closes before any answer: the create is not
// sent again by the transport, and it fails for the caller to find out.
void tst_QGitlabClient::createSentOnceWhenAnswerIsLost()
{
    // An answered create first: what went over the wire then is what goes now.
    QCOMPARE(m_client->createIssue(kProject, "first", "d", { "requirement" }), false);
    QTRY_VERIFY(m_recorder->sawAny({ "created:*", "error" }));
    const RecordedRequest answered = m_server->requests().last();
    m_recorder->events.clear();

    m_server->setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        reply.closeWithoutAnswer = request.method == "POST";
    });
    MessageCollector log;
    QCOMPARE(m_client->createIssue(kProject, "second", "d", { "requirement" }), false);
    QTRY_VERIFY(m_recorder->sawAny({ "created:*", "error" }));
    // Ruled out: the transport sending the create again.
    QVERIFY(testsupport::passSentinel(*m_server));
    QCOMPARE(m_recorder->events, (QStringList { "busy", "idle", "error" }));
    QList<RecordedRequest> posts;
    for (const RecordedRequest &request : m_server->requests()) {
        if (request.method == "POST") {
            posts << request;
        }
    }
    QCOMPARE(posts.size(), 2);
    QCOMPARE(m_server->issues(kProject).size(), 2);
    QList<QByteArray> names;
    QList<QByteArray> answeredNames;
    for (const auto &header : posts.last().headers) {
        names << header.first.toLower();
    }
    for (const auto &header : answered.headers) {
        answeredNames << header.first.toLower();
    }
    std::sort(names.begin(), names.end());
    std::sort(answeredNames.begin(), answeredNames.end());
    QCOMPARE(names, answeredNames);
    QVERIFY(!names.contains("transfer-encoding"));
    QCOMPARE(posts.last().header("Content-Length").toInt(), posts.last().body.size());
    QCOMPARE(posts.last().header("Content-Type"), QByteArray(gitlab::kContentType));
    QCOMPARE(posts.last().formItems(),
            RecordedRequest::decodeForm(QByteArray(answered.body).replace("first", "second")));
    QVERIFY(!m_recorder->errors.first().contains(kToken));
    QVERIFY(!log.joined().contains(kToken));
}

void tst_QGitlabClient::tricklingServerMeetsTheDeadline_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("lookup") << "lookup" << QStringList { "busy", "idle", "error", "project:-1" };
    QTest::newRow("issues") << "issues" << QStringList { "busy", "idle", "error" };
    QTest::newRow("create") << "create" << QStringList { "busy", "idle", "error" };
    QTest::newRow("close") << "close" << QStringList { "busy", "idle", "error" };
}

// Bytes that keep coming, slowly, never time the request out for inactivity; the deadline ends it.
void tst_QGitlabClient::tricklingServerMeetsTheDeadline()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, events);

    QCOMPARE(tracecommon::requestDeadline(), 120000);
    tracecommon::setRequestTimeout(400);
    tracecommon::setRequestDeadline(1500);
    m_server->setInterceptor([](const RecordedRequest &, StandInReply &reply) {
        reply.body += QByteArray(200, ' ');
        reply.trickleInterval = 100;
    });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(start(operation), false);
    QTRY_VERIFY_WITH_TIMEOUT(!m_client->isBusy(), 10000);
    const qint64 took = clock.elapsed();
    tracecommon::setRequestDeadline(0);
    QVERIFY2(took >= 1400 && took < 5000, qPrintable(QString::number(took)));
    QCOMPARE(m_recorder->events, events);
    const QString error = m_recorder->errors.value(0);
    QVERIFY2(error.startsWith(QStringLiteral("The server did not finish its answer within 1 second")),
            qPrintable(error));
}

void tst_QGitlabClient::createEditClose()
{
    const QString title = QStringLiteral("C++ a&b=c");
    const QString description = QStringLiteral("x + y = 100% %2B\n#reqid R-1");

    QCOMPARE(m_client->createIssue(kProject, title, description, { "requirement", "C++" }), false);
    QTRY_VERIFY(m_recorder->sawAny({ "created:*", "error" }));
    QCOMPARE(m_recorder->events, (QStringList { "busy", "idle", "created:1" }));
    QCOMPARE(m_recorder->created.first().title, title);

    RecordedRequest request = m_server->requests().last();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.decodedPath(), QStringLiteral("/api/v4/projects/3/issues"));
    QVERIFY2(request.query.isEmpty(), "the parameters travel in the body only");
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(keys(request.formItems()), (QStringList { "description", "id", "labels", "title" }));
    QCOMPARE(m_server->issues(kProject).first().value("title").toString(), title);
    QCOMPARE(m_server->issues(kProject).first().value("description").toString(), description);
    QCOMPARE(m_server->issues(kProject).first().value("labels").toArray(), (QJsonArray { "requirement", "C++" }));

    Issue issue = m_recorder->created.first();
    issue.title = QStringLiteral("a+b");
    issue.description.clear();
    issue.labels = QStringList { "x", "y z" };
    QCOMPARE(m_client->editIssue(kProject, issue), false);
    QTRY_COMPARE(m_recorder->events.size(), 5);
    request = m_server->requests().last();
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.decodedPath(), QStringLiteral("/api/v4/projects/3/issues/1"));
    QVERIFY(request.body.isEmpty());
    QCOMPARE(keys(request.queryItems()), (QStringList { "id", "issue_iid", "labels", "labels", "title" }));
    QCOMPARE(m_server->issues(kProject).first().value("title").toString(), QStringLiteral("a+b"));
    QCOMPARE(m_server->issues(kProject).first().value("labels").toArray(), (QJsonArray { "x", "y z" }));

    QCOMPARE(m_client->closeIssue(kProject, 1), false);
    QTRY_VERIFY(m_recorder->sawAny({ "closed", "error" }));
    QCOMPARE(m_recorder->events.mid(3), (QStringList { "busy", "idle", "busy", "idle", "closed" }));
    request = m_server->requests().last();
    QCOMPARE(request.queryItems(),
            (QList<QPair<QString, QString>> { { "id", "3" }, { "issue_iid", "1" }, { "state_event", "close" } }));
    QCOMPARE(m_server->issues(kProject).first().value("state").toString(), QStringLiteral("closed"));
}

void tst_QGitlabClient::credentialsReplaceThePath()
{
    m_client->setCredentials(m_server->rootUrl().toString() + "/some/deep/path/", kToken);
    m_client->requestListofLabels(projectLabels());
    QTRY_VERIFY(m_recorder->sawAny({ "labelsDone", "error" }));
    QCOMPARE(m_server->requests().first().decodedPath(), QStringLiteral("/api/v4/projects/3/labels"));
}

void tst_QGitlabClient::listingKeepsItsServer()
{
    addIssues(170, "requirement");
    const QString otherToken = QStringLiteral("glpat-OtherServerToken");
    GitlabStandIn other;
    QVERIFY(other.start());
    other.setToken(otherToken);
    other.addProject(kProject, QStringLiteral("alpha"), other.rootUrl().toString() + "/team/alpha");

    // New credentials while the first page is on its way.
    m_server->setHoldReplies(true);
    QCOMPARE(m_client->requestIssues(openRequirements()), false);
    QTRY_COMPARE(m_server->heldCount(), 1);
    m_client->setCredentials(other.rootUrl().toString(), otherToken);
    m_server->setHoldReplies(false);
    m_server->releaseHeld();
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone", "error" }));

    // The later pages belong to the listing that was started, on the server it was started on.
    QCOMPARE(m_recorder->issues.size(), 170);
    QCOMPARE(m_server->requests().size(), 3);
    for (const RecordedRequest &request : m_server->requests()) {
        QCOMPARE(request.header("PRIVATE-TOKEN"), kToken.toUtf8());
    }
    QCOMPARE(other.requests().size(), 0);

    // The next request goes to the new server.
    QCOMPARE(m_client->requestListofLabels(projectLabels()), false);
    QTRY_VERIFY(m_recorder->sawAny({ "labelsDone", "error" }));
    QCOMPARE(other.requests().size(), 1);
    QCOMPARE(other.requests().first().header("PRIVATE-TOKEN"), otherToken.toUtf8());
    QCOMPARE(m_server->requests().size(), 3);
}

void tst_QGitlabClient::tokenOnlyInItsHeader()
{
    MessageCollector messages;
    addIssues(1, "requirement");

    // Answers of every kind, failures included, then a client whose token the server refuses.
    m_client->createIssue(kProject, "t", "d", { "requirement" });
    QTRY_VERIFY(m_recorder->sawAny({ "created:*" }));
    m_client->closeIssue(kProject, 99);
    QTRY_VERIFY(m_recorder->sawAny({ "error" }));
    m_client->setCredentials(m_server->rootUrl().toString(), kToken + "-wrong");
    m_client->requestIssues(openRequirements());
    QTRY_COMPARE(m_recorder->errors.size(), 2);
    QVERIFY(m_recorder->errors.last().endsWith(QStringLiteral(" QGitlabClient::requestIssues")));

    const QList<RecordedRequest> requests = m_server->requests();
    QCOMPARE(requests.size(), 3);
    for (RecordedRequest request : requests) {
        QVERIFY(request.header("PRIVATE-TOKEN").startsWith(kToken.toUtf8()));
        for (int i = request.headers.size() - 1; i >= 0; --i) {
            if (request.headers.at(i).first.compare("PRIVATE-TOKEN", Qt::CaseInsensitive) == 0) {
                request.headers.removeAt(i);
            }
        }
        QVERIFY2(!request.raw().contains(kToken.toUtf8()), request.raw().constData());
    }
    QVERIFY(!messages.all().isEmpty());
    QVERIFY2(!messages.joined().contains(kToken), qPrintable(messages.joined()));
    for (const QString &error : qAsConst(m_recorder->errors)) {
        QVERIFY(!error.contains(kToken));
    }
}

void tst_QGitlabClient::destroyedWhileWaiting()
{
    addIssues(1, "requirement");
    m_server->setHoldReplies(true);
    m_client->requestIssues(openRequirements());
    QTRY_COMPARE(m_server->heldCount(), 1);

    m_client.reset();
    m_server->setHoldReplies(false);
    m_server->releaseHeld();
    // Barrier: another client's listing, answered after the released reply went out.
    QGitlabClient other;
    other.setCredentials(m_server->rootUrl().toString(), kToken);
    SignalRecorder seen(&other);
    QCOMPARE(other.requestIssues(openRequirements()), false);
    QTRY_VERIFY(seen.sawAny({ "issuesDone" }));
    QCOMPARE(m_recorder->events, QStringList { "busy" });
}

void tst_QGitlabClient::overTls()
{
    m_recorder.reset();
    m_client.reset();
    m_server = std::make_unique<GitlabStandIn>();
    QVERIFY(m_server->useTls(QFINDTESTDATA("data/server.pem"), QFINDTESTDATA("data/server.key")));
    start(m_server.get());
    QCOMPARE(m_server->rootUrl().scheme(), QStringLiteral("https"));
    addIssues(3, "requirement");
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();

    // Not trusted: the handshake fails and nothing reaches the server.
    QSslConfiguration untrusted = original;
    untrusted.setCaCertificates({});
    QSslConfiguration::setDefaultConfiguration(untrusted);
    m_client->requestIssues(openRequirements());
    QTRY_VERIFY(m_recorder->sawAny({ "error" }));
    QCOMPARE(m_recorder->events, (QStringList { "busy", "idle", "error" }));
    QVERIFY(m_server->requests().isEmpty());

    // Trusted through the test CA; a new client, as the network manager keeps the connection
    // settings of a host it has spoken to.
    QVERIFY(testsupport::trustOnlyCertificateAuthority(QFINDTESTDATA("data/ca.pem")));
    m_client = std::make_unique<QGitlabClient>();
    m_client->setCredentials(m_server->rootUrl().toString(), kToken);
    m_recorder = std::make_unique<SignalRecorder>(m_client.get());
    m_client->requestIssues(openRequirements());
    QTRY_VERIFY(m_recorder->sawAny({ "issuesDone", "error" }));
    QCOMPARE(m_recorder->events, (QStringList { "busy", "issues:3", "idle", "issuesDone" }));
    QCOMPARE(m_server->requests().first().header("PRIVATE-TOKEN"), kToken.toUtf8());

    QSslConfiguration::setDefaultConfiguration(original);
}

void tst_QGitlabClient::failureSaysWhatHappened_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<HeaderList>("headers");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("starts");
    QTest::addColumn<bool>("refused");

    const HeaderList moved { { "Location", "https://elsewhere.example/api/v4/x" } };
    const HeaderList html { { "Content-Type", "text/html" } };
    QTest::newRow("listing moved") << "issues" << 301 << QByteArray() << moved << false
                                   << "Redirected to https://elsewhere.example/api/v4/x" << true;
    QTest::newRow("lookup moved") << "lookup" << 301 << QByteArray() << moved << false
                                  << "Redirected to https://elsewhere.example/api/v4/x" << true;
    QTest::newRow("create redirected, body sent once") << "create" << 307 << QByteArray() << moved << false
                                                       << "Redirected to https://elsewhere.example/api/v4/x" << true;
    QTest::newRow("create, token revoked") << "create" << 401 << QByteArray(R"({"message":"401 Unauthorized"})")
                                           << HeaderList() << false << "HTTP 401 Unauthorized" << true;
    QTest::newRow("create, rate limited") << "create" << 429 << QByteArray() << HeaderList { { "Retry-After", "30" } }
                                          << false << "HTTP 429 Too Many Requests, try again in 30 seconds" << true;
    QTest::newRow("listing unavailable until a date")
            << "issues" << 503 << QByteArray() << HeaderList { { "Retry-After", "Wed, 21 Oct 2037 07:28:00 GMT" } }
            << false
            << "HTTP 503 Service Unavailable, try again after "
                    + QDateTime(QDate(2037, 10, 21), QTime(7, 28), Qt::UTC).toLocalTime().toString(Qt::ISODate)
            << true;
    QTest::newRow("listing unavailable until a date gone by")
            << "issues" << 503 << QByteArray() << HeaderList { { "Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT" } }
            << false << "HTTP 503 Service Unavailable, try again now" << true;
    QTest::newRow("create, rate limited for a negative time")
            << "create" << 429 << QByteArray() << HeaderList { { "Retry-After", "-5" } } << false
            << "HTTP 429 Too Many Requests, try again now" << true;
    // Only the tracker refuses for certain; a gateway may answer after it acted.
    QTest::newRow("create, not implemented")
            << "create" << 501 << QByteArray() << HeaderList() << false << "HTTP 501" << true;
    QTest::newRow("create, unavailable, told when to come back")
            << "create" << 503 << QByteArray() << HeaderList { { "Retry-After", "120" } } << false
            << "HTTP 503 Service Unavailable, try again in 120 seconds" << true;
    QTest::newRow("create, unavailable") << "create" << 503 << QByteArray() << HeaderList() << false
                                         << "HTTP 503 Service Unavailable" << false;
    QTest::newRow("create, bad gateway") << "create" << 502 << QByteArray("<html>bad gateway</html>") << html << false
                                         << "HTTP 502" << false;
    QTest::newRow("create, gateway timeout")
            << "create" << 504 << QByteArray() << HeaderList() << false << "HTTP 504" << false;
    QTest::newRow("create, connection closed") << "create" << 201 << QByteArray() << HeaderList() << true
                                               << "The connection closed before the server answered" << false;
    QTest::newRow("create, page answered")
            << "create" << 201 << QByteArray("<html>") << html << false << "The answer is not JSON" << false;
    QTest::newRow("labels, page answered") << "labels" << 200 << QByteArray("<html><body>Sign in</body></html>") << html
                                           << false << "The answer is not JSON" << false;
    QTest::newRow("issues, page answered")
            << "issues" << 200 << QByteArray("<html>") << html << false << "The answer is not JSON" << false;
    QTest::newRow("close, server error") << "close" << 500 << QByteArray("{}") << HeaderList() << false
                                         << "HTTP 500 Internal Server Error" << false;
}

// Every failure names what happened, and only a whole answer counts as the server's refusal.
void tst_QGitlabClient::failureSaysWhatHappened()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(HeaderList, headers);
    QFETCH(bool, close);
    QFETCH(QString, starts);
    QFETCH(bool, refused);

    m_server->setInterceptor([&](const RecordedRequest &, StandInReply &reply) {
        reply.status = status;
        reply.body = body;
        reply.headers = headers;
        reply.closeWithoutAnswer = close;
    });
    bool refusedWhenTold = !refused;
    connect(m_client.get(), &QGitlabClient::connectionError, this,
            [&]() { refusedWhenTold = m_client->lastErrorRefused(); });
    QCOMPARE(start(operation), false);
    QTRY_VERIFY(!m_recorder->errors.isEmpty());
    QTRY_VERIFY(!m_client->isBusy());
    const QString error = m_recorder->errors.first();
    QVERIFY2(error.startsWith(starts), qPrintable(error));
    if (!close) {
        QVERIFY2(!error.contains("connection closed"), qPrintable(error));
    }
    QCOMPARE(refusedWhenTold, refused);
    QCOMPARE(m_server->requests().size(), 1);
}

// An entry without a number is no issue, a label without a name no label: left out and counted.
void tst_QGitlabClient::malformedEntriesSkipped()
{
    addIssues(2, "requirement");
    m_server->addLabel(kProject, "requirement");
    m_server->setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        QJsonArray entries = QJsonDocument::fromJson(reply.body).array();
        if (request.decodedPath().endsWith("/issues")) {
            QJsonObject first = entries.at(0).toObject();
            first.remove("iid");
            entries.replace(0, first);
            entries.append(QJsonObject { { "iid", 0 }, { "title", "zero" } });
            entries.append(QStringLiteral("not an object"));
        } else {
            entries.append(QJsonObject { { "name", "  " } });
            entries.append(QJsonObject { { "color", "#fff" } });
            entries.append(QJsonObject { { "name", 7 } });
        }
        reply.body = QJsonDocument(entries).toJson();
    });
    QSignalSpy skipped(m_client.get(), &QGitlabClient::entriesSkipped);
    QSignalSpy issues(m_client.get(), &QGitlabClient::listOfIssues);
    QSignalSpy labels(m_client.get(), &QGitlabClient::listOfLabels);
    QCOMPARE(m_client->requestIssues(openRequirements()), false);
    QTRY_COMPARE(issues.size(), 1);
    QTRY_VERIFY(!m_client->isBusy());
    const auto listed = issues.first().first().value<QList<Issue>>();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().title, QStringLiteral("Issue 1"));
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(skipped.first().first().toInt(), 3);

    QCOMPARE(m_client->requestListofLabels(projectLabels()), false);
    QTRY_COMPARE(labels.size(), 1);
    const auto names = labels.first().first().value<QList<Label>>();
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.first().name, QStringLiteral("requirement"));
    QCOMPARE(skipped.size(), 2);
    QCOMPARE(skipped.last().first().toInt(), 3);
}

QTEST_GUILESS_MAIN(tst_QGitlabClient)
#include "tst_qgitlabclient.moc"
