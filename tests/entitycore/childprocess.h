#pragma once

// Runs the current test binary again as a child process with a home folder of its own, for
// cases that depend on what a process does at its first use of a process-wide service.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

inline const char *childSwitch()
{
    return "--child";
}

struct ChildResult
{
    bool started = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The child sees HOME = home and none of the XDG folder variables, so the platform's folders
// are the defaults under that home.
inline ChildResult runChild(const QString &home, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_DIRS",
                 "XDG_DATA_DIRS" }) {
        env.remove(QString::fromLatin1(name));
    }

    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(),
            QStringList { QString::fromLatin1(childSwitch()) } + arguments);

    ChildResult result;
    result.started = process.waitForStarted() && process.waitForFinished(60000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Keeps tests that run in-process away from the real home folder.
inline void useHomeFolder(const QString &home)
{
    qputenv("HOME", home.toUtf8());
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_DIRS",
                 "XDG_DATA_DIRS" }) {
        qunsetenv(name);
    }
}

} // namespace testsupport
