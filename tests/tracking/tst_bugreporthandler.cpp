/*
 * Files bug reports through a real BugReportHandler against a GitlabStandIn server, then checks
 * which requests arrived and which signal ended the report. One server serves the whole run: it is
 * emptied before each test, and a test shapes its answers with an interceptor or by holding them
 * back. Where a test must show that nothing more was sent, it files a second report as a barrier
 * and counts that one's two requests in, hence sums such as "requests + 2". Timeout and deadline
 * are settings outside the handler, so tests that change them set them back to 0.
 */
#include "tracking/bugreporthandler.h"
#include "tracking/requesttimeout.h"
#include "tracking/sendoncenetworkaccessmanager.h"

#include "connectiondrain.h"
#include "gitlabstandin.h"
#include "messagecollector.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using reports::BugReport;
using reports::BugReportHandler;
using testsupport::GitlabStandIn;
using testsupport::RecordedRequest;
using testsupport::StandInReply;

namespace {

// The same bytes go to the server and to the handlers, and tests search the collected log messages
// for them, so this text must not turn up in a message for another reason.
const QByteArray kToken = QByteArrayLiteral("glpat-BugReportSecret9");
constexpr int kProject = 328;

// Works only while a GUI application object exists, because QPixmap needs one; QTEST_MAIN at the
// end provides it.
QPixmap picture(int width, int height, Qt::GlobalColor colour)
{
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

// Title and description are fixed because tests compare them literally in the issue that arrives;
// only the log and the images vary.
QSharedPointer<BugReport> report(const QByteArray &log, const QList<QPixmap> &images = {})
{
    auto result = QSharedPointer<BugReport>::create();
    result->title = QStringLiteral("Crash on save");
    result->description = QStringLiteral("Steps: open, save");
    result->log = log;
    result->images = images;
    return result;
}

// A body that is not a JSON object gives an empty object here, so a malformed issue shows up as a
// failed comparison of its values, not as a crash.
QJsonObject issueBody(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// Qt Test finds the tests through the private slots, so a new test has to be declared there to
// run. A slot ending in _data supplies the rows for the slot of the same name without that ending.
class tst_BugReportHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void logAndIssue();
    void emptyLogUploadedFirst();
    void screenshotsInOrder();
    void hostPathDropped();
    void emptyReplyData();
    void failedUploadStops();
    void unreadableReply();
    void unansweredRequestTimesOut_data();
    void unansweredRequestTimesOut();
    void answerLostSendsNothingAgain_data();
    void answerLostSendsNothingAgain();
    void slowUploadHasNoDeadline();
    void projectIdMustBeDigits_data();
    void projectIdMustBeDigits();
    void oneReportPerHandler();
    void deletedWhileEncoding();
    void deletedWhileRequestInFlight();
    void clearedWhileFiling();
    void failureSaysWhatHappened_data();
    void failureSaysWhatHappened();
    void largeBodyReadAsSent();
    void tooLargeLogIsTold_data();
    void tooLargeLogIsTold();

private:
    std::unique_ptr<BugReportHandler> handler(const QString &host = QString());
    // Files \a report with \a handler and waits for the end; true when it was sent.
    bool file(BugReportHandler *handler, const QSharedPointer<BugReport> &report);
    // The barrier of "nothing more was sent": a report of its own, filed to the end (a log
    // upload and an issue, two requests); whatever was sent before it has arrived by then.
    void fileBarrierReport();

    GitlabStandIn m_server;
};

void tst_BugReportHandler::initTestCase()
{
    // Requests must reach the local server directly, whatever proxy the machine running the tests
    // is set up with.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QVERIFY(m_server.start());
    m_server.setToken(QString::fromLatin1(kToken));
}

void tst_BugReportHandler::cleanup()
{
    // Runs after the test function has returned, also after a failed check, so the handlers local
    // to that function are already destroyed.
    QVERIFY(testsupport::drainConnections({ &m_server }));
}

void tst_BugReportHandler::init()
{
    // The reset comes first, and the project is registered anew for each test, so uploads and
    // issues are counted from zero.
    m_server.reset();
    m_server.addProject(kProject, "velmora", m_server.rootUrl().toString() + "/korvo/velmora");
}

std::unique_ptr<BugReportHandler> tst_BugReportHandler::handler(const QString &host)
{
    return std::make_unique<BugReportHandler>(
            host.isEmpty() ? m_server.rootUrl().toString() : host, QString::number(kProject), kToken);
}

bool tst_BugReportHandler::file(BugReportHandler *handler, const QSharedPointer<BugReport> &report)
{
    // Watching starts before the report is handed over.
    QSignalSpy sent(handler, &BugReportHandler::reportSent);
    // A spy made after sendReport() would miss an error emitted inside that call, which is what a
    // malformed project id causes.
    QSignalSpy failed(handler, &BugReportHandler::error);
    handler->sendReport(report);
    // Ends at the first of the two signals or after 10 seconds; an error and a timeout both give
    // false. The signals mayHaveBeenFiled and logTooLarge are not watched, so a report ending in
    // one of those uses up the full wait.
    return QTest::qWaitFor([&]() { return !sent.isEmpty() || !failed.isEmpty(); }, 10000) && !sent.isEmpty();
}

// An interceptor still installed sees this report too, so the caller must remove it first or be
// sure that it lets these two requests through. The barrier also adds one issue to the project.
void tst_BugReportHandler::fileBarrierReport()
{
    auto barrier = handler();
    QVERIFY(file(barrier.get(), report("barrier")));
}

void tst_BugReportHandler::logAndIssue()
{
    auto h = handler();
    QSignalSpy sent(h.get(), &BugReportHandler::reportSent);
    MessageCollector messages;
    h->sendReport(report("line one\nline two\n"));
    QTRY_COMPARE(sent.size(), 1);

    const QList<RecordedRequest> requests = m_server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).decodedPath(), QStringLiteral("/api/v4/projects/328/uploads"));
    QCOMPARE(requests.at(0).header("PRIVATE-TOKEN"), kToken);
    // The boundary differs between requests, so only the text before it can be compared.
    QVERIFY(requests.at(0).header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(m_server.uploads().size(), 1);
    QCOMPARE(m_server.uploads().first().partHeaders,
            QByteArray("Content-Type: text/plain\r\nContent-Disposition: form-data; name=\"file\"; "
                       "filename=\"attachment.txt\""));
    QCOMPARE(m_server.uploads().first().content, QByteArray("line one\nline two\n"));

    const RecordedRequest &issue = requests.at(1);
    QCOMPARE(issue.decodedPath(), QStringLiteral("/api/v4/projects/328/issues"));
    QCOMPARE(issue.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(issue.header("Content-Length").toInt(), issue.body.size());
    QCOMPARE(issue.header("PRIVATE-TOKEN"), kToken);
    // Parsing the body and writing it out again must give the same bytes, which pins the indented
    // layout as well as the values.
    QCOMPARE(issue.body, QJsonDocument(issueBody(issue)).toJson(QJsonDocument::Indented));
    const QJsonObject body = issueBody(issue);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of sending. Comparing the whole list also catches an extra field.
    QCOMPARE(body.keys(), (QStringList { "description", "id", "labels", "title" }));
    // The user's text comes first, then a blank line, then the Markdown link for the upload. The 1
    // in the path is the server's number for the first upload, so the link has to come from its
    // answer.
    QCOMPARE(body.value("description").toString(),
            QStringLiteral("Steps: open, save\n\n[attachment.txt](/uploads/1/attachment.txt)"));
    // The project id travels as a JSON string; toString() on a JSON number would give an empty
    // text and fail here.
    QCOMPARE(body.value("id").toString(), QStringLiteral("328"));
    QCOMPARE(body.value("labels").toString(), QStringLiteral("BugReport"));
    QCOMPARE(body.value("title").toString(), QStringLiteral("Crash on save"));

    // The signal hands on the address the server gave the new issue, not one put together by the
    // client.
    QCOMPARE(sent.first().first().toString(), m_server.issues(kProject).first().value("web_url").toString());
    QVERIFY(!messages.joined().contains(QString::fromLatin1(kToken)));
}

// An empty log is not skipped: the log upload, the screenshot and the issue make three requests,
// and the log keeps its place at the front.
void tst_BugReportHandler::emptyLogUploadedFirst()
{
    auto h = handler();
    QVERIFY(file(h.get(), report(QByteArray(), { picture(8, 8, Qt::red) })));
    QCOMPARE(m_server.requests().size(), 3);
    QCOMPARE(m_server.uploads().size(), 2);
    QVERIFY(m_server.uploads().at(0).content.isEmpty());
    QCOMPARE(m_server.uploads().at(1).contentType, QByteArray("image/png"));
}

void tst_BugReportHandler::screenshotsInOrder()
{
    auto h = handler();
    // The null pixmap in the middle must be left out without shifting the others: one log and two
    // pictures make three uploads, not four.
    QVERIFY(file(h.get(), report("log", { picture(10, 20, Qt::red), QPixmap(), picture(30, 40, Qt::blue) })));

    const QList<testsupport::Upload> uploads = m_server.uploads();
    QCOMPARE(uploads.size(), 3);
    const QList<QSize> sizes { QSize(10, 20), QSize(30, 40) };
    // Upload 0 is the log, so pictures start at 1 and their sizes are looked up at i - 1: upload 2
    // has to be the 30 by 40 one.
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(uploads.at(i).partHeaders,
                QByteArray("Content-Type: image/png\r\nContent-Disposition: form-data; name=\"file\"; "
                           "filename=\"attachment.png\""));
        QImage image;
        QVERIFY(image.loadFromData(uploads.at(i).content, "PNG"));
        QCOMPARE(image.size(), sizes.at(i - 1));
    }
    // Size alone would not notice a blank picture; PNG is lossless, so the colour can be compared
    // exactly.
    QCOMPARE(QImage::fromData(uploads.at(1).content).pixelColor(0, 0), QColor(Qt::red));
    // The issue goes out last because its description needs the links from the upload answers.
    const QString description = issueBody(m_server.requests().last()).value("description").toString();
    QCOMPARE(description,
            QStringLiteral(
                    "Steps: open, save\n\n[attachment.txt](/uploads/1/attachment.txt)\n\n"
                    "![attachment.png](/uploads/2/attachment.png)\n\n![attachment.png](/uploads/3/attachment.png)"));
}

void tst_BugReportHandler::hostPathDropped()
{
    // The port is part of the root URL and has to survive when the path is cut off, or the
    // requests would not reach this server.
    auto h = handler(m_server.rootUrl().toString() + "/gitlab/some/path");
    QVERIFY(file(h.get(), report("log")));
    QCOMPARE(m_server.requests().at(0).decodedPath(), QStringLiteral("/api/v4/projects/328/uploads"));
    QCOMPARE(m_server.requests().at(1).decodedPath(), QStringLiteral("/api/v4/projects/328/issues"));
}

void tst_BugReportHandler::emptyReplyData()
{
    // The interceptor may change the answer before it goes out. Here the upload is left alone and
    // only the issue is refused, with a body that is valid JSON but says nothing.
    m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/issues")) {
            reply.status = 400;
            reply.body = "{}";
        }
    });
    auto h = handler();
    QSignalSpy failed(h.get(), &BugReportHandler::error);
    h->sendReport(report("log"));
    QTRY_COMPARE(failed.size(), 1);
    // Only an answer that did not file it; a 2xx one did, whatever its body.
    QCOMPARE(failed.first().first().toString(), QStringLiteral("HTTP 400 Bad Request: Empty reply data"));
    // The issue was the last request; its answer ended the report.
    QCOMPARE(m_server.requests().size(), 2);
    QCOMPARE(failed.size(), 1);
}

void tst_BugReportHandler::failedUploadStops()
{
    // The log is upload 1 and the red picture upload 2, which gets the 500, so the green picture
    // and the issue must not follow. The count goes on to 3 for the barrier's log, which therefore
    // passes with the interceptor still in place.
    int uploads = 0;
    m_server.setInterceptor([&uploads](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/uploads") && ++uploads == 2) {
            reply.status = 500;
        }
    });
    auto h = handler();
    QSignalSpy failed(h.get(), &BugReportHandler::error);
    QSignalSpy sent(h.get(), &BugReportHandler::reportSent);
    h->sendReport(report("log", { picture(4, 4, Qt::red), picture(4, 4, Qt::green) }));
    QTRY_COMPARE(failed.size(), 1);
    fileBarrierReport();
    // Two requests from the failed report and two from the barrier.
    QCOMPARE(m_server.requests().size(), 2 + 2);
    QVERIFY(sent.isEmpty());
    QVERIFY(failed.first().first().toString().contains(QStringLiteral("Internal Server Error")));
    // The single issue is the barrier's own.
    QCOMPARE(m_server.issues(kProject).size(), 1);
}

void tst_BugReportHandler::unreadableReply()
{
    // Only the body is replaced and the status stays as it was, so the failure comes from reading
    // the answer. Without a readable answer there is no link for the issue, and the report ends
    // after this one request.
    m_server.setInterceptor([](const RecordedRequest &, StandInReply &reply) { reply.body = "<html>"; });
    auto h = handler();
    QSignalSpy failed(h.get(), &BugReportHandler::error);
    h->sendReport(report("log"));
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("The answer is not JSON"));
    QCOMPARE(m_server.requests().size(), 1);
}

void tst_BugReportHandler::unansweredRequestTimesOut_data()
{
    // The requests column includes the unanswered one: the issue comes second, after the log
    // upload. mayBeFiled selects the signal expected to end the report.
    QTest::addColumn<QString>("unanswered");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("mayBeFiled");

    QTest::newRow("log upload") << "/uploads" << 1 << false;
    // Sent, and no answer: the issue may be on the server.
    QTest::newRow("issue") << "/issues" << 2 << true;
}

void tst_BugReportHandler::unansweredRequestTimesOut()
{
    QFETCH(QString, unanswered);
    QFETCH(int, requests);
    QFETCH(bool, mayBeFiled);

    tracecommon::setRequestTimeout(300);
    // Holding is decided anew for each request, so in the "issue" row the log upload is still
    // answered and the handler gets as far as the issue.
    m_server.setInterceptor([this, unanswered](const RecordedRequest &request, StandInReply &) {
        m_server.setHoldReplies(request.decodedPath().endsWith(unanswered));
    });
    MessageCollector log;
    auto h = handler();
    // Both signals must keep the same parameter list, or this choice between two member pointers
    // does not compile.
    QSignalSpy failed(h.get(), mayBeFiled ? &BugReportHandler::mayHaveBeenFiled : &BugReportHandler::error);
    QSignalSpy sent(h.get(), &BugReportHandler::reportSent);
    h->sendReport(report("log"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
    // Set back before the comparisons below, since a failing one returns at once and would leave
    // the short timeout in force for later tests.
    tracecommon::setRequestTimeout(0);
    const QString text = failed.first().first().toString();
    // The text speaks in whole seconds: the 300 milliseconds set above are told as 1 second, not
    // as 0.
    QCOMPARE(text, QStringLiteral("The server did not answer within 1 second"));
    QCOMPARE(m_server.requests().size(), requests);
    QVERIFY(sent.isEmpty());
    QVERIFY(!log.joined().contains(QString::fromLatin1(kToken)));
}

void tst_BugReportHandler::answerLostSendsNothingAgain_data()
{
    QTest::addColumn<QString>("lost");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("mayBeFiled");

    QTest::newRow("log upload") << "/uploads" << 1 << false;
    // Three requests arrive here: log, screenshot and issue. In the row above, the screenshot is
    // never sent because the log upload already ended the report.
    QTest::newRow("issue") << "/issues" << 3 << true;
}

// The server takes a request and the connection closes before its answer: nothing is sent
// again, and an issue that may exist is told as such.
void tst_BugReportHandler::answerLostSendsNothingAgain()
{
    QFETCH(QString, lost);
    QFETCH(int, requests);
    QFETCH(bool, mayBeFiled);

    m_server.setInterceptor([lost](const RecordedRequest &request, StandInReply &reply) {
        reply.closeWithoutAnswer = request.decodedPath().endsWith(lost);
    });
    MessageCollector log;
    auto h = handler();
    QSignalSpy failed(h.get(), &BugReportHandler::error);
    QSignalSpy maybe(h.get(), &BugReportHandler::mayHaveBeenFiled);
    QSignalSpy sent(h.get(), &BugReportHandler::reportSent);
    h->sendReport(report("log", { picture(4, 4, Qt::red) }));
    // Waiting on the sum accepts either signal and, at exactly 1, rules out both being emitted for
    // one report.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size() + maybe.size(), 1, 5000);
    // The barrier needs its answers, so the interceptor that drops connections has to go first.
    m_server.setInterceptor(nullptr);
    fileBarrierReport();
    QCOMPARE(m_server.requests().size(), requests + 2);
    QCOMPARE(maybe.size(), mayBeFiled ? 1 : 0);
    // In the "issue" row the server did create the issue before closing, so it counts next to the
    // barrier's: two. For a lost log upload only the barrier's exists.
    QCOMPARE(m_server.issues(kProject).size(), mayBeFiled ? 2 : 1);
    QVERIFY(sent.isEmpty());
    QVERIFY(!log.joined().contains(QString::fromLatin1(kToken)));
}

// A large log on a slow link takes its time: only a pause in the bytes ends an upload.
void tst_BugReportHandler::slowUploadHasNoDeadline()
{
    tracecommon::setRequestDeadline(300);
    // The upload's answer drips out 8 bytes every 50 milliseconds, so bytes keep moving while the
    // total time runs far past the deadline of 300.
    m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/uploads")) {
            reply.trickleInterval = 50;
            reply.trickleBytes = 8;
        }
    });
    auto h = handler();
    QElapsedTimer clock;
    clock.start();
    const bool filed = file(h.get(), report("log"));
    const qint64 took = clock.elapsed();
    tracecommon::setRequestDeadline(0);
    QVERIFY(filed);
    // Shows that the exchange really took more than twice the deadline; with a quick answer the
    // test would pass without having tried anything.
    QVERIFY2(took > 600, qPrintable(QString::number(took)));
}

void tst_BugReportHandler::projectIdMustBeDigits_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::newRow("path") << "../../admin";
    // A regular expression ending in $ would accept this one, because $ also matches just before a
    // final line break.
    QTest::newRow("digits and a line break") << "7\n";
}

void tst_BugReportHandler::projectIdMustBeDigits()
{
    QFETCH(QString, projectId);
    BugReportHandler h(m_server.rootUrl().toString(), projectId, kToken);
    QSignalSpy failed(&h, &BugReportHandler::error);
    h.sendReport(report("log"));
    // Compared without waiting: the refusal is emitted inside sendReport(), before any event is
    // processed.
    QCOMPARE(failed.size(), 1);
    // Refused before the screenshots are encoded; every upload waits for that encoding.
    QVERIFY(h.findChildren<QFutureWatcherBase *>().isEmpty());
    QVERIFY(m_server.requests().isEmpty());
}

void tst_BugReportHandler::oneReportPerHandler()
{
    auto h = handler();
    QSignalSpy sent(h.get(), &BugReportHandler::reportSent);
    // A null report is ignored and does not use up the handler, since "first" is still filed after
    // it. "second" comes while that one is under way, "third" after it has been sent.
    h->sendReport(QSharedPointer<BugReport>());
    h->sendReport(report("first"));
    h->sendReport(report("second"));
    QTRY_COMPARE(sent.size(), 1);
    // Objects waiting for deleteLater() are removed now, so a watcher found below could only come
    // from the third report.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    h->sendReport(report("third"));
    // Ignored before any encoding starts; every upload waits for that encoding.
    QVERIFY(h->findChildren<QFutureWatcherBase *>().isEmpty());
    QCOMPARE(m_server.uploads().size(), 1);
    QCOMPARE(m_server.uploads().first().content, QByteArray("first"));
}

void tst_BugReportHandler::deletedWhileEncoding()
{
    QList<QPixmap> large;
    for (int i = 0; i < 4; ++i) {
        // Four pictures of 1500 by 1500 make nine million pixels to encode, enough work for the
        // handler to be destroyed while it is still going on.
        large.append(picture(1500, 1500, Qt::darkCyan));
    }
    auto h = handler();
    h->sendReport(report("log", large));
    h.reset();
    // First the encoding runs to its end in the thread pool, then the events it posted are
    // delivered. A result reaching a handler that is gone must not start an upload.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(m_server.requests().isEmpty());
}

void tst_BugReportHandler::deletedWhileRequestInFlight()
{
    m_server.setHoldReplies(true);
    auto h = handler();
    QStringList errors;
    connect(h.get(), &BugReportHandler::error, this, [&errors](const QString &text) { errors << text; });
    h->sendReport(report("log"));
    // The held answer shows that the request has arrived, so the handler is destroyed during a
    // request and not before it.
    QTRY_COMPARE(m_server.heldCount(), 1);
    // The aborted request still ends in error.
    h.reset();
    QCOMPARE(errors.size(), 1);
    // Gone with the handler: its network access cannot send anything more.
    m_server.releaseHeld();
    QCOMPARE(m_server.requests().size(), 1);
}

// A cleared handler holds no report any more: nothing of it is sent afterwards.
void tst_BugReportHandler::clearedWhileFiling()
{
    auto encoding = handler();
    QSignalSpy encodingSent(encoding.get(), &BugReportHandler::reportSent);
    encoding->sendReport(report("log", { picture(40, 30, Qt::red) }));
    // No event is processed between sendReport() and clear(), so the first upload cannot have
    // started. The two requests counted below are the barrier's.
    encoding->clear();
    QThreadPool::globalInstance()->waitForDone();
    fileBarrierReport();
    QCOMPARE(m_server.requests().size(), 2);
    QVERIFY(encodingSent.isEmpty());
    // The second half, where clear() comes during an upload, counts its requests from zero.
    m_server.clearRequests();

    m_server.setHoldReplies(true);
    auto uploading = handler();
    QSignalSpy uploadingSent(uploading.get(), &BugReportHandler::reportSent);
    uploading->sendReport(report("log"));
    QTRY_COMPARE(m_server.heldCount(), 1);
    uploading->clear();
    // Holding is switched off before the release because the barrier's requests need answers. The
    // released answer must not lead on to an issue: one upload plus the barrier's two requests.
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    fileBarrierReport();
    QCOMPARE(m_server.requests().size(), 1 + 2);
    QVERIFY(uploadingSent.isEmpty());
}

void tst_BugReportHandler::failureSaysWhatHappened_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("upload moved") << "/uploads" << 301 << QByteArray("Location")
                                  << QByteArray("https://elsewhere.example/uploads")
                                  << "Redirected to https://elsewhere.example/uploads";
    // A 307 asks the client to repeat the same method and body elsewhere; following it would send
    // the report a second time, to another host.
    QTest::newRow("issue redirected, body sent once")
            << "/issues" << 307 << QByteArray("Location") << QByteArray("https://elsewhere.example/issues")
            << "Redirected to https://elsewhere.example/issues";
    QTest::newRow("upload rate limited") << "/uploads" << 429 << QByteArray("Retry-After") << QByteArray("120")
                                         << "HTTP 429 Too Many Requests, try again in 120 seconds";
    // An empty header name means that the answer gets no extra header.
    QTest::newRow("issue refused") << "/issues" << 403 << QByteArray() << QByteArray() << "HTTP 403 Forbidden";
}

// A whole answer that is no success says what the server answered; never that the connection
// closed.
void tst_BugReportHandler::failureSaysWhatHappened()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, value);
    QFETCH(QString, text);

    m_server.setInterceptor([&](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith(path)) {
            reply.status = status;
            // With the body emptied, the expected text can come only from the status and the
            // header.
            reply.body.clear();
            if (!header.isEmpty()) {
                reply.setHeader(header, value);
            }
        }
    });
    auto h = handler();
    QSignalSpy failed(h.get(), &BugReportHandler::error);
    QSignalSpy maybe(h.get(), &BugReportHandler::mayHaveBeenFiled);
    h->sendReport(report("log"));
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), text);
    QVERIFY(maybe.isEmpty());
    // A failed upload ends the report at its first request; a failed issue has the log upload
    // before it.
    QCOMPARE(m_server.requests().size(), path == "/uploads" ? 1 : 2);
}

namespace {

// Counts the bytes read out of it.
class CountingBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    qint64 taken = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = QBuffer::readData(data, maxSize);
        // readData() returns -1 on failure, which must not lower the count.
        taken += qMax<qint64>(0, count);
        return count;
    }
};

} // namespace

// A body of many megabytes (the whole log of a report) is read as it goes out, not copied whole
// on the window's thread before the request starts; it arrives whole, in one request.
void tst_BugReportHandler::largeBodyReadAsSent()
{
    QByteArray content;
    content.reserve(8 * 1024 * 1024 + 64); // appends of built pieces would reallocate each time
    // Stops at the first line that reaches 8 MiB. Lines are 16 bytes long by then, so the
    // overshoot stays below the 64 bytes reserved on top.
    for (int i = 0; content.size() < 8 * 1024 * 1024; ++i) {
        content += "log line " + QByteArray::number(i) + '\n';
    }
    CountingBuffer body;
    // QBuffer takes new data only while it is closed, so this has to come before open().
    body.setData(content);
    QVERIFY(body.open(QIODevice::ReadOnly));
    tracecommon::SendOnceNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_server.rootUrl().toString() + "/api/v4/projects/328/anything"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    // Declared after the body and the manager, so it is destroyed before them; the device must
    // outlive the reply that reads from it.
    std::unique_ptr<QNetworkReply> reply(manager.post(request, &body));
    // Checked before the event loop has run: post() itself must not have read anything. The later
    // count, equal to the size, shows that the content was read exactly once.
    QCOMPARE(body.taken, 0);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
    QCOMPARE(body.taken, qint64(content.size()));
    QCOMPARE(m_server.requests().size(), 1);
    QVERIFY(m_server.requests().first().body == content);
}

void tst_BugReportHandler::tooLargeLogIsTold_data()
{
    QTest::addColumn<QString>("refusedFile");
    QTest::addColumn<bool>("logTooLarge");
    QTest::addColumn<int>("requests");

    QTest::newRow("the log") << "attachment.txt" << true << 1;
    // The log upload succeeds first, so the refused screenshot is the second request.
    QTest::newRow("a screenshot") << "attachment.png" << false << 2;
}

// Only the log can be sent in part: a 413 to it is told apart from any other refusal.
void tst_BugReportHandler::tooLargeLogIsTold()
{
    QFETCH(QString, refusedFile);
    QFETCH(bool, logTooLarge);
    QFETCH(int, requests);

    m_server.setInterceptor([&](const RecordedRequest &request, StandInReply &reply) {
        // The file name stands in the part header of the upload. The path is checked as well
        // because an issue's description also contains these names, in its links.
        if (request.decodedPath().endsWith("/uploads") && request.body.contains(refusedFile.toUtf8())) {
            // Starting from a fresh reply drops what was prepared for a successful upload, so only
            // the 413 remains.
            reply = StandInReply();
            reply.status = 413;
        }
    });
    auto h = handler();
    QSignalSpy failed(h.get(), &BugReportHandler::error);
    QSignalSpy tooLarge(h.get(), &BugReportHandler::logTooLarge);
    h->sendReport(report("12:00 saving\n", { picture(4, 4, Qt::red) }));
    QTRY_COMPARE(failed.size() + tooLarge.size(), 1);
    // Together with the sum above this proves that one signal came and the other did not: a
    // refused screenshot has to end in error().
    QCOMPARE(tooLarge.size(), logTooLarge ? 1 : 0);
    QVERIFY2((logTooLarge ? tooLarge : failed).first().first().toString().startsWith("HTTP 413"),
            qPrintable((logTooLarge ? tooLarge : failed).first().first().toString()));
    m_server.setInterceptor(nullptr);
    fileBarrierReport();
    QCOMPARE(m_server.requests().size(), requests + 2);
    // Neither row files its own issue; the one counted is the barrier's.
    QCOMPARE(m_server.issues(kProject).size(), 1);
}

QTEST_MAIN(tst_BugReportHandler)
#include "tst_bugreporthandler.moc"
