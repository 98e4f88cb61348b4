#include "editorframe/externalprocrocessmonitor.h"
#include "modalanswer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <csignal>
#include <sys/types.h>

using shared::ExternalProcrocessMonitor;

namespace {

const QString helper = QStringLiteral(CHILD_HELPER);

QString logOf(const QWidget *monitor)
{
    const auto log = monitor->findChild<QTextBrowser *>();
    return log ? log->toPlainText() : QString();
}

QProcess *processOf(const QWidget *monitor)
{
    return monitor->findChild<QProcess *>();
}

// The log shows the program's end and all its output: once it has ended, the end comes first,
// and what still waits goes in above it.
bool ended(const ExternalProcrocessMonitor &monitor, const QString &end = QStringLiteral("Exit:"))
{
    return logOf(&monitor).contains(end) && monitor.waitingOutputLength() == 0;
}

QPushButton *buttonWithText(const QWidget *parent, const QString &text)
{
    const QList<QPushButton *> buttons = parent->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

// The program's output as the log shows it: the paragraphs between the start line and the exit
// line.
QStringList outputParagraphs(const QWidget *monitor)
{
    const QTextDocument *document = monitor->findChild<QTextBrowser *>()->document();
    QStringList paragraphs;
    bool started = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!started) {
            started = text.startsWith(QLatin1String("Starting "));
            continue;
        }
        if (text.startsWith(QLatin1String("Exit:"))) {
            break;
        }
        paragraphs << text;
    }
    return paragraphs;
}

QString digits(int length)
{
    QString text;
    for (int i = 0; i < length; ++i) {
        text += QChar('0' + i % 10);
    }
    return text;
}

// What one append may bring into the log: a slice of output with its paragraph ends, and the
// monitor's own lines.
constexpr int kLongestParagraph = 4096;
constexpr int kSlice = 64 * kLongestParagraph;
constexpr int kMostPerTurn = kSlice + kSlice / kLongestParagraph + 200;

// The most characters the log takes in between two turns of the event loop, two ticks of a
// zero-time timer: however much output waits and however busy the machine, one append at most,
// so that input is handled in between.
class AppendsPerTurn
{
public:
    explicit AppendsPerTurn(const QTextDocument *log)
    {
        QObject::connect(log, &QTextDocument::contentsChange, &m_turns,
                [this](int, int, int charsAdded) { m_sinceTurn += charsAdded; });
        QObject::connect(&m_turns, &QTimer::timeout, [this] { turn(); });
        m_turns.start(0);
    }
    // Counts what came since the last turn as a turn of its own.
    void turn() { m_most = std::max(m_most, std::exchange(m_sinceTurn, 0)); }
    int most() const { return m_most; }

private:
    QTimer m_turns;
    int m_sinceTurn = 0;
    int m_most = 0;
};

// A process as the process table shows it: its state and when it started. The start tells a
// process from a later one that got its id.
struct TableEntry {
    char state = 'X';
    QByteArray start;
};

TableEntry tableEntry(qint64 processId)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray line = stat.readAll();
    // The name may hold spaces and parentheses: the fields after it count from its last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20 || fields.at(0).isEmpty()) {
        return {};
    }
    return { fields.at(0).at(0), fields.at(19) };
}

// Whether the process runs: it exists and has not ended (an ended child waits as a zombie until
// its parent, or whoever takes it over, reaps it).
bool running(qint64 processId, const QByteArray &start = {})
{
    const TableEntry entry = tableEntry(processId);
    return entry.state != 'Z' && entry.state != 'X' && (start.isEmpty() || entry.start == start);
}

QList<qint64> idsIn(const QString &path)
{
    QList<qint64> ids;
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty()) {
                ids << line.trimmed().toLongLong();
            }
        }
    }
    return ids;
}

// Ends, when the test is over, what a failing row leaves running: the processes named, with the
// start each had when it was named, and those named in the file.
struct Leftovers {
    ~Leftovers()
    {
        for (const qint64 processId : idsIn(idsFile)) {
            add(processId);
        }
        for (auto it = started.cbegin(); it != started.cend(); ++it) {
            if (it.key() > 1 && it.key() != QCoreApplication::applicationPid() && running(it.key(), it.value())) {
                ::kill(pid_t(it.key()), SIGKILL);
            }
        }
    }
    void add(qint64 processId)
    {
        if (!started.contains(processId)) {
            started.insert(processId, tableEntry(processId).start);
        }
    }
    QString idsFile;
    QMap<qint64, QByteArray> started;
};

} // namespace

class tst_ExternalProcrocessMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void window();
    void closesAfterSuccess();
    void log_data();
    void log();
    void bulkOutput();
    void longLine();
    void controlCharacters_data();
    void controlCharacters();
    void killAfterEndlessOutput_data();
    void killAfterEndlessOutput();
    void programNotStarted();
    void closeWhileRunning_data();
    void closeWhileRunning();
    void closeWhenNotRunning();
    void closeButton();
    void killedOnQuit();
    void stopEndsAllTheProgramStarted_data();
    void stopEndsAllTheProgramStarted();
    void emptyProgram();
    void executeBlocking_data();
    void executeBlocking();
    void destroyedWhileAsking_data();
    void destroyedWhileAsking();

private:
    QTemporaryDir m_folder;
};

void tst_ExternalProcrocessMonitor::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void tst_ExternalProcrocessMonitor::window()
{
    QWidget parent;
    ExternalProcrocessMonitor monitor(&parent, Qt::Widget);
    QVERIFY(monitor.isWindow());
    QCOMPARE(monitor.windowType(), Qt::Window);
    QCOMPARE(monitor.size(), QSize(640, 480));
    QVERIFY(processOf(&monitor));
    QVERIFY(!buttonWithText(&monitor, QStringLiteral("Close")));
}

void tst_ExternalProcrocessMonitor::closesAfterSuccess()
{
    ExternalProcrocessMonitor monitor;
    QVERIFY(monitor.start(helper, { QStringLiteral("out"), QStringLiteral("fine") }));
    QVERIFY(monitor.isVisible());
    QTRY_VERIFY(!monitor.isVisible());
    QVERIFY(!logOf(&monitor).contains(QStringLiteral("Exit:")));
}

void tst_ExternalProcrocessMonitor::log_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<QString>("absent");

    QTest::newRow("non-zero exit keeps the window open")
            << QStringList { QStringLiteral("out"), QStringLiteral("working"), QStringLiteral("exit"),
                   QStringLiteral("3") }
            << QStringList { QStringLiteral("working"), QStringLiteral("Exit: 3 - Normal") } << QString();
    QTest::newRow("error output without prefix") << QStringList { QStringLiteral("err"),
        QStringLiteral("something failed"), QStringLiteral("exit"),
        QStringLiteral("1") } << QStringList { QStringLiteral("something failed"), QStringLiteral("Exit: 1 - Normal") }
                                                 << QStringLiteral("ERR: something failed");
    QTest::newRow("output is not markup")
            << QStringList { QStringLiteral("out"), QStringLiteral("<b>x</b> & <i>y"), QStringLiteral("exit"),
                   QStringLiteral("2") }
            << QStringList { QStringLiteral("<b>x</b> & <i>y"), QStringLiteral("Exit: 2 - Normal") } << QString();
    QTest::newRow("white space as printed")
            << QStringList { QStringLiteral("indented"), QStringLiteral("exit"), QStringLiteral("5") }
            << QStringList { QStringLiteral("\nTraceback:\n    at  f()\n\tnote:   x\n"),
                   QStringLiteral("Exit: 5 - Normal") }
            << QString();
    QTest::newRow("character cut apart between two reads")
            << QStringList { QStringLiteral("split-utf8"), QStringLiteral("exit"), QStringLiteral("4") }
            << QStringList { QStringLiteral("caf"), QString::fromUtf8("\xc3\xa9"), QStringLiteral("Exit: 4 - Normal") }
            << QString(QChar::ReplacementCharacter);
    QTest::newRow("line printed in two writes")
            << QStringList { QStringLiteral("split-line"), QStringLiteral("out"), QStringLiteral("next"),
                   QStringLiteral("exit"), QStringLiteral("6") }
            << QStringList { QStringLiteral("\nfirst half, second half\nnext\nExit: 6 - Normal") } << QString();
    QTest::newRow("crash") << QStringList { QStringLiteral("crash") } << QStringList { QStringLiteral("ERR: 1 - ") }
                           << QString();
}

void tst_ExternalProcrocessMonitor::log()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expectedLines);
    QFETCH(QString, absent);

    ExternalProcrocessMonitor monitor;
    QVERIFY(monitor.start(helper, arguments, m_folder.path()));
    QCOMPARE(monitor.windowTitle(), helper);
    QTRY_COMPARE(processOf(&monitor)->state(), QProcess::NotRunning);
    QTRY_VERIFY(ended(monitor));

    const QString text = logOf(&monitor);
    QVERIFY2(text.startsWith(QStringLiteral("Starting %1 %2 in %3\n")
                             .arg(helper, arguments.join(QLatin1Char(' ')), QDir(m_folder.path()).absolutePath())),
            qPrintable(text));
    for (const QString &line : qAsConst(expectedLines)) {
        QVERIFY2(text.contains(line), qPrintable(text));
    }
    if (!absent.isEmpty()) {
        QVERIFY2(!text.contains(absent), qPrintable(text));
    }
    QVERIFY(monitor.isVisible());
}

// A program that prints fast and much: the event loop goes on, the log keeps its last lines.
void tst_ExternalProcrocessMonitor::bulkOutput()
{
    ExternalProcrocessMonitor monitor;
    monitor.setCloseOnSuccessfulFinish(false);
    AppendsPerTurn appends(monitor.findChild<QTextBrowser *>()->document());

    QVERIFY(monitor.start(helper, { QStringLiteral("count"), QStringLiteral("450000") }));
    QTRY_VERIFY_WITH_TIMEOUT(ended(monitor), 120000);
    appends.turn();
    QVERIFY2(appends.most() <= kMostPerTurn, qPrintable(QString::number(appends.most())));

    const auto log = monitor.findChild<QTextBrowser *>();
    QCOMPARE(log->document()->maximumBlockCount(), 2000);
    QCOMPARE(log->document()->blockCount(), 2000);
    const QStringList lines = logOf(&monitor).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(lines.size() - 2), QStringLiteral("450000"));
    QCOMPARE(lines.value(lines.size() - 1), QStringLiteral("Exit: 0 - Normal"));
    QCOMPARE(lines.value(lines.size() - 2000), QStringLiteral("448002"));
    // The log stays rich text: its own lines are bold where they say what happened.
    QTextCursor exitLine(log->document()->lastBlock());
    exitLine.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(exitLine.charFormat().fontWeight(), int(QFont::Bold));
}

// Half a megabyte without a line feed, arriving in many reads: the event loop goes on, and the
// line is all there, in paragraphs short enough to lay out at once.
void tst_ExternalProcrocessMonitor::longLine()
{
    const int length = 500 * 1000;
    ExternalProcrocessMonitor monitor;
    monitor.setCloseOnSuccessfulFinish(false);
    AppendsPerTurn appends(monitor.findChild<QTextBrowser *>()->document());

    QVERIFY(monitor.start(helper,
            { QStringLiteral("long-line"), QString::number(length), QStringLiteral("raw"), QStringLiteral("\\n"),
                    QStringLiteral("out"), QStringLiteral("next") }));
    QTRY_VERIFY_WITH_TIMEOUT(ended(monitor), 120000);
    appends.turn();
    QVERIFY2(appends.most() <= kMostPerTurn, qPrintable(QString::number(appends.most())));

    const QStringList paragraphs = outputParagraphs(&monitor);
    QCOMPARE(paragraphs.size(), (length + 4095) / 4096 + 1);
    for (const QString &paragraph : paragraphs) {
        QVERIFY(paragraph.size() <= 4096);
    }
    QCOMPARE(paragraphs.last(), QStringLiteral("next"));
    QVERIFY(paragraphs.mid(0, paragraphs.size() - 1).join(QString()) == digits(length));
    QDir pictures(qEnvironmentVariable("VELMORA_TEST_PICTURES"));
    if (!qEnvironmentVariableIsEmpty("VELMORA_TEST_PICTURES")) {
        QVERIFY(monitor.grab().save(pictures.filePath(QStringLiteral("monitor-long-line-end.png"))));
        monitor.findChild<QTextBrowser *>()->verticalScrollBar()->setValue(0);
        QVERIFY(monitor.grab().save(pictures.filePath(QStringLiteral("monitor-long-line-start.png"))));
    }
}

void tst_ExternalProcrocessMonitor::controlCharacters_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    const auto raw = [](const char *text) { return QStringList { QStringLiteral("raw"), QString::fromLatin1(text) }; };
    const QStringList pause { QStringLiteral("pause") };
    QTest::newRow("NUL keeps the rest of its line") << raw(
            "before\\0after\\nnext\\n") << QStringList { QStringLiteral("before\u2400after"), QStringLiteral("next") };
    QTest::newRow("carriage return replaces the line")
            << raw("step 10%\\rstep 20%\\rstep 30%\\ndone\\n")
            << QStringList { QStringLiteral("step 30%"), QStringLiteral("done") };
    QTest::newRow("carriage return, the rest in the next write") << raw("first line\\nstep 10%\\r") + pause
                    + raw("step 20%\\n") << QStringList { QStringLiteral("first line"), QStringLiteral("step 20%") };
    QTest::newRow("shorter text over a longer line") << raw("abcdef\\rXY\\n") << QStringList { QStringLiteral("XY") };
    QTest::newRow("carriage return over a line longer than a paragraph")
            << QStringList { QStringLiteral("long-line"), QStringLiteral("10000") } + raw("\\rshort\\nnext\\n")
            << QStringList { QStringLiteral("short"), QStringLiteral("next") };
    QTest::newRow("CR LF is a line end") << raw("one\\r\\ntwo\\r\\n")
                                         << QStringList { QStringLiteral("one"), QStringLiteral("two") };
    QTest::newRow("CR LF split between two writes")
            << raw("one\\r") + pause + raw("\\ntwo\\n") << QStringList { QStringLiteral("one"), QStringLiteral("two") };
    QTest::newRow("carriage return as the last output") << raw("done\\r") << QStringList { QStringLiteral("done") };
    QTest::newRow("empty lines stay") << raw("a\\n\\nb\\n")
                                      << QStringList { QStringLiteral("a"), QString(), QStringLiteral("b") };
}

// Output as a terminal shows it: a NUL byte does not hide what follows it, a carriage return
// alone goes back to the line's start (progress output), and CR LF ends a line.
void tst_ExternalProcrocessMonitor::controlCharacters()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);

    ExternalProcrocessMonitor monitor;
    QVERIFY(monitor.start(helper, arguments + QStringList { QStringLiteral("exit"), QStringLiteral("7") }));
    QTRY_VERIFY(ended(monitor, QStringLiteral("Exit: 7")));
    QCOMPARE(outputParagraphs(&monitor), expected);
}

void tst_ExternalProcrocessMonitor::killAfterEndlessOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lastParagraph");
    QTest::addColumn<int>("blocks"); // in the log at the end

    // 12,000,000 = 2,929 paragraphs of 4,096 and one of 2,816: the log is full.
    QTest::newRow("12 million characters without a line feed")
            << QStringList { QStringLiteral("long-line"), QStringLiteral("12000000") } << digits(12000000).right(2816)
            << 2000;
    // The start, the line, the error and the end.
    QTest::newRow("progress over one line, a million times")
            << QStringList { QStringLiteral("progress"), QStringLiteral("1000000") }
            << QStringLiteral("progress 1000000") << 4;
}

// A program prints more than the log can show while the editor does not get to append it, and is
// killed: what waits is never more than the log can show, the end is shown at once, and the
// output goes in above it a slice per turn of the event loop, not in one go.
void tst_ExternalProcrocessMonitor::killAfterEndlessOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, lastParagraph);
    QFETCH(int, blocks);
    const int logParagraphs = 2000;

    const QString written = m_folder.filePath(QStringLiteral("written-%1").arg(QTest::currentDataTag()));
    ExternalProcrocessMonitor monitor;
    QVERIFY(monitor.start(helper,
            arguments
                    + QStringList {
                            QStringLiteral("touch"), written, QStringLiteral("sleep"), QStringLiteral("60000") }));
    QProcess *process = processOf(&monitor);
    QVERIFY(process->waitForStarted(10000));
    // Read here, without a turn of the event loop, to the end of the output: all of it waits for
    // the log. The last read takes what the pipe still holds once all is written.
    int mostWaiting = 0;
    for (bool last = false; !last;) {
        last = QFile::exists(written);
        process->waitForReadyRead(last ? 100 : 1000);
        mostWaiting = std::max(mostWaiting, monitor.waitingOutputLength());
        QVERIFY(process->state() == QProcess::Running);
    }
    QVERIFY2(mostWaiting <= logParagraphs * (kLongestParagraph + 1), qPrintable(QString::number(mostWaiting)));

    const QTextDocument *document = monitor.findChild<QTextBrowser *>()->document();
    AppendsPerTurn appends(document);
    testsupport::whenModalShown(
            &monitor, [](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; },
            [](QWidget *modal) { buttonWithText(modal, QStringLiteral("Kill"))->click(); });
    QVERIFY(monitor.close());
    QCOMPARE(process->state(), QProcess::NotRunning);
    // The end is shown at once; the output goes in above it.
    QVERIFY2(document->lastBlock().text().endsWith(QLatin1String("- Crash")), qPrintable(document->lastBlock().text()));
    appends.turn(); // the kill's own turn
    QTRY_VERIFY_WITH_TIMEOUT(monitor.waitingOutputLength() == 0, 60000);
    appends.turn();
    QVERIFY2(appends.most() <= kMostPerTurn, qPrintable(QString::number(appends.most())));

    QCOMPARE(document->blockCount(), blocks);
    QVERIFY2(document->lastBlock().text().endsWith(QLatin1String("- Crash")), qPrintable(document->lastBlock().text()));
    const QTextBlock errorLine = document->lastBlock().previous();
    QVERIFY2(errorLine.text().startsWith(QLatin1String("ERR: ")), qPrintable(errorLine.text()));
    QCOMPARE(errorLine.previous().text(), lastParagraph);
}

void tst_ExternalProcrocessMonitor::programNotStarted()
{
    ExternalProcrocessMonitor monitor;
    const QString missing = m_folder.filePath(QStringLiteral("no-such-program"));
    QVERIFY(monitor.start(missing, {}));
    QTRY_VERIFY(logOf(&monitor).contains(QStringLiteral("ERR: 0 - ")));
    QVERIFY(monitor.isVisible());
    // Started in the editor's own folder when none is given.
    QVERIFY2(logOf(&monitor).startsWith(QStringLiteral("Starting %1 in %2").arg(missing, QDir::currentPath())),
            qPrintable(logOf(&monitor)));
}

void tst_ExternalProcrocessMonitor::closeWhileRunning_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");

    for (const bool byEscape : { false, true }) {
        const char *how = byEscape ? "Escape key, " : "window closed, ";
        QTest::addRow("%sKill", how) << byEscape << QStringLiteral("Kill") << true;
        QTest::addRow("%sCancel closing", how) << byEscape << QStringLiteral("Cancel closing") << false;
        QTest::addRow("%squestion box closed", how) << byEscape << QString() << false;
    }
}

void tst_ExternalProcrocessMonitor::closeWhileRunning()
{
    QFETCH(bool, byEscape);
    QFETCH(QString, answer);
    QFETCH(bool, closed);

    ExternalProcrocessMonitor monitor;
    QVERIFY(monitor.start(helper, { QStringLiteral("sleep"), QStringLiteral("20000") }));
    QProcess *process = processOf(&monitor);
    QVERIFY(process->waitForStarted(5000));
    const qint64 processId = process->processId();

    QString title;
    QString question;
    QString defaultButton;
    testsupport::whenModalShown(
            &monitor, [](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; },
            [&](QWidget *modal) {
                auto box = qobject_cast<QMessageBox *>(modal);
                title = box->windowTitle();
                question = box->text();
                defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
                if (answer.isEmpty()) {
                    QTest::keyClick(box, Qt::Key_Escape);
                } else {
                    buttonWithText(box, answer)->click();
                }
            });
    if (byEscape) {
        // The dialog's own way out must ask like closing the window does.
        QTest::keyClick(&monitor, Qt::Key_Escape);
    } else {
        QCOMPARE(monitor.close(), closed);
    }

    QCOMPARE(title, QStringLiteral("Closing"));
    QCOMPARE(question, QStringLiteral("The process %1 [%2] is still running.").arg(helper).arg(processId));
    QCOMPARE(defaultButton, QStringLiteral("Kill"));
    QCOMPARE(monitor.isVisible(), !closed);
    if (closed) {
        QCOMPARE(process->state(), QProcess::NotRunning);
        QVERIFY(logOf(&monitor).contains(QStringLiteral("- Crash")));
    } else {
        QCOMPARE(process->state(), QProcess::Running);
        process->kill();
        QVERIFY(process->waitForFinished(5000));
    }
}

void tst_ExternalProcrocessMonitor::closeWhenNotRunning()
{
    ExternalProcrocessMonitor monitor;
    monitor.show();
    bool asked = false;
    testsupport::whenModalShown(
            &monitor, [](QWidget *) { return true; },
            [&asked](QWidget *modal) {
                asked = true;
                modal->close();
            });
    QVERIFY(monitor.close());
    QVERIFY(!asked);
    QVERIFY(!monitor.isVisible());
}

void tst_ExternalProcrocessMonitor::closeButton()
{
    ExternalProcrocessMonitor monitor;
    monitor.showCloseButton(true);
    monitor.showCloseButton(true);
    QCOMPARE(monitor.findChildren<QPushButton *>().size(), 1);
    QPushButton *button = buttonWithText(&monitor, QStringLiteral("Close"));
    QVERIFY(button);

    monitor.show();
    button->click();
    QVERIFY(!monitor.isVisible());

    monitor.showCloseButton(false);
    QCOMPARE(monitor.findChildren<QPushButton *>().size(), 0);
    monitor.showCloseButton(false);
}

void tst_ExternalProcrocessMonitor::killedOnQuit()
{
    ExternalProcrocessMonitor monitor;
    QVERIFY(monitor.start(helper, { QStringLiteral("sleep"), QStringLiteral("20000") }));
    QVERIFY(processOf(&monitor)->waitForStarted(5000));

    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    QCOMPARE(processOf(&monitor)->state(), QProcess::NotRunning);
    QCOMPARE(processOf(&monitor)->exitStatus(), QProcess::CrashExit);
}

void tst_ExternalProcrocessMonitor::stopEndsAllTheProgramStarted_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("started"); // processes whose ids the script writes
    QTest::addColumn<int>("startedInAll"); // with those it starts when asked to end
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("atOnce"); // before the program has told that it runs
    QTest::addColumn<bool>("asked"); // whether the script hears the request to end

    const struct {
        const char *name;
        const char *script;
        int started;
        int startedInAll;
        bool asked;
    } scripts[] = {
        { "background programs", "startsbackground.sh", 2, 2, false },
        // The build tool's jobs run in process groups of their own.
        { "build tool running four jobs", "startsbuild.sh", 5, 5, true },
        { "commands under setsid", "startssessions.sh", 3, 3, false },
        { "everything ignores the request to end", "ignoresterm.sh", 1, 1, false },
        { "program started and left alone when asked to end", "startsonrequest.sh", 1, 2, false },
    };
    const struct {
        const char *name;
        const char *how;
    } ways[] = {
        { "window closed, Kill", "close" },
        { "Escape, Kill", "escape" },
        { "application quits", "quit" },
        { "window deleted", "delete" },
    };
    for (const auto &script : scripts) {
        for (const auto &way : ways) {
            QTest::addRow("%s, %s", script.name, way.name)
                    << script.script << script.started << script.startedInAll << way.how << false << script.asked;
        }
    }
    QTest::newRow("background programs, window closed at once, Kill")
            << "startsbackground.sh" << 0 << 0 << "close" << true << false;
}

// A script started from the monitor starts programs of its own, also in process groups and
// sessions of their own: stopping it stops them all, wherever they went, and asks it first.
void tst_ExternalProcrocessMonitor::stopEndsAllTheProgramStarted()
{
    QFETCH(QString, script);
    QFETCH(int, started);
    QFETCH(int, startedInAll);
    QFETCH(QString, how);
    QFETCH(bool, atOnce);
    QFETCH(bool, asked);

    QTemporaryDir folder;
    const QString idsFile = folder.filePath(QStringLiteral("ids"));
    Leftovers leftovers;
    leftovers.idsFile = idsFile;
    auto monitor = std::make_unique<ExternalProcrocessMonitor>();
    QVERIFY(monitor->start(QStringLiteral("/bin/sh"), { QFINDTESTDATA("data/" + script), idsFile }, folder.path()));
    const qint64 programId = processOf(monitor.get())->processId();
    leftovers.add(programId);
    QVERIFY(programId > 0);
    if (!atOnce) {
        QVERIFY(processOf(monitor.get())->waitForStarted(5000));
        QTRY_COMPARE(idsIn(idsFile).size(), started);
    }
    const QList<qint64> ids = idsIn(idsFile);
    for (const qint64 processId : ids) {
        leftovers.add(processId);
    }
    for (auto it = leftovers.started.cbegin(); it != leftovers.started.cend(); ++it) {
        QVERIFY2(running(it.key(), it.value()), qPrintable(QStringLiteral("process %1 does not run").arg(it.key())));
    }

    if (how == QLatin1String("close") || how == QLatin1String("escape")) {
        testsupport::whenModalShown(
                monitor.get(), [](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; },
                [](QWidget *modal) { buttonWithText(modal, QStringLiteral("Kill"))->click(); });
        if (how == QLatin1String("close")) {
            QVERIFY(monitor->close());
        } else {
            QTest::keyClick(monitor.get(), Qt::Key_Escape);
        }
        QVERIFY(!monitor->isVisible());
    } else if (how == QLatin1String("quit")) {
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    } else {
        monitor.reset();
    }
    if (monitor) {
        QCOMPARE(processOf(monitor.get())->state(), QProcess::NotRunning);
    }
    const QList<qint64> idsInAll = idsIn(idsFile);
    for (const qint64 processId : idsInAll) {
        leftovers.add(processId);
    }
    if (!atOnce) {
        QCOMPARE(idsInAll.size(), startedInAll);
    }
    for (auto it = leftovers.started.cbegin(); it != leftovers.started.cend(); ++it) {
        QTRY_VERIFY2(!running(it.key(), it.value()), qPrintable(QStringLiteral("process %1 still runs").arg(it.key())));
    }
    QCOMPARE(QFileInfo::exists(idsFile + QStringLiteral(".asked")), asked);
}

void tst_ExternalProcrocessMonitor::emptyProgram()
{
    ExternalProcrocessMonitor monitor;
    QVERIFY(!monitor.start(QString(), { QStringLiteral("out") }));
    QVERIFY(!monitor.isVisible());
    QCOMPARE(logOf(&monitor), QString());

    QVERIFY(!ExternalProcrocessMonitor::executeBlocking(QString(), {}));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_ExternalProcrocessMonitor::executeBlocking_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("lastLine");

    QTest::newRow("exit code 0") << helper << QStringList { QStringLiteral("out"), QStringLiteral("done") } << true
                                 << QStringLiteral("Exit: 0 - Normal");
    QTest::newRow("exit code 4") << helper << QStringList { QStringLiteral("exit"), QStringLiteral("4") } << false
                                 << QStringLiteral("Exit: 4 - Normal");
    QTest::newRow("crash") << helper << QStringList { QStringLiteral("crash") } << false << QStringLiteral("Crash");
    QTest::newRow("not started") << QStringLiteral("/no/such/program") << QStringList() << false
                                 << QStringLiteral("ERR: 0 - ");
}

// The modal run stays open after the end until the user closes it.
void tst_ExternalProcrocessMonitor::executeBlocking()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, expected);
    QFETCH(QString, lastLine);

    QWidget parent;
    QPointer<QWidget> shown;
    QString shownLog;
    testsupport::whenModalShown(
            &parent,
            [&](QWidget *modal) {
                const QProcess *process = processOf(modal);
                return process && process->state() == QProcess::NotRunning && logOf(modal).contains(lastLine);
            },
            [&](QWidget *modal) {
                shown = modal;
                shownLog = logOf(modal);
                buttonWithText(modal, QStringLiteral("Close"))->click();
            });
    QCOMPARE(ExternalProcrocessMonitor::executeBlocking(program, arguments, m_folder.path(), &parent), expected);

    QVERIFY(shown);
    QCOMPARE(shown->parentWidget(), &parent);
    QCOMPARE(shown->windowTitle(), program);
    QVERIFY(shownLog.startsWith(QStringLiteral("Starting %1").arg(program)));
    QTRY_VERIFY(shown.isNull());
}

void tst_ExternalProcrocessMonitor::destroyedWhileAsking_data()
{
    QTest::addColumn<bool>("blocking"); // the modal run of executeBlocking, or the close question

    QTest::newRow("the close question") << false;
    QTest::newRow("the modal run") << true;
}

// The window that owns the monitor may go while the monitor waits for an answer: what waits goes
// with it, nothing is touched afterwards, and the program is ended all the same.
void tst_ExternalProcrocessMonitor::destroyedWhileAsking()
{
    QFETCH(bool, blocking);

    auto owner = std::make_unique<QWidget>();
    Leftovers leftovers;
    qint64 processId = 0;
    QByteArray start;
    const auto noteProgram = [&](const QWidget *monitor) {
        const QProcess *process = processOf(monitor);
        processId = process->processId();
        start = tableEntry(processId).start;
        leftovers.add(processId);
    };
    bool result = true;
    if (blocking) {
        testsupport::whenModalShown(
                this,
                [](QWidget *modal) {
                    const QProcess *process = processOf(modal);
                    return process && process->state() == QProcess::Running;
                },
                [&](QWidget *modal) {
                    noteProgram(modal);
                    owner.reset();
                });
        result = ExternalProcrocessMonitor::executeBlocking(
                helper, { QStringLiteral("sleep"), QStringLiteral("20000") }, m_folder.path(), owner.get());
    } else {
        auto monitor = new ExternalProcrocessMonitor(owner.get()); // owned by owner
        QVERIFY(monitor->start(helper, { QStringLiteral("sleep"), QStringLiteral("20000") }));
        QVERIFY(processOf(monitor)->waitForStarted(5000));
        noteProgram(monitor);
        testsupport::whenModalShown(
                this, [](QWidget *modal) { return qobject_cast<QMessageBox *>(modal) != nullptr; },
                [&owner](QWidget *) { owner.reset(); });
        QTest::keyClick(monitor, Qt::Key_Escape);
    }

    QVERIFY(!owner);
    QVERIFY(!blocking || !result);
    QVERIFY(processId > 0);
    QVERIFY(!running(processId, start));
}

QTEST_MAIN(tst_ExternalProcrocessMonitor)

#include "tst_externalprocrocessmonitor.moc"
