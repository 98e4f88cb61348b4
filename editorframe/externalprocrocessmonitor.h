#pragma once

#include <QDialog>
#include <QList>
#include <QProcess>
#include <QString>

#include <memory>

class QCloseEvent;

namespace shared {

class ExternalProcrocessMonitorPrivate;

/*!
 * A window that runs one program and logs its output and end. Closing it while the program runs
 * asks whether to kill it; the program is killed when the application quits. Killed, it takes
 * along what it started (its process group).
 */
class ExternalProcrocessMonitor : public QDialog
{
    Q_OBJECT
public:
    // Always a top-level window; flags is not used.
    explicit ExternalProcrocessMonitor(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~ExternalProcrocessMonitor() override;

    // Shows the dialog (non-modal) and starts program; false, with nothing done, for no program.
    bool start(const QString &program, const QList<QString> &arguments, const QString &workingDirectory = {});

    // Whether a normal end with exit code 0 closes the dialog (true by default).
    void setCloseOnSuccessfulFinish(bool close);
    // Characters read from the program and not yet in the log.
    int waitingOutputLength() const;
    void showCloseButton(bool show);

    // Runs program in a modal monitor until the user closes it. True when the program ended
    // normally with exit code 0; false when it did not or when no program is given.
    static bool executeBlocking(const QString &program, const QList<QString> &arguments,
            const QString &workingDirectory = {}, QWidget *parent = nullptr);

public Q_SLOTS:
    // Escape leaves the dialog this way without a close event: it asks the same question.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onErrorOccurred(QProcess::ProcessError error);
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onReadyReadStandardError();
    void onReadyReadStandardOutput();
    void syncStop();

private:
    bool mayClose();
    void prepare(const QString &program, const QList<QString> &arguments, const QString &workingDirectory);
    // Output waits briefly and goes into the log in one piece with whatever follows it.
    void queueOutput(const QString &text);
    // final: also a carriage return that may be the first half of a line end.
    void appendOutput(bool final);
    void settle();
    void finishRun();
    // After the output that waits.
    void appendRichLine(const QString &html);

    std::unique_ptr<ExternalProcrocessMonitorPrivate> const d;
};

} // namespace shared
