#pragma once

#include <QProcess>

namespace shared {

/*!
 * A process that leads a process group of its own: whatever the program starts (a script's
 * compiler, a command in the background) joins the group, and killGroup() ends them all, as
 * Ctrl+C in a terminal ends a command with what it started. A program that leaves the group on
 * purpose (a daemon) is not reached.
 *
 * QProcess::kill() is not virtual: callers that stop the program call killGroup(). Destroying a
 * process that still runs kills its group too.
 */
class ProcessGroupLeader : public QProcess
{
    Q_OBJECT
public:
    explicit ProcessGroupLeader(QObject *parent = nullptr);
    ~ProcessGroupLeader() override;

    // Kills every process of the group, the program included; nothing when it does not run.
    void killGroup();

protected:
    // Runs in the child between fork and exec.
    void setupChildProcess() override;
};

} // namespace shared
