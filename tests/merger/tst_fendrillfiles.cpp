#include "ivtestsupport.h"

#include "filecontent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using testsupport::readAll;
using testsupport::writeFile;

namespace {

const QString kTool = QStringLiteral(FENDRILL_PATH);

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// What the tool reports on failure; diagnostics of the Qt log may come before it.
QByteArray failureReport(const QByteArray &err)
{
    const int at = err.indexOf("Failure during merging\n");
    return at < 0 ? QByteArray() : err.mid(at);
}

int modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QString templatesFolder(const QString &home)
{
    return home + QStringLiteral("/.local/share/export_templates/aadl_xml");
}

} // namespace

// The tool and the files around its target: limits, modes, other programs and other runs.
class tst_FendrillFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void outOfMemory();
    void newFileModes_data();
    void newFileModes();
    void replacedFileKeepsItsMode();
    void templateLinkIsReplaced();

private:
    // The tool in the scratch folder; a shell line given as prefix runs first (a limit).
    Run run(const QStringList &arguments, const QString &shellPrefix = QString());
    void copyExamples();
    QString path(const QString &name) const { return m_work->filePath(name); }

    QTemporaryDir m_definitions;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_examples;
};

void tst_FendrillFiles::initTestCase()
{
    QVERIFY(QFile::exists(kTool));
    m_examples = QFileInfo(QFINDTESTDATA("../../examples/target.xml")).absolutePath();
    QVERIFY(!m_examples.isEmpty());
    QVERIFY(m_definitions.isValid());
    ivtest::loadDefinitions(m_definitions.path());
}

void tst_FendrillFiles::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QVERIFY(QDir(m_work->path()).mkdir(QStringLiteral("home")));
}

Run tst_FendrillFiles::run(const QStringList &arguments, const QString &shellPrefix)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    for (const char *name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
        env.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_work->path());
    if (shellPrefix.isEmpty()) {
        process.start(kTool, arguments);
    } else {
        process.start(QStringLiteral("/bin/sh"),
                QStringList { QStringLiteral("-c"), shellPrefix + QStringLiteral("; exec \"$0\" \"$@\""), kTool }
                        + arguments);
    }
    Run result;
    if (!process.waitForFinished(90000) || process.exitStatus() != QProcess::NormalExit) {
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void tst_FendrillFiles::copyExamples()
{
    for (const QString &name : QDir(m_examples).entryList(QDir::Files)) {
        QFile::remove(path(name));
        QVERIFY(QFile::copy(QDir(m_examples).filePath(name), path(name)));
        QVERIFY(QFile::setPermissions(path(name), QFile::permissions(path(name)) | QFileDevice::WriteOwner));
    }
}

void tst_FendrillFiles::outOfMemory()
{
#if FENDRILL_SANITIZED
    QSKIP("The sanitizers reserve more address space than any limit that would show this leaves.");
#endif
    // Given a target with a 16 MB name, and less memory than reading it needs
    copyExamples();
    const QString target = path(QStringLiteral("target.xml"));
    QByteArray view = readAll(target);
    view.replace("<Function ",
            "<Comment id=\"{6c0b1f2e-0009-4a6e-9d3c-7b1e2f000001}\" name=\"" + QByteArray(16 << 20, 'x')
                    + "\"/>\n<Function ");
    QVERIFY(writeFile(target, view));
    const QByteArray layoutBefore = readAll(path(QStringLiteral("interfaceview.ui.xml")));

    const Run result =
            run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") }, QStringLiteral("ulimit -v 120000"));

    // Then the run fails as any other, saying why, and the files stay
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).endsWith("\nout of memory\n"), result.err.right(300).constData());
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(target), view);
    QCOMPARE(readAll(path(QStringLiteral("interfaceview.ui.xml"))), layoutBefore);
}

void tst_FendrillFiles::newFileModes_data()
{
    QTest::addColumn<QString>("umask");
    QTest::addColumn<int>("expected");
    QTest::newRow("shared with the group and others") << "022" << 0644;
    QTest::newRow("shared with the group") << "002" << 0664;
    QTest::newRow("private") << "077" << 0600;
}

void tst_FendrillFiles::newFileModes()
{
    QFETCH(QString, umask);
    QFETCH(int, expected);
    // Given a target that names no layout file, in a folder without definitions file
    copyExamples();
    QVERIFY(QFile::remove(path(QStringLiteral("interfaceview.ui.xml"))));
    const QString target = path(QStringLiteral("target.xml"));
    QVERIFY(writeFile(target, readAll(target).replace(" UiFile=\"interfaceview.ui.xml\"", "")));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") }, "umask " + umask);

    // Then what is new in the working folder is as the umask makes it, what is in the user's
    // own data folder is the user's alone
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(modeOf(path(QStringLiteral("default_attrinbutes.xml"))), expected);
    QCOMPARE(modeOf(path(QStringLiteral("interfaceview.ui.xml"))), expected);
    QCOMPARE(modeOf(templatesFolder(path(QStringLiteral("home"))) + QStringLiteral("/interfaceview.tmplt")), 0600);
    QCOMPARE(modeOf(path(QStringLiteral("home/.local/share/forbidden_names.txt"))), 0600);
}

void tst_FendrillFiles::replacedFileKeepsItsMode()
{
    copyExamples();
    const QString layout = path(QStringLiteral("interfaceview.ui.xml"));
    const QString target = path(QStringLiteral("target.xml"));
    QVERIFY(::chmod(QFile::encodeName(layout).constData(), 0640) == 0);
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0604) == 0);
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") }, "umask 077");
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(modeOf(layout), 0640);
    QCOMPARE(modeOf(target), 0604);
}

void tst_FendrillFiles::templateLinkIsReplaced()
{
    // Given a template in the user's templates folder that links to another file
    copyExamples();
    const QString folder = templatesFolder(path(QStringLiteral("home")));
    QVERIFY(QDir().mkpath(folder));
    const QString other = path(QStringLiteral("other.txt"));
    QVERIFY(writeFile(other, "somebody's file"));
    QVERIFY(QFile::link(other, folder + QStringLiteral("/interfaceview.tmplt")));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then the link is replaced by the template, and the file it pointed at is as it was
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readAll(other), QByteArray("somebody's file"));
    const QFileInfo deployed(folder + QStringLiteral("/interfaceview.tmplt"));
    QVERIFY(!deployed.isSymLink());
    QVERIFY(deployed.isFile());
    QCOMPARE(modeOf(deployed.filePath()), 0600);
}

QTEST_GUILESS_MAIN(tst_FendrillFiles)

#include "tst_fendrillfiles.moc"
