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

} // namespace

// The tool and the files around its target: limits, modes, other programs and other runs.
class tst_FendrillFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void outOfMemory();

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

QTEST_GUILESS_MAIN(tst_FendrillFiles)

#include "tst_fendrillfiles.moc"
