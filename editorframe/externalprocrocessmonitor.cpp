#include "editorframe/externalprocrocessmonitor.h"

#include "editorframe/externalprocess.h"
#include "editorframe/processgroupleader.h"
#include "editorframe/waitingoutput.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace shared {

namespace {

// Length of bytes without a UTF-8 sequence that the end cuts short.
int completeUtf8Length(const QByteArray &bytes)
{
    const int size = bytes.size();
    for (int back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        const int needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? size - back : size;
    }
    return size;
}

// Qt 5's QString::fromUtf8(QByteArray) ends the text at the first NUL byte, and the log would
// show nothing for it: a NUL byte is shown as the symbol for NUL, and the output goes on after it.
QString decodeOutput(QByteArray bytes)
{
    if (bytes.contains('\0')) {
        bytes.replace('\0', "\xE2\x90\x80");
    }
    return QString::fromUtf8(bytes);
}

// Lines the log keeps: older ones leave it. A full log lays out all its lines again whenever
// its first ones go, so each append costs in proportion to this (measured per append: 2000
// lines 17-40 ms, 5000 lines 40-140 ms): enough to scroll back through a build's errors, few
// enough that the editor stays responsive also on a busy machine.
constexpr int kMaximumLogLines = 2000;
// How long output gathers before it goes into the log: one append per interval, not per read.
// The wait after an append is twice as long as the append took, so that input is handled at
// least two thirds of the time.
constexpr int kAppendIntervalMs = 50;
// The longest paragraph of the log. A paragraph is laid out again whenever output is appended to
// it, so a line without line feeds (minified data, a progress bar) is cut into paragraphs of this
// length: each append then costs in proportion to this, not to the length of the line.
constexpr int kLongestParagraph = 4096;
// The most output one append takes: more waits for the next, so that input is handled in between
// however fast a program prints.
constexpr int kLongestAppend = 64 * kLongestParagraph;
constexpr int kLongestAppendIntervalMs = 1000;

} // namespace

class ExternalProcrocessMonitorPrivate
{
public:
    QVBoxLayout *layout = nullptr; // owned by the dialog
    QTextBrowser *log = nullptr; // child of the dialog
    QPushButton *closeButton = nullptr; // child of the dialog, null unless shown
    // Parented to the dialog, deleted through this pointer. What the program starts is in its
    // group: stopping it stops them too.
    std::unique_ptr<ProcessGroupLeader> process;
    bool closeOnSuccessfulFinish = true;
    QByteArray pendingOutput; // the start of a character whose rest has not been read yet
    WaitingOutput waiting { kLongestParagraph }; // output read but not yet in the log
    // Lines of the monitor's own (errors) that come after the waiting output.
    QStringList waitingRichLines;
    QTimer *appendTimer = nullptr; // child of the dialog
    // The line whose line feed has not come yet: the paragraphs it takes at the log's end (none
    // when no line is open), and the length of the last of them. More output goes on it.
    int openLineParagraphs = 0;
    int openLineLength = 0;
    // A carriage return not followed by a line feed: the next text replaces the open line.
    bool returnPending = false;
    // The program's end, told once the log has shown its output.
    std::optional<std::pair<int, QProcess::ExitStatus>> finished;
    // Once the program has ended, its last lines (the error, the end) are shown at once, ahead of
    // output that still waits: that goes in above them, the last linesAhead paragraphs.
    bool aheadOfOutput = false;
    int linesAhead = 0;

    void closeLine()
    {
        openLineParagraphs = 0;
        openLineLength = 0;
        returnPending = false;
    }
    void makeRoom(int paragraphs);
    QTextCursor outputEnd() const;
    void writeOwnLine(const QString &html);
    void writeOutput(QTextCursor &cursor, const QString &text);
    void startLine(QString &batch);
    void clearOpenLine(QTextCursor &cursor);
    bool outputIsIn() const { return waiting.isEmpty() || waiting.onlyReturnWaits(); }
};

// A full log lays out all it holds again each time paragraphs leave it at its top. The paragraphs
// that what still comes pushes out anyway leave at once, in one go, so that the appends after
// it lay out only what they add.
void ExternalProcrocessMonitorPrivate::makeRoom(int paragraphs)
{
    QTextDocument *document = log->document();
    // The last paragraph stays: output may go on on it.
    const int leaving =
            std::min(document->blockCount() + paragraphs - kMaximumLogLines, document->blockCount() - 1 - linesAhead);
    if (leaving <= 0) {
        return;
    }
    QTextCursor cursor(document);
    cursor.setPosition(document->findBlockByNumber(leaving).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QTextCursor ExternalProcrocessMonitorPrivate::outputEnd() const
{
    QTextCursor cursor(log->document());
    if (linesAhead == 0) {
        cursor.movePosition(QTextCursor::End);
    } else {
        const QTextBlock last = log->document()->findBlockByNumber(log->document()->blockCount() - linesAhead - 1);
        cursor.setPosition(last.position() + last.length() - 1);
    }
    return cursor;
}

void ExternalProcrocessMonitorPrivate::writeOwnLine(const QString &html)
{
    log->append(html);
    if (aheadOfOutput) {
        ++linesAhead; // the open line of the output goes on above it
    } else {
        closeLine();
    }
}

// Appends output at the cursor, the end of the output in the log: a paragraph per line, long
// lines cut into paragraphs of kLongestParagraph, and a carriage return going back to the line's
// start as on a terminal. What is written together goes into the document in one insertion.
void ExternalProcrocessMonitorPrivate::writeOutput(QTextCursor &cursor, const QString &text)
{
    QString batch;
    batch.reserve(text.size() + text.size() / kLongestParagraph + 1);
    for (const QChar c : text) {
        if (c == QLatin1Char('\r')) {
            returnPending = openLineParagraphs > 0;
            continue;
        }
        if (c == QLatin1Char('\n')) {
            if (openLineParagraphs == 0) {
                startLine(batch); // an empty line
            }
            closeLine();
            continue;
        }
        if (returnPending) {
            cursor.insertText(std::exchange(batch, {}), QTextCharFormat());
            clearOpenLine(cursor);
        }
        if (openLineParagraphs == 0) {
            startLine(batch);
        } else if (openLineLength >= kLongestParagraph && !c.isLowSurrogate()) {
            batch += QLatin1Char('\n');
            ++openLineParagraphs;
            openLineLength = 0;
        }
        batch += c;
        ++openLineLength;
    }
    cursor.insertText(batch, QTextCharFormat());
}

void ExternalProcrocessMonitorPrivate::startLine(QString &batch)
{
    if (!log->document()->isEmpty() || !batch.isEmpty()) {
        batch += QLatin1Char('\n');
    }
    openLineParagraphs = 1;
    openLineLength = 0;
}

// Empties the open line, down to its first paragraph, which stays open.
void ExternalProcrocessMonitorPrivate::clearOpenLine(QTextCursor &cursor)
{
    QTextDocument *document = log->document();
    // Paragraphs that left the log at its top took the line's start with them.
    const int first = std::max(0, document->blockCount() - linesAhead - openLineParagraphs);
    cursor.setPosition(document->findBlockByNumber(first).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    openLineParagraphs = 1;
    openLineLength = 0;
    returnPending = false;
}

ExternalProcrocessMonitor::ExternalProcrocessMonitor(QWidget *parent, Qt::WindowFlags)
    : QDialog(parent, Qt::Window)
    , d(std::make_unique<ExternalProcrocessMonitorPrivate>())
{
    d->log = new QTextBrowser(this);
    d->log->document()->setUndoRedoEnabled(false);
    d->log->document()->setMaximumBlockCount(kMaximumLogLines);
    d->appendTimer = new QTimer(this);
    d->appendTimer->setSingleShot(true);
    d->appendTimer->setInterval(kAppendIntervalMs);
    connect(d->appendTimer, &QTimer::timeout, this, [this] {
        appendOutput(false);
        settle();
    });
    d->process = ExternalProcess::createGroupLeader(this);

    connect(d->process.get(), &QProcess::errorOccurred, this, &ExternalProcrocessMonitor::onErrorOccurred);
    connect(d->process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ExternalProcrocessMonitor::onFinished);
    connect(d->process.get(), &QProcess::readyReadStandardError, this,
            &ExternalProcrocessMonitor::onReadyReadStandardError);
    connect(d->process.get(), &QProcess::readyReadStandardOutput, this,
            &ExternalProcrocessMonitor::onReadyReadStandardOutput);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ExternalProcrocessMonitor::syncStop);

    d->layout = new QVBoxLayout(this);
    d->layout->addWidget(d->log);
    resize(640, 480);

    d->process->setProcessChannelMode(QProcess::MergedChannels);
}

ExternalProcrocessMonitor::~ExternalProcrocessMonitor()
{
    // The process signals a crash while it is destroyed: nothing of the dialog may hear it.
    d->process->disconnect(this);
}

bool ExternalProcrocessMonitor::start(
        const QString &program, const QList<QString> &arguments, const QString &workingDirectory)
{
    if (program.isEmpty()) {
        return false;
    }
    prepare(program, arguments, workingDirectory);
    show();
    d->process->start(program, arguments, QIODevice::ReadWrite);
    return true;
}

void ExternalProcrocessMonitor::setCloseOnSuccessfulFinish(bool close)
{
    d->closeOnSuccessfulFinish = close;
}

int ExternalProcrocessMonitor::waitingOutputLength() const
{
    return d->waiting.size();
}

void ExternalProcrocessMonitor::showCloseButton(bool show)
{
    if (show) {
        if (d->closeButton) {
            return;
        }
        d->closeButton = new QPushButton(tr("Close"), this);
        connect(d->closeButton, &QPushButton::clicked, this, &QDialog::close);
        d->layout->addWidget(d->closeButton);
    } else {
        delete d->closeButton;
        d->closeButton = nullptr;
    }
}

bool ExternalProcrocessMonitor::executeBlocking(
        const QString &program, const QList<QString> &arguments, const QString &workingDirectory, QWidget *parent)
{
    if (program.isEmpty()) {
        return false;
    }

    auto monitor = new ExternalProcrocessMonitor(parent);
    monitor->setCloseOnSuccessfulFinish(false);
    monitor->showCloseButton(true);
    monitor->prepare(program, arguments, workingDirectory);
    monitor->d->process->start(program, arguments, QIODevice::ReadWrite);
    const QPointer<ExternalProcrocessMonitor> alive(monitor);
    monitor->exec();
    if (!alive) {
        return false; // gone with its parent, which ended the program
    }

    const QProcess *process = monitor->d->process.get();
    const bool succeeded = process->error() != QProcess::FailedToStart && process->state() == QProcess::NotRunning
            && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    // A monitor without parent is freed by the event loop; one with a parent at the latest with it.
    monitor->deleteLater();
    return succeeded;
}

void ExternalProcrocessMonitor::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ExternalProcrocessMonitor::reject()
{
    if (mayClose()) {
        QDialog::reject();
    }
}

// Asks before a running program is left behind; after "Kill" it is stopped with all it started.
bool ExternalProcrocessMonitor::mayClose()
{
    // A program that is still starting runs as soon as it has started.
    if (d->process->state() == QProcess::NotRunning) {
        return true;
    }
    // On the heap: a box on the stack would be deleted a second time if the window went while it
    // waits (its owner deleted); the window's going has then ended the program.
    const QPointer<QMessageBox> question = new QMessageBox(QMessageBox::Question, tr("Closing"),
            tr("The process %1 [%2] is still running.").arg(d->process->program()).arg(d->process->processId()),
            QMessageBox::NoButton, this);
    question->setTextFormat(Qt::PlainText);
    QPushButton *kill = question->addButton(tr("Kill"), QMessageBox::AcceptRole);
    question->addButton(tr("Cancel closing"), QMessageBox::RejectRole);
    question->setDefaultButton(kill);
    question->exec();
    if (!question) {
        return false;
    }
    const bool killChosen = question->clickedButton() == kill;
    delete question;
    if (!killChosen) {
        return false;
    }
    syncStop();
    return true;
}

void ExternalProcrocessMonitor::onErrorOccurred(QProcess::ProcessError error)
{
    appendRichLine(
            tr("<b>ERR:</b> %1 - %2").arg(static_cast<int>(error)).arg(d->process->errorString().toHtmlEscaped()));
}

void ExternalProcrocessMonitor::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!d->pendingOutput.isEmpty()) {
        queueOutput(decodeOutput(std::exchange(d->pendingOutput, {})));
    }
    d->finished = std::make_pair(exitCode, exitStatus);
    settle();
}

void ExternalProcrocessMonitor::finishRun()
{
    const auto [exitCode, exitStatus] = *std::exchange(d->finished, std::nullopt);
    if (d->closeOnSuccessfulFinish && exitStatus == QProcess::NormalExit && exitCode == 0) {
        close();
        return;
    }
    appendRichLine(tr("<b>Exit:</b> %1 - %2")
                    .arg(exitCode)
                    .arg(exitStatus == QProcess::NormalExit ? tr("Normal") : tr("Crash")));
}

void ExternalProcrocessMonitor::onReadyReadStandardError()
{
    queueOutput(QStringLiteral("ERR: ") + decodeOutput(d->process->readAllStandardError()));
}

void ExternalProcrocessMonitor::onReadyReadStandardOutput()
{
    // A read may end inside a character; its start waits for the rest.
    const QByteArray bytes = d->pendingOutput + d->process->readAllStandardOutput();
    const int complete = completeUtf8Length(bytes);
    d->pendingOutput = bytes.mid(complete);
    if (complete > 0) {
        queueOutput(decodeOutput(bytes.left(complete)));
    }
}

void ExternalProcrocessMonitor::syncStop()
{
    if (d->process->state() == QProcess::NotRunning) {
        return;
    }
    d->process->stopAll();
    d->process->waitForFinished(30000);
}

void ExternalProcrocessMonitor::prepare(
        const QString &program, const QList<QString> &arguments, const QString &workingDirectory)
{
    if (!workingDirectory.isEmpty()) {
        d->process->setWorkingDirectory(workingDirectory);
    }
    const QStringList argumentList(arguments);
    appendRichLine(tr("<b>Starting</b> %1 %2\nin %3")
                    .arg(program.toHtmlEscaped(), argumentList.join(QLatin1Char(' ')).toHtmlEscaped(),
                            QDir(d->process->workingDirectory()).absolutePath().toHtmlEscaped()));
    setWindowTitle(program);
}

void ExternalProcrocessMonitor::queueOutput(const QString &text)
{
    if (d->waiting.append(text, kMaximumLogLines)) {
        d->closeLine(); // the rest of the open line went with the oldest output
    }
    if (!d->appendTimer->isActive()) {
        d->appendTimer->start();
    }
}

// One slice of the waiting output into the log: however much waits, each turn of the event loop
// appends at most this much, so that input is handled in between.
void ExternalProcrocessMonitor::appendOutput(bool final)
{
    d->appendTimer->stop();
    const int coming = d->waiting.paragraphCount() + d->waitingRichLines.size() + (d->finished ? 1 : 0);
    QString plain = d->waiting.take(kLongestAppend, final);
    if (!plain.isEmpty()) {
        d->makeRoom(coming);
        // Inserted as plain text: rich text would read the output as markup and collapse its
        // white space (indentation, tabs, runs of spaces). A paragraph ends only at a line feed,
        // wherever the reads split the output.
        if (plain.contains(QLatin1Char('\r'))) {
            plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        }
        QElapsedTimer took;
        took.start();
        QScrollBar *scrollBar = d->log->verticalScrollBar();
        const bool atBottom = scrollBar->value() == scrollBar->maximum();
        QTextCursor cursor = d->outputEnd();
        d->writeOutput(cursor, plain);
        if (atBottom) {
            scrollBar->setValue(scrollBar->maximum());
        }
        // Once the program has ended, nothing more comes: the rest goes in turn by turn.
        d->appendTimer->setInterval(d->finished || d->aheadOfOutput
                        ? 0
                        : std::clamp(
                                  static_cast<int>(2 * took.elapsed()), kAppendIntervalMs, kLongestAppendIntervalMs));
    }
    if (!final && !d->outputIsIn()) {
        d->appendTimer->start();
    }
}

// What waits for the output to be in the log (lines of the monitor's own) comes once it is; until
// then the append timer brings the output in. Once the program has ended, nothing more comes:
// its end is shown at once, and what still waits goes in above it, a slice per turn.
void ExternalProcrocessMonitor::settle()
{
    if (d->waitingRichLines.isEmpty() && !d->finished && !d->aheadOfOutput) {
        return;
    }
    if (d->outputIsIn()) {
        appendOutput(true); // a carriage return that waited for its line feed
        if (std::exchange(d->aheadOfOutput, false)) {
            d->linesAhead = 0;
            d->closeLine();
        }
    } else if (d->finished) {
        d->aheadOfOutput = true;
        d->appendTimer->setInterval(0);
        if (!d->appendTimer->isActive()) {
            d->appendTimer->start();
        }
    } else if (!d->aheadOfOutput) {
        if (!d->appendTimer->isActive()) {
            d->appendTimer->start();
        }
        return;
    }
    const QStringList lines = std::exchange(d->waitingRichLines, {});
    d->makeRoom(lines.size() + (d->finished ? 1 : 0));
    for (const QString &html : lines) {
        d->writeOwnLine(html);
    }
    if (d->finished) {
        finishRun();
    }
}

void ExternalProcrocessMonitor::appendRichLine(const QString &html)
{
    d->waitingRichLines.append(html);
    settle();
}

} // namespace shared
