#include "editorframe/externalprocrocessmonitor.h"

#include "editorframe/externalprocess.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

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

} // namespace

class ExternalProcrocessMonitorPrivate
{
public:
    QVBoxLayout *layout = nullptr; // owned by the dialog
    QTextBrowser *log = nullptr; // child of the dialog
    QPushButton *closeButton = nullptr; // child of the dialog, null unless shown
    std::unique_ptr<QProcess> process; // parented to the dialog, deleted through this pointer
    bool closeOnSuccessfulFinish = true;
    QByteArray pendingOutput; // the start of a character whose rest has not been read yet
};

ExternalProcrocessMonitor::ExternalProcrocessMonitor(QWidget *parent, Qt::WindowFlags)
    : QDialog(parent, Qt::Window)
    , d(std::make_unique<ExternalProcrocessMonitorPrivate>())
{
    d->log = new QTextBrowser(this);
    d->process = ExternalProcess::create(this);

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
    monitor->exec();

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

// Asks before a running program is left behind; after "Kill" it is stopped.
bool ExternalProcrocessMonitor::mayClose()
{
    if (d->process->state() != QProcess::Running) {
        return true;
    }
    QMessageBox question(QMessageBox::Question, tr("Closing"),
            tr("The process %1 [%2] is still running.").arg(d->process->program()).arg(d->process->processId()),
            QMessageBox::NoButton, this);
    question.setTextFormat(Qt::PlainText);
    QPushButton *kill = question.addButton(tr("Kill"), QMessageBox::AcceptRole);
    question.addButton(tr("Cancel closing"), QMessageBox::RejectRole);
    question.setDefaultButton(kill);
    question.exec();
    if (question.clickedButton() != kill) {
        return false;
    }
    syncStop();
    return true;
}

void ExternalProcrocessMonitor::onErrorOccurred(QProcess::ProcessError error)
{
    d->log->append(
            tr("<b>ERR:</b> %1 - %2").arg(static_cast<int>(error)).arg(d->process->errorString().toHtmlEscaped()));
}

void ExternalProcrocessMonitor::onFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!d->pendingOutput.isEmpty()) {
        appendPlainText(QString::fromUtf8(std::exchange(d->pendingOutput, {})));
    }
    if (d->closeOnSuccessfulFinish && exitStatus == QProcess::NormalExit && exitCode == 0) {
        close();
        return;
    }
    d->log->append(tr("<b>Exit:</b> %1 - %2")
                    .arg(exitCode)
                    .arg(exitStatus == QProcess::NormalExit ? tr("Normal") : tr("Crash")));
}

void ExternalProcrocessMonitor::onReadyReadStandardError()
{
    appendPlainText(QStringLiteral("ERR: ") + QString::fromUtf8(d->process->readAllStandardError()));
}

void ExternalProcrocessMonitor::onReadyReadStandardOutput()
{
    // A read may end inside a character; its start waits for the rest.
    const QByteArray bytes = d->pendingOutput + d->process->readAllStandardOutput();
    const int complete = completeUtf8Length(bytes);
    d->pendingOutput = bytes.mid(complete);
    if (complete > 0) {
        appendPlainText(QString::fromUtf8(bytes.left(complete)));
    }
}

void ExternalProcrocessMonitor::syncStop()
{
    if (d->process->state() != QProcess::Running) {
        return;
    }
    d->process->kill();
    d->process->waitForFinished(30000);
}

void ExternalProcrocessMonitor::prepare(
        const QString &program, const QList<QString> &arguments, const QString &workingDirectory)
{
    if (!workingDirectory.isEmpty()) {
        d->process->setWorkingDirectory(workingDirectory);
    }
    const QStringList argumentList(arguments);
    d->log->append(tr("<b>Starting</b> %1 %2\nin %3")
                    .arg(program.toHtmlEscaped(), argumentList.join(QLatin1Char(' ')).toHtmlEscaped(),
                            QDir(d->process->workingDirectory()).absolutePath().toHtmlEscaped()));
    setWindowTitle(program);
}

void ExternalProcrocessMonitor::appendPlainText(const QString &text)
{
    // Inserted as plain text in a paragraph of its own: rich text would read the output as
    // markup and collapse its white space (indentation, tabs, runs of spaces).
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (plain.endsWith(QLatin1Char('\n'))) {
        plain.chop(1);
    }
    QScrollBar *scrollBar = d->log->verticalScrollBar();
    const bool atBottom = scrollBar->value() == scrollBar->maximum();
    QTextCursor cursor(d->log->document());
    cursor.movePosition(QTextCursor::End);
    if (!d->log->document()->isEmpty()) {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    cursor.insertText(plain, QTextCharFormat());
    if (atBottom) {
        scrollBar->setValue(scrollBar->maximum());
    }
}

} // namespace shared
