#include "editorframe/processgroupleader.h"

#include "editorframe/descendanttracker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace shared {

namespace {

// How long the program and what it started have to end after they are asked to, in ms.
constexpr qint64 kGraceMs = 2000;
// How often the process table is read meanwhile: a process that loses its parent is still
// known if it was seen before that.
constexpr int kWatchIntervalMs = 50;

} // namespace

ProcessGroupLeader::ProcessGroupLeader(QObject *parent)
    : QProcess(parent)
{
}

ProcessGroupLeader::~ProcessGroupLeader()
{
    if (state() != NotRunning) {
        stopAll();
        waitForFinished();
    }
}

void ProcessGroupLeader::stopAll()
{
    const qint64 leader = processId();
    if (state() == NotRunning || leader <= 1 || leader == QCoreApplication::applicationPid()) {
        return;
    }
    // Seen before the request: what it orphans is still known afterwards.
    DescendantTracker descendants(leader);
    descendants.update();
    // The group carries the program's id, which is not given to another process before this
    // one has waited for the program. Right after the start the child may not have made the
    // group yet: then the program alone is asked.
    if (::kill(-pid_t(leader), SIGTERM) != 0) {
        ::kill(pid_t(leader), SIGTERM);
    }

    // Once the program and all it started have ended, nothing is left to wait for.
    QElapsedTimer waited;
    waited.start();
    for (qint64 left = kGraceMs; left > 0; left = kGraceMs - waited.elapsed()) {
        const int slice = int(std::min<qint64>(left, kWatchIntervalMs));
        if (state() != NotRunning) {
            waitForFinished(slice);
        } else {
            QThread::msleep(ulong(slice));
        }
        descendants.update();
        if (state() == NotRunning && !descendants.anyLeft()) {
            return;
        }
    }
    descendants.killAll();
    if (state() != NotRunning) {
        ::kill(-pid_t(leader), SIGKILL);
        kill();
    }
}

void ProcessGroupLeader::setupChildProcess()
{
    ::setpgid(0, 0);
}

} // namespace shared
