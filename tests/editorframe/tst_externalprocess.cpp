/*
 * Checks which environment ExternalProcess gives the programs it starts, and what its blocking run
 * reports. Except for createdProcess, the tests hand a case and its arguments to
 * testsupport::runChild, and runChildCase carries that case out. There the environment is changed
 * freely, ExternalProcess starts the helper program, and the findings are printed as lines of
 * text. The test then compares those lines, in order, with the expected ones of its data row.
 * Three processes are thus involved: the test, the child case and the helper.
 */
#include "childprocess.h"
#include "editorframe/externalprocess.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using shared::ExternalProcess;

namespace {

// The order counts: environment() asks for these names first and compares the answers line by
// line, so a change here moves the lines expected in the rows.
const QStringList restoredNames { QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("XDG_DATA_HOME"),
    QStringLiteral("GSETTINGS_SCHEMA_DIR") };

QStringList savedNames()
{
    QStringList names;
    for (const QString &name : restoredNames) {
        names << QStringLiteral("_ORIGINAL_") + name;
    }
    return names;
}

// "NAME=value" sets a variable of this process, "-NAME" removes it.
void applySettings(const QStringList &settings)
{
    // Settings apply in order, so a later one for the same name wins. A row relies on this when it
    // appends its own settings to the launcher's.
    for (const QString &setting : settings) {
        if (setting.startsWith(QLatin1Char('-'))) {
            qunsetenv(qPrintable(setting.mid(1)));
        } else {
            // Only the first '=' separates, so a value may hold more of them. "NAME=" gives an
            // empty value, which is not the same as "-NAME". A setting must have an '=' or a
            // leading '-': without either, indexOf gives -1 and the whole text becomes both name
            // and value.
            const int equals = setting.indexOf(QLatin1Char('='));
            qputenv(qPrintable(setting.left(equals)), setting.mid(equals + 1).toUtf8());
        }
    }
}

// Prints, for each name, what a child started through ExternalProcess sees.
QString childView(const QStringList &names)
{
    const std::unique_ptr<QProcess> process = ExternalProcess::create();
    QStringList arguments;
    // Each name becomes a pair of arguments, so two names give: env A env B. The helper answers in
    // the same order, one line per name, "NAME=value" or "NAME unset".
    for (const QString &name : names) {
        arguments << QStringLiteral("env") << name;
    }
    process->start(QStringLiteral(CHILD_HELPER), arguments);
    // The result is not looked at: if the helper fails to start or takes over 30 seconds, the
    // output is short or empty and the comparison in the test fails.
    process->waitForFinished(30000);
    return QString::fromUtf8(process->readAllStandardOutput());
}

// Flushes at once, so that the text does not stay in this process's buffer while a child writes
// directly to the same output.
void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Child cases, each in a process of its own because the environment is read once per process:
//   environment SETTINGS... -- NAMES...    the child's view of NAMES after SETTINGS
//   cached SETTINGS... -- LATER... -- NAMES...
//   blocking ARGUMENTS...                  executeBlocking of the helper, then "result=<code>"
int runChildCase(const QStringList &arguments)
{
    const QString kind = arguments.value(0);
    QStringList rest = arguments.mid(1);
    // Takes the arguments up to the next "--" and drops that separator from rest. With "A=1 -B --
    // C" it returns "A=1 -B" and leaves "C". Without a separator, mid(0, -1) returns everything
    // and rest becomes empty.
    const auto takeUntilSeparator = [&rest] {
        const int separator = rest.indexOf(QStringLiteral("--"));
        const QStringList taken = rest.mid(0, separator);
        rest = separator < 0 ? QStringList() : rest.mid(separator + 1);
        return taken;
    };

    if (kind == QLatin1String("environment") || kind == QLatin1String("cached")) {
        // Saved names that the test run itself inherited would be restored too and change the
        // result. They go before the settings are applied, since those may set them again.
        for (const QString &name : savedNames()) {
            qunsetenv(qPrintable(name));
        }
        applySettings(takeUntilSeparator());
        // The first create() in this process, so the environment is read here: after the first
        // settings, before the later ones of "cached". The two are equal when nothing had to be
        // restored.
        const bool equalsOwn =
                ExternalProcess::create()->processEnvironment() == QProcessEnvironment::systemEnvironment();
        if (kind == QLatin1String("cached")) {
            applySettings(takeUntilSeparator());
        }
        print(childView(rest));
        print(equalsOwn ? QStringLiteral("same as own\n") : QStringLiteral("differs from own\n"));
        return 0;
    }
    if (kind == QLatin1String("blocking")) {
        // The helper's exit code travels as printed text. This process still returns 0, so that a
        // failing helper can be told from a failing child case.
        const int result = ExternalProcess::executeBlocking(rest.value(0), rest.mid(1));
        print(QStringLiteral("result=%1\n").arg(result));
        return 0;
    }
    // An unknown or absent kind must not look like success, because the tests require exit code 0.
    return 100;
}

} // namespace

class tst_ExternalProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void environment_data();
    void environment();
    void environmentReadOnce();
    void createdProcess();
    void executeBlocking_data();
    void executeBlocking();

private:
    // Passed to each runChild call, and also the folder in which executeBlocking_data names a
    // program that does not exist.
    QTemporaryDir m_home;
};

void tst_ExternalProcess::initTestCase()
{
    // A failure here makes Qt Test skip the remaining tests, which all run after it.
    QVERIFY(m_home.isValid());
}

// Each expected list has six lines: the three restored names, two of the saved names, then whether
// the environment equals the child case's own. Saved variables are not removed when their values
// are restored, so the helper sees them as well.
void tst_ExternalProcess::environment_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QStringList>("expected");

    const QStringList launcherValues { QStringLiteral("LD_LIBRARY_PATH=/launcher/lib"),
        QStringLiteral("XDG_DATA_HOME=/launcher/share"), QStringLiteral("GSETTINGS_SCHEMA_DIR=/launcher/schemas") };

    QTest::newRow("saved library path wins over the launcher's")
            << (launcherValues + QStringList { QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH=/user/lib") })
            << QStringList { QStringLiteral("LD_LIBRARY_PATH=/user/lib"),
                   QStringLiteral("XDG_DATA_HOME=/launcher/share"),
                   QStringLiteral("GSETTINGS_SCHEMA_DIR=/launcher/schemas"),
                   QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH=/user/lib"),
                   QStringLiteral("_ORIGINAL_XDG_DATA_HOME unset"), QStringLiteral("differs from own") };
    QTest::newRow("saved value given where the launcher has none")
            << QStringList { QStringLiteral("-LD_LIBRARY_PATH"), QStringLiteral("-XDG_DATA_HOME"),
                   QStringLiteral("_ORIGINAL_XDG_DATA_HOME=/user/share"), QStringLiteral("-GSETTINGS_SCHEMA_DIR") }
            << QStringList { QStringLiteral("LD_LIBRARY_PATH unset"), QStringLiteral("XDG_DATA_HOME=/user/share"),
                   QStringLiteral("GSETTINGS_SCHEMA_DIR unset"), QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH unset"),
                   QStringLiteral("_ORIGINAL_XDG_DATA_HOME=/user/share"), QStringLiteral("differs from own") };
    // Saved but empty means that the user had no such variable: the helper sees XDG_DATA_HOME
    // unset, not empty, while the saved name itself stays set to nothing.
    QTest::newRow("empty saved value removes the variable")
            << (launcherValues + QStringList { QStringLiteral("_ORIGINAL_XDG_DATA_HOME=") })
            << QStringList { QStringLiteral("LD_LIBRARY_PATH=/launcher/lib"), QStringLiteral("XDG_DATA_HOME unset"),
                   QStringLiteral("GSETTINGS_SCHEMA_DIR=/launcher/schemas"),
                   QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH unset"), QStringLiteral("_ORIGINAL_XDG_DATA_HOME="),
                   QStringLiteral("differs from own") };
    // The saved GSETTINGS_SCHEMA_DIR is not among the names asked for. Its effect shows only in
    // the third line, where the launcher's value is gone.
    QTest::newRow("all three saved") << (launcherValues
            + QStringList { QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH=/user/lib"),
                    QStringLiteral("_ORIGINAL_XDG_DATA_HOME=/user/share"),
                    QStringLiteral("_ORIGINAL_GSETTINGS_SCHEMA_DIR=") })
                                     << QStringList { QStringLiteral("LD_LIBRARY_PATH=/user/lib"),
                                            QStringLiteral("XDG_DATA_HOME=/user/share"),
                                            QStringLiteral("GSETTINGS_SCHEMA_DIR unset"),
                                            QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH=/user/lib"),
                                            QStringLiteral("_ORIGINAL_XDG_DATA_HOME=/user/share"),
                                            QStringLiteral("differs from own") };
    QTest::newRow("nothing saved") << launcherValues
                                   << QStringList { QStringLiteral("LD_LIBRARY_PATH=/launcher/lib"),
                                          QStringLiteral("XDG_DATA_HOME=/launcher/share"),
                                          QStringLiteral("GSETTINGS_SCHEMA_DIR=/launcher/schemas"),
                                          QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH unset"),
                                          QStringLiteral("_ORIGINAL_XDG_DATA_HOME unset"),
                                          QStringLiteral("same as own") };
    // The lower-case prefix makes it an ordinary variable, so nothing is restored and the
    // environment stays the same as the process's own.
    QTest::newRow("saved names are case-sensitive")
            << (launcherValues + QStringList { QStringLiteral("_original_LD_LIBRARY_PATH=/user/lib") })
            << QStringList { QStringLiteral("LD_LIBRARY_PATH=/launcher/lib"),
                   QStringLiteral("XDG_DATA_HOME=/launcher/share"),
                   QStringLiteral("GSETTINGS_SCHEMA_DIR=/launcher/schemas"),
                   QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH unset"), QStringLiteral("_ORIGINAL_XDG_DATA_HOME unset"),
                   QStringLiteral("same as own") };
}

void tst_ExternalProcess::environment()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, expected);

    const QStringList shown = restoredNames
            + QStringList { QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH"), QStringLiteral("_ORIGINAL_XDG_DATA_HOME") };
    const testsupport::ChildResult child = testsupport::runChild(m_home.path(),
            QStringList { QStringLiteral("environment") } + settings + QStringList { QStringLiteral("--") } + shown);
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    // The output ends with a line feed, which would give an empty last part. A variable with an
    // empty value is not lost, as its line still holds "NAME=".
    QCOMPARE(child.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

// Changes of the editor's environment after the first process do not reach later children.
void tst_ExternalProcess::environmentReadOnce()
{
    // The first setting is in place when create() reads the environment, the two after the first
    // "--" come later. One changes a known variable, the other adds a new one, and neither may
    // show.
    const testsupport::ChildResult child = testsupport::runChild(m_home.path(),
            { QStringLiteral("cached"), QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH=/first/lib"), QStringLiteral("--"),
                    QStringLiteral("_ORIGINAL_LD_LIBRARY_PATH=/second/lib"), QStringLiteral("VELMORA_LATER=1"),
                    QStringLiteral("--"), QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral("VELMORA_LATER") });
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    QCOMPARE(child.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList { QStringLiteral("LD_LIBRARY_PATH=/first/lib"), QStringLiteral("VELMORA_LATER unset"),
                    QStringLiteral("differs from own") }));
}

void tst_ExternalProcess::createdProcess()
{
    // Must be declared before the process: locals are destroyed in reverse order, so the
    // unique_ptr deletes the process first and it leaves its parent. The other way round, the
    // owner would delete it and the unique_ptr would do so again.
    QObject owner;
    std::unique_ptr<QProcess> process = ExternalProcess::create(&owner);
    QCOMPARE(process->parent(), &owner);
    QCOMPARE(process->state(), QProcess::NotRunning);
    // QProcess reports an empty environment when none was set on it, so this shows that create()
    // has set one.
    QVERIFY(!process->processEnvironment().isEmpty());
}

// Results below zero stand for runs without an exit code: -2 when the program could not be
// started, -1 when it crashed.
void tst_ExternalProcess::executeBlocking_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("expectedOut");
    QTest::addColumn<QString>("expectedErr");

    const QString helper = QStringLiteral(CHILD_HELPER);
    QTest::newRow("exit code 0") << QStringList { helper } << QStringLiteral("result=0\n") << QString();
    QTest::newRow("exit code 3") << QStringList { helper, QStringLiteral("exit"), QStringLiteral("3") }
                                 << QStringLiteral("result=3\n") << QString();
    QTest::newRow("missing program") << QStringList { m_home.filePath(QStringLiteral("no-such-program")) }
                                     << QStringLiteral("result=-2\n") << QString();
    QTest::newRow("crash") << QStringList { helper, QStringLiteral("crash") } << QStringLiteral("result=-1\n")
                           << QString();
    // The helper's text comes before "result=1", which is printed only after executeBlocking has
    // returned. The two streams are compared separately, so text on the wrong one fails the row.
    QTest::newRow("output goes straight to ours")
            << QStringList { helper, QStringLiteral("out"), QStringLiteral("to stdout"), QStringLiteral("err"),
                   QStringLiteral("to stderr"), QStringLiteral("exit"), QStringLiteral("1") }
            << QStringLiteral("to stdout\nresult=1\n") << QStringLiteral("to stderr\n");
    // Would wait for input forever if the input stayed open.
    QTest::newRow("reader of standard input ends")
            << QStringList { helper, QStringLiteral("stdin") } << QStringLiteral("read 0\nresult=0\n") << QString();
}

void tst_ExternalProcess::executeBlocking()
{
    QFETCH(QStringList, command);
    QFETCH(QString, expectedOut);
    QFETCH(QString, expectedErr);

    const testsupport::ChildResult child =
            testsupport::runChild(m_home.path(), QStringList { QStringLiteral("blocking") } + command);
    // This is the exit code of the child case, not the helper's: for "exit code 3" it is 0 and the
    // 3 stands in the output.
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    QCOMPARE(child.out, expectedOut);
    QCOMPARE(child.err, expectedErr);
}

// Takes the place of QTEST_MAIN, so that the same executable can run either the tests or one child
// case.
int main(int argc, char *argv[])
{
    return testsupport::testMainWithChildCases<tst_ExternalProcess>(argc, argv, &runChildCase);
}

#include "tst_externalprocess.moc"
