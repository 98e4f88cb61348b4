#include "editorframe/externalprocess.h"

#include "editorframe/processgroupleader.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace shared {

namespace {

QProcessEnvironment restoredEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList restoredNames { QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("XDG_DATA_HOME"),
        QStringLiteral("GSETTINGS_SCHEMA_DIR") };
    for (const QString &name : restoredNames) {
        const QString savedName = QStringLiteral("_ORIGINAL_%1").arg(name);
        if (!environment.contains(savedName)) {
            continue;
        }
        const QString saved = environment.value(savedName);
        if (saved.isEmpty()) {
            // The user had no such variable: the child must not see the launcher's.
            environment.remove(name);
        } else {
            environment.insert(name, saved);
        }
    }
    return environment;
}

QProcessEnvironment childEnvironment()
{
    // Read once per editor process; the editor's own environment does not change later.
    static QProcessEnvironment environment;
    if (environment.isEmpty()) {
        environment = restoredEnvironment();
    }
    return environment;
}

} // namespace

std::unique_ptr<QProcess> ExternalProcess::create(QObject *parent)
{
    auto process = std::make_unique<QProcess>(parent);
    process->setProcessEnvironment(childEnvironment());
    return process;
}

std::unique_ptr<ProcessGroupLeader> ExternalProcess::createGroupLeader(QObject *parent)
{
    auto process = std::make_unique<ProcessGroupLeader>(parent);
    process->setProcessEnvironment(childEnvironment());
    return process;
}

int ExternalProcess::executeBlocking(const QString &program, const QList<QString> &arguments)
{
    const std::unique_ptr<QProcess> process = create();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments, QIODevice::ReadWrite);
    // Nobody writes to the child: one that reads its input gets end-of-file instead of waiting.
    process->closeWriteChannel();

    if (!process->waitForFinished(-1) || process->error() == QProcess::FailedToStart) {
        return -2;
    }
    if (process->exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return process->exitCode();
}

} // namespace shared
