#include "tracking/requirementsmanager.h"
#include "tracking/reviewsmanager.h"

#include "connectiondrain.h"
#include "httpsstandin.h"
#include "messagecollector.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <memory>

using requirement::Requirement;
using requirement::RequirementsManager;
using reviews::Review;
using reviews::ReviewsManager;
using testsupport::GitlabStandIn;
using testsupport::RecordedRequest;
using testsupport::StandInReply;
using tracecommon::IssuesManager;

namespace {

const QString kToken = QStringLiteral("glpat-ManagerSecret42");
// The last part of the path, "alpha", is what the project look-up sends as its search term.
const QString kProjectUrl = QStringLiteral("https://127.0.0.1/team/alpha");
constexpr int kProject = 3;

// Every signal of a manager, in order of emission.
class ManagerRecorder : public QObject
{
public:
    // The recorder is the context object of the connections, so they end when it is destroyed. The
    // handlers for busy state and project id ask the manager for its value during the emission, so
    // an event shows what any other listener would see at that moment.
    explicit ManagerRecorder(IssuesManager *manager)
    {
        connect(manager, &IssuesManager::busyChanged, this,
                [this, manager]() { events << (manager->isBusy() ? "busy" : "idle"); });
        connect(manager, &IssuesManager::projectIDChanged, this,
                [this, manager]() { events << QStringLiteral("id:%1").arg(manager->projectID()); });
        // Each tags signal replaces the stored list, while the page handlers below append to
        // theirs.
        connect(manager, &IssuesManager::listOfTags, this, [this](const QStringList &list) {
            events << "tags";
            tags = list;
        });
        connect(manager, &IssuesManager::connectionError, this, [this](const QString &text) {
            events << "error";
            errors << text;
        });
        connect(manager, &IssuesManager::projectUrlChanged, this,
                [this](const QUrl &url) { events << "url:" + url.toString(); });
        // Only the fact of the change is noted, so expected sequences contain the plain word
        // "token".
        connect(manager, &IssuesManager::tokenChanged, this, [this](const QString &) { events << "token"; });

        // The signals above belong to the common base class; the rest exist only in the concrete
        // managers. The cast gives null for the other kind, so just one of the two blocks connects
        // anything.
        if (auto *requirementsManager = qobject_cast<RequirementsManager *>(manager)) {
            connect(requirementsManager, &RequirementsManager::startingFetchingRequirements, this,
                    [this]() { events << "starting"; });
            connect(requirementsManager, &RequirementsManager::listOfRequirements, this,
                    [this](const QList<Requirement> &page) {
                        // The event carries the size of the page, so an empty page is still
                        // visible as "page:0".
                        events << QStringLiteral("page:%1").arg(page.size());
                        requirements += page;
                    });
            connect(requirementsManager, &RequirementsManager::fetchingRequirementsEnded, this,
                    [this]() { events << "ended"; });
            connect(requirementsManager, &RequirementsManager::requirementAdded, this, [this]() { events << "added"; });
            connect(requirementsManager, &RequirementsManager::requirementClosed, this,
                    [this]() { events << "closed"; });
        }
        if (auto *reviewsManager = qobject_cast<ReviewsManager *>(manager)) {
            connect(reviewsManager, &ReviewsManager::startingFetchingReviews, this, [this]() { events << "starting"; });
            connect(reviewsManager, &ReviewsManager::listOfReviews, this, [this](const QList<Review> &page) {
                events << QStringLiteral("page:%1").arg(page.size());
                reviews += page;
            });
            connect(reviewsManager, &ReviewsManager::fetchingReviewsEnded, this, [this]() { events << "ended"; });
            connect(reviewsManager, &ReviewsManager::reviewAdded, this, [this](const Review &review) {
                events << "added";
                added = review;
            });
            connect(reviewsManager, &ReviewsManager::reviewClosed, this, [this]() { events << "closed"; });
        }
    }

    QStringList events;
    QStringList errors;
    QStringList tags;
    // Rows pile up here and in the list of reviews over all pages and listings. Clearing the
    // events does not empty them, so after a second listing first() still returns a row of the
    // first one.
    QList<Requirement> requirements;
    QList<Review> reviews;
    Review added;
};

} // namespace

class tst_IssueManagers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void credentialsAndLookup();
    void serverOnIpv6Address();
    void unchangedCredentials_data();
    void unchangedCredentials();
    void httpUrlWithPortGivesHttpsRoot();
    void incompleteCredentials_data();
    void incompleteCredentials();
    void projectNotFound();
    void tagsCycle();
    void busyManagerRefuses();
    void lookupOfReplacedCredentials();
    void requirementsRoundTrip();
    void requirementIdWithComma();
    void failedListingHasNoEnd();
    void reviewsRoundTrip();
    void unknownRepositoryType();

private:
    // Sets the project's credentials, waits until its id is known and the manager is idle, then
    // forgets the requests made so far. The project must have been added to the server beforehand.
    // Tests that count requests start from zero after this call, and a recorder attached
    // afterwards sees none of the connecting signals.
    template<typename Manager>
    void connectManager(Manager *manager);

    // Started once for the whole class because it occupies a fixed port. Tests add the projects,
    // labels and issues they need themselves.
    GitlabStandIn m_server;
};

void tst_IssueManagers::initTestCase()
{
    QVERIFY2(startOnHttpsPort(m_server), "port 443 on 127.0.0.1 must be free");
    m_server.setToken(kToken);
}

void tst_IssueManagers::init()
{
    m_server.reset();
}

void tst_IssueManagers::cleanup()
{
    // A failed check leaves a test early and can leave replies on hold. They are released before
    // the connections are drained, so that nothing is still waiting for an answer.
    m_server.releaseHeld();
    QVERIFY(testsupport::drainConnections({ &m_server }));
}

template<typename Manager>
void tst_IssueManagers::connectManager(Manager *manager)
{
    QVERIFY(manager->setCredentials(kProjectUrl, kToken));
    QTRY_COMPARE(manager->projectID(), kProject);
    QTRY_VERIFY(!manager->isBusy());
    m_server.clearRequests();
}

void tst_IssueManagers::credentialsAndLookup()
{
    // Both projects are called "alpha" and differ in id and URL, so the name alone cannot tell
    // them apart: the right id has to come from comparing the URL.
    m_server.addProject(kProject, "alpha", kProjectUrl);
    m_server.addProject(kProject + 1, "alpha", "https://127.0.0.1/other/alpha");
    RequirementsManager manager;
    ManagerRecorder recorder(&manager);

    QVERIFY(manager.setCredentials(kProjectUrl, kToken));
    // These events are already there before the event loop has run, so they are emitted inside
    // setCredentials. There is no "id:-1", since the manager had no valid id to lose.
    QCOMPARE(recorder.events, (QStringList { "url:" + kProjectUrl, "token", "busy" }));
    QTRY_COMPARE(manager.projectID(), kProject);
    // The manager turns idle before it announces the id, so a listener can send its next request
    // straight from that signal.
    QCOMPARE(recorder.events, (QStringList { "url:" + kProjectUrl, "token", "busy", "idle", "id:3" }));
    QCOMPARE(manager.projectUrl(), kProjectUrl);
    QCOMPARE(manager.token(), kToken);
    QVERIFY(manager.hasValidProjectID());
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().decodedPath(), QStringLiteral("/api/v4/projects"));

    // New credentials: the id is reset, then URL and token are announced, all before the look-up.
    recorder.events.clear();
    // Stays at -1 if the token signal never comes, which the comparison below would reveal.
    int requestsWhenAnnounced = -1;
    connect(&manager, &IssuesManager::tokenChanged, this,
            [&]() { requestsWhenAnnounced = m_server.requests().size(); });
    const QString otherUrl = QStringLiteral("https://127.0.0.1/other/alpha");
    QVERIFY(manager.setCredentials(otherUrl, kToken));
    QCOMPARE(recorder.events, (QStringList { "id:-1", "url:" + otherUrl, "token", "busy" }));
    QCOMPARE(requestsWhenAnnounced, 1);
    QTRY_COMPARE(manager.projectID(), kProject + 1);
}

// A project URL whose host is an IPv6 address reaches that server.
void tst_IssueManagers::serverOnIpv6Address()
{
    QTcpServer probe;
    // Listening on any free port fails if the machine lacks the address; the test is then skipped
    // instead of failed.
    if (!probe.listen(QHostAddress::LocalHostIPv6)) {
        QSKIP("this machine has no IPv6 loopback address");
    }
    probe.close();
    GitlabStandIn server;
    QVERIFY2(startOnSecondHost(server, QHostAddress(QHostAddress::LocalHostIPv6)), "port 443 on ::1 must be free");
    server.setToken(kToken);
    const QString url = QStringLiteral("https://[::1]/team/six");
    server.addProject(6, "six", url);
    RequirementsManager manager;
    QVERIFY(manager.setCredentials(url, kToken));
    QTRY_COMPARE(manager.projectID(), 6);
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(m_server.requests().isEmpty());
}

void tst_IssueManagers::unchangedCredentials_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("same");

    QTest::newRow("same text") << kProjectUrl << kToken << true;
    // Parsing a URL turns its scheme into lower case, so this text equals the first row once it is
    // parsed. Tokens are compared exactly, as the next row shows.
    QTest::newRow("URL that parses to the same") << "HTTPS://127.0.0.1/team/alpha" << kToken << true;
    QTest::newRow("token in other letter case") << kProjectUrl << kToken.toUpper() << false;
}

void tst_IssueManagers::unchangedCredentials()
{
    QFETCH(QString, url);
    QFETCH(QString, token);
    QFETCH(bool, same);

    m_server.addProject(kProject, "alpha", kProjectUrl);
    RequirementsManager manager;
    connectManager(&manager);
    ManagerRecorder recorder(&manager);

    QVERIFY(manager.setCredentials(url, token));
    if (same) {
        // A request goes out together with the client's busy flag, which drops only after the
        // server recorded and answered it: an idle manager with nothing recorded sent nothing.
        QVERIFY(!manager.isBusy());
        QVERIFY(recorder.events.isEmpty());
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(manager.projectID(), kProject);
    } else {
        // The old id is dropped before anything else is announced. The one request expected below
        // is the new look-up, because connectManager cleared the earlier ones.
        QCOMPARE(recorder.events.first(), QStringLiteral("id:-1"));
        QTRY_COMPARE(m_server.requests().size(), 1);
    }
}

void tst_IssueManagers::httpUrlWithPortGivesHttpsRoot()
{
    const QString url = QStringLiteral("http://127.0.0.1:8080/team/gamma");
    // The project is listed under the URL as given, with http and the port, because that is the
    // text the look-up has to match even though the request goes elsewhere.
    m_server.addProject(20, "gamma", url);
    RequirementsManager manager;

    // The look-up arrives over TLS on the default port, whatever the URL said.
    QVERIFY(manager.setCredentials(url, kToken));
    QTRY_COMPARE(manager.projectID(), 20);
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().decodedPath(), QStringLiteral("/api/v4/projects"));
    // A client leaves the port out of the Host header only when it is the default one, so the 8080
    // of the URL was not used.
    QCOMPARE(m_server.requests().first().header("Host"), QByteArray("127.0.0.1"));
}

void tst_IssueManagers::incompleteCredentials_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("token");

    QTest::newRow("empty token") << kProjectUrl << QString();
    QTest::newRow("empty URL") << QString() << kToken;
}

void tst_IssueManagers::incompleteCredentials()
{
    QFETCH(QString, url);
    QFETCH(QString, token);

    m_server.addProject(kProject, "alpha", kProjectUrl);
    RequirementsManager manager;
    connectManager(&manager);
    ManagerRecorder recorder(&manager);

    // False means that no look-up was started, not that the values were refused: they replace the
    // old ones and are announced. The id of the former project is reset as well, so it cannot be
    // used with the new values.
    QVERIFY(!manager.setCredentials(url, token));
    QCOMPARE(recorder.events, (QStringList { "id:-1", "url:" + url, "token" }));
    QVERIFY(!manager.isBusy());
    QVERIFY(m_server.requests().isEmpty());
    QCOMPARE(manager.projectID(), -1);
}

void tst_IssueManagers::projectNotFound()
{
    RequirementsManager manager;
    ManagerRecorder recorder(&manager);
    QVERIFY(manager.setCredentials(QStringLiteral("https://127.0.0.1/team/nowhere"), kToken));
    // The four events are the URL, the token, "busy" and "idle". A look-up without a match brings
    // neither an id nor an error, so a caller has to ask hasValidProjectID.
    QTRY_COMPARE(recorder.events.size(), 4);
    QCOMPARE(recorder.events.mid(2), (QStringList { "busy", "idle" }));
    QVERIFY(!manager.hasValidProjectID());
}

void tst_IssueManagers::tagsCycle()
{
    m_server.addProject(kProject, "alpha", kProjectUrl);
    // With four labels to a page these seven make two pages: requirement, review, test, minor, and
    // then test, Requirement, review. "test" and "review" each occur on both pages, and
    // "Requirement" differs from the manager's own label in letter case only.
    for (const char *name : { "requirement", "review", "test", "minor", "test", "Requirement", "review" }) {
        m_server.addLabel(kProject, QString::fromLatin1(name));
    }
    m_server.setDefaultPageSize(4);

    RequirementsManager requirements;
    connectManager(&requirements);
    ManagerRecorder recorder(&requirements);
    QVERIFY(requirements.requestTags());
    QVERIFY(requirements.tagsBuffer().isEmpty());
    QTRY_VERIFY(recorder.events.contains("tags"));
    // Two pages are fetched, as the two requests below confirm, but the tags are announced once,
    // when the last page is in.
    QCOMPARE(recorder.events.count("tags"), 1);
    // The manager leaves out its own label "requirement" by exact comparison, so "Requirement"
    // stays. "test" and "review" appear twice because they came on different pages.
    const QStringList expected { "review", "test", "minor", "test", "Requirement", "review" };
    QCOMPARE(recorder.tags, expected);
    QCOMPARE(requirements.tagsBuffer(), expected);
    QCOMPARE(m_server.requests().size(), 2);

    // A new cycle empties the buffer as soon as it is sent.
    QVERIFY(requirements.requestTags());
    QVERIFY(requirements.tagsBuffer().isEmpty());
    QTRY_COMPARE(recorder.events.count("tags"), 2);
    QCOMPARE(recorder.tags, expected);

    ReviewsManager reviewsManager;
    connectManager(&reviewsManager);
    ManagerRecorder reviewRecorder(&reviewsManager);
    QVERIFY(reviewsManager.requestTags());
    QTRY_VERIFY(reviewRecorder.events.contains("tags"));
    // Duplicates go within a page only.
    QCOMPARE(reviewRecorder.tags, (QStringList { "requirement", "test", "minor", "test", "Requirement" }));
}

void tst_IssueManagers::busyManagerRefuses()
{
    m_server.addProject(kProject, "alpha", kProjectUrl);
    m_server.addLabel(kProject, "test");
    RequirementsManager manager;
    connectManager(&manager);
    // Fills the tag buffer first, so that the refused requestTags further down can be seen to
    // leave it alone. An accepted one would empty it.
    QVERIFY(manager.requestTags());
    QTRY_COMPARE(manager.tagsBuffer(), QStringList { "test" });

    // As long as the server holds the reply to the listing, the manager stays busy and every call
    // below meets the same state.
    m_server.setHoldReplies(true);
    ManagerRecorder recorder(&manager);
    QVERIFY(manager.requestAllRequirements());
    QTRY_COMPARE(m_server.heldCount(), 1);
    QCOMPARE(recorder.events, (QStringList { "busy", "starting" }));
    recorder.events.clear();

    // While busy, each of these calls returns false at once and emits nothing; they are not queued
    // for later.
    QVERIFY(!manager.requestAllRequirements());
    QVERIFY(!manager.requestTags());
    QCOMPARE(manager.tagsBuffer(), QStringList { "test" });
    QVERIFY(!manager.createRequirement("t", "R", "d", "test"));
    QVERIFY(!manager.removeRequirement(Requirement()));
    QVERIFY(!manager.requestProjectID(QUrl(kProjectUrl)));
    QVERIFY(recorder.events.isEmpty());

    // New credentials are taken and announced; the listing of the old project stops at once,
    // unannounced (its rows belong to credentials given up), and their look-up goes out.
    QVERIFY(manager.setCredentials(QStringLiteral("https://127.0.0.1/other/alpha"), kToken));
    QCOMPARE(recorder.events, (QStringList { "id:-1", "url:https://127.0.0.1/other/alpha", "token", "idle", "busy" }));
    // The server still holds the reply to the stopped listing, so together with the new look-up it
    // has two.
    QTRY_COMPARE(m_server.heldCount(), 2);
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QTRY_VERIFY(!manager.isBusy());
    QVERIFY(!recorder.events.contains("starting"));
    // The held listing was the barrier: the refused requests never went out.
    QCOMPARE(m_server.requests().size(), 3);
    QCOMPARE(m_server.requests().last().decodedPath(), QStringLiteral("/api/v4/projects"));
    QVERIFY(m_server.requests().last().queryItems().contains({ "search", "alpha" }));
}

void tst_IssueManagers::lookupOfReplacedCredentials()
{
    const QString betaUrl = QStringLiteral("https://127.0.0.1/team/beta");
    m_server.addProject(kProject, "alpha", kProjectUrl);
    m_server.addProject(kProject + 1, "beta", betaUrl);
    RequirementsManager manager;
    ManagerRecorder recorder(&manager);

    // Another project is chosen while the first one is being looked up.
    m_server.setHoldReplies(true);
    QVERIFY(manager.setCredentials(kProjectUrl, kToken));
    // Waits until the first look-up has reached the server; otherwise the change of project below
    // might come before the request was even sent.
    QTRY_COMPARE(m_server.heldCount(), 1);
    // The first look-up is stopped; the second goes out at once.
    QVERIFY(manager.setCredentials(betaUrl, kToken));
    m_server.setHoldReplies(false);
    // Releases the answer to the first look-up too, which contains id 3, so a manager that still
    // listened to it would announce "id:3".
    m_server.releaseHeld();

    // The id found for the first project never becomes the id of the second.
    QTRY_COMPARE(manager.projectID(), kProject + 1);
    QVERIFY(!recorder.events.contains(QStringLiteral("id:%1").arg(kProject)));
    QCOMPARE(m_server.requests().size(), 2);
    QCOMPARE(manager.projectUrl(), betaUrl);
}

void tst_IssueManagers::requirementsRoundTrip()
{
    m_server.addProject(kProject, "alpha", kProjectUrl);
    RequirementsManager manager;
    connectManager(&manager);
    ManagerRecorder recorder(&manager);

    // The texts are chosen to break careless handling: "+", "&" and "=" get lost or split a form
    // that is not encoded, and "%1" and "%2" would be replaced if the texts passed through chained
    // QString::arg calls.
    QVERIFY(manager.createRequirement("C++ a&b=c", "REQ-%2", "text %1 + more", "review of design"));
    QTRY_VERIFY(recorder.events.contains("added"));
    const QJsonObject stored = m_server.issues(kProject).last();
    QCOMPARE(stored.value("title").toString(), QStringLiteral("C++ a&b=c"));
    // A requirement's id has no field of its own in an issue. It is stored as a first line "#reqid
    // REQ-%2", followed by a blank line and the text.
    QCOMPARE(stored.value("description").toString(), QStringLiteral("#reqid REQ-%2\n\ntext %1 + more"));
    // The manager puts its own label before the caller's tags. That label is what later listings
    // filter by.
    QCOMPARE(stored.value("labels").toArray(), (QJsonArray { "requirement", "review of design" }));
    const auto form = m_server.requests().last().formItems();
    QVERIFY(form.contains({ "labels", "requirement,review of design" }));
    QVERIFY(form.contains({ "id", "3" }));

    recorder.events.clear();
    QVERIFY(manager.requestAllRequirements());
    QTRY_VERIFY(recorder.events.contains("ended"));
    // The pages arrive while the manager is still busy, and the end is announced only after it has
    // become idle, so a listener may start the next request from that signal.
    QCOMPARE(recorder.events, (QStringList { "busy", "starting", "page:1", "idle", "ended" }));
    const Requirement listed = recorder.requirements.first();
    // Reading reverses the writing: the id comes back out of the description, and the manager's
    // own label is missing from the tags.
    QCOMPARE(listed.id, QStringLiteral("REQ-%2"));
    QCOMPARE(listed.title, QStringLiteral("C++ a&b=c"));
    QCOMPARE(listed.tags, QStringList { "review of design" });
    QCOMPARE(listed.issueID, stored.value("iid").toInt());
    QCOMPARE(listed.issueLink, QUrl(stored.value("web_url").toString()));
    const auto query = m_server.requests().last().queryItems();
    QVERIFY(query.contains({ "labels", "requirement" }));
    QVERIFY(query.contains({ "scope", "all" }));
    QVERIFY(query.contains({ "state", "opened" }));

    recorder.events.clear();
    // Removing needs the listed copy, because its issue number comes from the server. The issue is
    // not deleted; its state changes to closed.
    QVERIFY(manager.removeRequirement(listed));
    QTRY_VERIFY(recorder.events.contains("closed"));
    QCOMPARE(m_server.issues(kProject).last().value("state").toString(), QStringLiteral("closed"));

    // Closed requirements are no longer listed; the empty page still arrives.
    recorder.events.clear();
    QVERIFY(manager.requestAllRequirements());
    QTRY_VERIFY(recorder.events.contains("ended"));
    QCOMPARE(recorder.events, (QStringList { "busy", "starting", "page:0", "idle", "ended" }));
}

void tst_IssueManagers::requirementIdWithComma()
{
    m_server.addProject(kProject, "alpha", kProjectUrl);
    RequirementsManager manager;
    connectManager(&manager);
    ManagerRecorder recorder(&manager);

    // An id that contains a comma is refused through the return value alone, without an error
    // signal.
    QVERIFY(!manager.createRequirement("t", "REQ-1,REQ-2", "d", "test"));
    // No "busy" recorded and an idle manager: nothing went out.
    QVERIFY(!manager.isBusy());
    QVERIFY(recorder.events.isEmpty());
    QVERIFY(m_server.requests().isEmpty());
    QVERIFY(!manager.isBusy());
}

void tst_IssueManagers::failedListingHasNoEnd()
{
    m_server.addProject(kProject, "alpha", kProjectUrl);
    RequirementsManager requirements;
    connectManager(&requirements);
    ReviewsManager reviewsManager;
    connectManager(&reviewsManager);
    ManagerRecorder recorder(&requirements);
    ManagerRecorder reviewRecorder(&reviewsManager);
    // Set only after both managers are connected, because from here on the server answers every
    // request with status 500 and their look-ups would fail too.
    m_server.setInterceptor([](const RecordedRequest &, StandInReply &reply) { reply.status = 500; });

    QVERIFY(requirements.requestAllRequirements());
    QVERIFY(reviewsManager.requestAllReviews());
    // The error ends the reply's handling: an end of the listing would come before it returns.
    QTRY_VERIFY(recorder.events.contains("error") && reviewRecorder.events.contains("error"));
    // After a failure the manager becomes idle first and then reports the error. There is neither
    // a page nor an "ended", so code that waits for the end of a listing must also listen for
    // errors.
    QCOMPARE(recorder.events, (QStringList { "busy", "starting", "idle", "error" }));
    QCOMPARE(reviewRecorder.events, (QStringList { "busy", "starting", "idle", "error" }));
    // The error text ends with the name of the client function that made the request.
    QVERIFY(recorder.errors.first().endsWith(QStringLiteral(" QGitlabClient::requestIssues")));
}

void tst_IssueManagers::reviewsRoundTrip()
{
    m_server.addProject(kProject, "alpha", kProjectUrl);
    // This older issue carries the other manager's label. The listing below must not return it,
    // which is why a single row is expected there.
    m_server.addIssue(kProject, QJsonObject { { "title", "old" }, { "labels", QJsonArray { "requirement" } } });
    ReviewsManager manager;
    connectManager(&manager);
    ManagerRecorder recorder(&manager);

    QVERIFY(manager.createReview("T", "R1", "T text", "major"));
    QTRY_VERIFY(recorder.events.contains("added"));
    const QJsonObject stored = m_server.issues(kProject).last();
    QCOMPARE(stored.value("description").toString(), QStringLiteral("#revid R1\n\nT text"));
    QCOMPARE(stored.value("labels").toArray(), (QJsonArray { "review", "major" }));
    QCOMPARE(recorder.added.id, QStringLiteral("R1"));
    QCOMPARE(recorder.added.tags, QStringList { "major" });
    // The criticality is given as the last argument of createReview, travels as a label and is
    // found again among the tags.
    QCOMPARE(recorder.added.criticality(), QStringLiteral("major"));
    // No author was passed to createReview, so this name can only come from the server's reply.
    QCOMPARE(recorder.added.author, QStringLiteral("Stand In"));

    recorder.events.clear();
    QVERIFY(manager.requestAllReviews());
    QTRY_VERIFY(recorder.events.contains("ended"));
    QCOMPARE(recorder.events, (QStringList { "busy", "starting", "page:1", "idle", "ended" }));
    // The review announced after its creation equals the one read by a listing, so either can be
    // handed to removeReview.
    QCOMPARE(recorder.reviews, QList<Review> { recorder.added });
    QVERIFY(m_server.requests().last().queryItems().contains({ "labels", "review" }));

    recorder.events.clear();
    QVERIFY(manager.removeReview(recorder.added));
    QTRY_VERIFY(recorder.events.contains("closed"));
    // The whole list is compared, so closing sends exactly these three items in this order, as
    // part of the URL's query.
    QCOMPARE(m_server.requests().last().queryItems(),
            (QList<QPair<QString, QString>> { { "id", "3" }, { "issue_iid", QString::number(recorder.added.issueID) },
                    { "state_event", "close" } }));
}

void tst_IssueManagers::unknownRepositoryType()
{
    // A value the managers do not know as a repository type. The cast is needed to get it past the
    // type check.
    const auto unknown = static_cast<IssuesManager::REPO_TYPE>(1);
    // Has to exist before the managers, because their constructors already log a message each.
    MessageCollector messages;
    RequirementsManager requirements(unknown);
    ReviewsManager reviewsManager(unknown);
    QCOMPARE(messages.all(), (QStringList { "unknown repository type", "unknown repository type" }));

    QVERIFY(!requirements.requestAllRequirements());
    QVERIFY(!requirements.createRequirement("t", "R", "d", "test"));
    QVERIFY(!requirements.removeRequirement(Requirement()));
    QVERIFY(!reviewsManager.requestAllReviews());
    QVERIFY(!reviewsManager.createReview("t", "R", "d", "minor"));
    QVERIFY(!reviewsManager.removeReview(Review()));
    QVERIFY(!requirements.requestTags());
    QVERIFY(!requirements.isBusy());
    // Two messages come from the constructors and seven from the refused calls above; isBusy adds
    // none.
    QCOMPARE(messages.all().count("unknown repository type"), 9);

    // Credentials are still kept and announced.
    ManagerRecorder recorder(&requirements);
    QVERIFY(!requirements.setCredentials(kProjectUrl, kToken));
    // There is no "id:-1", because the id was never valid, and no "busy", because no look-up
    // starts. The call still logs the tenth message.
    QCOMPARE(recorder.events, (QStringList { "url:" + kProjectUrl, "token" }));
    QCOMPARE(messages.all().count("unknown repository type"), 10);
    QVERIFY(m_server.requests().isEmpty());
}

// Creates an application object without a GUI, whose event loop the network code and the QTRY
// checks depend on.
QTEST_GUILESS_MAIN(tst_IssueManagers)
#include "tst_issuemanagers.moc"
