#include "tracking/bugreportdialog.h"
#include "tracking/bugreporthandler.h"
#include "tracking/logloader.h"
#include "tracking/memorycredentialstore.h"
#include "tracking/requesttimeout.h"

#include "entitycore/documenttext.h"
#include "entitycore/settingsmanager.h"
#include "connectiondrain.h"
#include "closingquestion.h"
#include "gitlabstandin.h"
#include "httpsstandin.h"
#include "modalanswer.h"
#include "panelchecks.h"
#include "sentinel.h"
#include "testhome.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <sys/stat.h>

using reports::BugReportHandler;
using reports::BugreportDialog;
using shared::MemoryCredentialStore;
using shared::SettingsManager;
using testsupport::GitlabStandIn;
using testsupport::RecordedRequest;
using testsupport::StandInReply;

namespace {

const QString kToken = QStringLiteral("glpat-DialogSecret64");

// Finds a line edit by its object name, so the names used in this test are a contract with the
// dialog. A name that matches nothing gives null, and callers use the result without a check.
QLineEdit *field(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}

// Goes through the dialog's button box and relies on there being one box with an Apply button in
// it.
QPushButton *applyButton(QWidget *dialog)
{
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Apply);
}

// Tests read two things from this label: its text, and its text format. Rich text marks an outcome
// that carries a link, filed or perhaps filed; plain text marks a failure or an address that is
// not to be clicked.
QLabel *status(QWidget *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("statusLabel"));
}

// A store that keeps nothing: every save is refused.
class RefusingStore : public MemoryCredentialStore
{
public:
    // Returns false without calling the base class, so nothing reaches the map in memory and a
    // later read finds no token.
    bool writeText(const QString &, const QString &, const QString &) override { return false; }
};

// The field exists in a dialog built without a log too; there it is hidden, as freshDefaults()
// checks.
QTextEdit *logField(QWidget *dialog)
{
    return dialog->findChild<QTextEdit *>(QStringLiteral("logTextEdit"));
}

// Returns an empty path when the file cannot be opened or is written short, which callers can
// check. The name is fixed, so a second call with the same folder replaces the first log.
QString writeLog(const QTemporaryDir &folder, const QByteArray &content)
{
    const QString path = folder.filePath(QStringLiteral("velmora.log"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        return QString();
    }
    // The QFile closes as it goes out of scope, so its buffer is on disk before the caller hands
    // the path to a dialog.
    return path;
}

// Lines of a log, \a size bytes in all.
QByteArray logLines(int size)
{
    // Lines are appended until the size is reached and the surplus is cut off. A line is 21 bytes
    // plus the digits of its number, so the 64 spare bytes hold the overshoot without a
    // reallocation.
    QByteArray lines;
    lines.reserve(size + 64);
    for (int i = 0; lines.size() < size; ++i) {
        lines += "12:00:" + QByteArray::number(i) + " saved Grüße\n";
    }
    // Cuts at a byte, not at a line or a character: the last line may lack its line end or stop
    // inside a two-byte letter.
    lines.truncate(size);
    return lines;
}

// Counts from the last clearRequests() on, so callers clear the list first. A request is recorded
// when it arrives, which means that one whose answer is still held counts as well.
int issuePosts(const GitlabStandIn &server)
{
    int posts = 0;
    for (const RecordedRequest &request : server.requests()) {
        // The method matters: a GET of the issue list ends in the same path and files nothing.
        posts += request.method == "POST" && request.decodedPath().endsWith("/issues") ? 1 : 0;
    }
    return posts;
}

} // namespace

// The settings manager is process-wide, in a HOME of this process alone: every function starts
// with nothing stored and stores what it reads back itself.
class tst_BugreportDialog : public QObject
{
    Q_OBJECT

    // Settings and data folders under a home of the test's own, also when it is run by hand.
    testsupport::TemporaryHome m_home;

private Q_SLOTS:
    // Qt Test calls initTestCase() and cleanupTestCase() once, and init() and cleanup() around
    // each test function and each of its data rows. A slot named like a test with _data at its end
    // supplies that test's rows.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void init();

    // Tests run in the order declared here unless some are picked on the command line, so none may
    // rely on what an earlier one left behind.
    void freshDefaults();
    void applyRules_data();
    void applyRules();
    void logFile();
    void largeLogDoesNotBlock_data();
    void largeLogDoesNotBlock();
    void failureEnablesApplyAgain();
    void closedWhileSending();
    void applyOffWhileSending();
    void answerLostOffersNoSecondSend_data();
    void answerLostOffersNoSecondSend();
    void successStoresValues();
    void textSentAsShown();
    void savedTokenOnlyForSavedHost();
    void nonWebAddressShownAsText();
    void settingsFileHoldsNoToken();
    void filedAnswerFilesOnce_data();
    void filedAnswerFilesOnce();
    void tokenTheStoreRefusesIsTold();
    void logSentAsItIs_data();
    void logSentAsItIs();
    void editedLogSendsFieldText_data();
    void editedLogSendsFieldText();
    void logRefusedAsTooLarge_data();
    void logRefusedAsTooLarge();
    void logRefusedAgain();
    void samePlaceWrittenOtherwise_data();
    void samePlaceWrittenOtherwise();
    void gatewayAnswerOffersNoSecondIssue_data();
    void gatewayAnswerOffersNoSecondIssue();
    void cancelStopsTheReport_data();
    void cancelStopsTheReport();
    void cancelAfterTheIssueWentOut();
    void closingAsksAboutTypedReport_data();
    void closingAsksAboutTypedReport();
    void serverRememberedIsTheOneSentTo_data();
    void serverRememberedIsTheOneSentTo();
    void filedReportNotFiledAgain_data();
    void filedReportNotFiledAgain();
    void enterKeepsTheReport_data();
    void enterKeepsTheReport();
    void tokenStaysWithTheServerItWasSentTo();

private:
    // Leaves the description alone, as the dialog does not require one.
    void fill(QWidget *dialog, const QString &token = kToken);
    void fillAndSend(QWidget *dialog);
    // Sends one report through the dialog, which stores its host, project and token.
    void sendOneReport();

    // Not reset between tests: its project, issues and uploads last for the whole run. Only its
    // switches are put back, in cleanup().
    GitlabStandIn m_server;
    // The process-wide credential store points at this member, so it has to stay at this address
    // while tests run.
    MemoryCredentialStore m_store;
    QString m_host;
};

void tst_BugreportDialog::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Installed before the first dialog is built, so no test reads or writes a real credential
    // store.
    shared::CredentialStore::setInstance(&m_store);
    // Has to come before rootUrl() is used: the port is picked at this point, and both the
    // project's web address and m_host contain it.
    QVERIFY(m_server.start());
    m_server.setToken(kToken);
    m_server.addProject(328, "velmora", m_server.rootUrl().toString() + "/korvo/velmora");
    m_host = m_server.rootUrl().toString();
}

void tst_BugreportDialog::cleanupTestCase()
{
    // m_store goes away with the test object, so the process-wide pointer to it is taken back
    // first.
    shared::CredentialStore::setInstance(nullptr);
}

// A failed check returns from the test function at once and skips the resets at its end. Putting
// the switches back here keeps a failure in one test from changing the next.
void tst_BugreportDialog::cleanup()
{
    tracecommon::setRequestDeadline(0);
    m_server.setBodyLimit(0);
    m_server.setHoldReplies(false);
    // Cleared before the connections are drained: some interceptors hold references to locals of
    // the test function, which has returned by now.
    m_server.setInterceptor(nullptr);
    QVERIFY(testsupport::drainConnections({ &m_server }));
}

void tst_BugreportDialog::init()
{
    QSettings *settings = SettingsManager::instance()->storage();
    // Removes the whole group, host and project alike, so that a new dialog falls back to its
    // defaults.
    settings->remove(QStringLiteral("BugReport"));
    settings->sync();
    // Assigns into the existing object rather than installing another, so the process-wide pointer
    // stays valid. The count of writes starts again too, which lets tests compare it with 0.
    m_store = MemoryCredentialStore();
}

// A failed check in here returns only from this helper, not from the test that called it. The
// dialog is gone when it returns, so callers see just what was stored.
void tst_BugreportDialog::sendOneReport()
{
    BugreportDialog dialog({});
    fill(&dialog);
    applyButton(&dialog)->click();
    // The label turns to rich text once there is a link to show, so this waits for the outcome;
    // the next line then checks that the token was kept.
    QTRY_COMPARE(status(&dialog)->textFormat(), Qt::RichText);
    QCOMPARE(m_store.readText("Velmora", "BugReport/AccessToken"), kToken);
}

// The host is set before the token because a change of host may swap a remembered token in or out
// of the token field. In this order the token given here is what stays.
void tst_BugreportDialog::fill(QWidget *dialog, const QString &token)
{
    field(dialog, "hostLineEdit")->setText(m_host);
    field(dialog, "projectLineEdit")->setText("328");
    field(dialog, "accessTokenLineEdit")->setText(token);
    field(dialog, "titleLineEdit")->setText("Crash on save");
}

// Sends a filled report with Apply and waits until the sending has ended, either way.
void tst_BugreportDialog::fillAndSend(QWidget *dialog)
{
    fill(dialog);
    QTest::mouseClick(applyButton(dialog), Qt::LeftButton);
    // Works because Apply sets this text during the click itself, so the wait cannot end before
    // sending has begun. When the wait times out, only this helper returns; callers therefore ask
    // QTest::currentTestFailed().
    QTRY_VERIFY(status(dialog)->text() != QStringLiteral("Sending report..."));
}

void tst_BugreportDialog::freshDefaults()
{
    BugreportDialog dialog({});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Send report"));
    QCOMPARE(field(&dialog, "hostLineEdit")->text(), QString::fromLatin1(reports::kDefaultBugReportHost));
    QVERIFY(field(&dialog, "hostLineEdit")->text().startsWith("https://"));
    QCOMPARE(field(&dialog, "projectLineEdit")->text(), QStringLiteral("328"));
    QVERIFY(field(&dialog, "accessTokenLineEdit")->text().isEmpty());
    QCOMPARE(field(&dialog, "accessTokenLineEdit")->echoMode(), QLineEdit::Password);
    QVERIFY(field(&dialog, "titleLineEdit")->text().isEmpty());
    QCOMPARE(field(&dialog, "hostLineEdit")->placeholderText(), QStringLiteral("Remote endpoint (mandatory)"));
    QCOMPARE(field(&dialog, "titleLineEdit")->placeholderText(), QStringLiteral("Title of the issue (mandatory)"));
    // Asks isHidden() and not isVisible(): the dialog is never shown here, so isVisible() would be
    // false for any child, hidden on purpose or not.
    QVERIFY(dialog.findChild<QTextEdit *>("logTextEdit")->isHidden());
    QVERIFY(dialog.findChild<QLabel *>("logTextEditLabel")->isHidden());
    // Host and project have defaults, so what still keeps Apply off is the missing token and the
    // missing title. The lines below add them one at a time.
    QVERIFY(!applyButton(&dialog)->isEnabled());

    field(&dialog, "accessTokenLineEdit")->setText("t");
    QVERIFY(!applyButton(&dialog)->isEnabled());
    field(&dialog, "titleLineEdit")->setText("T");
    QVERIFY(applyButton(&dialog)->isEnabled());
    // Taking one required value away again turns Apply off, so the rule is judged anew at each
    // change and not just on the way up.
    field(&dialog, "hostLineEdit")->clear();
    QVERIFY(!applyButton(&dialog)->isEnabled());
    // A description cannot stand in for a missing host.
    dialog.findChild<QTextEdit *>("descriptionTextEdit")->setPlainText("anything");
    QVERIFY(!applyButton(&dialog)->isEnabled());
}

void tst_BugreportDialog::applyRules_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("statusText");

    // An https address with all four values filled is accepted without any message; the rows below
    // change one thing at a time from here.
    QTest::newRow("all filled, https") << "https://127.0.0.1" << "7" << "t" << "T" << true << "";
    QTest::newRow("loopback over http") << "http://127.0.0.1:8080" << "7" << "t" << "T" << true << "";
    QTest::newRow("localhost over http") << "http://localhost" << "7" << "t" << "T" << true << "";
    // Plain http is accepted for the loopback rows above only. Any other host would get the token
    // unencrypted, so Apply is off and the reason is shown.
    QTest::newRow("other host over http")
            << "http://gitlab.velmora.example" << "7" << "t" << "T" << false << "The host must be an https address.";
    QTest::newRow("project id with letters")
            << "https://127.0.0.1" << "12a" << "t" << "T" << false << "The project ID must be a number.";
    QTest::newRow("project id as a path")
            << "https://127.0.0.1" << "../7" << "t" << "T" << false << "The project ID must be a number.";
    // A line break can come in with pasted text. The ID is rejected as it stands instead of being
    // trimmed to 7.
    QTest::newRow("project id and a line break") << "https://127.0.0.1" << "7\n"
                                                 << "t" << "T" << false << "The project ID must be a number.";
    QTest::newRow("project id with a space")
            << "https://127.0.0.1" << "7 " << "t" << "T" << false << "The project ID must be a number.";
    // A value that is missing turns Apply off silently; a message appears only for a value that is
    // wrong. The same holds for the two rows below.
    QTest::newRow("no project id") << "https://127.0.0.1" << "" << "t" << "T" << false << "";
    QTest::newRow("no token") << "https://127.0.0.1" << "7" << "" << "T" << false << "";
    QTest::newRow("no title") << "https://127.0.0.1" << "7" << "t" << "" << false << "";
}

void tst_BugreportDialog::applyRules()
{
    QFETCH(QString, host);
    QFETCH(QString, project);
    QFETCH(QString, token);
    QFETCH(QString, title);
    QFETCH(bool, enabled);
    QFETCH(QString, statusText);

    BugreportDialog dialog({});
    field(&dialog, "hostLineEdit")->setText(host);
    field(&dialog, "projectLineEdit")->setText(project);
    field(&dialog, "accessTokenLineEdit")->setText(token);
    field(&dialog, "titleLineEdit")->setText(title);
    // Shows that the field kept the text exactly, "7\n" included. If the field changed it on the
    // way in, the row would test some other input.
    QCOMPARE(field(&dialog, "projectLineEdit")->text(), project);
    QCOMPARE(applyButton(&dialog)->isEnabled(), enabled);
    QCOMPARE(status(&dialog)->text(), statusText);
}

void tst_BugreportDialog::logFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("velmora.log");
    QFile log(path);
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(QString::fromUtf8("Grüße\nsecond line\n").toUtf8());
    log.close();

    BugreportDialog withLog(path, {});
    // The constructor that takes a path shows the log field straight away, before any text is in
    // it. The text follows from the event loop, hence the waiting check below.
    QVERIFY(!withLog.findChild<QTextEdit *>("logTextEdit")->isHidden());
    QTRY_COMPARE(
            withLog.findChild<QTextEdit *>("logTextEdit")->toPlainText(), QString::fromUtf8("Grüße\nsecond line\n"));
    // A log shown whole may be edited before it is sent.
    QTRY_VERIFY(!withLog.findChild<QTextEdit *>("logTextEdit")->isReadOnly());
    QVERIFY(status(&withLog)->text().isEmpty());

    BugreportDialog unreadable(folder.filePath("missing.log"), {});
    // A file that cannot be read still shows the log field, just empty: whether the field is
    // visible depends on a path being given, not on the reading.
    QVERIFY(!unreadable.findChild<QTextEdit *>("logTextEdit")->isHidden());
    QVERIFY(unreadable.findChild<QTextEdit *>("logTextEdit")->toPlainText().isEmpty());

    // Opening a pipe would wait for a writer that never comes: it counts as no log.
    const QString pipe = folder.filePath("velmora.pipe");
    // mkfifo() returns 0 on success. The pipe is readable by its owner, so it is not turned away
    // for lack of permission.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    BugreportDialog fromPipe(pipe, {});
    // Nobody ever writes to the pipe, so a loader that opened it and waited would never report
    // done and this wait would time out.
    QTRY_VERIFY(fromPipe.findChild<reports::LogLoader *>()->isDone());
    QVERIFY(fromPipe.findChild<QTextEdit *>("logTextEdit")->toPlainText().isEmpty());
}

void tst_BugreportDialog::largeLogDoesNotBlock_data()
{
    QTest::addColumn<bool>("applyFirst");
    QTest::newRow("log arrives on its own") << false;
    QTest::newRow("Apply before the log is in") << true;
}

// A log of many megabytes is read and shown while the shown dialog keeps answering; only its
// tail is shown, read-only, and the whole file is what is sent.
void tst_BugreportDialog::largeLogDoesNotBlock()
{
    // Two orders are covered: Apply pressed once the log is in, and Apply pressed while it still
    // loads, when the report has to wait for the loader.
    QFETCH(bool, applyFirst);
    QTemporaryDir folder;
    const QString path = folder.filePath("velmora.log");
    QFile log(path);
    QVERIFY(log.open(QIODevice::WriteOnly));
    QByteArray written;
    written.reserve(20 * 1024 * 1024 + 256); // appends of built pieces would reallocate each time
    const QByteArray line = "2026-12-16 12:00:00 [debug] a line of the application's log, written often\n";
    for (int i = 0; written.size() < 20 * 1024 * 1024; ++i) {
        written += line;
        // Two-byte letters in each round make the byte count and the character count differ, so
        // limits in bytes and slices in characters cannot be mixed up unnoticed.
        written += QByteArray::number(i) + " Grüße\n";
    }
    log.write(written);
    log.close();
    // Earlier tests have uploaded to the same server, so only the difference counts.
    const int uploadsBefore = m_server.uploads().size();

    BugreportDialog dialog(path, {});
    // The event loop keeps turning while the log goes in: between two ticks of a zero-time timer
    // (one a turn) the field gains at most a slice, whatever the machine's load. How long the
    // window waits is the log-stall benchmark's measure.
    auto *edit = dialog.findChild<QTextEdit *>("logTextEdit");
    qint64 addedThisTurn = 0;
    qint64 mostInOneTurn = 0;
    int turns = 0;
    QObject::connect(
            edit->document(), &QTextDocument::contentsChange, [&](int, int, int added) { addedThisTurn += added; });
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&]() {
        // A tick closes one turn: what was inserted since the last tick is compared with the
        // largest so far, and the sum starts again at 0.
        mostInOneTurn = qMax(mostInOneTurn, addedThisTurn);
        addedThisTurn = 0;
        ++turns;
    });
    ticks.start(0);
    // Up to the moment the log is in and handed on: the stand-in reads the upload on this
    // thread too.
    QObject::connect(dialog.findChild<reports::LogLoader *>(), &reports::LogLoader::done, &ticks, &QTimer::stop);
    // Filling happens while the log is still going in, so the shown dialog has to take input
    // during the load.
    dialog.show();
    fill(&dialog);
    if (applyFirst) {
        // Its answer waits until the status is read.
        m_server.setHoldReplies(true);
        QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(status(&dialog)->text().contains("the whole file"), 120000);
    // The loader's done signal stopped the timer, so no turns are counted after the log was
    // complete.
    QVERIFY(!ticks.isActive());
    // Text inserted after the last tick has no tick of its own, because the timer was stopped; it
    // is counted here.
    mostInOneTurn = qMax(mostInOneTurn, addedThisTurn);
    // A slice of 32 Ki characters (and the line end it may be cut at), never the 2 MiB tail at once.
    QVERIFY2(mostInOneTurn <= 32 * 1024 + 4096, qPrintable(QString::number(mostInOneTurn)));
    // 2,097,152 / 36,864 is 56 in whole numbers, so more than 56 turns are required. A log put in
    // at once would come with only a few.
    QVERIFY2(turns > 2 * 1024 * 1024 / (32 * 1024 + 4096), qPrintable(QString::number(turns)));

    const QString shown = edit->toPlainText();
    QVERIFY(shown.toUtf8().size() <= 2 * 1024 * 1024);
    // The tail leaves out the line cut at its start, so it may fall short of 2 MiB, though by less
    // than two lines of 75 bytes, 150 in all.
    QVERIFY(shown.toUtf8().size() > 2 * 1024 * 1024 - 2 * line.size());
    QVERIFY(QString::fromUtf8(written).endsWith(shown));
    QVERIFY2(shown.startsWith("2026-12-16") || shown.front().isDigit(), "the tail starts at a line");
    QVERIFY(edit->isReadOnly());
    const QString notice =
            QStringLiteral("The log shows its last %1; the whole file (%2) will be sent.")
                    .arg(QLocale().formattedDataSize(2 * 1024 * 1024), QLocale().formattedDataSize(written.size()));
    // The notice about the tail does not push the sending text away: both are shown, sending
    // first, each on its own line.
    QCOMPARE(status(&dialog)->text(), applyFirst ? QStringLiteral("Sending report...\n") + notice : notice);

    if (applyFirst) {
        // Holding is turned off before the release, so the requests that follow the released one
        // are answered at once.
        m_server.setHoldReplies(false);
        m_server.releaseHeld();
    } else {
        QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(status(&dialog)->textFormat(), Qt::RichText, 30000);
    QCOMPARE(m_server.uploads().size() - uploadsBefore, 1);
    // The upload is the whole file of 20 MiB, although the field never held more than its last 2
    // MiB.
    QVERIFY(m_server.uploads().last().content == written);
}

void tst_BugreportDialog::failureEnablesApplyAgain()
{
    BugreportDialog dialog({});
    fill(&dialog, "wrong-token");
    applyButton(&dialog)->click();
    // Already off in the same turn as the click, so a fast second click cannot start another
    // report.
    QVERIFY(!applyButton(&dialog)->isEnabled());
    QCOMPARE(status(&dialog)->text(), QStringLiteral("Sending report..."));
    // The handler is a child of the dialog, which is how the tests find it and count it.
    const BugReportHandler *first = dialog.findChild<BugReportHandler *>();
    QVERIFY(first);

    QTRY_VERIFY(applyButton(&dialog)->isEnabled());
    // A failure is plain text, so an error message from a server is not interpreted as markup.
    QCOMPARE(status(&dialog)->textFormat(), Qt::PlainText);
    QVERIFY2(status(&dialog)->text().startsWith("HTTP 401 Unauthorized"), qPrintable(status(&dialog)->text()));

    // A second click makes a new handler for the new report.
    m_server.clearRequests();
    applyButton(&dialog)->click();
    QCOMPARE(status(&dialog)->text(), QStringLiteral("Sending report..."));
    // Counts the children still alive: the first report's handler is gone by the time the second
    // is under way.
    QCOMPARE(dialog.findChildren<BugReportHandler *>().size(), 1);
    QTRY_VERIFY(applyButton(&dialog)->isEnabled());
    // The wrong token is refused at the first request and the report stops there, so a second try
    // is one request and not two.
    QCOMPARE(m_server.requests().size(), 1);

    // Nothing was stored.
    QCOMPARE(SettingsManager::load<QString>(SettingsManager::BugReport::Host, QString()), QString());
    // Host, project and token are kept only for a report that was filed; a refused one leaves the
    // store without a single write.
    QCOMPARE(m_store.writeCount(), 0);
}

void tst_BugreportDialog::closedWhileSending()
{
    m_server.setHoldReplies(true);
    // Held by pointer so that the dialog can be destroyed in the middle of a report.
    auto dialog = std::make_unique<BugreportDialog>(QList<QPixmap> {});
    fill(dialog.get());
    applyButton(dialog.get())->click();
    // Waits until the request has reached the server; destroying the dialog earlier might test a
    // report that was never sent.
    QTRY_COMPARE(m_server.heldCount(), 1);
    dialog.reset();
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    // Barrier: a report of its own, answered after the released reply went out.
    BugReportHandler barrier(m_server.rootUrl().toString(), QStringLiteral("328"), kToken.toUtf8());
    QSignalSpy barrierSent(&barrier, &BugReportHandler::reportSent);
    auto report = QSharedPointer<reports::BugReport>::create();
    report->title = QStringLiteral("barrier");
    barrier.sendReport(report);
    QTRY_COMPARE(barrierSent.size(), 1);
    // The barrier's handler sends but does not store, so any write would have come from the
    // destroyed dialog's report.
    QCOMPARE(m_store.writeCount(), 0);
    m_server.clearRequests();
}

// A second Apply while a report is under way would drop that report, its outcome untold.
void tst_BugreportDialog::applyOffWhileSending()
{
    m_server.clearRequests();
    m_server.setHoldReplies(true);
    // Replaces the reply for the issue request only, so the request before it succeeds and the
    // report fails at its last step.
    m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/issues")) {
            reply = StandInReply();
            reply.status = 400;
            reply.body = R"json({"message": "held back"})json";
        }
    });
    BugreportDialog dialog({});
    dialog.show();
    fill(&dialog);
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_COMPARE(m_server.heldCount(), 1);
    // The user goes on typing: the report under way stays the one sent.
    QTest::keyClicks(field(&dialog, "titleLineEdit"), " when offline");
    QVERIFY(!applyButton(&dialog)->isEnabled());
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QCOMPARE(status(&dialog)->text(), QStringLiteral("Sending report..."));
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    // Apply comes back once the refusal is in, so the user can correct the report and try again.
    QTRY_VERIFY(applyButton(&dialog)->isEnabled());
    QVERIFY2(status(&dialog)->text().contains("Bad Request"), qPrintable(status(&dialog)->text()));
    int issuePosts = 0;
    for (const RecordedRequest &request : m_server.requests()) {
        issuePosts += request.decodedPath().endsWith("/issues") ? 1 : 0;
    }
    QCOMPARE(issuePosts, 1);
    // A report without log or pictures is two requests: one that comes first, held above, and then
    // the issue itself.
    QCOMPARE(m_server.requests().size(), 2);
    m_server.setInterceptor(nullptr);
    m_server.clearRequests();
}

void tst_BugreportDialog::answerLostOffersNoSecondSend_data()
{
    QTest::addColumn<int>("loss");

    // The number is read by the interceptor: 0 closes the connection, 1 sends the body drop by
    // drop, 2 sends JSON that breaks off.
    QTest::newRow("closed before the answer") << 0;
    QTest::newRow("answer cut after its head") << 1;
    QTest::newRow("answer unreadable") << 2;
}

// The issue went out and its answer got lost: the report may be filed. The dialog says so and
// does not send the same report again.
void tst_BugreportDialog::answerLostOffersNoSecondSend()
{
    QFETCH(int, loss);

    m_server.clearRequests();
    // An answer that trickles in is given up at the deadline, after its head said "Created".
    tracecommon::setRequestDeadline(500);
    m_server.setInterceptor([loss](const RecordedRequest &request, StandInReply &reply) {
        if (!request.decodedPath().endsWith("/issues")) {
            return;
        }
        reply.closeWithoutAnswer = loss == 0;
        // One byte goes out each 100 ms, as trickleBytes is 1 by default. The deadline of 500 ms
        // passes after about five bytes, long before the body is complete.
        reply.trickleInterval = loss == 1 ? 100 : 0;
        if (loss == 2) {
            // Only the body is replaced; the status stays that of a created issue. The client thus
            // learns that the issue was made but not where it is.
            reply.body = "{\"iid\": 9, \"web_";
        }
    });
    const int issuesBefore = m_server.issues(328).size();
    BugreportDialog dialog({});
    fill(&dialog);
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_VERIFY(status(&dialog)->text().contains("the report may have been filed"));
    if (loss == 0) {
        QVERIFY2(status(&dialog)->text().startsWith("The connection closed before the server answered"),
                qPrintable(status(&dialog)->text()));
    }
    QCOMPARE(status(&dialog)->textFormat(), Qt::RichText);
    // The issue's own address never arrived, so the link leads to the project's list of issues,
    // where the user can look.
    QVERIFY2(status(&dialog)->text().contains(QStringLiteral("href=\"%1/projects/328/issues\"").arg(m_host)),
            qPrintable(status(&dialog)->text()));
    QVERIFY(!status(&dialog)->text().contains(kToken));
    QVERIFY(!applyButton(&dialog)->isEnabled());
    // The token again, or the same title: still the same report.
    field(&dialog, "accessTokenLineEdit")->setText(kToken);
    field(&dialog, "titleLineEdit")->setText("Crash on save");
    QVERIFY(!applyButton(&dialog)->isEnabled());
    const QString said = status(&dialog)->text();
    // The click lands on a disabled button. It is made all the same, to show that nothing starts
    // from it.
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    // A report would have started at once; ruled out too: one still on its way to the server.
    QCOMPARE(status(&dialog)->text(), said);
    QVERIFY(testsupport::passSentinel(m_server));
    int issuePosts = 0;
    for (const RecordedRequest &request : m_server.requests()) {
        issuePosts += request.decodedPath().endsWith("/issues") ? 1 : 0;
    }
    QCOMPARE(issuePosts, 1);
    // The issue exists although its answer was lost, and it exists once: this is the case in which
    // a second send would make a duplicate.
    QCOMPARE(m_server.issues(328).size(), issuesBefore + 1);
    // Another report may go.
    field(&dialog, "titleLineEdit")->setText("Crash on save, second one");
    // A different title makes it a different report, so the lock ends with the change and not with
    // a new dialog.
    QVERIFY(applyButton(&dialog)->isEnabled());
    m_server.setInterceptor(nullptr);
    m_server.clearRequests();
}

void tst_BugreportDialog::successStoresValues()
{
    QPixmap shot(16, 16);
    shot.fill(Qt::yellow);
    const int uploadsBefore = m_server.uploads().size();
    {
        // A block of its own: this dialog is destroyed before the next one is built, so the values
        // found there can only come from storage.
        BugreportDialog dialog({ shot });
        fill(&dialog);
        // Set up after filling and before the click, so the changes it records are those made by
        // the sending.
        QSignalSpy changed(SettingsManager::instance(), &SettingsManager::settingChanged);
        applyButton(&dialog)->click();
        QTRY_COMPARE(status(&dialog)->textFormat(), Qt::RichText);
        const QString address = m_server.issues(328).last().value("web_url").toString();
        QCOMPARE(status(&dialog)->text(), QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
        QVERIFY(status(&dialog)->openExternalLinks());
        QVERIFY(!applyButton(&dialog)->isEnabled());
        // Both uploads stem from the one picture, as this dialog was given no log.
        // textSentAsShown(), with a log and no picture, sees a single upload.
        QCOMPARE(m_server.uploads().size() - uploadsBefore, 2);

        // Two settings change, host and then project. The token is not among them, since it goes
        // to the credential store.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("BugReport/Host"));
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("BugReport/ProjectID"));
        QCOMPARE(m_store.readText("Velmora", "BugReport/AccessToken"), kToken);

        field(&dialog, "titleLineEdit")->setText("Another");
        QVERIFY(applyButton(&dialog)->isEnabled());
    }

    BugreportDialog next({});
    QCOMPARE(field(&next, "hostLineEdit")->text(), m_host);
    QCOMPARE(field(&next, "projectLineEdit")->text(), QStringLiteral("328"));
    QCOMPARE(field(&next, "accessTokenLineEdit")->text(), kToken);
    // Title and description belong to one report and are not remembered for the next.
    QVERIFY(field(&next, "titleLineEdit")->text().isEmpty());
}

// The log and the description go out as they are shown: non-breaking spaces stay.
void tst_BugreportDialog::textSentAsShown()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("velmora.log");
    QFile log(path);
    QVERIFY(log.open(QIODevice::WriteOnly));
    // The literal is in two parts because a hex escape takes all hex digits that follow: written
    // in one piece, the f of "file" would become part of the escape.
    const QByteArray logText = QByteArrayLiteral("12:00 saved\xc2\xa0"
                                                 "file\n");
    log.write(logText);
    log.close();
    const int uploadsBefore = m_server.uploads().size();

    BugreportDialog dialog(path, {});
    fill(&dialog);
    dialog.findChild<QTextEdit *>("descriptionTextEdit")->setPlainText(QString::fromUtf8("Press\u00a0F5"));
    applyButton(&dialog)->click();
    QTRY_COMPARE(status(&dialog)->textFormat(), Qt::RichText);

    // Compares only the start, so the description may carry more after the user's text.
    // QTextEdit::toPlainText() turns non-breaking spaces into plain ones, so text read that way
    // would fail here.
    QVERIFY(m_server.issues(328).last().value("description").toString().startsWith(QString::fromUtf8("Press\u00a0F5")));
    QCOMPARE(m_server.uploads().size() - uploadsBefore, 1);
    QCOMPARE(m_server.uploads().last().content, logText);
}

void tst_BugreportDialog::savedTokenOnlyForSavedHost()
{
    sendOneReport();
    BugreportDialog dialog({});
    QCOMPARE(field(&dialog, "accessTokenLineEdit")->text(), kToken);
    // Nothing is sent to this address; it is only a valid one that differs from the saved host.
    field(&dialog, "hostLineEdit")->setText("https://127.0.0.1:9");
    QVERIFY(field(&dialog, "accessTokenLineEdit")->text().isEmpty());
    field(&dialog, "hostLineEdit")->setText(m_host);
    // Going back to the saved host brings its token back, so a detour while typing costs the user
    // nothing.
    QCOMPARE(field(&dialog, "accessTokenLineEdit")->text(), kToken);
    // The saved server written otherwise is the same server.
    field(&dialog, "hostLineEdit")->setText("https://127.0.0.1:9");
    // Scheme in capitals, a slash and an empty query all vanish when addresses are compared, so
    // the remembered token is filled in again.
    field(&dialog, "hostLineEdit")->setText(m_host.toUpper() + "/?");
    QCOMPARE(field(&dialog, "accessTokenLineEdit")->text(), kToken);

    // A token the user typed is the user's: a host change leaves it.
    field(&dialog, "accessTokenLineEdit")->setText("typed");
    field(&dialog, "hostLineEdit")->setText("https://127.0.0.1:9");
    QCOMPARE(field(&dialog, "accessTokenLineEdit")->text(), QStringLiteral("typed"));
}

void tst_BugreportDialog::nonWebAddressShownAsText()
{
    // The issue is answered as created, but with a web_url that is not a web address and contains
    // markup.
    m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/issues")) {
            reply.body = R"json({"iid": 9, "web_url": "javascript:alert('<b>x</b>')"})json";
        }
    });
    BugreportDialog dialog({});
    fill(&dialog);
    applyButton(&dialog)->click();
    QTRY_COMPARE(status(&dialog)->text(), QStringLiteral("javascript:alert('<b>x</b>')"));
    // In plain text the address is neither a link to click nor read as markup: the tags appear as
    // characters.
    QCOMPARE(status(&dialog)->textFormat(), Qt::PlainText);
    m_server.setInterceptor({});
}

void tst_BugreportDialog::settingsFileHoldsNoToken()
{
    sendOneReport();
    QSettings *settings = SettingsManager::instance()->storage();
    // QSettings may keep changes in memory for a while; sync() writes them out before the file is
    // read from disk.
    settings->sync();
    QFile file(settings->fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Shows that the report's values did reach this file. Without it, an empty or wrong file would
    // pass the checks for the missing token.
    QVERIFY2(content.contains("Host="), content.constData());
    QVERIFY(content.contains("ProjectID=328"));
    QVERIFY(!content.contains(kToken.toUtf8()));
    QVERIFY(!content.contains("AccessToken"));
}

void tst_BugreportDialog::filedAnswerFilesOnce_data()
{
    QTest::addColumn<int>("answered");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("filed");

    QTest::newRow("201 with an empty object")
            << 201 << QByteArray("{}") << "The answer holds no link to the issue" << true;
    QTest::newRow("201 with a page") << 201 << QByteArray("<html>Created</html>") << "The answer is not JSON" << true;
    QTest::newRow("200 with an empty link")
            << 200 << QByteArray(R"({"iid": 4, "web_url": ""})") << "The answer holds no link to the issue" << true;
    // The counterpart to the rows above: the same empty object with a status outside 2xx is a
    // failure and may be sent again.
    QTest::newRow("400 with an empty object")
            << 400 << QByteArray("{}") << "HTTP 400 Bad Request: Empty reply data" << false;
}

// Any 2xx answer means the server filed the report: it is not offered again until a watched
// field changes, and the status says where to look for it. Only other answers are failures.
void tst_BugreportDialog::filedAnswerFilesOnce()
{
    QFETCH(int, answered);
    QFETCH(QByteArray, body);
    QFETCH(QString, why);
    QFETCH(bool, filed);

    m_server.clearRequests();
    m_server.setInterceptor([&](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/issues")) {
            reply.status = answered;
            reply.body = body;
        }
    });
    BugreportDialog dialog({});
    fillAndSend(&dialog);
    // The checks inside fillAndSend() return from that helper only, so a failure there has to end
    // this test here.
    if (QTest::currentTestFailed()) {
        return;
    }
    const QString text = status(&dialog)->text();
    QVERIFY2(text.startsWith(why), qPrintable(text));
    QCOMPARE(issuePosts(m_server), 1);
    // A failure keeps Apply on and stores nothing, the reverse of what is checked below for a
    // filed report.
    if (!filed) {
        QCOMPARE(status(&dialog)->textFormat(), Qt::PlainText);
        QVERIFY(applyButton(&dialog)->isEnabled());
        QVERIFY(!m_store.contains("Velmora", "BugReport/AccessToken"));
        return;
    }
    QVERIFY2(text.contains("the report may have been filed"), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("href=\"%1/projects/328/issues\"").arg(m_host)), qPrintable(text));
    QVERIFY(!applyButton(&dialog)->isEnabled());
    // Filed: the values that did it are kept.
    QCOMPARE(m_store.readText("Velmora", "BugReport/AccessToken"), kToken);
    // A click on the disabled button sends nothing.
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    // Still the handler of the first report; a new report would have replaced or joined it.
    QCOMPARE(dialog.findChildren<BugReportHandler *>().size(), 1);
    QCOMPARE(issuePosts(m_server), 1);
    field(&dialog, "titleLineEdit")->setText("Crash on save, second one");
    QVERIFY(applyButton(&dialog)->isEnabled());
    grabForLook(&dialog, "bugreport-filed-without-link");
}

// A token the store will not keep: the report is filed and the dialog says the token was not
// remembered, below the link.
void tst_BugreportDialog::tokenTheStoreRefusesIsTold()
{
    // Declared before the dialog, so it is destroyed after it and the dialog never outlives the
    // store it uses.
    RefusingStore refusing;
    shared::CredentialStore::setInstance(&refusing);
    BugreportDialog dialog({});
    fill(&dialog);
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_VERIFY(status(&dialog)->text().contains("The token could not be saved: it will be asked for again."));
    const QString address = m_server.issues(328).last().value("web_url").toString();
    // The link comes first: the report did get filed, and the refused token is only an addition to
    // that.
    QVERIFY2(status(&dialog)->text().startsWith(QStringLiteral("<a href=\"%1\">%1</a>").arg(address)),
            qPrintable(status(&dialog)->text()));
    QVERIFY(!status(&dialog)->text().contains(kToken));
    // The refusing store is local to this function, so the shared one is put back before it goes.
    shared::CredentialStore::setInstance(&m_store);
}

void tst_BugreportDialog::logSentAsItIs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("readOnly");

    // U+2400 is the visible symbol for NUL. The field shows one for each NUL byte, while the
    // upload keeps the real bytes.
    const QString nul = QStringLiteral("\u2400");
    const QString notUtf8 = QStringLiteral("The log is not UTF-8 text: it is sent as it is");
    // The length is given because the text starts with NUL: taken as a C string, the content would
    // be empty.
    QTest::newRow("NUL first") << QByteArray("\0started\n", 9) << nul + "started\n" << false;
    const QByteArray mebibyte = logLines(1024 * 1024);
    // Lines with a one-digit number are 22 bytes, so byte 100 is offset 12 of the fifth line, the
    // d of "saved". It is a one-byte character, so replacing it breaks no letter.
    QTest::newRow("NUL at byte 100 of 1 MiB")
            << QByteArray(mebibyte).replace(100, 1, QByteArray(1, '\0'))
            << QString::fromUtf8(mebibyte.left(100)) + nul + QString::fromUtf8(mebibyte.mid(101)) << false;
    QTest::newRow("NUL run of a crash at the end")
            << QByteArray("12:00 saving\n") + QByteArray(64, '\0') << "12:00 saving\n" + nul.repeated(64) << false;
    QTest::newRow("NUL inside a line and after it") << QByteArray("a\0b\n\0", 5) << "a" + nul + "b\n" + nul << false;
    // A crash that wrote no block past a page boundary: the NUL run cuts a character in two.
    QTest::newRow("a character cut by the NUL run at the end")
            << QByteArray("12:00 saved Gr\xc3", 15) + QByteArray(8, '\0') << "12:00 saved Gr" + nul.repeated(8)
            << false;
    // The lone halves c3 and bc around the two NULs show as nothing, while the whole letter after
    // them is kept. The literal is split so that the e is not read as part of the hex escape; its
    // length is 10 bytes.
    QTest::newRow("a NUL run between the two halves of a character") << QByteArray("Gr\xc3\0\0\xbc\xc3\x9f"
                                                                                   "e\n",
            10)
                                                                     << "Gr" + nul + nul
                    + QString::fromUtf8("\xc3\x9f"
                                        "e\n") << false;
    // A line with no place to break would hold up the window for minutes: it is shown in
    // pieces of 4096 characters.
    QStringList pieces;
    // 256 pieces of 4096 make the 1,048,576 symbols of the run. The 255 line breaks between them
    // exist in the field only, not in what is uploaded.
    for (int i = 0; i < 256; ++i) {
        pieces << nul.repeated(4096);
    }
    QTest::newRow("a NUL run of 1 MiB") << QByteArray("12:00 saving\n") + QByteArray(1024 * 1024, '\0')
                                        << "12:00 saving\n" + pieces.join('\n') << false;
    // The field holds line feeds alone, so sending its text would lose the carriage returns; the
    // upload has to come from the file.
    QTest::newRow("CRLF line ends") << QByteArray("first\r\nsecond\r\n") << "first\nsecond\n" << false;
    QByteArray utf16("\xff\xfe");
    // Each unit is written low byte first, matching the mark ff fe. Those two bytes cannot occur
    // in UTF-8, so the content is not taken for text with NULs in it.
    for (const QChar c : QStringLiteral("Crash in the save loop\r\n")) {
        utf16 += char(c.unicode() & 0xff);
        utf16 += char(c.unicode() >> 8);
    }
    QTest::newRow("UTF-16 with its mark") << utf16 << notUtf8 << true;
    QByteArray binary;
    // Holds each byte value once, among them ones that are invalid in UTF-8, so a notice takes the
    // place of the content and the field is read-only.
    for (int i = 0; i < 256; ++i) {
        binary += char(i);
    }
    QTest::newRow("binary") << binary << notUtf8 << true;
    const QByteArray twoMebibytes = QByteArray(logLines(2 * 1024 * 1024)).replace(500, 1, QByteArray(1, '\0'));
    // Exactly at the limit the log still counts as shown whole, so it may be edited; one byte
    // more, in the next row, makes it a read-only tail.
    QTest::newRow("exactly 2 MiB, a NUL in it")
            << twoMebibytes
            << QString::fromUtf8(twoMebibytes).left(500) + nul + QString::fromUtf8(twoMebibytes.mid(501)) << false;
    // The tail starts after the first line end of the last 2 MiB: at the third byte.
    const QByteArray tail = QByteArray(logLines(2 * 1024 * 1024 - 1)).replace(7, 1, QByteArray(1, '\0'));
    // "A\n" and 2 MiB - 1 bytes are 2 MiB + 1 in all. The last 2 MiB begin at that first line end,
    // so what is shown starts right behind it. Byte 7 of the tail is the space after "12:00:0",
    // replaced by a NUL.
    QTest::newRow("2 MiB + 1, a NUL in its tail")
            << "A\n" + tail << QString::fromUtf8(tail.left(7)) + nul + QString::fromUtf8(tail.mid(8)) << true;
}

// What a crash leaves (NUL runs, a cut line), another encoding or no text at all: the field
// shows what there is to read, and the upload carries the file byte for byte.
void tst_BugreportDialog::logSentAsItIs()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QFETCH(bool, readOnly);

    QTemporaryDir folder;
    const QString path = writeLog(folder, content);
    QVERIFY(!path.isEmpty());
    const int uploadsBefore = m_server.uploads().size();
    BugreportDialog dialog(path, {});
    fill(&dialog);
    // The field fills in slices, so its text is complete only once the loader is done.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.findChild<reports::LogLoader *>()->isDone(), 20000);
    const QString inField = shared::documentText(logField(&dialog)->document());
    // Sizes first: a difference is reported as two numbers, and the comparison of the content
    // below prints no megabytes of text.
    QCOMPARE(inField.size(), shown.size());
    QVERIFY(inField == shown);
    QCOMPARE(logField(&dialog)->isReadOnly(), readOnly);
    dialog.resize(700, 400);
    grabForLook(&dialog, QStringLiteral("bugreport-log-") + QTest::currentDataTag());

    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status(&dialog)->textFormat(), Qt::RichText, 20000);
    QCOMPARE(m_server.uploads().size() - uploadsBefore, 1);
    const QByteArray sent = m_server.uploads().last().content;
    QCOMPARE(sent.size(), content.size());
    // Holds for read-only and editable fields alike: as long as the user changes nothing, the file
    // is sent and not the field.
    QVERIFY(sent == content);
}

void tst_BugreportDialog::editedLogSendsFieldText_data()
{
    QTest::addColumn<bool>("takenBack");
    QTest::newRow("a line typed") << false;
    QTest::newRow("a line typed and undone") << true;
}

// Once the user changed the log, the field's text is what they want sent.
void tst_BugreportDialog::editedLogSendsFieldText()
{
    QFETCH(bool, takenBack);

    // 12 characters, CR, LF and two NULs are 16 bytes. This content looks different in the field
    // and in the file, so the upload tells which of the two was sent.
    const QByteArray content("12:00 saving\r\n\0\0", 16);
    QTemporaryDir folder;
    const QString path = writeLog(folder, content);
    const int uploadsBefore = m_server.uploads().size();
    BugreportDialog dialog(path, {});
    fill(&dialog);
    // The field may be typed into only after the log is in, so the test waits before it adds a
    // note.
    QTRY_VERIFY(dialog.findChild<reports::LogLoader *>()->isDone());
    QTextEdit *edit = logField(&dialog);
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "user note");
    if (takenBack) {
        // A run of typed letters is one undo step, so a single Ctrl+Z takes the whole note back.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    }
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_COMPARE(status(&dialog)->textFormat(), Qt::RichText);
    QCOMPARE(m_server.uploads().size() - uploadsBefore, 1);
    // Undone, the log counts as unchanged and the file goes out with its CR and NULs. Edited, the
    // field's text goes out: a bare line feed, and the visible symbols where the NULs were.
    QCOMPARE(m_server.uploads().last().content,
            takenBack ? content : QString::fromUtf8("12:00 saving\n\u2400\u2400user note").toUtf8());
}

namespace {

// Who refuses a body that is too large: the server once it read it, or a proxy from its head.
enum class Refuser
{
    Server,
    Proxy
};

} // namespace

void tst_BugreportDialog::logRefusedAsTooLarge_data()
{
    QTest::addColumn<bool>("shortened");
    // The refuser travels as an int because a test column needs a type known to Qt's meta-type
    // system; the test casts it back.
    QTest::addColumn<int>("refuser");
    QTest::newRow("the part shown") << false << int(Refuser::Server);
    QTest::newRow("shortened by the user") << true << int(Refuser::Server);
    QTest::newRow("a proxy answering while the log still goes") << false << int(Refuser::Proxy);
}

// A server that takes no log of this size: the part shown can still go, as the user leaves or
// shortens it, in one issue.
void tst_BugreportDialog::logRefusedAsTooLarge()
{
    QFETCH(bool, shortened);
    QFETCH(int, refuser);

    // At 3 MiB the log is longer than the 2 MiB the field shows, so the part shown and the whole
    // file are different uploads.
    const QByteArray content = logLines(3 * 1024 * 1024);
    QTemporaryDir folder;
    const QString path = writeLog(folder, content);
    m_server.clearRequests();
    const int issuesBefore = m_server.issues(328).size();
    // Its limit lies between the part shown and the whole file.
    const int limit = 5 * 1024 * 1024 / 2;
    // The limit is 2,621,440 bytes: a tail of up to 2 MiB with its form headers fits, the file of
    // 3 MiB does not.
    if (Refuser(refuser) == Refuser::Server) {
        m_server.setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
            // limit is a constant integer with a constant initializer, which a lambda may read
            // without capturing it. The comparison is with the whole request body, form headers
            // included.
            if (request.decodedPath().endsWith("/uploads") && request.body.size() > limit) {
                reply = StandInReply();
                reply.status = 413;
                reply.body = R"json({"message": "413 Request Entity Too Large"})json";
            }
        });
    } else {
        m_server.setBodyLimit(limit);
    }
    BugreportDialog dialog(path, {});
    fill(&dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.findChild<reports::LogLoader *>()->isDone(), 20000);
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    const QString refused = QStringLiteral("The server refused the log as too large (%1): Apply sends the part shown")
                                    .arg(QLocale().formattedDataSize(content.size()));
    // The size named is that of the file, since the file is what was refused.
    QTRY_COMPARE_WITH_TIMEOUT(status(&dialog)->text(), refused, 20000);
    QTextEdit *edit = logField(&dialog);
    // Until now the tail was read-only, as edits to it could not have gone into the whole file.
    // Now that the part shown is what Apply sends, the user may change it.
    QVERIFY(!edit->isReadOnly());
    QVERIFY(applyButton(&dialog)->isEnabled());
    grabForLook(&dialog, "bugreport-log-too-large");

    // Taken from the field before any edit: a tail of the file, and what has to arrive when the
    // user leaves it as it is.
    QByteArray expected = shared::documentText(edit->document()).toUtf8();
    QVERIFY(content.endsWith(expected));
    if (shortened) {
        // With everything selected, the first letter typed replaces the whole text.
        edit->selectAll();
        QTest::keyClicks(edit, "only this");
        expected = "only this";
    }
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status(&dialog)->textFormat(), Qt::RichText, 20000);
    QVERIFY(m_server.uploads().last().content == expected);
    QCOMPARE(m_server.issues(328).size(), issuesBefore + 1);
    // The refused attempt stopped at the upload and filed nothing, so the two clicks make one
    // issue.
    QCOMPARE(issuePosts(m_server), 1);
}

// A proxy whose limit the part shown exceeds too: the user is told to shorten the log, not to
// send the same part again.
void tst_BugreportDialog::logRefusedAgain()
{
    const QByteArray content = logLines(3 * 1024 * 1024);
    QTemporaryDir folder;
    const QString path = writeLog(folder, content);
    m_server.clearRequests();
    const int issuesBefore = m_server.issues(328).size();
    // 1 MiB is below the part shown, which is close to 2 MiB, so the second attempt is refused as
    // well.
    m_server.setBodyLimit(1024 * 1024);
    BugreportDialog dialog(path, {});
    fill(&dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.findChild<reports::LogLoader *>()->isDone(), 20000);
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(status(&dialog)->text().endsWith("Apply sends the part shown"), 20000);
    const QByteArray shown = shared::documentText(logField(&dialog)->document()).toUtf8();

    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    // The size is now that of the part shown and not that of the file, as this is what the second
    // attempt sent.
    const QString again =
            QStringLiteral("The server refused the log as too large again (%1): shorten it or remove it before sending")
                    .arg(QLocale().formattedDataSize(shown.size()));
    QTRY_COMPARE_WITH_TIMEOUT(status(&dialog)->text(), again, 20000);
    QVERIFY(!logField(&dialog)->isReadOnly());
    // Apply stays on although the same text would be refused again; the message leaves it to the
    // user to shorten the log.
    QVERIFY(applyButton(&dialog)->isEnabled());
    grabForLook(&dialog, "bugreport-log-too-large-again");

    // Shortened, it goes.
    logField(&dialog)->setPlainText(QStringLiteral("the last lines"));
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status(&dialog)->textFormat(), Qt::RichText, 20000);
    QCOMPARE(m_server.uploads().last().content, QByteArray("the last lines"));
    // Three clicks, two of them refused at the upload, make one issue.
    QCOMPARE(m_server.issues(328).size(), issuesBefore + 1);
}

void tst_BugreportDialog::samePlaceWrittenOtherwise_data()
{
    // %1: the stand-in's port as ":<port>" (over TLS the default port, left out).
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sentProject");
    QTest::addColumn<QString>("typedProject");
    QTest::addColumn<bool>("overTls");
    QTest::addColumn<bool>("samePlace");

    const QString plain = QStringLiteral("http://127.0.0.1%1");
    QTest::newRow("trailing slash") << plain << "http://127.0.0.1%1/" << "328" << "328" << false << true;
    QTest::newRow("scheme in capitals") << plain << "HTTP://127.0.0.1%1" << "328" << "328" << false << true;
    QTest::newRow("host in capitals") << "http://localhost%1" << "http://LOCALHOST%1" << "328" << "328" << false
                                      << true;
    // 443 is the default port of https alone, so this row needs a server that speaks TLS on that
    // very port.
    QTest::newRow("default port written out")
            << "https://127.0.0.1%1" << "https://127.0.0.1:443" << "328" << "328" << true << true;
    QTest::newRow("empty query") << plain << "http://127.0.0.1%1?" << "328" << "328" << false << true;
    QTest::newRow("empty query after the slash") << plain << "http://127.0.0.1%1/?" << "328" << "328" << false << true;
    QTest::newRow("empty fragment") << plain << "http://127.0.0.1%1#" << "328" << "328" << false << true;
    QTest::newRow("empty query and fragment") << plain << "http://127.0.0.1%1/?#" << "328" << "328" << false << true;
    // Project IDs are compared as numbers, so 0328 and 328 are the same project. The row below
    // checks the other direction.
    QTest::newRow("project with a leading zero") << plain << plain << "328" << "0328" << false << true;
    QTest::newRow("project without its leading zeros") << plain << plain << "00328" << "328" << false << true;
    // From here on the places really differ and Apply has to come back; without such rows a dialog
    // that never enabled it again would pass.
    QTest::newRow("another port") << plain << "http://127.0.0.1:1" << "328" << "328" << false << false;
    // Sent along with every request.
    QTest::newRow("a query") << plain << "http://127.0.0.1%1?a=1" << "328" << "328" << false << false;
    QTest::newRow("another project") << plain << plain << "328" << "3280" << false << false;
}

// After "may have been filed" the host and project fields written another way name the same
// place: Apply stays off and no second issue is filed.
void tst_BugreportDialog::samePlaceWrittenOtherwise()
{
    QFETCH(QString, sent);
    QFETCH(QString, typed);
    QFETCH(QString, sentProject);
    QFETCH(QString, typedProject);
    QFETCH(bool, overTls);
    QFETCH(bool, samePlace);

    GitlabStandIn tlsServer;
    GitlabStandIn *server = &m_server;
    QString port = QStringLiteral(":%1").arg(m_server.serverPort());
    if (overTls) {
        // Fails, rather than skips, where the port is taken or the process may not bind it.
        QVERIFY2(startOnHttpsPort(tlsServer), "port 443 on 127.0.0.1 must be free");
        tlsServer.setToken(kToken);
        tlsServer.addProject(328, "velmora", "https://127.0.0.1/korvo/velmora");
        server = &tlsServer;
        port.clear();
    }
    server->clearRequests();
    server->setInterceptor([](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/issues")) {
            // A 502 does not tell whether the issue was made, which puts the dialog into the "may
            // have been filed" state the rows start from.
            reply.status = 502;
            reply.body = "Bad Gateway";
        }
    });
    {
        BugreportDialog dialog({});
        // Sets all fields to their usual values first; host and project are then overwritten with
        // the row's. The token stays, as it was entered and not remembered.
        fill(&dialog);
        QLineEdit *host = field(&dialog, "hostLineEdit");
        QLineEdit *project = field(&dialog, "projectLineEdit");
        host->setText(sent.arg(port));
        project->setText(sentProject);
        QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
        QTRY_VERIFY2(status(&dialog)->text().contains("the report may have been filed"),
                qPrintable(status(&dialog)->text()));
        QVERIFY(!applyButton(&dialog)->isEnabled());

        // Uses replace() and not arg(), because some rows contain no %1 and arg() would print a
        // warning for them.
        for (const auto &retyped :
                { qMakePair(host, QString(typed).replace("%1", port)), qMakePair(project, typedProject) }) {
            retyped.first->setFocus();
            retyped.first->selectAll();
            // Typing letter by letter takes the field through incomplete addresses and numbers on
            // the way. Apply may change during that; what counts is its state at the end.
            QTest::keyClicks(retyped.first, retyped.second);
        }
        QCOMPARE(applyButton(&dialog)->isEnabled(), !samePlace);
        if (samePlace) {
            QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
            QVERIFY(testsupport::passSentinel(*server));
            QCOMPARE(issuePosts(*server), 1);
        }
    }
    // The TLS server is local, so it is drained before it is destroyed; cleanup() drains the
    // shared one only. The block above has already closed the dialog and its connections.
    server->setInterceptor(nullptr);
    QVERIFY(testsupport::drainConnections({ server }));
}

void tst_BugreportDialog::gatewayAnswerOffersNoSecondIssue_data()
{
    QTest::addColumn<int>("answered");
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("mayBeFiled");

    QTest::newRow("500") << 500 << QByteArray() << "HTTP 500" << true;
    QTest::newRow("502 from a proxy") << 502 << QByteArray() << "HTTP 502" << true;
    QTest::newRow("503 without Retry-After") << 503 << QByteArray() << "HTTP 503" << true;
    QTest::newRow("504 from a proxy") << 504 << QByteArray() << "HTTP 504" << true;
    // With a wait in seconds the 503 is taken as the server turning the request away, so the
    // report was not filed and may be sent again.
    QTest::newRow("503 with Retry-After")
            << 503 << QByteArray("30") << "HTTP 503 Service Unavailable, try again in 30 seconds" << false;
    // Neither seconds nor a date: it says nothing of when to come back.
    QTest::newRow("503 with Retry-After soon") << 503 << QByteArray("soon") << "HTTP 503" << true;
    // Unlike the other 5xx rows, 501 counts as a refusal: a server that does not implement the
    // request has made nothing.
    QTest::newRow("501") << 501 << QByteArray() << "HTTP 501" << false;
    QTest::newRow("429") << 429 << QByteArray("5") << "HTTP 429 Too Many Requests, try again in 5 seconds" << false;
}

// The issue is made, and what answers is a gateway in front of the server: only the tracker's
// own refusal is certain, every other 5xx may hide a filed report.
void tst_BugreportDialog::gatewayAnswerOffersNoSecondIssue()
{
    QFETCH(int, answered);
    QFETCH(QByteArray, retryAfter);
    QFETCH(QString, said);
    QFETCH(bool, mayBeFiled);

    m_server.clearRequests();
    m_server.setInterceptor([&](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/issues")) {
            // Starts from an empty reply, so neither the address of the created issue nor its
            // headers get through.
            reply = StandInReply();
            reply.status = answered;
            reply.body = "<html><body>upstream</body></html>";
            if (!retryAfter.isEmpty()) {
                reply.setHeader("Retry-After", retryAfter);
            }
        }
    });
    BugreportDialog dialog({});
    fillAndSend(&dialog);
    if (QTest::currentTestFailed()) {
        return;
    }
    const QString text = status(&dialog)->text();
    QVERIFY2(text.startsWith(said), qPrintable(text));
    QVERIFY2(!text.contains("::"), qPrintable(text));
    QCOMPARE(text.contains("the report may have been filed"), mayBeFiled);
    QCOMPARE(applyButton(&dialog)->isEnabled(), !mayBeFiled);
    // A refusal may be sent again; an issue that may exist is not.
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QVERIFY(testsupport::passSentinel(m_server));
    if (!mayBeFiled) {
        // Only a refused report has started a second sending. The wait for Apply to come back lets
        // that one finish before its request is counted.
        QTRY_VERIFY(applyButton(&dialog)->isEnabled());
    }
    // For 502 it stays at the one issue request; for 501, 429 or a 503 that names its seconds, the
    // second click adds another.
    QCOMPARE(issuePosts(m_server), mayBeFiled ? 1 : 2);
}

void tst_BugreportDialog::cancelStopsTheReport_data()
{
    QTest::addColumn<bool>("logLoading");
    QTest::addColumn<bool>("escape");

    QTest::newRow("Cancel while the log loads") << true << false;
    QTest::newRow("Escape while the log loads") << true << true;
    QTest::newRow("Cancel while the log uploads") << false << false;
}

// Before the issue's own request went out, Cancel takes the report back: nothing more goes
// out, and an upload under way is dropped.
void tst_BugreportDialog::cancelStopsTheReport()
{
    QFETCH(bool, logLoading);
    QFETCH(bool, escape);

    QTemporaryDir folder;
    const QString path = writeLog(folder, "12:00 saving\n");
    m_server.clearRequests();
    BugreportDialog dialog(path, {});
    dialog.show();
    fill(&dialog);
    auto *loader = dialog.findChild<reports::LogLoader *>();
    if (!logLoading) {
        // Here the log is ready before the click and replies are held, so the first request stays
        // open while Cancel is pressed.
        QTRY_VERIFY(loader->isDone());
        m_server.setHoldReplies(true);
    }
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    if (logLoading) {
        // Without a turn of the event loop the log cannot be in yet.
        QVERIFY(!loader->isDone());
    } else {
        QTRY_COMPARE(m_server.heldCount(), 1);
    }
    if (escape) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }
    QVERIFY(!dialog.isVisible());
    // The loader runs to its end even after Cancel. Waiting for it shows that a log that is in
    // does not start the report after all.
    QTRY_VERIFY(loader->isDone());
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QVERIFY(testsupport::passSentinel(m_server));
    // Cancelled while loading, the report never sent a request. Cancelled later, the one request
    // already at the server remains and no other follows it.
    QCOMPARE(testsupport::sentBeforeSentinel(m_server).size(), logLoading ? 0 : 1);
    QCOMPARE(issuePosts(m_server), 0);
    // The handler is gone although the dialog object still lives, so nothing is left to carry the
    // report on.
    QVERIFY(!dialog.findChild<BugReportHandler *>());
}

// Once the issue's request is out the report cannot be taken back: the window stays and says
// so until it shows how the report ended.
void tst_BugreportDialog::cancelAfterTheIssueWentOut()
{
    m_server.clearRequests();
    m_server.setHoldReplies(true);
    BugreportDialog dialog({});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    fill(&dialog);
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_COMPARE(m_server.heldCount(), 1);
    // Holding stays on: the first request is answered and the one for the issue, which follows, is
    // held in turn.
    m_server.releaseHeld();
    QTRY_COMPARE(issuePosts(m_server), 1);
    // The issue request is at the server and waits for its answer, which is the moment from which
    // Cancel may no longer take the report back.
    QTRY_COMPARE(m_server.heldCount(), 1);

    QPushButton *cancel = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(status(&dialog)->text(), QStringLiteral("The report is being filed and cannot be taken back"));
    // Escape must behave like the button: it would otherwise hide the window before the outcome is
    // known.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // The layout has to widen the label for the longer text first; after that the message fits
    // without being cut.
    QTRY_VERIFY(status(&dialog)->width() >= status(&dialog)->sizeHint().width());
    grabForLook(&dialog, "bugreport-cannot-take-back");

    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QTRY_COMPARE(status(&dialog)->textFormat(), Qt::RichText);
    const QString address = m_server.issues(328).last().value("web_url").toString();
    QCOMPARE(status(&dialog)->text(), QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
    // With the outcome shown there is nothing left to lose, and the same button closes the window.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(issuePosts(m_server), 1);
}

void tst_BugreportDialog::closingAsksAboutTypedReport_data()
{
    QTest::addColumn<QString>("before"); // "title", "description" typed, "filed" (sent and filed) or nothing
    QTest::addColumn<QString>("closeBy"); // "Escape", "Cancel" (the button) or "window" (its close button)
    QTest::addColumn<QString>("answer"); // on the question: "Discard", "Cancel" or "Enter"; empty: none asked
    QTest::addColumn<bool>("closed");

    QTest::newRow("title typed, Escape, question cancelled") << "title" << "Escape" << "Cancel" << false;
    QTest::newRow("description typed, Cancel, Discard") << "description" << "Cancel" << "Discard" << true;
    // Enter picks the question's default button, which is Cancel, so a hasty key press keeps the
    // typed report.
    QTest::newRow("description typed, window closed, Enter takes the default Cancel")
            << "description" << "window" << "Enter" << false;
    // The fields still hold text here, but the report has been filed, so closing loses nothing.
    QTest::newRow("filed: no question") << "filed" << "Escape" << QString() << true;
    QTest::newRow("nothing typed: no question") << QString() << "Cancel" << QString() << true;
}

// Every way out of the dialog asks before a typed report that was not filed goes.
void tst_BugreportDialog::closingAsksAboutTypedReport()
{
    QFETCH(QString, before);
    QFETCH(QString, closeBy);
    QFETCH(QString, answer);
    QFETCH(bool, closed);

    BugreportDialog dialog({});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Counts the real end of the dialog: one signal when it closes, none when the question keeps
    // it open.
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto description = dialog.findChild<QTextEdit *>(QStringLiteral("descriptionTextEdit"));
    if (before == QLatin1String("title")) {
        QTest::keyClicks(field(&dialog, "titleLineEdit"), QStringLiteral("Crash on save"));
    } else if (before == QLatin1String("description")) {
        QTest::keyClicks(description, QStringLiteral("Saving a view with 3 functions"));
    } else if (before == QLatin1String("filed")) {
        m_server.clearRequests();
        fillAndSend(&dialog);
        QCOMPARE(issuePosts(m_server), 1);
    }
    description->setFocus();

    QStringList seen;
    // Has to be in place before the window is closed: the modal question blocks inside that call,
    // so it could not be answered afterwards.
    testsupport::ModalAnswer<QMessageBox> question([&](QMessageBox *box) {
        seen = testsupport::questionSeen(box);
        grabForLook(box, "bugreport-typed");
        testsupport::answerQuestion(box, answer);
    });
    testsupport::closeWindow(
            &dialog, description, closeBy, dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel));

    // Checks both directions: a question where one is due, and none where the row names no answer.
    QCOMPARE(question.answered(), !answer.isEmpty());
    if (!answer.isEmpty()) {
        QCOMPARE(seen,
                (QStringList { "Unsaved changes", "Discard the report typed so far?", "Cancel", "Cancel", "Cancel",
                        "Discard" }));
    }
    QCOMPARE(dialog.isVisible(), !closed);
    QCOMPARE(finished.size(), closed ? 1 : 0);
}

void tst_BugreportDialog::serverRememberedIsTheOneSentTo_data()
{
    QTest::addColumn<bool>("answerLost");
    QTest::newRow("filed") << false;
    QTest::newRow("answer lost") << true;
}

// The user edits the host while a report is under way: what the outcome tells, and what is
// remembered, is the server it went to.
void tst_BugreportDialog::serverRememberedIsTheOneSentTo()
{
    QFETCH(bool, answerLost);

    m_server.setHoldReplies(true);
    m_server.setInterceptor([answerLost](const RecordedRequest &request, StandInReply &reply) {
        // Only the issue's answer is lost; the request before it is answered, so the report gets
        // as far as being filed.
        reply.closeWithoutAnswer = answerLost && request.decodedPath().endsWith("/issues");
    });
    {
        BugreportDialog dialog({});
        fill(&dialog);
        QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
        // The request is at the server with the original host and project; only now are the fields
        // changed.
        QTRY_COMPARE(m_server.heldCount(), 1);
        field(&dialog, "hostLineEdit")->setText("https://127.0.0.1:9");
        field(&dialog, "projectLineEdit")->setText("77");
        // The token was typed for this report and the host changed afterwards, so the field keeps
        // it while the report is under way.
        QCOMPARE(field(&dialog, "accessTokenLineEdit")->text(), kToken);
        m_server.setHoldReplies(false);
        m_server.releaseHeld();
        QTRY_COMPARE(status(&dialog)->textFormat(), Qt::RichText);
        if (answerLost) {
            QVERIFY2(status(&dialog)->text().contains(QStringLiteral("href=\"%1/projects/328/issues\"").arg(m_host)),
                    qPrintable(status(&dialog)->text()));
            // Ends the row here: with the answer lost, only the link is checked, not what the next
            // dialog remembers.
            return;
        }
    }
    // A new dialog shows what was stored: the server and project of the report, not the values
    // edited in while it was sent.
    BugreportDialog next({});
    QCOMPARE(field(&next, "hostLineEdit")->text(), m_host);
    QCOMPARE(field(&next, "projectLineEdit")->text(), QStringLiteral("328"));
    QCOMPARE(field(&next, "accessTokenLineEdit")->text(), kToken);
}

void tst_BugreportDialog::filedReportNotFiledAgain_data()
{
    QTest::addColumn<int>("answered");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("undo");

    // An empty body with 201 is the mark for leaving the server's own answer alone, so these two
    // rows test an ordinary filed report.
    QTest::newRow("filed, a letter typed and erased") << 201 << QByteArray() << false;
    QTest::newRow("filed, a letter typed and undone") << 201 << QByteArray() << true;
    QTest::newRow("filed without a link") << 201 << QByteArray("{}") << false;
    QTest::newRow("may have been filed") << 502 << QByteArray("Bad Gateway") << false;
}

// A field changed and changed back holds the same report: Apply stays off, nothing is filed
// twice.
void tst_BugreportDialog::filedReportNotFiledAgain()
{
    QFETCH(int, answered);
    QFETCH(QByteArray, body);
    QFETCH(bool, undo);

    m_server.clearRequests();
    m_server.setInterceptor([&](const RecordedRequest &request, StandInReply &reply) {
        if (request.decodedPath().endsWith("/issues") && (answered != 201 || !body.isEmpty())) {
            reply.status = answered;
            reply.body = body;
        }
    });
    BugreportDialog dialog({});
    fillAndSend(&dialog);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY(!applyButton(&dialog)->isEnabled());

    QLineEdit *title = field(&dialog, "titleLineEdit");
    title->setFocus();
    // Puts the cursor at the end without selecting, so the X is appended and Backspace or undo
    // gives the old title back.
    title->end(false);
    QTest::keyClick(title, Qt::Key_X);
    // The changed title really does make another report. Without this step, a button that stays
    // off for good would pass the check below.
    QVERIFY(applyButton(&dialog)->isEnabled());
    if (undo) {
        QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
    } else {
        QTest::keyClick(title, Qt::Key_Backspace);
    }
    QCOMPARE(title->text(), QStringLiteral("Crash on save"));
    // The dialog compares the present values with those it sent; it does not merely note that
    // something was edited.
    QVERIFY(!applyButton(&dialog)->isEnabled());
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QVERIFY(testsupport::passSentinel(m_server));
    QCOMPARE(issuePosts(m_server), 1);
}

void tst_BugreportDialog::enterKeepsTheReport_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<int>("key");

    // Key_Return is the key of the main block and Key_Enter that of the number pad; a dialog gets
    // them as different keys.
    QTest::newRow("Return in the title") << "titleLineEdit" << int(Qt::Key_Return);
    QTest::newRow("Enter in the title") << "titleLineEdit" << int(Qt::Key_Enter);
    QTest::newRow("Return in the host") << "hostLineEdit" << int(Qt::Key_Return);
    QTest::newRow("Return in the project") << "projectLineEdit" << int(Qt::Key_Return);
    QTest::newRow("Return in the token") << "accessTokenLineEdit" << int(Qt::Key_Return);
}

// Return typed to end a field neither throws the report away nor files it half written.
void tst_BugreportDialog::enterKeepsTheReport()
{
    QFETCH(QString, fieldName);
    QFETCH(int, key);

    m_server.clearRequests();
    BugreportDialog dialog({});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    fill(&dialog);
    QLineEdit *edit = field(&dialog, qPrintable(fieldName));
    edit->setFocus();
    // In a QDialog, Return in a line edit presses the default button if there is one. Here it must
    // trigger neither Apply nor Cancel, although the report is complete and Apply is on.
    QTest::keyClick(edit, Qt::Key(key));
    QVERIFY(dialog.isVisible());
    QCOMPARE(field(&dialog, "titleLineEdit")->text(), QStringLiteral("Crash on save"));
    QVERIFY(testsupport::passSentinel(m_server));
    // No request came in before the sentinel's, so the key press did not start a report behind the
    // window either.
    QCOMPARE(testsupport::sentBeforeSentinel(m_server).size(), 0);
    // The buttons still answer the keyboard.
    applyButton(&dialog)->setFocus();
    // Space presses the button that has the focus, so keeping Return out of the fields does not
    // shut out users without a mouse.
    QTest::keyClick(applyButton(&dialog), Qt::Key_Space);
    QTRY_COMPARE(status(&dialog)->textFormat(), Qt::RichText);
    QCOMPARE(issuePosts(m_server), 1);
}

// The user moves to another server while a report goes out: once that report is filed its
// token belongs to the server it went to, and the next report to the new server does not
// carry it.
void tst_BugreportDialog::tokenStaysWithTheServerItWasSentTo()
{
    // A second server that accepts the same token, so the token could be used there if the dialog
    // sent it. Declared before the dialog, it outlives it.
    GitlabStandIn other;
    QVERIFY(other.start());
    other.setToken(kToken);
    other.addProject(328, "velmora", other.rootUrl().toString() + "/korvo/velmora");
    m_server.clearRequests();
    m_server.setHoldReplies(true);
    BugreportDialog dialog({});
    fill(&dialog);
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QTRY_COMPARE(m_server.heldCount(), 1);
    QLineEdit *host = field(&dialog, "hostLineEdit");
    host->setFocus();
    host->selectAll();
    // Typed while the report is held, so the field names the other server when the outcome
    // arrives.
    QTest::keyClicks(host, other.rootUrl().toString());
    m_server.setHoldReplies(false);
    m_server.releaseHeld();
    QTRY_COMPARE(status(&dialog)->textFormat(), Qt::RichText);
    QCOMPARE(m_store.readText("Velmora", "BugReport/AccessToken"), kToken);

    // Once filed, the token is remembered for the first server. The host field names the other
    // one, so the token field is emptied.
    QCOMPARE(field(&dialog, "accessTokenLineEdit")->text(), QString());
    QTest::keyClicks(field(&dialog, "titleLineEdit"), " again");
    // The new title makes it another report, so what keeps Apply off is the missing token.
    QVERIFY(!applyButton(&dialog)->isEnabled());
    QTest::mouseClick(applyButton(&dialog), Qt::LeftButton);
    QVERIFY(testsupport::passSentinel(other));
    for (const RecordedRequest &request : other.requests()) {
        // Searches the whole request as it came over the wire, headers and body, so the token
        // cannot hide in either.
        QVERIFY(!request.raw().contains(kToken.toUtf8()));
    }
}

// Provides main() with an application object, which widgets need, and runs the slots above. The
// include after it brings in the generated meta-object code, needed because a class with Q_OBJECT
// is defined in this source file and not in a header.
QTEST_MAIN(tst_BugreportDialog)
#include "tst_bugreportdialog.moc"
