#include "toolrun.h"

#include "childprocess.h"
#include "filecontent.h"
#include "filesizelimit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::readAll;
using testsupport::writeFile;
using namespace toolrun;

// The tool and the disk around its files: a full disk, links, owners and groups, runs in parallel.
class tst_FendrillDisk : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpTool(); }
    void init() { newScratchFolder(); }
    void fullDiskLeavesTheFiles_data();
    void fullDiskLeavesTheFiles();
    void unwritableLayoutFileIsNamed();
    void parallelRunsShareOneHome();
    void linkedFiles_data();
    void linkedFiles();
    void linkedTargetChecksTheRealFolder_data();
    void linkedTargetChecksTheRealFolder();
    void linkOfAnotherUserInASharedFolder();
    void failedLayoutCommitIsNamed();
    void groupAndOwnerKept();
    void groupThatCannotBeKept();
    void dataFolderRefused_data();
    void dataFolderRefused();
};

void tst_FendrillDisk::fullDiskLeavesTheFiles_data()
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

void tst_FendrillDisk::fullDiskLeavesTheFiles()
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

void tst_FendrillDisk::unwritableLayoutFileIsNamed()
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

void tst_FendrillDisk::parallelRunsShareOneHome()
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
    // Fewer rounds under the sanitizers, where every run is several times slower; the optimised
    // build runs all ten.
    constexpr int kParallel = 6;
    constexpr int kRounds = kSanitized ? 4 : 10;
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
            process->setProcessEnvironment(toolEnvironment(m_work->filePath(QStringLiteral("home"))));
            process->setWorkingDirectory(folder);
            processes.push_back(std::move(process));
        }
        for (int n = 0; n < kParallel; ++n) {
            processes[size_t(n)]->start(kTool, { QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        }

        // Then: every run succeeds with the lone merge's files.
        for (int n = 0; n < kParallel; ++n) {
            QProcess &process = *processes[size_t(n)];
            QVERIFY(process.waitForFinished(-1));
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

void tst_FendrillDisk::linkedFiles_data()
{
    // Where the layout file that the target names lies: beside the real file, beside the link
    // to it in another folder, or both.
    QTest::addColumn<QString>("layoutBeside");
    QTest::newRow("layout file beside the real target") << "real";
    QTest::newRow("layout file beside the link to the target") << "link";
    QTest::newRow("layout files beside both") << "both";
    // The source's own layout file, which gives a new function its box.
    QTest::newRow("the source's layout file beside the link to it") << "source";
}

void tst_FendrillDisk::linkedFiles()
{
    QFETCH(QString, layoutBeside);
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
    const QString layoutName = QStringLiteral("/interfaceview.ui.xml");
    if (layoutBeside == QLatin1String("link") || layoutBeside == QLatin1String("both")) {
        QVERIFY(QFile::copy(real + layoutName, links + layoutName));
    }
    if (layoutBeside == QLatin1String("link")) {
        QVERIFY(QFile::remove(real + layoutName));
    }
    if (layoutBeside == QLatin1String("source")) {
        // Logger's box and interface, as written in the source, move to a layout file it names.
        QByteArray source = readAll(real + "/source.xml");
        QVERIFY(source.contains("<Property name=\"Korvo::coordinates\" value=\"60000 0 80000 12000\"/>"));
        source.replace("<Property name=\"Korvo::coordinates\" value=\"60000 0 80000 12000\"/>", "");
        source.replace("<Property name=\"Korvo::coordinates\" value=\"60000 6000\"/>", "");
        source.replace("<InterfaceView version=\"1.3\">", "<InterfaceView version=\"1.3\" UiFile=\"source.ui.xml\">");
        QVERIFY(writeFile(real + "/source.xml", source));
        QVERIFY(writeFile(links + "/source.ui.xml",
                "<UI version=\"1.2\">\n"
                "    <Entity id=\"{6c0b1f2e-0002-4a6e-9d3c-7b1e2f000007}\"><Korvo coordinates=\"60000 0 80000 "
                "12000\"/></Entity>\n"
                "    <Entity id=\"{6c0b1f2e-0002-4a6e-9d3c-7b1e2f000112}\"><Korvo coordinates=\"60000 "
                "6000\"/></Entity>\n"
                "</UI>\n"));
    }
    QVERIFY(QFile::link(QStringLiteral("../A/target.xml"), links + QStringLiteral("/t.xml")));
    QVERIFY(QFile::link(QStringLiteral("../A/source.xml"), links + QStringLiteral("/s.xml")));
    const QByteArray targetBefore = readAll(real + "/target.xml");
    const Run result = run({ links + QStringLiteral("/t.xml"), links + QStringLiteral("/s.xml") });

    const QByteArray inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    QVERIFY(QFileInfo(links + QStringLiteral("/t.xml")).isSymLink());
    if (layoutBeside == QLatin1String("both")) {
        // Then: neither is taken for the other, and nothing is written.
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(failureReport(result.err),
                "Failure during merging\n" + QFile::encodeName(links + layoutName) + " and "
                        + QFile::encodeName(real + layoutName) + " both hold the layout file of "
                        + QFile::encodeName(links + QStringLiteral("/t.xml")) + "\n");
        QCOMPARE(readAll(real + "/target.xml"), targetBefore);
        QCOMPARE(readAll(real + layoutName), readAll(m_examples + layoutName));
        QCOMPARE(readAll(links + layoutName), readAll(m_examples + layoutName));
        return;
    }
    // Then: the real files are merged with their layout, which is written back where it was.
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY2(!result.err.contains("not there"), result.err.constData());
    const QString layoutFolder = layoutBeside == QLatin1String("link") ? links : real;
    QCOMPARE(maskNewIds(readAll(real + "/target.xml"), inputs), maskNewIds(readAll(plain + "/target.xml"), inputs));
    QCOMPARE(maskNewIds(readAll(layoutFolder + layoutName), inputs),
            maskNewIds(readAll(plain + "/interfaceview.ui.xml"), inputs));
    QStringList linksFolder { "s.xml", "t.xml" };
    if (layoutBeside == QLatin1String("source")) {
        linksFolder.insert(1, QStringLiteral("source.ui.xml"));
    }
    if (layoutBeside == QLatin1String("link")) {
        linksFolder.prepend(QStringLiteral("interfaceview.ui.xml"));
        QVERIFY(!QFileInfo::exists(real + layoutName));
    }
    QCOMPARE(QDir(links).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden), linksFolder);
}

void tst_FendrillDisk::linkedTargetChecksTheRealFolder_data()
{
    QTest::addColumn<QString>("besideLink");
    // Neither could be written over; but the layout is written beside the real file.
    QTest::newRow("a folder of the layout file's name beside the link") << "folder";
    QTest::newRow("a link of the layout file's name to the real target beside the link") << "link";
}

void tst_FendrillDisk::linkedTargetChecksTheRealFolder()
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

void tst_FendrillDisk::linkOfAnotherUserInASharedFolder()
{
    if (::geteuid() != 0) {
        QSKIP("only a privileged user can hand a link to another user");
    }
    // Given: a target without its layout file in a folder all users may write, where another
    // user put a link of the layout file's name into a folder only the user may enter.
    QCOMPARE(::chmod(QFile::encodeName(m_work->path()).constData(), 01777), 0);
    copyExamples(m_work->path());
    const QString layout = m_work->filePath(QStringLiteral("interfaceview.ui.xml"));
    QVERIFY(QFile::remove(layout));
    const QString elsewhere = m_work->filePath(QStringLiteral("private/created.xml"));
    QVERIFY(QDir().mkpath(QFileInfo(elsewhere).path()));
    QVERIFY(QFile::link(elsewhere, layout));
    QCOMPARE(::lchown(QFile::encodeName(layout).constData(), 65534, 65534), 0);
    const QByteArray targetBefore = readAll(m_work->filePath(QStringLiteral("target.xml")));

    const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });

    // Then: nothing is written through the link, nor beside the target.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(failureReport(result.err)
                     .contains("Cannot write " + QFile::encodeName(layout) + ": " + QFile::encodeName(layout)
                             + " is a link of user nobody in a folder all users may write\n"),
            result.err.constData());
    QVERIFY(!QFileInfo::exists(elsewhere));
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("target.xml"))), targetBefore);
    QCOMPARE(QDir(m_work->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList({ "default_attrinbutes.xml", "interfaceview.ui.xml", "source.xml", "target.xml" }));
}

void tst_FendrillDisk::failedLayoutCommitIsNamed()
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

void tst_FendrillDisk::groupAndOwnerKept()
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
            QByteArray("Connection group 'commands' between 'Controller' and 'Actuator' dissolved - Reason: Actuator "
                       "has no interfaces in the group; its connections stay\n"));
    for (const QString &file : files) {
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(info.st_uid, uid_t(1));
        QCOMPARE(info.st_gid, gid_t(2));
        QCOMPARE(info.st_mode & 07777, mode_t(0664));
    }
}

void tst_FendrillDisk::groupThatCannotBeKept()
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
    const QString tool = copyForAnyUser(kTool);
    QVERIFY(!tool.isEmpty());

    const testsupport::ChildResult child = testsupport::runChild(m_work->filePath(QStringLiteral("home")),
            { QStringLiteral("nobody"), m_work->path(), QStringLiteral("target.xml"), QStringLiteral("source.xml"),
                    tool });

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

void tst_FendrillDisk::dataFolderRefused_data()
{
    QTest::addColumn<QString>("setup");
    // The failure report after its first line; %1 is the home folder.
    QTest::addColumn<QString>("expected");
    // Run as root, the data folder would be one at the file system's root.
    QTest::newRow("no home folder") << "no home"
                                    << "Cannot write the export templates: no data folder (HOME is not set)\n";
    QTest::newRow("a file where the data folder should be")
            << "file"
            << "Cannot write the export templates into %1/.local/share/export_templates/aadl_xml: Not a directory\n";
    QTest::newRow("a home folder the user may not write")
            << "nobody"
            << "Cannot write the export templates into %1/.local/share/export_templates/aadl_xml: Permission "
               "denied\n";
}

void tst_FendrillDisk::dataFolderRefused()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    copyExamples(m_work->path());
    const QString home = m_work->filePath(QStringLiteral("home"));
    const bool rootDataBefore = QFileInfo::exists(QStringLiteral("/.local"));
    int exitCode = -1;
    QByteArray err;
    if (setup == QLatin1String("no home")) {
        QProcess process;
        QProcessEnvironment env = toolEnvironment(home);
        env.remove(QStringLiteral("HOME"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_work->path());
        process.start(kTool, { QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        QVERIFY(process.waitForFinished(-1));
        exitCode = process.exitCode();
        err = process.readAllStandardError();
    } else if (setup == QLatin1String("file")) {
        QVERIFY(writeFile(home + QStringLiteral("/.local"), "a file"));
        const Run result = run({ QStringLiteral("target.xml"), QStringLiteral("source.xml") });
        exitCode = result.exitCode;
        err = result.err;
    } else {
        if (::geteuid() != 0) {
            QSKIP("only a privileged user can set up another user's files");
        }
        // The user's files are the user's, the home folder is not.
        QCOMPARE(::chmod(QFile::encodeName(m_work->path()).constData(), 0755), 0);
        for (const QString &name : QDir(m_work->path()).entryList(QDir::Files)) {
            QCOMPARE(::chown(QFile::encodeName(m_work->filePath(name)).constData(), 65534, 65534), 0);
        }
        QCOMPARE(::chown(QFile::encodeName(m_work->path()).constData(), 65534, 65534), 0);
        const QString tool = copyForAnyUser(kTool);
        QVERIFY(!tool.isEmpty());
        const testsupport::ChildResult child = testsupport::runChild(home,
                { QStringLiteral("nobody"), m_work->path(), QStringLiteral("target.xml"), QStringLiteral("source.xml"),
                        tool });
        QVERIFY(child.started);
        exitCode = child.exitCode;
        err = child.err.toUtf8();
    }

    // Then: the refusal with the system's reason, before anything is written.
    QCOMPARE(exitCode, 1);
    QCOMPARE(QString::fromUtf8(failureReport(err)), QStringLiteral("Failure during merging\n") + expected.arg(home));
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("target.xml"))), readAll(m_examples + "/target.xml"));
    QCOMPARE(readAll(m_work->filePath(QStringLiteral("interfaceview.ui.xml"))),
            readAll(m_examples + "/interfaceview.ui.xml"));
    QVERIFY(!QFileInfo::exists(m_work->filePath(QStringLiteral("default_attrinbutes.xml"))));
    QCOMPARE(QFileInfo::exists(QStringLiteral("/.local")), rootDataBefore);
}

// The child cases: a run of the tool under a file-size limit, standing in for a full disk
// (arguments: "limited", the limit in bytes, the folder to run in, the target and the source),
// and a run as the unprivileged user "nobody" (arguments: "nobody", the folder, the target,
// the source and the copy of the tool to run).
static int runChildCase(const QStringList &args)
{
    if (args.value(0) == QLatin1String("nobody")) {
        if (!QDir::setCurrent(args.value(1)) || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0
                || ::setuid(65534) != 0) {
            return 2;
        }
        return execTool(args.value(2), args.value(3), args.value(4));
    }
    if (args.value(0) != QLatin1String("limited") || !QDir::setCurrent(args.value(2))
            || !testsupport::limitFileSize(args.value(1).toLongLong())) {
        return 2;
    }
    return execTool(args.value(3), args.value(4));
}

int main(int argc, char *argv[])
{
    return testsupport::testMainWithChildCases<tst_FendrillDisk>(argc, argv, runChildCase);
}

#include "tst_fendrilldisk.moc"
