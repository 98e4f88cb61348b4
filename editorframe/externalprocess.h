#pragma once

#include <QList>
#include <QProcess>
#include <QString>

#include <memory>

namespace shared {

class ProcessGroupLeader;

/*!
 * Makes the process object of every program an editor starts. The editor's launcher keeps the
 * user's own values of a few variables under "_ORIGINAL_<name>"; children get those values back.
 */
class ExternalProcess
{
public:
    ExternalProcess() = delete;

    // A process that is not started yet, with the restored environment; the caller owns it.
    static std::unique_ptr<QProcess> create(QObject *parent = nullptr);
    // The same, for a program whose stop must also stop what it starts: it leads a process
    // group of its own. The caller owns it.
    static std::unique_ptr<ProcessGroupLeader> createGroupLeader(QObject *parent = nullptr);

    // Runs program to its end, its output going straight to ours and its input closed at once.
    // Returns the exit code, -1 after a crash or kill, -2 when it did not start or finish.
    static int executeBlocking(const QString &program, const QList<QString> &arguments);
};

} // namespace shared
