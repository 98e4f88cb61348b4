#include "ivtestsupport.h"

#include "childprocess.h"
#include "filecontent.h"
#include "filesizelimit.h"

#include "ivfiles/ivxmlreader.h"
#include "ivfiles/uireader.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::readAll;
using testsupport::writeFile;

namespace {

const QString kTool = QStringLiteral(FENDRILL_PATH);
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif
const QByteArray kUsage = "Usage: fendrill <inputTargetFilename> <inputSourceFilename>\n";

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Every id in braces that is not in the given texts, replaced by one placeholder.
QByteArray maskNewIds(QByteArray text, const QByteArray &inputs)
{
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
    for (const QString &id : qAsConst(fresh)) {
        result.replace(id, QStringLiteral("{new}"));
    }
    return result.toUtf8();
}

// Functions nested in one another, the deepest at the given level (the outermost is level 0).
QByteArray nestedView(int deepestLevel)
{
    QByteArray text = "<InterfaceView version=\"1.3\">\n";
    // Appending through a string builder reserves exactly what it adds: without room made
    // first, every line copies the whole text again.
    text.reserve(128 * (deepestLevel + 2));
    for (int level = 0; level <= deepestLevel; ++level) {
        text += "<Function id=\"{00000000-0000-0000-0000-" + QByteArray::number(level + 1).rightJustified(12, '0')
                + "}\" name=\"F" + QByteArray::number(level) + "\" is_type=\"NO\">\n";
    }
    for (int level = 0; level <= deepestLevel; ++level) {
        text += "</Function>\n";
    }
    return text + "</InterfaceView>\n";
}

// A flat view of the given number of functions, each with an interface.
QByteArray flatView(int functions)
{
    QByteArray text = "<InterfaceView version=\"1.3\">\n";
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

// What the tool reports on failure; diagnostics of the Qt log may come before it.
QByteArray failureReport(const QByteArray &err)
{
    const int at = err.indexOf("Failure during merging\n");
    return at < 0 ? QByteArray() : err.mid(at);
}

// Sets or clears a file attribute: 'i' (immutable) stops even a privileged user from writing or
// replacing the file; 'a' (append only) from replacing it, while it still opens for writing.
bool setAttribute(const QString &path, char attribute, bool on)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), { QLatin1Char(on ? '+' : '-') + QLatin1Char(attribute), path });
    return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
}

// Clears the attribute again when the test ends, so that the scratch folder can go.
class FileAttribute
{
public:
    FileAttribute(const QString &path, char attribute)
        : m_path(path)
        , m_attribute(attribute)
        , m_set(setAttribute(path, attribute, true))
    {
    }
    ~FileAttribute()
    {
        if (m_set) {
            setAttribute(m_path, m_attribute, false);
        }
    }
    bool isSet() const { return m_set; }

private:
    QString m_path;
    char m_attribute;
    bool m_set = false;
};

} // namespace

// The tool as a user runs it: its texts, exit codes and files.
class tst_FendrillCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void wrongArgumentCount_data();
    void wrongArgumentCount();
    void missingTarget();
    void missingSource();
    void failedRunsLeaveTheFiles_data();
    void failedRunsLeaveTheFiles();
    void refusedOutputPaths_data();
    void refusedOutputPaths();
    void fullDiskLeavesTheFiles_data();
    void fullDiskLeavesTheFiles();
    void unwritableLayoutFileIsNamed();
    void nestingDepth_data();
    void nestingDepth();
    void success();
    void layoutWhereverNamed_data();
    void layoutWhereverNamed();
    void twoRunsSameOutput();
    void parallelRunsShareOneHome();
    void templatesThatCannotBeRefreshed();
    void brokenDefinitionsFile_data();
    void brokenDefinitionsFile();
    void definitionsFileThatCannotBeCreated();
    void userFilesBesideTheDefinitionsFileKept();
    void definitionsFileEncodings_data();
    void definitionsFileEncodings();
    void linkedFiles();
    void linkedTargetChecksTheRealFolder_data();
    void linkedTargetChecksTheRealFolder();
    void unnamedLayoutFileIsNotOverwritten_data();
    void unnamedLayoutFileIsNotOverwritten();
    void failedLayoutCommitIsNamed();
    void groupAndOwnerKept();
    void groupThatCannotBeKept();
    void inputEncodings_data();
    void inputEncodings();
    void manyTopLevelFunctions();
    void droppedConnectionsOnStderr();
    void mergedAgainKeepsEverything();

private:
    // The tool, or the given program with the arguments (a launcher of the tool).
    Run run(const QStringList &arguments, const QString &home = QString(), const QString &program = QString());
    void copyExamples(const QString &folder);

    QTemporaryDir m_definitions;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_examples;
};

void tst_FendrillCli::initTestCase()
{
    QVERIFY(QFile::exists(kTool));
    m_examples = QFileInfo(QFINDTESTDATA("../../examples/target.xml")).absolutePath();
    QVERIFY(!m_examples.isEmpty());
    QVERIFY(m_definitions.isValid());
    ivtest::loadDefinitions(m_definitions.path());
}

void tst_FendrillCli::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QVERIFY(QDir(m_work->path()).mkdir(QStringLiteral("home")));
}

Run tst_FendrillCli::run(const QStringList &arguments, const QString &home, const QString &program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.isEmpty() ? m_work->filePath(QStringLiteral("home")) : home);
    for (const char *name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
        env.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_work->path());
    process.start(program.isEmpty() ? kTool : program, arguments);
    Run result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void tst_FendrillCli::copyExamples(const QString &folder)
{
    for (const QString &name : QDir(m_examples).entryList(QDir::Files)) {
        QFile::remove(QDir(folder).filePath(name));
        QVERIFY(QFile::copy(QDir(m_examples).filePath(name), QDir(folder).filePath(name)));
    }
}

void tst_FendrillCli::wrongArgumentCount_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("one") << QStringList { QStringLiteral("target.xml") };
    QTest::newRow("three") << QStringList { QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("c.xml") };
}

void tst_FendrillCli::wrongArgumentCount()
{
    QFETCH(QStringList, arguments);
    copyExamples(m_work->path());
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, kUsage);
    QVERIFY(result.out.isEmpty());
    QVERIFY(!QFile::exists(m_work->filePath(QStringLiteral("default_attrinbutes.xml"))));
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("target.xml"))), readAll(m_examples + "/target.xml"));
}

void tst_FendrillCli::missingTarget()
{
    // A missing source too: had it been opened, its failure would be listed as well.
    const Run result =
            run({ m_work->filePath(QStringLiteral("none.xml")), m_work->filePath(QStringLiteral("nosource.xml")) });
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(failureReport(result.err),
            QByteArray("Failure during merging\nInput file does not exist\nError parsing target interface view\n"));
    QVERIFY(result.out.isEmpty());

    // An empty path is a missing file.
    const Run empty = run({ QString(), m_work->filePath(QStringLiteral("nosource.xml")) });
    QCOMPARE(empty.exitCode, 1);
    QVERIFY(empty.err.contains("Input file does not exist\nError parsing target interface view\n"));
}

void tst_FendrillCli::missingSource()
{
    copyExamples(m_work->path());
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("none.xml") });
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(failureReport(result.err), QByteArray("Failure during merging\nInput file does not exist\n"));
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("target.xml"))), readAll(m_examples + "/target.xml"));
}

void tst_FendrillCli::failedRunsLeaveTheFiles_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("expectedError");
    QTest::newRow("malformed target") << "target" << QByteArray("Error parsing target interface view\n");
    QTest::newRow("unreadable layout file") << "layout" << QByteArray("Cannot read the layout file");
    QTest::newRow("layout file cut off after whole entries")
            << "cut layout" << QByteArray("Cannot read the layout file");
    QTest::newRow("layout file named by an embedded layout element, cut off")
            << "embedded cut layout" << QByteArray("Cannot read the layout file");
    QTest::newRow("layout file named by the root is a named pipe")
            << "pipe layout" << QByteArray("Cannot read the layout file");
    QTest::newRow("source without functions")
            << "source" << QByteArray("Source Interface View file does not contain any functions\n");
    QTest::newRow("data folder not writable") << "data" << QByteArray("Cannot write the export templates");
}

void tst_FendrillCli::failedRunsLeaveTheFiles()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, expectedError);
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    if (change == QLatin1String("target")) {
        QVERIFY(writeFile(target, "<InterfaceView version=\"1.3\"><Function id="));
    } else if (change == QLatin1String("layout")) {
        QVERIFY(writeFile(layout, "<UI><Entity id=\"{6c0b1f2e-0001-4a6e-9d3c-7b1e2f000002}\">"));
    } else if (change == QLatin1String("cut layout")) {
        const QByteArray whole = readAll(layout);
        QVERIFY(writeFile(layout, whole.left(whole.indexOf("</Entity>", whole.size() / 2))));
    } else if (change == QLatin1String("embedded cut layout")) {
        // The root names no layout file; an element after the functions does.
        QByteArray view = readAll(target).replace(" UiFile=\"interfaceview.ui.xml\"", "");
        view.replace("</InterfaceView>", "    <UI UiFile=\"interfaceview.ui.xml\"/>\n</InterfaceView>");
        QVERIFY(writeFile(target, view));
        const QByteArray whole = readAll(layout);
        const int secondEnd = whole.indexOf("</Entity>", whole.indexOf("</Entity>") + 1) + int(qstrlen("</Entity>"));
        QVERIFY(writeFile(layout, whole.left(secondEnd)));
    } else if (change == QLatin1String("pipe layout")) {
        QVERIFY(writeFile(
                target, readAll(target).replace("UiFile=\"interfaceview.ui.xml\"", "UiFile=\"view.ui.xml\"")));
        QCOMPARE(::mkfifo(QFile::encodeName(m_work->filePath(QStringLiteral("view.ui.xml"))).constData(), 0600), 0);
    } else if (change == QLatin1String("source")) {
        QVERIFY(writeFile(m_work->filePath(QStringLiteral("source.xml")),
                "<InterfaceView version=\"1.3\"><Comment id=\"{6c0b1f2e-0003-4a6e-9d3c-7b1e2f000001}\" name=\"c\"/>"
                "</InterfaceView>"));
    } else {
        // Nothing can be created below a file where the data folder should be.
        QVERIFY(QDir().mkpath(m_work->filePath(QStringLiteral("home/.local"))));
        QVERIFY(writeFile(m_work->filePath(QStringLiteral("home/.local/share")), "a file"));
    }
    const QByteArray targetBefore = readAll(target);
    const QByteArray layoutBefore = readAll(layout);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains(expectedError), result.err.constData());
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(readAll(layout), layoutBefore);
    QCOMPARE(QDir(m_work->path()).entryList({ "*.xml" }, QDir::Files),
            QStringList({ "default_attrinbutes.xml", "interfaceview.ui.xml", "source.xml", "target.xml" }));
}

void tst_FendrillCli::refusedOutputPaths_data()
{
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("expectedError");
    QTest::newRow("the target is the layout file")
            << "interfaceview.ui.xml"
            << "view as layout" << QByteArray("The target interfaceview.ui.xml is the layout file ");
    QTest::newRow("the target is a link to the layout file")
            << "target.xml"
            << "link" << QByteArray("The target target.xml is the layout file ");
    QTest::newRow("the layout file to write is a named pipe")
            << "target.xml"
            << "pipe" << QByteArray("interfaceview.ui.xml is not a regular file");
}

void tst_FendrillCli::refusedOutputPaths()
{
    QFETCH(QString, targetName);
    QFETCH(QString, change);
    QFETCH(QByteArray, expectedError);
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    // An interface view (naming no layout file) where the layout file is written.
    const QByteArray view = readAll(target).replace(" UiFile=\"interfaceview.ui.xml\"", "");
    if (change == QLatin1String("view as layout")) {
        QVERIFY(writeFile(layout, view));
    } else if (change == QLatin1String("link")) {
        QVERIFY(writeFile(layout, view));
        QVERIFY(QFile::remove(target));
        QVERIFY(QFile::link(QStringLiteral("interfaceview.ui.xml"), target));
    } else {
        QVERIFY(QFile::remove(layout));
        QCOMPARE(::mkfifo(QFile::encodeName(layout).constData(), 0600), 0);
    }
    const QByteArray targetBefore = readAll(m_work->filePath(targetName));
    const QByteArray layoutBefore = change == QLatin1String("pipe") ? QByteArray() : readAll(layout);
    const QStringList filesBefore = QDir(m_work->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

    const Run result = run({ targetName, QStringLiteral("source.xml") });
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains(expectedError), result.err.constData());
    QVERIFY(result.out.isEmpty());
    // Refused before anything was read or written.
    QCOMPARE(readAll(m_work->filePath(targetName)), targetBefore);
    if (change != QLatin1String("pipe")) {
        QCOMPARE(readAll(layout), layoutBefore);
    }
    QCOMPARE(QDir(m_work->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), filesBefore);
}

void tst_FendrillCli::fullDiskLeavesTheFiles_data()
{
    // Functions added to the examples' target: a merged file larger than the save file's
    // buffer is written while it is rendered, a smaller one only when it is flushed.
    QTest::addColumn<int>("addedFunctions");
    // The limit in bytes; 0: just above the largest file written before the target.
    QTest::addColumn<qint64>("limit");
    QTest::newRow("merged target smaller than the write buffer") << 0 << qint64(0);
    QTest::newRow("merged target larger than the write buffer") << 100 << qint64(0);
    // The first piece of the text is written directly and cut short; the rest fits the buffer.
    QTest::newRow("cut short, the rest smaller than the write buffer") << 400 << qint64(60000);
}

void tst_FendrillCli::fullDiskLeavesTheFiles()
{
    QFETCH(int, addedFunctions);
    QFETCH(qint64, limit);
    const auto prepare = [this, addedFunctions](const QString &folder) {
        copyExamples(folder);
        const QString path = QDir(folder).filePath(QStringLiteral("target.xml"));
        QByteArray functions;
        for (int n = 1; n <= addedFunctions; ++n) {
            functions += "    <Function id=\"{00000000-0000-0000-0000-" + QByteArray::number(n).rightJustified(12, '0')
                    + "}\" name=\"Added" + QByteArray::number(n) + "\" is_type=\"NO\" language=\"C\"/>\n";
        }
        return writeFile(path, readAll(path).replace("</InterfaceView>", functions + "</InterfaceView>"));
    };

    // Given: the sizes of what a run writes, from a run without a limit.
    const QString free = m_work->filePath(QStringLiteral("free"));
    QVERIFY(QDir().mkpath(free));
    QVERIFY(prepare(free));
    QCOMPARE(run({ free + QStringLiteral("/target.xml"), free + QStringLiteral("/source.xml") }).exitCode, 0);
    qint64 largestOther = QFileInfo(free + QStringLiteral("/default_attrinbutes.xml")).size();
    QDirIterator deployed(
            m_work->filePath(QStringLiteral("home")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (deployed.hasNext()) {
        largestOther = std::max(largestOther, QFileInfo(deployed.next()).size());
    }
    // A limit that lets everything else through but not the merged target, which is smaller
    // than the save file's buffer, so only the commit writes it.
    const qint64 mergedSize = QFileInfo(free + QStringLiteral("/target.xml")).size();
    if (limit == 0) {
        limit = largestOther + 1;
        QVERIFY2(limit < mergedSize && (mergedSize < 16 * 1024) == (addedFunctions == 0),
                qPrintable(QStringLiteral("%1 %2").arg(limit).arg(mergedSize)));
    } else {
        QVERIFY2(largestOther < limit && limit < 64 * 1024 && 64 * 1024 - limit < 16 * 1024 && 64 * 1024 < mergedSize,
                qPrintable(QStringLiteral("%1 %2 %3").arg(largestOther).arg(limit).arg(mergedSize)));
    }

    // When: a run in a fresh folder and home, under that limit.
    QVERIFY(prepare(m_work->path()));
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    const QByteArray targetBefore = readAll(target);
    const QByteArray layoutBefore = readAll(layout);
    const QString home = m_work->filePath(QStringLiteral("limited-home"));
    QVERIFY(QDir().mkpath(home));
    const testsupport::ChildResult child = testsupport::runChild(home,
            { QStringLiteral("limited"), QString::number(limit), m_work->path(), QStringLiteral("target.xml"),
                    QStringLiteral("source.xml") });

    // Then: a failure naming the file and the reason, and both files as they were.
    QVERIFY(child.started);
    QCOMPARE(child.exitCode, 1);
    QVERIFY(child.out.isEmpty());
    const QByteArray report = failureReport(child.err.toUtf8());
    QVERIFY2(report.contains("Cannot write target.xml: File too large\n"), qPrintable(child.err));
    QVERIFY(report.endsWith("Error saving merged interface view\n"));
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(readAll(layout), layoutBefore);
    QCOMPARE(QDir(m_work->path()).entryList({ "*.xml*" }, QDir::Files | QDir::Hidden),
            QStringList({ "default_attrinbutes.xml", "interfaceview.ui.xml", "source.xml", "target.xml" }));
}

void tst_FendrillCli::unwritableLayoutFileIsNamed()
{
    // Given: the layout file to write is a link into a folder that is not there.
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    QVERIFY(QFile::remove(layout));
    QVERIFY(QFile::link(QStringLiteral("missing/interfaceview.ui.xml"), layout));
    const QByteArray targetBefore = readAll(target);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the failure names the file it could not write, and the target is as it was.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains("Cannot write " + QFile::encodeName(layout) + ": "),
            result.err.constData());
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(QFileInfo(layout).symLinkTarget(), m_work->filePath(QStringLiteral("missing/interfaceview.ui.xml")));
    QVERIFY(!QFileInfo::exists(m_work->filePath(QStringLiteral("missing"))));
}

void tst_FendrillCli::nestingDepth_data()
{
    QTest::addColumn<int>("deepestLevel");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("at the bound, written") << ivm::IVXMLReader::maxNestingLevel() << 0;
    // Deep enough to overflow the stack while the templates render, were it read.
    QTest::newRow("far past the bound, refused") << 10000 << 1;
}

void tst_FendrillCli::nestingDepth()
{
    QFETCH(int, deepestLevel);
    QFETCH(int, exitCode);
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    QVERIFY(writeFile(target, nestedView(deepestLevel)));
    QVERIFY(QFile::remove(m_work->filePath(QStringLiteral("interfaceview.ui.xml"))));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY(readAll(target).contains("name=\"F" + QByteArray::number(deepestLevel) + "\""));
        return;
    }
    QCOMPARE(failureReport(result.err),
            QByteArray("Failure during merging\nFunctions are nested deeper than ")
                    + QByteArray::number(ivm::IVXMLReader::maxNestingLevel()) + " levels at line "
                    + QByteArray::number(ivm::IVXMLReader::maxNestingLevel() + 3)
                    + "\nError parsing target interface view\n");
    QCOMPARE(readAll(target), nestedView(deepestLevel));
    QVERIFY(!QFile::exists(m_work->filePath(QStringLiteral("interfaceview.ui.xml"))));
}

void tst_FendrillCli::success()
{
    copyExamples(m_work->path());
    const Run result = run({ QStringLiteral("target.xml"), m_work->filePath(QStringLiteral("source.xml")) });
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("Merging successful!\n"));
    QVERIFY(QFile::exists(m_work->filePath(QStringLiteral("default_attrinbutes.xml"))));

    // The target re-reads with the root the tool writes, and with the layout file beside it.
    ivm::IVXMLReader reader;
    QVERIFY(reader.readFile(m_work->filePath(QStringLiteral("target.xml"))));
    QCOMPARE(reader.metaData().value(QStringLiteral("version")).toString(), QStringLiteral("1.3"));
    QCOMPARE(reader.metaData().value(QStringLiteral("UiFile")).toString(), QStringLiteral("interfaceview.ui.xml"));
    QCOMPARE(reader.metaData().size(), 2);
    const QList<ivm::IVObject *> layers = reader.parsedLayers(); // handed over
    QCOMPARE(layers.size(), 1);
    qDeleteAll(layers);

    shared::UIReader layout;
    QVERIFY(layout.readFile(m_work->filePath(QStringLiteral("interfaceview.ui.xml"))));
    const auto data = layout.data();
    const auto coordinates = [&data](const char *id) {
        return data.value(QUuid(QString::fromLatin1(id)))
                .value(QStringLiteral("Korvo::coordinates"))
                .value()
                .toString();
    };
    // The replacing actuator at the replaced one's corner, the two new functions in one row.
    QCOMPARE(coordinates("{6c0b1f2e-0001-4a6e-9d3c-7b1e2f000006}"), QStringLiteral("70000 26000 94000 44000"));
    QCOMPARE(coordinates("{6c0b1f2e-0002-4a6e-9d3c-7b1e2f000008}"), QStringLiteral("120000 0 140000 12000"));
    QCOMPARE(coordinates("{6c0b1f2e-0002-4a6e-9d3c-7b1e2f000007}"), QStringLiteral("170000 0 190000 12000"));
    QCOMPARE(coordinates("{6c0b1f2e-0001-4a6e-9d3c-7b1e2f000002}"), QStringLiteral("10000 10000 50000 40000"));
}

void tst_FendrillCli::layoutWhereverNamed_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("named by an embedded layout element after the functions") << "file after";
    QTest::newRow("named by an embedded layout element before the functions") << "file before";
    QTest::newRow("embedded in the view before the functions") << "inline before";
}

void tst_FendrillCli::layoutWhereverNamed()
{
    // Given: the merge of the examples as they are, the root naming the layout file.
    QFETCH(QString, change);
    const QString plain = m_work->filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(plain));
    copyExamples(plain);
    QCOMPARE(run({ plain + QStringLiteral("/target.xml"), plain + QStringLiteral("/source.xml") }).exitCode, 0);

    // When: the same target takes its layout from an element in the view instead.
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    QByteArray view = readAll(target).replace(" UiFile=\"interfaceview.ui.xml\"", "");
    const QByteArray root = "<InterfaceView version=\"1.3\">\n";
    QVERIFY(view.contains(root));
    if (change == QLatin1String("file after")) {
        view.replace("</InterfaceView>", "    <UI UiFile=\"interfaceview.ui.xml\"/>\n</InterfaceView>");
    } else if (change == QLatin1String("file before")) {
        view.replace(root, root + "    <UI UiFile=\"interfaceview.ui.xml\"/>\n");
    } else {
        QByteArray entries = readAll(layout);
        entries = entries.mid(entries.indexOf("<UI"));
        QVERIFY(QFile::remove(layout));
        view.replace(root, root + entries);
    }
    QVERIFY(writeFile(target, view));
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the same merged view and layout, every coordinate of the target kept.
    QCOMPARE(result.exitCode, 0);
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    QCOMPARE(maskNewIds(readAll(layout), inputs), maskNewIds(readAll(plain + "/interfaceview.ui.xml"), inputs));
    QCOMPARE(maskNewIds(readAll(target), inputs), maskNewIds(readAll(plain + "/target.xml"), inputs));
}

void tst_FendrillCli::twoRunsSameOutput()
{
    QByteArray outputs[2][2];
    for (int i = 0; i < 2; ++i) {
        const QString folder = m_work->filePath(QStringLiteral("run%1").arg(i));
        QVERIFY(QDir().mkpath(folder));
        copyExamples(folder);
        const Run result = run({ folder + QStringLiteral("/target.xml"), folder + QStringLiteral("/source.xml") });
        QCOMPARE(result.exitCode, 0);
        outputs[i][0] = readAll(folder + QStringLiteral("/target.xml"));
        outputs[i][1] = readAll(folder + QStringLiteral("/interfaceview.ui.xml"));
    }
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    QCOMPARE(maskNewIds(outputs[1][0], inputs), maskNewIds(outputs[0][0], inputs));
    QCOMPARE(maskNewIds(outputs[1][1], inputs), maskNewIds(outputs[0][1], inputs));
    // Re-created connections keep their ids: nothing is new.
    QCOMPARE(maskNewIds(outputs[0][0], inputs).count("<Connection id=\"{new}\""), 0);
}

void tst_FendrillCli::parallelRunsShareOneHome()
{
    // Given: the output of a lone merge.
    const QString lone = m_work->filePath(QStringLiteral("lone"));
    QVERIFY(QDir().mkpath(lone));
    copyExamples(lone);
    QCOMPARE(run({ lone + QStringLiteral("/target.xml"), lone + QStringLiteral("/source.xml") }).exitCode, 0);
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    const QByteArray loneTarget = maskNewIds(readAll(lone + "/target.xml"), inputs);
    const QByteArray loneLayout = maskNewIds(readAll(lone + "/interfaceview.ui.xml"), inputs);
    const QString dataFolder = m_work->filePath(QStringLiteral("home/.local/share"));
    const auto listing = [](const QString &folder) {
        QStringList entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                QDirIterator::Subdirectories);
        while (it.hasNext()) {
            entries.append(QDir(folder).relativeFilePath(it.next()));
        }
        entries.sort();
        return entries;
    };
    const QStringList deployed = listing(dataFolder);
    QVERIFY(deployed.contains(QStringLiteral("export_templates/aadl_xml/interfaceview.tmplt")));

    // When: rounds of six merges at once, all with that home, each starting with a fresh data
    // folder but the first, where the templates are already there.
    constexpr int kParallel = 6;
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        if (round > 0) {
            QVERIFY(QDir(dataFolder).removeRecursively());
        }
        std::vector<std::unique_ptr<QProcess>> processes;
        QStringList folders;
        for (int n = 0; n < kParallel; ++n) {
            const QString folder = m_work->filePath(QStringLiteral("round%1-%2").arg(round).arg(n));
            QVERIFY(QDir().mkpath(folder));
            copyExamples(folder);
            folders.append(folder);
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), m_work->filePath(QStringLiteral("home")));
            for (const char *name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" }) {
                env.remove(QString::fromLatin1(name));
            }
            process->setProcessEnvironment(env);
            process->setWorkingDirectory(folder);
            processes.push_back(std::move(process));
        }
        for (int n = 0; n < kParallel; ++n) {
            processes[size_t(n)]->start(kTool, { QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        }

        // Then: every run succeeds with the lone merge's files.
        for (int n = 0; n < kParallel; ++n) {
            QProcess &process = *processes[size_t(n)];
            QVERIFY(process.waitForFinished(60000));
            const QByteArray err = process.readAllStandardError();
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                    qPrintable(QStringLiteral("round %1, run %2: %3").arg(round).arg(n).arg(QString::fromUtf8(err))));
            QCOMPARE(maskNewIds(readAll(folders[n] + "/target.xml"), inputs), loneTarget);
            QCOMPARE(maskNewIds(readAll(folders[n] + "/interfaceview.ui.xml"), inputs), loneLayout);
        }
        // and the data folder holds the deployed files and nothing else.
        QCOMPARE(listing(dataFolder), deployed);
    }
}

void tst_FendrillCli::templatesThatCannotBeRefreshed()
{
    // Given: a deployed root template emptied, that no run can replace any more.
    copyExamples(m_work->path());
    QCOMPARE(run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") }).exitCode, 0);
    copyExamples(m_work->path());
    const QString root =
            m_work->filePath(QStringLiteral("home/.local/share/export_templates/aadl_xml/interfaceview.tmplt"));
    QVERIFY(writeFile(root, QByteArray()));
    const FileAttribute fixed(root, 'i');
    if (!fixed.isSet()) {
        QSKIP("the file system offers no immutable files here");
    }
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    const QByteArray targetBefore = readAll(target);
    const QByteArray layoutBefore = readAll(layout);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: a failure naming the template, and both files as they were.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains("Cannot write the export templates into "), result.err.constData());
    QVERIFY2(failureReport(result.err).contains(QFile::encodeName(root) + ": "), result.err.constData());
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(readAll(layout), layoutBefore);
}

void tst_FendrillCli::brokenDefinitionsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expectedError");
    QTest::newRow("not well-formed") << QByteArray("<Attrs version=\"1.0\">\n<Attr name=\"x\">\n</Atr>\n</Attrs>\n")
                                     << QByteArray("default_attrinbutes.xml - line 3, column ");
    // Nothing is readable where a folder stands.
    QTest::newRow("a folder") << QByteArray() << QByteArray("Can't open file: ");
}

void tst_FendrillCli::brokenDefinitionsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expectedError);
    QVERIFY(!content.isEmpty() || expectedError.startsWith("Can't open"));
    copyExamples(m_work->path());
    const QString definitions = m_work->filePath(QStringLiteral("default_attrinbutes.xml"));
    if (content.isEmpty()) {
        QVERIFY(QDir().mkpath(definitions));
    } else {
        QVERIFY(writeFile(definitions, content));
    }
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    const QByteArray targetBefore = readAll(target);
    const QByteArray layoutBefore = readAll(layout);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains(expectedError), result.err.constData());
    QVERIFY2(failureReport(result.err).contains(QFile::encodeName(definitions)), result.err.constData());
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(readAll(layout), layoutBefore);
    QCOMPARE(readAll(definitions), content);
}

void tst_FendrillCli::definitionsFileThatCannotBeCreated()
{
    // Given: the merge of the examples where the definitions file could be created.
    const QString plain = m_work->filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(plain));
    copyExamples(plain);
    QCOMPARE(run({ plain + QStringLiteral("/target.xml"), plain + QStringLiteral("/source.xml") }).exitCode, 0);

    // When: a run whose current folder is gone, so that nothing can be created in it.
    const QString files = m_work->filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(files));
    copyExamples(files);
    const testsupport::ChildResult child = testsupport::runChild(m_work->filePath(QStringLiteral("home")),
            { QStringLiteral("gone"), m_work->filePath(QStringLiteral("gone")), files + QStringLiteral("/target.xml"),
                    files + QStringLiteral("/source.xml") });

    // Then: the same merge with the built-in definitions, and a word about it.
    QVERIFY(child.started);
    QCOMPARE(child.exitCode, 0);
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    QCOMPARE(maskNewIds(readAll(files + "/target.xml"), inputs), maskNewIds(readAll(plain + "/target.xml"), inputs));
    QCOMPARE(maskNewIds(readAll(files + "/interfaceview.ui.xml"), inputs),
            maskNewIds(readAll(plain + "/interfaceview.ui.xml"), inputs));
    QVERIFY2(child.err.contains(QStringLiteral("Can't create the attribute definitions file ")), qPrintable(child.err));
}

void tst_FendrillCli::userFilesBesideTheDefinitionsFileKept()
{
    // Given: the definitions file as a run creates it, and a working folder without one, where
    // the user keeps a copy of it aside and a run killed long ago left the start of its bytes.
    const QString first = m_work->filePath(QStringLiteral("first"));
    QVERIFY(QDir().mkpath(first));
    copyExamples(first);
    QCOMPARE(run({ first + QStringLiteral("/target.xml"), first + QStringLiteral("/source.xml") }).exitCode, 0);
    const QByteArray created = readAll(m_work->filePath(QStringLiteral("default_attrinbutes.xml")));
    QVERIFY(created.size() > 10);
    QVERIFY(QFile::remove(m_work->filePath(QStringLiteral("default_attrinbutes.xml"))));
    const QString backup = m_work->filePath(QStringLiteral("default_attrinbutes.xml.backup"));
    const QByteArray own = "<Attrs version=\"1.0\">\n<Attr name=\"reviewer\" type=\"String\"/>\n</Attrs>\n";
    QVERIFY(writeFile(backup, own));
    const QString leftover = m_work->filePath(QStringLiteral("default_attrinbutes.xml.Ab12Cd"));
    QVERIFY(writeFile(leftover, created.left(created.size() / 2)));
    for (const QString &path : { backup, leftover }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    // When: the tool runs there.
    copyExamples(m_work->path());
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the user's file stays, what the killed run left goes.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(readAll(backup), own);
    QVERIFY(!QFileInfo::exists(leftover));
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("default_attrinbutes.xml"))), created);
}

void tst_FendrillCli::definitionsFileEncodings_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-16 with CRLF line ends") << "UTF-16";
    QTest::newRow("Latin-1") << "ISO-8859-1";
}

void tst_FendrillCli::definitionsFileEncodings()
{
    QFETCH(QString, encoding);
    // Given: definitions whose default language holds a character beyond ASCII, and the merge
    // of a view without languages where the file is in UTF-8.
    const QString first = m_work->filePath(QStringLiteral("first"));
    QVERIFY(QDir().mkpath(first));
    copyExamples(first);
    QCOMPARE(run({ first + QStringLiteral("/target.xml"), first + QStringLiteral("/source.xml") }).exitCode, 0);
    const QString definitions = QString::fromUtf8(readAll(m_work->filePath(QStringLiteral("default_attrinbutes.xml"))))
                                        .replace(QStringLiteral("defaultValue=\"SDL\""),
                                                QStringLiteral("defaultValue=\"L%1\"").arg(QChar(0xe9)))
                                        .replace(QStringLiteral("<Entry value=\"SDL\""),
                                                QStringLiteral("<Entry value=\"L%1\"").arg(QChar(0xe9)));
    QVERIFY(definitions.contains(QChar(0xe9)));
    const QByteArray target =
            "<InterfaceView version=\"1.3\">\n<Function id=\"{00000000-0000-0000-0000-000000000001}\" "
            "name=\"P\" is_type=\"NO\"/>\n</InterfaceView>\n";
    const QByteArray source =
            "<InterfaceView version=\"1.3\">\n<Function id=\"{00000000-0000-0000-0000-000000000002}\" "
            "name=\"N\" is_type=\"NO\"/>\n</InterfaceView>\n";
    QString merged[2];
    for (int i = 0; i < 2; ++i) {
        const QString folder = m_work->filePath(i == 0 ? QStringLiteral("utf8") : QStringLiteral("other"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/target.xml"), target));
        QVERIFY(writeFile(folder + QStringLiteral("/source.xml"), source));
        QByteArray bytes = definitions.toUtf8();
        if (i == 1 && encoding == QLatin1String("UTF-16")) {
            const QString text =
                    QString(definitions)
                            .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""))
                            .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            bytes = QByteArray("\xff\xfe");
            for (const QChar c : text) {
                bytes += char(c.unicode() & 0xff);
                bytes += char(c.unicode() >> 8);
            }
        } else if (i == 1) {
            bytes = QString(definitions)
                            .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"ISO-8859-1\""))
                            .toLatin1();
        }
        QVERIFY(writeFile(folder + QStringLiteral("/default_attrinbutes.xml"), bytes));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_work->filePath(QStringLiteral("home")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start(kTool, { QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        merged[i] = QString::fromUtf8(readAll(folder + QStringLiteral("/target.xml")));
    }

    // Then: the file is read in its own encoding, as the same definitions.
    QVERIFY(merged[0].contains(QStringLiteral("language=\"L%1\"").arg(QChar(0xe9))));
    QCOMPARE(merged[1], merged[0]);
}

void tst_FendrillCli::linkedFiles()
{
    // Given: the merge of the examples as they are.
    const QString plain = m_work->filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(plain));
    copyExamples(plain);
    QCOMPARE(run({ plain + QStringLiteral("/target.xml"), plain + QStringLiteral("/source.xml") }).exitCode, 0);

    // When: the target and the source are reached through links in another folder.
    const QString real = m_work->filePath(QStringLiteral("A"));
    const QString links = m_work->filePath(QStringLiteral("B"));
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QDir().mkpath(links));
    copyExamples(real);
    QVERIFY(QFile::link(QStringLiteral("../A/target.xml"), links + QStringLiteral("/t.xml")));
    QVERIFY(QFile::link(QStringLiteral("../A/source.xml"), links + QStringLiteral("/s.xml")));
    const Run result = run({ links + QStringLiteral("/t.xml"), links + QStringLiteral("/s.xml") });

    // Then: the real files are merged with their layout, which is written beside them.
    QCOMPARE(result.exitCode, 0);
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    QCOMPARE(maskNewIds(readAll(real + "/target.xml"), inputs), maskNewIds(readAll(plain + "/target.xml"), inputs));
    QCOMPARE(maskNewIds(readAll(real + "/interfaceview.ui.xml"), inputs),
            maskNewIds(readAll(plain + "/interfaceview.ui.xml"), inputs));
    QCOMPARE(QDir(links).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList({ "s.xml", "t.xml" }));
    QVERIFY(QFileInfo(links + QStringLiteral("/t.xml")).isSymLink());
}

void tst_FendrillCli::linkedTargetChecksTheRealFolder_data()
{
    QTest::addColumn<QString>("besideLink");
    // Neither could be written over; but the layout is written beside the real file.
    QTest::newRow("a folder of the layout file's name beside the link") << "folder";
    QTest::newRow("a link of the layout file's name to the real target beside the link") << "link";
}

void tst_FendrillCli::linkedTargetChecksTheRealFolder()
{
    QFETCH(QString, besideLink);
    // Given: the merge of the examples as they are.
    const QString plain = m_work->filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(plain));
    copyExamples(plain);
    QCOMPARE(run({ plain + QStringLiteral("/target.xml"), plain + QStringLiteral("/source.xml") }).exitCode, 0);

    // When: the target is reached through a link in a folder where the layout file's name is
    // taken by something else.
    const QString real = m_work->filePath(QStringLiteral("A"));
    const QString links = m_work->filePath(QStringLiteral("B"));
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QDir().mkpath(links));
    copyExamples(real);
    QVERIFY(QFile::link(QStringLiteral("../A/target.xml"), links + QStringLiteral("/t.xml")));
    const QString taken = links + QStringLiteral("/interfaceview.ui.xml");
    if (besideLink == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(taken));
    } else {
        QVERIFY(QFile::link(QStringLiteral("../A/target.xml"), taken));
    }
    const Run result = run({ links + QStringLiteral("/t.xml"), real + QStringLiteral("/source.xml") });

    // Then: the real files are merged; what stands beside the link stays.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("Merging successful!\n"));
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    QCOMPARE(maskNewIds(readAll(real + "/target.xml"), inputs), maskNewIds(readAll(plain + "/target.xml"), inputs));
    QCOMPARE(maskNewIds(readAll(real + "/interfaceview.ui.xml"), inputs),
            maskNewIds(readAll(plain + "/interfaceview.ui.xml"), inputs));
    QCOMPARE(QFileInfo(taken).isDir(), besideLink == QLatin1String("folder"));
    QCOMPARE(QFileInfo(taken).isSymLink(), besideLink == QLatin1String("link"));
}

void tst_FendrillCli::unnamedLayoutFileIsNotOverwritten_data()
{
    QTest::addColumn<QByteArray>("rootLayout");
    QTest::newRow("the target names another layout file") << QByteArray(" UiFile=\"view.ui.xml\"");
    QTest::newRow("the target names no layout file") << QByteArray();
}

void tst_FendrillCli::unnamedLayoutFileIsNotOverwritten()
{
    // Given: beside the target, the layout file of another view.
    QFETCH(QByteArray, rootLayout);
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    QVERIFY(writeFile(target, readAll(target).replace(" UiFile=\"interfaceview.ui.xml\"", rootLayout)));
    if (!rootLayout.isEmpty()) {
        QVERIFY(QFile::copy(layout, m_work->filePath(QStringLiteral("view.ui.xml"))));
    }
    const QByteArray targetBefore = readAll(target);
    const QByteArray layoutBefore = readAll(layout);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: refused, naming both files, and nothing written.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err)
                     .contains("The merge would overwrite the layout file " + QFile::encodeName(layout)
                             + ", which the target target.xml does not name\n"),
            result.err.constData());
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(readAll(layout), layoutBefore);
}

void tst_FendrillCli::failedLayoutCommitIsNamed()
{
    // Given: a layout file that cannot be replaced, though it can be read.
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    const QByteArray layoutBefore = readAll(layout);
    const FileAttribute fixed(layout, 'a');
    if (!fixed.isSet()) {
        QSKIP("the file system offers no immutable files here");
    }

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the report says that the target was replaced and the layout file was not.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err)
                     .contains("target.xml was replaced by the merged view, but the layout file "
                             + QFile::encodeName(layout) + " was not replaced: "),
            result.err.constData());
    QVERIFY(readAll(target) != readAll(m_examples + "/target.xml"));
    QCOMPARE(readAll(layout), layoutBefore);
}

void tst_FendrillCli::groupAndOwnerKept()
{
    // Given: both files owned by another user and a group shared with colleagues.
    if (::geteuid() != 0) {
        QSKIP("only a privileged user can hand files to another user");
    }
    copyExamples(m_work->path());
    const QStringList files { m_work->filePath(QStringLiteral("target.xml")),
        m_work->filePath(QStringLiteral("interfaceview.ui.xml")) };
    for (const QString &file : files) {
        QCOMPARE(::chown(QFile::encodeName(file).constData(), 1, 2), 0);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0664), 0);
    }

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the replaced files keep owner, group and mode.
    QCOMPARE(result.exitCode, 0);
    // The replacing Actuator's interfaces are of no group: only the group is named as dropped.
    QCOMPARE(result.err,
            QByteArray("Connection 'Controller'.'commands' -> 'Actuator'.'commands' removed - Reason: The group's "
                       "interfaces are gone; its connections stay\n"));
    for (const QString &file : files) {
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(info.st_uid, uid_t(1));
        QCOMPARE(info.st_gid, gid_t(2));
        QCOMPARE(info.st_mode & 07777, mode_t(0664));
    }
}

void tst_FendrillCli::groupThatCannotBeKept()
{
    // Given: an ordinary user's files, the target in a group the user is not a member of.
    if (::geteuid() != 0) {
        QSKIP("only a privileged user can set up another user's files");
    }
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    QCOMPARE(::chmod(QFile::encodeName(m_work->path()).constData(), 0755), 0);
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    QDirIterator all(m_work->path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QCOMPARE(::chown(QFile::encodeName(m_work->path()).constData(), kNobody, kNoGroup), 0);
    while (all.hasNext()) {
        QCOMPARE(::chown(QFile::encodeName(all.next()).constData(), kNobody, kNoGroup), 0);
    }
    QCOMPARE(::chown(QFile::encodeName(target).constData(), kNobody, 0), 0);

    const testsupport::ChildResult child = testsupport::runChild(m_work->filePath(QStringLiteral("home")),
            { QStringLiteral("nobody"), m_work->path(), QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the merge is written, with a word about the group it could not keep.
    QVERIFY(child.started);
    QCOMPARE(child.exitCode, 0);
    QVERIFY2(child.err.contains(QStringLiteral("Cannot keep the group of target.xml: ")), qPrintable(child.err));
    QVERIFY2(!child.err.contains(QStringLiteral("interfaceview.ui.xml")), qPrintable(child.err));
    QVERIFY(readAll(target) != readAll(m_examples + "/target.xml"));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    QCOMPARE(info.st_gid, kNoGroup);
    QCOMPARE(::stat(QFile::encodeName(layout).constData(), &info), 0);
    QCOMPARE(info.st_gid, kNoGroup);
}

void tst_FendrillCli::inputEncodings_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("name");
    QTest::newRow("UTF-8") << "UTF-8" << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac");
    QTest::newRow("UTF-8, CRLF line ends") << "CRLF" << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac");
    QTest::newRow("Latin-1") << "ISO-8859-1" << QString::fromUtf8("caf\xc3\xa9");
    QTest::newRow("UTF-16 with a character of two 0x0D bytes")
            << "UTF-16" << QStringLiteral("a") + QChar(0x0D0D) + QStringLiteral("b");
}

void tst_FendrillCli::inputEncodings()
{
    // Given: the example target with a comment of that name, as UTF-8 and in the encoding.
    QFETCH(QString, encoding);
    QFETCH(QString, name);
    const QString text =
            QString::fromUtf8(readAll(m_examples + "/target.xml")).replace(QStringLiteral("Runs every 100 ms"), name);
    const QString plain = m_work->filePath(QStringLiteral("plain"));
    QVERIFY(QDir().mkpath(plain));
    copyExamples(plain);
    QVERIFY(writeFile(plain + QStringLiteral("/target.xml"), text.toUtf8()));
    QCOMPARE(run({ plain + QStringLiteral("/target.xml"), plain + QStringLiteral("/source.xml") }).exitCode, 0);

    copyExamples(m_work->path());
    QByteArray encoded;
    if (encoding == QLatin1String("UTF-8")) {
        encoded = text.toUtf8();
    } else if (encoding == QLatin1String("CRLF")) {
        encoded = text.toUtf8().replace("\n", "\r\n");
    } else if (encoding == QLatin1String("ISO-8859-1")) {
        encoded = QString(text)
                          .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"ISO-8859-1\""))
                          .toLatin1();
    } else {
        const QString declared =
                QString(text).replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
        encoded = QByteArray("\xff\xfe", 2)
                + QByteArray(reinterpret_cast<const char *>(declared.utf16()), int(declared.size() * 2));
    }
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("target.xml")), encoded));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the merge is that of the UTF-8 file, the name intact.
    QCOMPARE(result.exitCode, 0);
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    const QByteArray merged = readAll(m_work->filePath(QStringLiteral("target.xml")));
    QVERIFY(merged.contains("name=\"" + name.toUtf8() + "\""));
    QCOMPARE(maskNewIds(merged, inputs), maskNewIds(readAll(plain + "/target.xml"), inputs));
}

// Replaces the process by the tool on the two files; returns only when that failed.
static int execTool(const QString &targetPath, const QString &sourcePath)
{
    const QByteArray tool = QFile::encodeName(kTool);
    const QByteArray target = QFile::encodeName(targetPath);
    const QByteArray source = QFile::encodeName(sourcePath);
    char *const argv[] = { const_cast<char *>(tool.constData()), const_cast<char *>(target.constData()),
        const_cast<char *>(source.constData()), nullptr };
    ::execv(tool.constData(), argv);
    return 3;
}

// A run of the tool under a file-size limit, standing in for a full disk. Arguments: the limit
// in bytes, the folder to run in, the target and the source.
static int runChildCase(const QStringList &args)
{
    // A run whose current folder is removed before the tool starts. Arguments: the folder, the
    // target and the source.
    if (args.value(0) == QLatin1String("gone")) {
        if (!QDir().mkpath(args.value(1)) || !QDir::setCurrent(args.value(1)) || !QDir().rmdir(args.value(1))) {
            return 2;
        }
        return execTool(args.value(2), args.value(3));
    }
    // A run as the unprivileged user "nobody". Arguments: the folder, the target and the source.
    if (args.value(0) == QLatin1String("nobody")) {
        if (!QDir::setCurrent(args.value(1)) || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0
                || ::setuid(65534) != 0) {
            return 2;
        }
        return execTool(args.value(2), args.value(3));
    }
    if (args.value(0) != QLatin1String("limited") || !QDir::setCurrent(args.value(2))
            || !testsupport::limitFileSize(args.value(1).toLongLong())) {
        return 2;
    }
    return execTool(args.value(3), args.value(4));
}

int main(int argc, char *argv[])
{
    return testsupport::testMainWithChildCases<tst_FendrillCli>(argc, argv, runChildCase);
}

void tst_FendrillCli::manyTopLevelFunctions()
{
    // What the rendering keeps per object must not pile up: the 8 MiB stack a user's shell
    // gives by default once overflowed at about 6,000 functions, whatever they held.
    // Under the sanitizers fewer on a quarter of the stack: what grew with each function
    // overflowed that at well under 3,000.
    const int functions = kSanitized ? 3000 : 20000;
    const QString stack = kSanitized ? QStringLiteral("--stack=2097152") : QStringLiteral("--stack=8388608");
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    QVERIFY(writeFile(target, flatView(functions)));
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("source.xml")),
            "<InterfaceView version=\"1.3\">\n<Function id=\"{00000009-0000-4000-8000-000000000001}\" name=\"New\""
            " is_type=\"NO\"/>\n</InterfaceView>\n"));

    const Run result = run({ stack, kTool, QStringLiteral("target.xml"), QStringLiteral("source.xml") }, QString(),
            QStringLiteral("prlimit"));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    const QByteArray written = readAll(target);
    QCOMPARE(written.count("<Function id="), functions + 1);
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("interfaceview.ui.xml"))).count("<Entity id="), 2 * functions + 1);
}

void tst_FendrillCli::droppedConnectionsOnStderr()
{
    // Given: F.out -> T.in, and a source whose T has no interface "in"
    const QByteArray t = "<Function id=\"{00000000-0000-0000-0000-000000000002}\" name=\"T\" is_type=\"NO\">";
    const QByteArray target = "<InterfaceView version=\"1.3\">\n"
                              "<Function id=\"{00000000-0000-0000-0000-000000000001}\" name=\"F\" is_type=\"NO\">"
                              "<Required_Interface id=\"{00000000-0000-0000-0000-000000000011}\" name=\"out\" "
                              "kind=\"Sporadic\"/></Function>\n"
            + t
            + "<Provided_Interface id=\"{00000000-0000-0000-0000-000000000021}\" name=\"in\" kind=\"Sporadic\"/>"
              "</Function>\n<Connection id=\"{00000000-0000-0000-0000-000000000051}\"><Source func_name=\"F\" "
              "ri_name=\"out\"/><Target func_name=\"T\" pi_name=\"in\"/></Connection>\n"
              "</InterfaceView>\n";
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("target.xml")), target));
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("source.xml")),
            "<InterfaceView version=\"1.3\">\n" + t + "</Function>\n</InterfaceView>\n"));

    // When merged, the run succeeds as before
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("Merging successful!\n"));
    // and names the dropped connection on the error stream
    QCOMPARE(result.err, QByteArray("Connection 'F'.'out' -> 'T'.'in' removed - Reason: T has no interface in\n"));
}

void tst_FendrillCli::mergedAgainKeepsEverything()
{
    // The tool's everyday use: the same source merged again into the merged target.
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    QCOMPARE(run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") }).exitCode, 0);
    // The replaced functions move to the end of the file: the lines are compared, not their order.
    const auto lines = [&target]() {
        QByteArrayList result = readAll(target).split('\n');
        std::sort(result.begin(), result.end());
        return result;
    };
    const QByteArrayList first = lines();
    for (int again = 0; again < 2; ++again) {
        const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(lines(), first);
    }
}

#include "tst_fendrillcli.moc"
