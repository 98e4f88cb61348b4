#include "toolrun.h"

#include "filecontent.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

using testsupport::readAll;
using testsupport::writeFile;
using namespace toolrun;

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Ids that none of the inputs holds (those of re-created connections) numbered in order of
// appearance, so that the files of two runs compare.
QByteArray withFreshIdsNumbered(const QByteArray &text, const QByteArray &inputs)
{
    static const QRegularExpression uuid(QStringLiteral("\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}"));
    const QString input = QString::fromUtf8(inputs);
    const QString written = QString::fromUtf8(text);
    QHash<QString, QString> fresh;
    QString result;
    int done = 0;
    for (auto match = uuid.globalMatch(written); match.hasNext();) {
        const QRegularExpressionMatch id = match.next();
        result += written.mid(done, id.capturedStart() - done);
        done = id.capturedEnd();
        if (input.contains(id.captured())) {
            result += id.captured();
        } else {
            if (!fresh.contains(id.captured())) {
                fresh.insert(id.captured(), QStringLiteral("{fresh %1}").arg(fresh.size()));
            }
            result += fresh.value(id.captured());
        }
    }
    return (result + written.mid(done)).toUtf8();
}

QString templatesFolder(const QString &home)
{
    return home + QStringLiteral("/.local/share/export_templates/aadl_xml");
}

} // namespace

// The tool and the files around its target: limits, modes, other programs and other runs.
namespace {

// Processor time (user and system) of the child processes waited for so far, in seconds.
double childrenProcessorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

class tst_FendrillFiles : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpTool(); }
    void init() { newScratchFolder(); }
    void outOfMemory();
    void deepLayoutEntries();
    void newFileModes_data();
    void newFileModes();
    void replacedFileKeepsItsMode();
    void templateLinkIsReplaced();
    void runsIntoOneFolderTakeTurns();
    void targetChangedDuringTheMerge_data();
    void targetChangedDuringTheMerge();
    void userCopiesStay_data();
    void userCopiesStay();
    void notARegularFile_data();
    void notARegularFile();
    void misplacedInterfacesRefused_data();
    void misplacedInterfacesRefused();
    void costlyInputsRefused_data();
    void costlyInputsRefused();

private:
    // Starts the tool with every fsync() slowed down, so that a test can act between its reading
    // and its commit: once started() returns, both files are being written aside.
    void startSlowCommit(QProcess &process, const QStringList &arguments);
    bool writingAside(const QString &log) const;
    // A first run, so that deploying the templates does not slow down the runs that follow.
    void deployTemplates();
};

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

    const Run result = runAfterShell(
            QStringLiteral("ulimit -v 120000"), { QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then the run fails as any other, saying why, and the files stay
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).endsWith("\nout of memory\n"), result.err.right(300).constData());
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(target), view);
    QCOMPARE(readAll(path(QStringLiteral("interfaceview.ui.xml"))), layoutBefore);
}

void tst_FendrillFiles::deepLayoutEntries()
{
#if FENDRILL_SANITIZED
    QSKIP("The sanitizers reserve more address space than any limit that would show this leaves.");
#endif
    // Given the files that merging the examples writes
    copyExamples();
    const QString target = path(QStringLiteral("target.xml"));
    const QString layout = path(QStringLiteral("interfaceview.ui.xml"));
    const QStringList arguments { QStringLiteral("target.xml"), QStringLiteral("source.xml") };
    const QByteArray inputs = readAll(target) + readAll(path(QStringLiteral("source.xml"))) + readAll(layout);
    const Run plain = run(arguments);
    QCOMPARE(plain.exitCode, 0);
    const QByteArray plainView = withFreshIdsNumbered(readAll(target), inputs);
    const QByteArray plainLayoutText = readAll(layout);

    // and a layout file that also holds 400 entries of no object, each 999 elements deep (5.2 MB)
    copyExamples();
    QByteArray entries;
    QByteArray keptEntries;
    for (int entry = 0; entry < 400; ++entry) {
        const QByteArray text = QStringLiteral("<Entity id=\"{6c0b1f2e-0009-4a6e-9d3c-7b1e2f%1}\">")
                                        .arg(entry, 6, 16, QLatin1Char('0'))
                                        .toUtf8()
                + QByteArray("<a x=\"1\">").repeated(999) + QByteArray("</a>").repeated(999) + "</Entity>";
        entries += text + '\n';
        keptEntries += "    " + text + '\n';
    }
    QByteArray deepLayout = readAll(layout);
    QVERIFY(deepLayout.contains("</UI>"));
    QVERIFY(writeFile(layout, deepLayout.replace("</UI>", entries + "</UI>")));

    // When merged with far less memory than the full names of all those values (1.26 GB)
    const Run deep = run(arguments, QStringLiteral("ulimit -v 300000"));

    // Then the merge goes as without them, and they stay, as another view's entries would
    QVERIFY2(deep.exitCode == 0, deep.err.right(300).constData());
    QCOMPARE(deep.out, plain.out);
    QCOMPARE(withFreshIdsNumbered(readAll(target), inputs), plainView);
    QCOMPARE(withFreshIdsNumbered(readAll(layout), inputs),
            withFreshIdsNumbered(QByteArray(plainLayoutText).replace("</UI>", keptEntries + "</UI>"), inputs));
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

    const Run result = runAfterShell("umask " + umask, { QStringLiteral("target.xml"), QStringLiteral("source.xml") });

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
    const Run result =
            runAfterShell(QStringLiteral("umask 077"), { QStringLiteral("target.xml"), QStringLiteral("source.xml") });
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

void tst_FendrillFiles::startSlowCommit(QProcess &process, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty()) {
        QSKIP("strace stands in for a slow disk and is not installed");
    }
    QProcessEnvironment env = toolEnvironment(path(QStringLiteral("home")));
    // The leak checker refuses to run under a tracer and fails the process at its end.
    const QString asanOptions = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
            (asanOptions.isEmpty() ? QString() : asanOptions + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_work->path());
    const QString log = path(QStringLiteral("strace.log"));
    process.start(QStringLiteral("strace"),
            QStringList { QStringLiteral("-o"), log, QStringLiteral("-e"), QStringLiteral("trace=openat,fsync"),
                    QStringLiteral("-e"), QStringLiteral("inject=fsync:delay_enter=1500000"), kTool }
                    + arguments);
    QVERIFY(process.waitForStarted());
    // The two files written aside are made, beside the view and its layout file.
    QTRY_VERIFY_WITH_TIMEOUT(writingAside(log), 30000);
}

bool tst_FendrillFiles::writingAside(const QString &log) const
{
    return readAll(log).count(".xml.fendrill-") >= 2;
}

void tst_FendrillFiles::deployTemplates()
{
    QVERIFY(QDir(m_work->path()).mkdir(QStringLiteral("first")));
    for (const QString &name : QDir(m_examples).entryList(QDir::Files)) {
        QVERIFY(QFile::copy(QDir(m_examples).filePath(name), path(QStringLiteral("first/") + name)));
    }
    QCOMPARE(run({ QStringLiteral("first/target.xml"), QStringLiteral("first/source.xml") }).exitCode, 0);
}

void tst_FendrillFiles::runsIntoOneFolderTakeTurns()
{
    deployTemplates();
    copyExamples();
    QVERIFY(QFile::copy(QFINDTESTDATA("data/second_source.xml"), path(QStringLiteral("second_source.xml"))));

    // Given a run that has read the target and is writing its result
    QProcess first;
    startSlowCommit(first, { QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // When a second run merges another source into the same target meanwhile
    const Run second = run({ QStringLiteral("target.xml"), QStringLiteral("second_source.xml") });
    QVERIFY(first.waitForFinished(-1));

    // Then the second run is applied after the first: the target has the functions of both
    // sources, each with its coordinates in the layout file
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode, 0);
    const QByteArray view = readAll(path(QStringLiteral("target.xml")));
    QVERIFY(view.contains("name=\"Logger\""));
    QVERIFY2(view.contains("name=\"Recorder\""), "the second run's function was written over");
    const QByteArray layout = readAll(path(QStringLiteral("interfaceview.ui.xml")));
    QVERIFY(layout.contains("{6c0b1f2e-0002-4a6e-9d3c-7b1e2f000007}"));
    QVERIFY(layout.contains("{6c0b1f2e-0003-4a6e-9d3c-7b1e2f000020}"));
}

void tst_FendrillFiles::targetChangedDuringTheMerge_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("replaced by another file") << "replace";
    QTest::newRow("rewritten in place") << "rewrite";
    QTest::newRow("deleted") << "delete";
    QTest::newRow("its layout file rewritten in place") << "layout";
}

void tst_FendrillFiles::targetChangedDuringTheMerge()
{
    QFETCH(QString, change);
    deployTemplates();
    copyExamples();
    const QString target = path(QStringLiteral("target.xml"));
    const QString layout = path(QStringLiteral("interfaceview.ui.xml"));
    const QByteArray layoutBefore = readAll(layout);
    const QByteArray targetBefore = readAll(target);
    const QByteArray edited = readAll(target).replace("name=\"Controller\"", "name=\"MainController\"");
    const QByteArray editedLayout = QByteArray(layoutBefore).replace("10000 50000 30000 62000", "1 2 3 4");

    // Given a run between reading the target and writing it
    QProcess tool;
    startSlowCommit(tool, { QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // When another program changes the target meanwhile
    if (change == QLatin1String("replace")) {
        QVERIFY(writeFile(target + QStringLiteral(".new"), edited));
        QVERIFY(::rename(QFile::encodeName(target + QStringLiteral(".new")).constData(),
                        QFile::encodeName(target).constData())
                == 0);
    } else if (change == QLatin1String("rewrite") || change == QLatin1String("layout")) {
        const bool layoutChange = change == QLatin1String("layout");
        QFile file(layoutChange ? layout : target);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray content = layoutChange ? editedLayout : edited;
        QCOMPARE(file.write(content), qint64(content.size()));
    } else {
        QVERIFY(QFile::remove(target));
    }
    QVERIFY(tool.waitForFinished(-1));

    // Then the run fails, and the other program's work stays
    const bool layoutChange = change == QLatin1String("layout");
    QCOMPARE(tool.exitCode(), 1);
    const QByteArray changedFile = layoutChange ? "interfaceview.ui.xml" : "target.xml";
    QVERIFY2(failureReport(tool.readAllStandardError())
                     .contains("\n" + changedFile + " was changed by another program during the merge\n"),
            "no word of the change");
    QCOMPARE(QFileInfo::exists(target), change != QLatin1String("delete"));
    if (change != QLatin1String("delete")) {
        QCOMPARE(readAll(target), layoutChange ? targetBefore : edited);
    }
    QCOMPARE(readAll(layout), layoutChange ? editedLayout : layoutBefore);
    QCOMPARE(QDir(m_work->path()).entryList({ QStringLiteral("*.xml*") }, QDir::Files).size(),
            change == QLatin1String("delete") ? 3 : 4);
}

void tst_FendrillFiles::userCopiesStay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inTemplates");
    QTest::addColumn<bool>("copyOfTheFile");
    QTest::newRow("a dated copy of the target") << "target.xml.241217" << false << true;
    QTest::newRow("an upper-case backup of the target") << "target.xml.BACKUP" << false << true;
    QTest::newRow("a numbered copy of the target") << "target.xml.copy01" << false << true;
    QTest::newRow("a dated copy of the layout file") << "interfaceview.ui.xml.241217" << false << true;
    QTest::newRow("the start of the target, as a killed run would leave it") << "target.xml.Ab12Cd" << false << false;
    QTest::newRow("a copy of a template") << "interfaceview.tmplt.mine01" << true << true;
}

void tst_FendrillFiles::userCopiesStay()
{
    QFETCH(QString, name);
    QFETCH(bool, inTemplates);
    QFETCH(bool, copyOfTheFile);
    // Given: a file of the user's beside the target or in the templates folder, written long ago
    // and named like a save file (the file's name and six letters or digits)
    deployTemplates();
    copyExamples();
    const QString folder = inTemplates ? templatesFolder(path(QStringLiteral("home"))) : m_work->path();
    const QString original = QDir(folder).filePath(name.left(name.lastIndexOf(QLatin1Char('.'))));
    const QByteArray content = copyOfTheFile ? readAll(original) : readAll(original).left(200);
    QVERIFY(!content.isEmpty());
    const QString copy = QDir(folder).filePath(name);
    QVERIFY(writeFile(copy, content));
    QFile handle(copy);
    QVERIFY(handle.open(QIODevice::ReadWrite));
    QVERIFY(handle.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    handle.close();

    // When: the tool merges, deploying its templates
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the file is there as it was
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(QFileInfo::exists(copy), "the user's file was removed");
    QCOMPARE(readAll(copy), content);
}

void tst_FendrillFiles::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("asTarget");
    QTest::newRow("a folder as target") << "folder" << true;
    // Opened, it would wait for a writer that never comes.
    QTest::newRow("a named pipe as target") << "pipe" << true;
    QTest::newRow("a folder as source") << "folder" << false;
    QTest::newRow("a named pipe as source") << "pipe" << false;
}

void tst_FendrillFiles::notARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, asTarget);
    copyExamples();
    const QString view = path(QStringLiteral("view.xml"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(view));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(view).constData(), 0600), 0);
    }
    const Run result = run(asTarget ? QStringList { QStringLiteral("view.xml"), QStringLiteral("source.xml") }
                                    : QStringList { QStringLiteral("target.xml"), QStringLiteral("view.xml") });
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(failureReport(result.err),
            "Failure during merging\nInput file is not a regular file: view.xml\n"
                    + QByteArray(asTarget ? "Error parsing target interface view\n" : ""));
    QCOMPARE(readAll(path(QStringLiteral("target.xml"))), readAll(m_examples + "/target.xml"));
}

void tst_FendrillFiles::misplacedInterfacesRefused_data()
{
    QTest::addColumn<QByteArray>("inserted");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("inside another interface") << QByteArray(
            "<Provided_Interface id=\"{6c0b1f2e-0009-4a6e-9d3c-7b1e2f000011}\" name=\"outer\">"
            "<Required_Interface id=\"{6c0b1f2e-0009-4a6e-9d3c-7b1e2f000012}\" name=\"inner\"/>"
            "</Provided_Interface>") << QByteArray("The 'Required_Interface' at line 3 stands inside an object");
    QTest::newRow("inside a comment") << QByteArray(
            "<Comment id=\"{6c0b1f2e-0009-4a6e-9d3c-7b1e2f000013}\" name=\"note\">"
            "<Provided_Interface id=\"{6c0b1f2e-0009-4a6e-9d3c-7b1e2f000014}\" name=\"inner\"/>"
            "</Comment>") << QByteArray("The 'Provided_Interface' at line 3 stands inside an object");
    QTest::newRow("inside a context parameter") << QByteArray(
            "<ContextParameter name=\"period\" type=\"Timer\">"
            "<Provided_Interface id=\"{6c0b1f2e-0009-4a6e-9d3c-7b1e2f000015}\" name=\"inner\"/>"
            "</ContextParameter>") << QByteArray("The 'Provided_Interface' at line 3 stands inside an object");
}

void tst_FendrillFiles::misplacedInterfacesRefused()
{
    QFETCH(QByteArray, inserted);
    QFETCH(QByteArray, expected);
    // Given a target with an interface where no written file holds it (on the function's line)
    copyExamples();
    const QString target = path(QStringLiteral("target.xml"));
    QByteArray view = readAll(target);
    const int functionEnd = view.indexOf('>', view.indexOf("<Function ")) + 1;
    view.insert(functionEnd, inserted);
    QVERIFY(writeFile(target, view));
    const QByteArray layoutBefore = readAll(path(QStringLiteral("interfaceview.ui.xml")));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then the run is refused, as for a misplaced function, and the files stay
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains(expected), result.err.constData());
    QCOMPARE(readAll(target), view);
    QCOMPARE(readAll(path(QStringLiteral("interfaceview.ui.xml"))), layoutBefore);
}

void tst_FendrillFiles::costlyInputsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("definitions file with a document type")
            << "default_attrinbutes.xml" << QByteArray("doctype")
            << QByteArray("default_attrinbutes.xml - line 2, column 0: a document type declaration is not allowed");
    QTest::newRow("definitions file nested too deep")
            << "default_attrinbutes.xml" << QByteArray("deep")
            << QByteArray("default_attrinbutes.xml - line 2, column 0: elements are nested deeper than 1000 levels");
    QTest::newRow("4,097 attributes in the definitions file")
            << "default_attrinbutes.xml" << QByteArray("attributes")
            << QByteArray("default_attrinbutes.xml - line 2, column 0: an element has more than 4096 attributes");
    QTest::newRow("4,097 attributes in the target")
            << "target.xml" << QByteArray("attributes")
            << QByteArray("Cannot read target.xml, line 2: an element has more than 4096 attributes");
    QTest::newRow("4,097 attributes in the source")
            << "source.xml" << QByteArray("attributes")
            << QByteArray("Cannot read source.xml, line 2: an element has more than 4096 attributes");
    QTest::newRow("4,097 attributes in the layout file")
            << "interfaceview.ui.xml" << QByteArray("attributes")
            << QByteArray("interfaceview.ui.xml, line 2: an element has more than 4096 attributes");
}

void tst_FendrillFiles::costlyInputsRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, expected);
    // Given an input that costs far beyond its size, its second line the costly one
    copyExamples();
    QVERIFY(run({ QStringLiteral("none.xml"), QStringLiteral("none.xml") }).exitCode == 1); // definitions file made
    const QString changed = path(file);
    if (change == "doctype") {
        QVERIFY(QFile::remove(changed));
        QVERIFY(QFile::copy(QFINDTESTDATA("data/definitions_with_doctype.xml"), changed));
    } else {
        QByteArray text = readAll(changed);
        const int secondLine = text.indexOf('\n') + 1;
        QByteArray inserted;
        if (change == "deep") {
            inserted = QByteArray("<e>").repeated(1001) + QByteArray("</e>").repeated(1001) + "\n";
        } else {
            inserted = "<e";
            for (int i = 0; i < 4097; ++i) {
                inserted.append(" a").append(QByteArray::number(i)).append("=\"v\""); // no builder: linear
            }
            inserted += "/>\n";
        }
        // Right after the root's start tag, which every file here has on its second line.
        const int rootEnd = text.indexOf('>', secondLine) + 1;
        text.insert(rootEnd, inserted);
        QVERIFY(writeFile(changed, text));
    }
    QStringList names = QDir(m_work->path()).entryList(QDir::Files);
    QHash<QString, QByteArray> before;
    for (const QString &name : qAsConst(names)) {
        before.insert(name, readAll(path(name)));
    }

    const double processorBefore = childrenProcessorSeconds();
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then the run is refused at once, naming the file and the line, and the files stay. "At
    // once" in the tool's processor time, which the machine's load does not change: the input
    // costs minutes of it where it is read through.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains(expected), result.err.right(400).constData());
    const double processorSeconds = childrenProcessorSeconds() - processorBefore;
    QVERIFY2(processorSeconds < 30, qPrintable(QString::number(processorSeconds)));
    QCOMPARE(QDir(m_work->path()).entryList(QDir::Files), names);
    for (const QString &name : qAsConst(names)) {
        QCOMPARE(readAll(path(name)), before.value(name));
    }
}

QTEST_GUILESS_MAIN(tst_FendrillFiles)

#include "tst_fendrillfiles.moc"
