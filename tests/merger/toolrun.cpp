/*
 * Prepares the files for runs of the tool as a separate process and collects what such a run
 * leaves. A ToolTest loads the definitions and finds the examples once, then works in a scratch
 * folder; run() and runAfterShell() start the tool with that folder as the current one and both
 * end in finish(), which waits and gathers exit code and output. The free functions make views of
 * a chosen depth or size and mask ids that differ from run to run. newScratchFolder() has to come
 * before a run, as the paths are taken from m_work.
 */
#include "toolrun.h"

#include "ivtestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace toolrun {

const QString kTool = QStringLiteral(FENDRILL_PATH);

QByteArray maskNewIds(QByteArray text, const QByteArray &inputs)
{
    // Matches ids written in lower case, braces included; one in capitals stays as it is.
    static const QRegularExpression idPattern(QStringLiteral("\\{[0-9a-f-]{36}\\}"));
    QString result = QString::fromUtf8(text);
    QSet<QString> fresh;
    auto matches = idPattern.globalMatch(result);
    while (matches.hasNext()) {
        const QString id = matches.next().captured();
        if (!inputs.contains(id.toUtf8())) {
            fresh.insert(id);
        }
    }
    // The new ids were gathered in a set first, so the text is changed only after the matches are
    // walked. Two different new ids both become {new}: the result no longer tells them apart.
    for (const QString &id : qAsConst(fresh)) {
        result.replace(id, QStringLiteral("{new}"));
    }
    return result.toUtf8();
}

QByteArray nestedView(int deepestLevel)
{
    QByteArray text = "<InterfaceView version=\"1.3\">\n";
    // Appending through a string builder reserves exactly what it adds: without room made
    // first, every line copies the whole text again.
    text.reserve(128 * (deepestLevel + 2));
    // The id is the level plus one, padded to twelve digits: F0 ends in 000000000001, so no
    // function gets the null id.
    for (int level = 0; level <= deepestLevel; ++level) {
        text += "<Function id=\"{00000000-0000-0000-0000-" + QByteArray::number(level + 1).rightJustified(12, '0')
                + "}\" name=\"F" + QByteArray::number(level) + "\" is_type=\"NO\">\n";
    }
    for (int level = 0; level <= deepestLevel; ++level) {
        text += "</Function>\n";
    }
    return text + "</InterfaceView>\n";
}

QByteArray flatView(int functions)
{
    QByteArray text = "<InterfaceView version=\"1.3\">\n";
    // Room made first, as in nestedView(): appending would copy the whole text for each function.
    text.reserve(512 * (functions + 1));
    // The functions stand in a row, 300 apart and 200 wide: n = 2 spans 600 to 800, with its
    // interface on the left edge at (600, 50).
    for (int n = 0; n < functions; ++n) {
        const QByteArray x = QByteArray::number(n * 300);
        const QByteArray number = QByteArray::number(n).rightJustified(12, '0');
        text += "<Function id=\"{00000001-0000-4000-8000-" + number + "}\" name=\"F" + QByteArray::number(n)
                + "\" is_type=\"NO\">\n<Property name=\"Korvo::coordinates\" value=\"" + x + " 0 "
                + QByteArray::number(n * 300 + 200) + " 100\"/>\n<Provided_Interface id=\"{00000002-0000-4000-8000-"
                + number + "}\" name=\"p\" kind=\"Sporadic\"><Property name=\"Korvo::coordinates\" value=\"" + x
                + " 50\"/></Provided_Interface>\n</Function>\n";
    }
    return text + "</InterfaceView>\n";
}

QByteArray failureReport(const QByteArray &err)
{
    const int at = err.indexOf("Failure during merging\n");
    return at < 0 ? QByteArray() : err.mid(at);
}

int execTool(const QString &targetPath, const QString &sourcePath, const QString &toolPath)
{
    const QByteArray tool = QFile::encodeName(toolPath.isEmpty() ? kTool : toolPath);
    const QByteArray target = QFile::encodeName(targetPath);
    const QByteArray source = QFile::encodeName(sourcePath);
    // argv only points into the three byte arrays, which therefore have to live until the call.
    // The list must end in a null pointer.
    char *const argv[] = { const_cast<char *>(tool.constData()), const_cast<char *>(target.constData()),
        const_cast<char *>(source.constData()), nullptr };
    ::execv(tool.constData(), argv);
    return 3;
}

bool setAttribute(const QString &path, char attribute, bool on)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), { QLatin1Char(on ? '+' : '-') + QLatin1Char(attribute), path });
    // True only when chattr started, ended by itself and returned 0; without the program or the
    // needed rights the result is false.
    return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
}

FileAttribute::FileAttribute(const QString &path, char attribute)
    : m_path(path)
    , m_attribute(attribute)
    , m_set(setAttribute(path, attribute, true))
{
}

FileAttribute::~FileAttribute()
{
    if (m_set) {
        setAttribute(m_path, m_attribute, false);
    }
}

void ToolTest::setUpTool()
{
    QVERIFY(QFile::exists(kTool));
    m_examples = QFileInfo(QFINDTESTDATA("../../examples/target.xml")).absolutePath();
    QVERIFY(!m_examples.isEmpty());
    QVERIFY(m_definitions.isValid());
    ivtest::loadDefinitions(m_definitions.path());
}

void ToolTest::newScratchFolder()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QVERIFY(QDir(m_work->path()).mkdir(QStringLiteral("home")));
}

QString ToolTest::copyForAnyUser(const QString &file)
{
    // The tool needs no library of the build folder.
    const QString copy = m_work->filePath(QStringLiteral("bin/") + QFileInfo(file).fileName());
    // mkpath() is subject to the umask, so the mode of the folder is set as well as that of the
    // copy.
    if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(file, copy)
            || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0
            || ::chmod(QFile::encodeName(QFileInfo(copy).path()).constData(), 0755) != 0) {
        return {};
    }
    return copy;
}

QProcessEnvironment ToolTest::toolEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
        env.remove(QString::fromLatin1(name));
    }
    return env;
}

Run ToolTest::run(const QStringList &arguments, const QString &home, const QString &program)
{
    QProcess process;
    process.setProcessEnvironment(toolEnvironment(home.isEmpty() ? path(QStringLiteral("home")) : home));
    process.setWorkingDirectory(m_work->path());
    process.start(program.isEmpty() ? kTool : program, arguments);
    return finish(process);
}

Run ToolTest::runAfterShell(const QString &shellPrefix, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(toolEnvironment(path(QStringLiteral("home"))));
    process.setWorkingDirectory(m_work->path());
    // The shell takes the first argument after the script as $0 and the others as $@, so paths
    // with spaces arrive whole. With exec the tool replaces the shell: the limits stay in force,
    // and the exit code is the tool's own.
    process.start(QStringLiteral("/bin/sh"),
            QStringList { QStringLiteral("-c"), shellPrefix + QStringLiteral("; exec \"$0\" \"$@\""), kTool }
                    + arguments);
    return finish(process);
}

Run ToolTest::finish(QProcess &process)
{
    Run result;
    // No limit of its own: however busy the machine, a run is waited for; a hung one is ended
    // by the test runner's limit on the executable.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        // A program that did not start or was ended by a signal leaves exit code -1 and empty
        // output.
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void ToolTest::copyExamples(const QString &folder)
{
    for (const QString &name : QDir(m_examples).entryList(QDir::Files)) {
        const QString copy = QDir(folder).filePath(name);
        // QFile::copy() does not overwrite, so an earlier copy has to go first. The copy takes
        // over the permissions of the example, which may be read-only.
        QFile::remove(copy);
        QVERIFY(QFile::copy(QDir(m_examples).filePath(name), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner));
    }
}

} // namespace toolrun
