/*
 * Runs the merge tool as a process of its own on small interface views and checks the exit code,
 * both output streams and the files left behind. Before a test starts, init() makes a new scratch
 * folder, which the test fills with the example files or views of its own, often changes in one
 * respect, and then merges. Tests of refused runs compare files with their bytes from before the
 * run. Tests of successful runs compare the result with known values or with another merge, where
 * needed after masking ids that the inputs lack, since the tool makes new ones. Bare file names
 * work as arguments because the tool runs in the scratch folder.
 */
#include "toolrun.h"

#include "filecontent.h"

#include "ivfiles/ivxmlreader.h"
#include "ivfiles/uireader.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::readAll;
using testsupport::writeFile;
using namespace toolrun;

namespace {

// Compared as the whole error output, so the final newline counts and any extra line on the stream
// fails the test.
const QByteArray kUsage = "Usage: fendrill <inputTargetFilename> <inputSourceFilename>\n";

} // namespace

// The tool as a user runs it: its arguments, what it refuses, and what it writes.
class tst_FendrillCli : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpTool(); }
    // Qt Test calls this before each data row as well as before each plain test, so files changed
    // or pipes made for one row are not there for the next.
    void init() { newScratchFolder(); }
    void wrongArgumentCount_data();
    void wrongArgumentCount();
    void missingTarget();
    void missingSource();
    void failedRunsLeaveTheFiles_data();
    void failedRunsLeaveTheFiles();
    void refusedOutputPaths_data();
    void refusedOutputPaths();
    void nestingDepth_data();
    void nestingDepth();
    void success();
    void layoutWhereverNamed_data();
    void layoutWhereverNamed();
    void twoRunsSameOutput();
    void unnamedLayoutFileIsNotOverwritten_data();
    void unnamedLayoutFileIsNotOverwritten();
    void inputEncodings_data();
    void inputEncodings();
    void manyTopLevelFunctions();
    void droppedConnectionsOnStderr();
    void mergedAgainKeepsEverything();
};

// Two arguments are the only count the tool takes, so the rows lie on both sides of it: 0, 1 and
// 3.
void tst_FendrillCli::wrongArgumentCount_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("one") << QStringList { QStringLiteral("target.xml") };
    QTest::newRow("three") << QStringList { QStringLiteral("a.xml"), QStringLiteral("b.xml"), QStringLiteral("c.xml") };
}

// The examples are copied first so that target.xml in the row "one" is a real file: the run can
// then fail only for the count. It must stop before the definitions file is made and leave the
// target equal to the example.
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

// The scratch folder stays empty here, so both names point at nothing. The error text is compared
// as a whole, which proves that the tool stops at the target and never reports the source.
void tst_FendrillCli::missingTarget()
{
    // A missing source too: had it been opened, its failure would be listed as well.
    const Run result =
            run({ m_work->filePath(QStringLiteral("none.xml")), m_work->filePath(QStringLiteral("nosource.xml")) });
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err,
            "Failure during merging\nInput file does not exist: " + QFile::encodeName(m_work->filePath("none.xml"))
                    + "\nError parsing target interface view\n");
    QVERIFY(result.out.isEmpty());

    // An empty path is a missing file.
    const Run empty = run({ QString(), m_work->filePath(QStringLiteral("nosource.xml")) });
    QCOMPARE(empty.exitCode, 1);
    QCOMPARE(empty.err,
            QByteArray("Failure during merging\nInput file does not exist: \nError parsing target interface view\n"));
}

// Here the target is read without trouble, so the report ends after the missing file and has no
// line about parsing the target. The target must still equal the example although it was already
// read.
void tst_FendrillCli::missingSource()
{
    copyExamples(m_work->path());
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("none.xml") });
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QByteArray("Failure during merging\nInput file does not exist: none.xml\n"));
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("target.xml"))), readAll(m_examples + "/target.xml"));
}

// The column "change" selects the branch in the test that spoils one input. A value that matches
// no branch ends in the last one, which blocks the data folder, so a new kind of row needs a
// branch of its own.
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

// Spoils one input, records the files, runs the merge and checks that it failed with the expected
// text and changed neither the target nor the layout file. The error is searched for within the
// report, as some rows give only the start of a message.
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
        // Cuts right before the first closing tag in the second half of the file. Entries ahead of
        // it are whole and the last one stays open, so a reader that kept what it had got so far
        // would lose the rest of the layout unnoticed.
        const QByteArray whole = readAll(layout);
        QVERIFY(writeFile(layout, whole.left(whole.indexOf("</Entity>", whole.size() / 2))));
    } else if (change == QLatin1String("embedded cut layout")) {
        // The root names no layout file; an element after the functions does.
        QByteArray view = readAll(target).replace(" UiFile=\"interfaceview.ui.xml\"", "");
        view.replace("</InterfaceView>", "    <UI UiFile=\"interfaceview.ui.xml\"/>\n</InterfaceView>");
        QVERIFY(writeFile(target, view));
        const QByteArray whole = readAll(layout);
        // Ends the file right behind the second closing tag. If the first tag is at 100, the
        // search goes on from 101 and so finds the second, and the tag's own length is added to
        // keep it. Both entries are complete; only the closing tag of the root is absent.
        const int secondEnd = whole.indexOf("</Entity>", whole.indexOf("</Entity>") + 1) + int(qstrlen("</Entity>"));
        QVERIFY(writeFile(layout, whole.left(secondEnd)));
    } else if (change == QLatin1String("pipe layout")) {
        // The pipe gets a name of its own, so interfaceview.ui.xml remains a regular file that can
        // be read before and after the run.
        QVERIFY(writeFile(
                target, readAll(target).replace("UiFile=\"interfaceview.ui.xml\"", "UiFile=\"view.ui.xml\"")));
        // Opening a pipe for reading waits until someone opens it for writing, and nobody does
        // here. The tool must therefore notice the kind of file before it opens it, or the run
        // would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(m_work->filePath(QStringLiteral("view.ui.xml"))).constData(), 0600), 0);
    } else if (change == QLatin1String("source")) {
        // Well-formed and not empty, but its one element is a comment, so the run gets past
        // parsing and fails for the lack of functions alone.
        QVERIFY(writeFile(m_work->filePath(QStringLiteral("source.xml")),
                "<InterfaceView version=\"1.3\"><Comment id=\"{6c0b1f2e-0003-4a6e-9d3c-7b1e2f000001}\" name=\"c\"/>"
                "</InterfaceView>"));
    } else {
        // Nothing can be created below a file where the data folder should be.
        QVERIFY(QDir().mkpath(m_work->filePath(QStringLiteral("home/.local"))));
        QVERIFY(writeFile(m_work->filePath(QStringLiteral("home/.local/share")), "a file"));
    }
    // Read after the change above, as the spoiled files are what the run must leave alone.
    const QByteArray targetBefore = readAll(target);
    const QByteArray layoutBefore = readAll(layout);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err).contains(expectedError), result.err.constData());
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(readAll(layout), layoutBefore);
    // A data folder that cannot be written is refused before the definitions file is made.
    QStringList files { "interfaceview.ui.xml", "source.xml", "target.xml" };
    if (change != QLatin1String("data")) {
        files.prepend(QStringLiteral("default_attrinbutes.xml"));
    }
    // entryList() sorts by name, which is why the definitions file is put at the front of the
    // expected list. QDir::Files leaves out the pipe view.ui.xml, so that row expects the same
    // names as the others.
    QCOMPARE(QDir(m_work->path()).entryList({ "*.xml" }, QDir::Files), files);
}

// The expected texts of the first two rows stop before the path of the layout file, so that part
// of the message is not checked.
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

// In each row the place where the merged layout would go is unfit: it is the target itself, by
// name or through a link, or it is not a regular file. The tool has to find this out before it
// writes anything, or the layout would replace the view.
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
        // The link text is relative and so resolves in the folder of the link. The two names
        // differ while the file is one, so comparing names would not find the clash; the link has
        // to be followed.
        QVERIFY(QFile::link(QStringLiteral("interfaceview.ui.xml"), target));
    } else {
        QVERIFY(QFile::remove(layout));
        QCOMPARE(::mkfifo(QFile::encodeName(layout).constData(), 0600), 0);
    }
    const QByteArray targetBefore = readAll(m_work->filePath(targetName));
    // Reading the pipe here would block the test itself, as it has no writer. For that row the
    // listing of the folder has to do.
    const QByteArray layoutBefore = change == QLatin1String("pipe") ? QByteArray() : readAll(layout);
    // QDir::System makes the listing include the pipe, and QDir::Hidden would reveal a leftover
    // temporary file with a leading dot. The definitions file must not appear either.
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

void tst_FendrillCli::nestingDepth_data()
{
    QTest::addColumn<int>("deepestLevel");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("expectedError");
    const int bound = ivm::IVXMLReader::maxNestingLevel();
    QTest::newRow("at the bound, written") << bound << 0 << QByteArray();
    QTest::newRow("one level past the bound, refused")
            << bound + 1 << 1
            << "Failure during merging\nFunctions are nested deeper than " + QByteArray::number(bound)
                    + " levels at line " + QByteArray::number(bound + 3) + "\nError parsing target interface view\n";
    // Deep enough to overflow the stack while the templates render, were it read.
    QTest::newRow("far past the bound, refused before reading")
            << 10000 << 1
            << "Failure during merging\nCannot read target.xml, line "
                    + QByteArray::number(ivm::IVXMLReader::maxElementNesting() + 1)
                    + ": elements are nested deeper than " + QByteArray::number(ivm::IVXMLReader::maxElementNesting())
                    + " levels\nError parsing target interface view\n";
}

// Writes a view with functions nested down to the given level. At the bound the deepest function
// must come through the merge; past it the exact message is expected and the target stays as
// written.
void tst_FendrillCli::nestingDepth()
{
    QFETCH(int, deepestLevel);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, expectedError);
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    QVERIFY(writeFile(target, nestedView(deepestLevel)));
    // The copied layout file has to go, or the check at the end could not tell whether a refused
    // run had written one.
    QVERIFY(QFile::remove(m_work->filePath(QStringLiteral("interfaceview.ui.xml"))));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY(readAll(target).contains("name=\"F" + QByteArray::number(deepestLevel) + "\""));
        return;
    }
    QCOMPARE(result.err, expectedError);
    QCOMPARE(readAll(target), nestedView(deepestLevel));
    QVERIFY(!QFile::exists(m_work->filePath(QStringLiteral("interfaceview.ui.xml"))));
}

// Merges the examples and reads both results back with the same readers the project uses for its
// files, so that the output is known to be readable and not only present.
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
    // Exactly the two attributes checked above: anything more that the tool wrote on the root
    // would show here.
    QCOMPARE(reader.metaData().size(), 2);
    const QList<ivm::IVObject *> layers = reader.parsedLayers(); // handed over
    QCOMPARE(layers.size(), 1);
    qDeleteAll(layers);

    shared::UIReader layout;
    QVERIFY(layout.readFile(m_work->filePath(QStringLiteral("interfaceview.ui.xml"))));
    const auto data = layout.data();
    // Looks up one entity's coordinates by id and returns them as the text in the file, so the
    // comparisons below are exact.
    const auto coordinates = [&data](const char *id) {
        return data.value(QUuid(QString::fromLatin1(id)))
                .value(QStringLiteral("Korvo::coordinates"))
                .value()
                .toString();
    };
    // The replacing actuator at the replaced one's corner, the two new functions in one row.
    QCOMPARE(coordinates("{6c0b1f2e-0001-4a6e-9d3c-7b1e2f000006}"), QStringLiteral("70000 26000 94000 44000"));
    // Read as left, top, right and bottom, both new functions are 20000 by 12000 with their top at
    // 0. The first ends at 140000 and the second starts at 170000, a gap of 30000.
    QCOMPARE(coordinates("{6c0b1f2e-0002-4a6e-9d3c-7b1e2f000008}"), QStringLiteral("120000 0 140000 12000"));
    QCOMPARE(coordinates("{6c0b1f2e-0002-4a6e-9d3c-7b1e2f000007}"), QStringLiteral("170000 0 190000 12000"));
    // An entity of the target that the merge does not move.
    QCOMPARE(coordinates("{6c0b1f2e-0001-4a6e-9d3c-7b1e2f000002}"), QStringLiteral("10000 10000 50000 40000"));
}

void tst_FendrillCli::layoutWhereverNamed_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("named by an embedded layout element after the functions") << "file after";
    QTest::newRow("named by an embedded layout element before the functions") << "file before";
    QTest::newRow("embedded in the view before the functions") << "inline before";
}

// The plain merge in a subfolder serves as the reference. The second merge gets the same layout by
// another route, and its two output files must be the same apart from newly made ids.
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
    // replace() does nothing when it finds no match. Without this check a changed example would
    // leave the view without a layout element, and the test would fail later for a less obvious
    // reason.
    QVERIFY(view.contains(root));
    if (change == QLatin1String("file after")) {
        view.replace("</InterfaceView>", "    <UI UiFile=\"interfaceview.ui.xml\"/>\n</InterfaceView>");
    } else if (change == QLatin1String("file before")) {
        view.replace(root, root + "    <UI UiFile=\"interfaceview.ui.xml\"/>\n");
    } else {
        QByteArray entries = readAll(layout);
        // Drops the XML declaration ahead of the root element, as a declaration is allowed only at
        // the very start of a document and the entries go into the middle of one.
        entries = entries.mid(entries.indexOf("<UI"));
        // With the entries in the view, the file must go: the target no longer names it, and the
        // tool refuses to overwrite a layout file that the target does not name.
        QVERIFY(QFile::remove(layout));
        view.replace(root, root + entries);
    }
    QVERIFY(writeFile(target, view));
    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the same merged view and layout, every coordinate of the target kept.
    QCOMPARE(result.exitCode, 0);
    // The ids in these texts are the known ones. maskNewIds() keeps them and masks the others, so
    // two merges can be compared although each makes its own new ids.
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    QCOMPARE(maskNewIds(readAll(layout), inputs), maskNewIds(readAll(plain + "/interfaceview.ui.xml"), inputs));
    QCOMPARE(maskNewIds(readAll(target), inputs), maskNewIds(readAll(plain + "/target.xml"), inputs));
}

// Each merge is a process of its own. Output that followed the order of a Qt hash, which is seeded
// anew per process, could differ between the two, and that is what the comparison would catch.
void tst_FendrillCli::twoRunsSameOutput()
{
    // First index: the run; second index: 0 for the target, 1 for the layout file.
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

void tst_FendrillCli::unnamedLayoutFileIsNotOverwritten_data()
{
    QTest::addColumn<QByteArray>("rootLayout");
    QTest::newRow("the target names another layout file") << QByteArray(" UiFile=\"view.ui.xml\"");
    QTest::newRow("the target names no layout file") << QByteArray();
}

// The merged layout would go to interfaceview.ui.xml, which exists but is not named by this
// target. The tool must refuse, as the entries in it would be lost.
void tst_FendrillCli::unnamedLayoutFileIsNotOverwritten()
{
    // Given: beside the target, the layout file of another view.
    QFETCH(QByteArray, rootLayout);
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    QVERIFY(writeFile(target, readAll(target).replace(" UiFile=\"interfaceview.ui.xml\"", rootLayout)));
    if (!rootLayout.isEmpty()) {
        // The file named by the root has to exist and be readable, so that the run is refused for
        // the overwriting and not for a missing layout.
        QVERIFY(QFile::copy(layout, m_work->filePath(QStringLiteral("view.ui.xml"))));
    }
    const QByteArray targetBefore = readAll(target);
    const QByteArray layoutBefore = readAll(layout);

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: refused, naming both files, and nothing written.
    QCOMPARE(result.exitCode, 1);
    // The layout file is reported with its full path and the target as it was given on the command
    // line.
    QVERIFY2(failureReport(result.err)
                     .contains("The merge would overwrite the layout file " + QFile::encodeName(layout)
                             + ", which the target target.xml does not name\n"),
            result.err.constData());
    QCOMPARE(readAll(target), targetBefore);
    QCOMPARE(readAll(layout), layoutBefore);
}

void tst_FendrillCli::inputEncodings_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("name");
    QTest::newRow("UTF-8") << "UTF-8" << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac");
    QTest::newRow("UTF-8, CRLF line ends") << "CRLF" << QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac");
    // Latin-1 has no euro sign, so this name does without it; toLatin1() could not represent it.
    QTest::newRow("Latin-1") << "ISO-8859-1" << QString::fromUtf8("caf\xc3\xa9");
    // In little-endian UTF-16 the name is the bytes 61 00 0D 0D 62 00. Code that dropped or
    // converted carriage returns byte by byte, before decoding, would destroy the middle character
    // and shift what follows.
    QTest::newRow("UTF-16 with a character of two 0x0D bytes")
            << "UTF-16" << QStringLiteral("a") + QChar(0x0D0D) + QStringLiteral("b");
}

// The UTF-8 form of the same text is merged first as the reference, then the encoded form. The
// output must be equal for both, so neither the input's encoding nor its line ends may show in it.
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
        // The declaration has to change together with the bytes: a parser that trusted "UTF-8"
        // would reject the single byte E9 for the accented letter.
        encoded = QString(text)
                          .replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"ISO-8859-1\""))
                          .toLatin1();
    } else {
        const QString declared =
                QString(text).replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
        // The bytes FF FE mark little-endian text, while utf16() gives the byte order of the host,
        // so the two agree on a little-endian machine. The length is passed in bytes, two per
        // unit, because the data is full of zero bytes that would otherwise end it.
        encoded = QByteArray("\xff\xfe", 2)
                + QByteArray(reinterpret_cast<const char *>(declared.utf16()), int(declared.size() * 2));
    }
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("target.xml")), encoded));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: the merge is that of the UTF-8 file, the name intact.
    QCOMPARE(result.exitCode, 0);
    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    const QByteArray merged = readAll(m_work->filePath(QStringLiteral("target.xml")));
    // Needed besides the comparison below: if the text to replace were not in the example, both
    // merges would lack the name and still be equal.
    QVERIFY(merged.contains("name=\"" + name.toUtf8() + "\""));
    QCOMPARE(maskNewIds(merged, inputs), maskNewIds(readAll(plain + "/target.xml"), inputs));
}

// Merges one new function into a flat view under a small stack. An overflow would kill the tool,
// so it shows up as a wrong exit code or missing output.
void tst_FendrillCli::manyTopLevelFunctions()
{
    // What the rendering keeps per object must not pile up: the 8 MiB stack a user's shell
    // gives by default once overflowed at about 6,000 functions, whatever they held, and a
    // scope per function still filled 1 MiB with 20,000 of them. Under the sanitizers fewer on
    // 2 MiB: what grew with each function overflowed that at well under 3,000.
    const int functions = kSanitized ? 3000 : 20000;
    // The limits are in bytes: 2097152 is 2 MiB and 1048576 is 1 MiB.
    const QString stack = kSanitized ? QStringLiteral("--stack=2097152") : QStringLiteral("--stack=1048576");
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    QVERIFY(writeFile(target, flatView(functions)));
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("source.xml")),
            "<InterfaceView version=\"1.3\">\n<Function id=\"{00000009-0000-4000-8000-000000000001}\" name=\"New\""
            " is_type=\"NO\"/>\n</InterfaceView>\n"));

    // prlimit is the program started here; it sets the stack limit and then runs the tool, which
    // is why the tool's path follows as an argument.
    const Run result = run({ stack, kTool, QStringLiteral("target.xml"), QStringLiteral("source.xml") }, QString(),
            QStringLiteral("prlimit"));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);

    const QByteArray written = readAll(target);
    QCOMPARE(written.count("<Function id="), functions + 1);
    // Two layout entries for each function of the flat view and one for the added function: 40001
    // for 20000 functions, beside the 20001 functions counted above.
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("interfaceview.ui.xml"))).count("<Entity id="), 2 * functions + 1);
}

// Losing a connection is not a failure: the exit code stays 0 and the success line is printed, so
// the error stream is the only place where the user learns of it.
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

// Ids are not masked here: those made by the first merge must be found again by the later ones. A
// duplicated function, a lost connection or a new id would each change the lines.
void tst_FendrillCli::mergedAgainKeepsEverything()
{
    // The tool's everyday use: the same source merged again into the merged target.
    copyExamples(m_work->path());
    const QString target = m_work->filePath(QStringLiteral("target.xml"));
    QCOMPARE(run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") }).exitCode, 0);
    // The lines are compared, not their order (which tst_fendrillviews compares byte for byte).
    const auto lines = [&target]() {
        QByteArrayList result = readAll(target).split('\n');
        std::sort(result.begin(), result.end());
        return result;
    };
    const QByteArrayList first = lines();
    // Two more merges, as a change might show only once the tool's input is the result of a
    // repeated merge.
    for (int again = 0; again < 2; ++again) {
        const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(lines(), first);
    }
}

// Sets up a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(tst_FendrillCli)

#include "tst_fendrillcli.moc"
