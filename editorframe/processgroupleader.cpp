#include "editorframe/processgroupleader.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace shared {

ProcessGroupLeader::ProcessGroupLeader(QObject *parent)
    : QProcess(parent)
{
}

ProcessGroupLeader::~ProcessGroupLeader()
{
    if (state() != NotRunning) {
        killGroup();
        waitForFinished();
    }
}

void ProcessGroupLeader::killGroup()
{
    const qint64 leader = processId();
    if (state() == NotRunning || leader <= 0) {
        return;
    }
    // The group carries the program's id. Right after the start the child may not have made
    // it yet: the program itself is killed below in any case.
    ::kill(-pid_t(leader), SIGKILL);
    kill();
}

void ProcessGroupLeader::setupChildProcess()
{
    ::setpgid(0, 0);
}

} // namespace shared
