#pragma once

// Runs the current test binary again as a child process with a home folder of its own, for
// cases that depend on what a process does at its first use of a process-wide service.

#include "testhome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace testsupport {

inline const char *childSwitch()
{
    return "--child";
}

struct ChildResult {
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
    for (const QString &name : xdgFolderVariables()) {
        env.remove(name);
    }

    QProcess process;
    process.setProcessEnvironment(env);
    process.start(
            QCoreApplication::applicationFilePath(), QStringList { QString::fromLatin1(childSwitch()) } + arguments);

    ChildResult result;
    result.started = process.waitForStarted() && process.waitForFinished(60000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The main of a test that re-runs itself: a child run does one case, any other run the tests.
template<typename Test, typename Application = QCoreApplication>
int testMainWithChildCases(int argc, char *argv[], int (*runChildCase)(const QStringList &arguments))
{
    Application app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], childSwitch()) == 0) {
        return runChildCase(app.arguments().mid(2));
    }
    Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

} // namespace testsupport
