#pragma once

#include <QProcess>

namespace shared {

/*!
 * A process that leads a process group of its own: whatever the program starts (a script's
 * compiler, a command in the background) joins the group, as in a terminal.
 *
 * stopAll() asks the group to end (SIGTERM), as Ctrl+C in a terminal would, so that a build
 * tool ends its own jobs; after a grace time it kills whatever still descends from the program,
 * also in process groups or sessions of their own (a build tool's jobs, a command under setsid).
 * A process that had left the program's tree before (re-parented to the system, as a daemon
 * does) is not reached.
 *
 * QProcess::kill() is not virtual: callers that stop the program call stopAll(). Destroying a
 * process that still runs stops it so too.
 */
class ProcessGroupLeader : public QProcess
{
    Q_OBJECT
public:
    explicit ProcessGroupLeader(QObject *parent = nullptr);
    ~ProcessGroupLeader() override;

    // Ends the program and all it started; nothing when it does not run. Blocks up to the grace
    // time and does not wait for the program's end after the kill: callers wait as they need.
    void stopAll();

protected:
    // Runs in the child between fork and exec.
    void setupChildProcess() override;
};

} // namespace shared
