#include "toolrun.h"

#include "childprocess.h"
#include "filecontent.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::readAll;
using testsupport::writeFile;
using namespace toolrun;

namespace {

constexpr uid_t kNobody = 65534;

// A file's bytes, or what else stands there: a folder, a link and where it leads, a pipe.
QByteArray entryOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return "link to " + QFile::encodeName(info.symLinkTarget());
    }
    if (info.isDir()) {
        return "folder";
    }
    return info.isFile() ? readAll(path) : QByteArray("other");
}

// Every entry below the folder (hidden ones too, links not followed), by relative path.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(QDir(folder).relativeFilePath(path), entryOf(path));
    }
    return entries;
}

// The names below the folder that a run writes aside, and its journal.
QStringList leftAside(const QString &folder)
{
    QStringList left;
    for (const QString &name : snapshot(folder).keys()) {
        if (name.contains(QLatin1String(".fendrill-"))) {
            left.append(name);
        }
    }
    return left;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path).toPercentEncoding();
}

// How the journal records a file: present, device, inode, size, time of change.
QByteArray stampText(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return "0 0 0 0 0 0";
    }
    return "1 " + QByteArray::number(qulonglong(info.st_dev)) + ' ' + QByteArray::number(qulonglong(info.st_ino)) + ' '
            + QByteArray::number(qlonglong(info.st_size)) + ' ' + QByteArray::number(qlonglong(info.st_mtim.tv_sec))
            + ' ' + QByteArray::number(qlonglong(info.st_mtim.tv_nsec));
}

bool setModifiedLater(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    const timespec times[2] = { info.st_atim, { info.st_mtim.tv_sec + 10, info.st_mtim.tv_nsec } };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

// A run killed while it replaces the view and its layout, and what the next run makes of the
// journal it left: finished, in the folder the journal lies in, or refused with the files kept.
class tst_FendrillJournal : public toolrun::ToolTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { newScratchFolder(); }
    void killedRunFinishedByTheNext();
    void changedSinceTheKilledRun_data();
    void changedSinceTheKilledRun();
    void copiedOrMovedFolderFinishesItsOwn_data();
    void copiedOrMovedFolderFinishesItsOwn();
    void earlierJournalOfTheFolderFinished();
    void linkAmongFilesTheUserMayNotWrite();
    void privilegedRunOverAnotherUsersFiles();
    void untrustedJournalStops_data();
    void untrustedJournalStops();

private:
    // A folder of the examples with a home of its own.
    QString killScratchFolder(const QString &name);
    // The tool in the folder on the target (the examples' when empty), killed before its
    // rename or link of that number (none when 0), each listed in the log when given; -1 when
    // it did not end normally. The output is kept in m_lastErr.
    int runKilledAt(const QString &folder, int call, const QString &target = QString(), const QString &log = QString());
    // A clean run of the examples: the renames and links it makes, in order, and its files.
    bool cleanRun(QList<QByteArray> *calls, QMap<QString, QByteArray> *files);
    // The files of a folder tree by relative path, the ids the inputs do not hold masked.
    QMap<QString, QByteArray> filesBelow(const QString &folder) const;
    // The number of the rename that puts the file of that name in place, counted from 1.
    int renameOf(const QString &name) const;

    QList<QByteArray> m_calls;
    QMap<QString, QByteArray> m_cleanFiles;
    QByteArray m_inputs;
    QByteArray m_lastErr;
};

void tst_FendrillJournal::initTestCase()
{
    setUpTool();
    newScratchFolder();
    m_inputs = readAll(m_examples + "/target.xml") + readAll(m_examples + "/source.xml");
    QVERIFY(cleanRun(&m_calls, &m_cleanFiles));
    QVERIFY(m_calls.size() > 3);
    // The view goes in place first, its layout last.
    QCOMPARE(renameOf(QStringLiteral("target.xml")), m_calls.size() - 1);
    QCOMPARE(renameOf(QStringLiteral("interfaceview.ui.xml")), m_calls.size());
}

QString tst_FendrillJournal::killScratchFolder(const QString &name)
{
    // A home of its own: the templates are deployed and the definitions file made in every run.
    const QString folder = m_work->filePath(name);
    if (!QDir().mkpath(folder + QStringLiteral("/home"))) {
        return {};
    }
    copyExamples(folder);
    return folder;
}

int tst_FendrillJournal::runKilledAt(const QString &folder, int call, const QString &target, const QString &log)
{
    QProcessEnvironment env = toolEnvironment(folder + QStringLiteral("/home"));
    if (call > 0 || !log.isEmpty()) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KILL_BEFORE_RENAME_PATH));
        // The sanitizers' runtime would refuse to come after the preloaded library.
        const QString asanOptions = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                (asanOptions.isEmpty() ? QString() : asanOptions + QLatin1Char(':'))
                        + QStringLiteral("verify_asan_link_order=0"));
    }
    if (call > 0) {
        env.insert(QStringLiteral("FENDRILL_KILL_AT"), QString::number(call));
    }
    if (!log.isEmpty()) {
        env.insert(QStringLiteral("FENDRILL_RENAME_LOG"), log);
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(kTool,
            { target.isEmpty() ? QStringLiteral("target.xml") : target,
                    target.isEmpty() ? QStringLiteral("source.xml") : folder + QStringLiteral("/source.xml") });
    process.waitForFinished(-1);
    m_lastErr = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool tst_FendrillJournal::cleanRun(QList<QByteArray> *calls, QMap<QString, QByteArray> *files)
{
    const QString clean = killScratchFolder(QStringLiteral("clean"));
    const QString log = m_work->filePath(QStringLiteral("renames.log"));
    if (clean.isEmpty() || runKilledAt(clean, 0, QString(), log) != 0) {
        return false;
    }
    *calls = readAll(log).trimmed().split('\n');
    *files = filesBelow(clean);
    return true;
}

QMap<QString, QByteArray> tst_FendrillJournal::filesBelow(const QString &folder) const
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(folder).relativeFilePath(file), maskNewIds(readAll(file), m_inputs));
    }
    return files;
}

int tst_FendrillJournal::renameOf(const QString &name) const
{
    for (int n = 0; n < m_calls.size(); ++n) {
        if (m_calls.at(n).startsWith("rename ") && m_calls.at(n).endsWith("/" + QFile::encodeName(name))) {
            return n + 1;
        }
    }
    return -1;
}

void tst_FendrillJournal::killedRunFinishedByTheNext()
{
    // Given: a clean run, with every rename and link it makes listed: the definitions file, the
    // templates, the view and its layout.
    for (int n = 1; n <= m_calls.size(); ++n) {
        // When: a run killed right before one of them, and the same merge run again.
        const QString folder = killScratchFolder(QStringLiteral("killed%1").arg(n));
        const QString where = QStringLiteral("killed before %1").arg(QString::fromLocal8Bit(m_calls.at(n - 1)));
        QVERIFY2(runKilledAt(folder, n) == -1, qPrintable(where));
        QVERIFY2(runKilledAt(folder, 0) == 0, qPrintable(where + QStringLiteral(": ") + QString::fromUtf8(m_lastErr)));

        // Then: the files of a clean run, and nothing the killed run left aside.
        const QMap<QString, QByteArray> files = filesBelow(folder);
        QCOMPARE(files.keys(), m_cleanFiles.keys());
        for (auto it = m_cleanFiles.cbegin(); it != m_cleanFiles.cend(); ++it) {
            QVERIFY2(files.value(it.key()) == it.value(), qPrintable(where + QStringLiteral(": ") + it.key()));
        }
    }
}

void tst_FendrillJournal::changedSinceTheKilledRun_data()
{
    // The file whose rename the run is killed before; the user's change after the kill.
    QTest::addColumn<QString>("killedBefore");
    QTest::addColumn<QString>("change");
    // The file named as changed, and whether its file written aside waits beside it.
    QTest::addColumn<QString>("changed");
    QTest::addColumn<bool>("asideWaits");
    QTest::newRow("the layout touched after the view was put in place") << "interfaceview.ui.xml"
                                                                        << "touch layout"
                                                                        << "interfaceview.ui.xml" << true;
    QTest::newRow("the target put back after it was put in place") << "interfaceview.ui.xml"
                                                                   << "restore target"
                                                                   << "target.xml" << false;
    QTest::newRow("the target touched before it was put in place") << "target.xml"
                                                                   << "touch target"
                                                                   << "target.xml" << true;
}

void tst_FendrillJournal::changedSinceTheKilledRun()
{
    QFETCH(QString, killedBefore);
    QFETCH(QString, change);
    QFETCH(QString, changed);
    QFETCH(bool, asideWaits);
    // Given: a run killed after its commit, before one of its two renames, then a file changed.
    const QString folder = killScratchFolder(QStringLiteral("killed"));
    QCOMPARE(runKilledAt(folder, renameOf(killedBefore)), -1);
    const QString target = folder + QStringLiteral("/target.xml");
    if (change == QLatin1String("touch layout")) {
        QVERIFY(setModifiedLater(folder + QStringLiteral("/interfaceview.ui.xml")));
    } else if (change == QLatin1String("touch target")) {
        QVERIFY(setModifiedLater(target));
    } else {
        QVERIFY(readAll(target) != readAll(m_examples + "/target.xml"));
        QVERIFY(writeFile(target, readAll(m_examples + "/target.xml")));
    }
    const QMap<QString, QByteArray> before = snapshot(folder);
    const QString journal = folder + QStringLiteral("/.fendrill-journal");
    const QStringList asides = QDir(folder).entryList({ changed + QStringLiteral(".fendrill-*") }, QDir::Files);
    QCOMPARE(asides.size(), asideWaits ? 1 : 0);
    const QString aside = asideWaits ? folder + QLatin1Char('/') + asides.first() : QString();

    // When: the merge runs again.
    QCOMPARE(runKilledAt(folder, 0), 1);

    // Then: it stops, naming the changed file, and nothing is removed, renamed or written.
    const QString expected =
            QStringLiteral(
                    "Failure during merging\nCannot finish the run that was killed while it wrote into %1: %2 was "
                    "changed since that run; remove %3 to run again")
                    .arg(folder, folder + QLatin1Char('/') + changed, journal)
            + (asideWaits ? QStringLiteral(", or put %1 in its place").arg(aside) : QString()) + QLatin1Char('\n');
    QCOMPARE(QString::fromUtf8(failureReport(m_lastErr)), expected);
    QCOMPARE(snapshot(folder), before);

    // When: the user does as told, and runs the merge again.
    if (asideWaits) {
        QVERIFY(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(folder + '/' + changed).constData())
                == 0);
    } else {
        QVERIFY(QFile::remove(journal));
    }
    QCOMPARE(runKilledAt(folder, 0), 0);

    // Then: the merge of the files the user chose; a file written aside that the user left
    // stays.
    const QMap<QString, QByteArray> files = filesBelow(folder);
    QCOMPARE(files.value(QStringLiteral("target.xml")), m_cleanFiles.value(QStringLiteral("target.xml")));
    QCOMPARE(files.value(QStringLiteral("interfaceview.ui.xml")),
            m_cleanFiles.value(QStringLiteral("interfaceview.ui.xml")));
    QCOMPARE(leftAside(folder).size(), asideWaits ? 0 : 1);
}

void tst_FendrillJournal::copiedOrMovedFolderFinishesItsOwn_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("killedBefore");
    // How the target is given: the file, or a link in the folder moved to the real file in
    // another, the layout file beside the link or beside the real file.
    QTest::addColumn<QString>("target");
    QTest::newRow("copied after a kill before the view's rename") << "cp"
                                                                  << "target.xml"
                                                                  << "file";
    QTest::newRow("copied after a kill between the renames") << "cp"
                                                             << "interfaceview.ui.xml"
                                                             << "file";
    QTest::newRow("moved after a kill before the view's rename") << "mv"
                                                                 << "target.xml"
                                                                 << "file";
    QTest::newRow("moved after a kill between the renames") << "mv"
                                                            << "interfaceview.ui.xml"
                                                            << "file";
    QTest::newRow("folder of a link moved, layout beside the link") << "mv"
                                                                    << "interfaceview.ui.xml"
                                                                    << "link, layout beside it";
    QTest::newRow("folder of a link moved, layout beside the real file") << "mv"
                                                                         << "interfaceview.ui.xml"
                                                                         << "link, layout beside the real file";
}

void tst_FendrillJournal::copiedOrMovedFolderFinishesItsOwn()
{
    QFETCH(QString, command);
    QFETCH(QString, killedBefore);
    QFETCH(QString, target);
    // Given: a run killed after its commit, in the folder A; for a link, the real files in R.
    const QString a = killScratchFolder(QStringLiteral("A"));
    const QString b = m_work->filePath(QStringLiteral("B"));
    const QString real = m_work->filePath(QStringLiteral("R"));
    QString given;
    QString layoutFolder = b;
    if (target != QLatin1String("file")) {
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QDir().rename(a + QStringLiteral("/target.xml"), real + QStringLiteral("/target.xml")));
        QVERIFY(QFile::link(QStringLiteral("../R/target.xml"), a + QStringLiteral("/t.xml")));
        given = QStringLiteral("t.xml");
        if (target == QLatin1String("link, layout beside the real file")) {
            QVERIFY(QDir().rename(
                    a + QStringLiteral("/interfaceview.ui.xml"), real + QStringLiteral("/interfaceview.ui.xml")));
            layoutFolder = real;
        }
    }
    QCOMPARE(runKilledAt(a, renameOf(killedBefore), given), -1);
    const QMap<QString, QByteArray> killed = snapshot(a);

    // When: the folder is copied or moved as a whole, and the merge runs in the new one.
    QProcess shell;
    shell.start(command, { command == QLatin1String("cp") ? QStringLiteral("-a") : QStringLiteral("-T"), a, b });
    QVERIFY(shell.waitForFinished(-1) && shell.exitCode() == 0);
    QCOMPARE(runKilledAt(b, 0, given), 0);

    // Then: the folder's own files are finished as a clean run writes them, nothing is left
    // aside, and the folder copied from is as the kill left it.
    const QString viewPath =
            target == QLatin1String("file") ? b + QStringLiteral("/target.xml") : real + QStringLiteral("/target.xml");
    QCOMPARE(maskNewIds(readAll(viewPath), m_inputs), m_cleanFiles.value(QStringLiteral("target.xml")));
    QCOMPARE(maskNewIds(readAll(layoutFolder + QStringLiteral("/interfaceview.ui.xml")), m_inputs),
            m_cleanFiles.value(QStringLiteral("interfaceview.ui.xml")));
    QCOMPARE(leftAside(b), QStringList());
    QCOMPARE(leftAside(real), QStringList());
    if (command == QLatin1String("cp")) {
        QCOMPARE(snapshot(a), killed);
    } else {
        QVERIFY(!QFileInfo::exists(a));
    }
}

void tst_FendrillJournal::earlierJournalOfTheFolderFinished()
{
    // Given: a run killed between its renames, its journal as the tool wrote it before it named
    // files relative to the folder: by their absolute paths.
    const QString folder = killScratchFolder(QStringLiteral("killed"));
    QCOMPARE(runKilledAt(folder, renameOf(QStringLiteral("interfaceview.ui.xml"))), -1);
    const QString journal = folder + QStringLiteral("/.fendrill-journal");
    QList<QByteArray> lines = readAll(journal).split('\n');
    QCOMPARE(lines.first(), QByteArray("fendrill commit journal 2"));
    lines.first() = "fendrill commit journal 1";
    for (QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.first() == "file") {
            const QString path =
                    folder + QLatin1Char('/') + QFile::decodeName(QByteArray::fromPercentEncoding(fields.at(1)));
            line = "file " + encoded(path) + ' '
                    + encoded(path + QStringLiteral(".fendrill-") + QString::fromLatin1(fields.at(2)));
        }
    }
    QVERIFY(writeFile(journal, lines.join('\n')));

    // When: the merge runs again.
    QCOMPARE(runKilledAt(folder, 0), 0);

    // Then: the killed run is finished, as a clean run.
    QCOMPARE(filesBelow(folder), m_cleanFiles);
}

void tst_FendrillJournal::linkAmongFilesTheUserMayNotWrite()
{
    if (::geteuid() != 0) {
        QSKIP("only a privileged user can set up another user's files");
    }
    // Given: an ordinary user's view and its layout, reached through a link in a folder of
    // links that the user may only read.
    QCOMPARE(::chmod(QFile::encodeName(m_work->path()).constData(), 0755), 0);
    const QString real = killScratchFolder(QStringLiteral("R"));
    const QString links = m_work->filePath(QStringLiteral("L"));
    QVERIFY(QDir().mkpath(links));
    QVERIFY(QFile::link(QStringLiteral("../R/target.xml"), links + QStringLiteral("/t.xml")));
    QDirIterator all(real, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QCOMPARE(::chown(QFile::encodeName(real).constData(), kNobody, kNobody), 0);
    while (all.hasNext()) {
        QCOMPARE(::chown(QFile::encodeName(all.next()).constData(), kNobody, kNobody), 0);
    }
    const QString tool = copyForAnyUser(kTool);
    const QString killer = copyForAnyUser(QStringLiteral(KILL_BEFORE_RENAME_PATH));
    QVERIFY(!tool.isEmpty() && !killer.isEmpty());
    const QString home = real + QStringLiteral("/home");
    const QString log = home + QStringLiteral("/renames.log");
    const QStringList run { QStringLiteral("nobody"), real, links + QStringLiteral("/t.xml"),
        real + QStringLiteral("/source.xml"), tool };

    // When: the user's run is killed before its last rename, and the user runs it again.
    const testsupport::ChildResult killed =
            testsupport::runChild(home, run + QStringList { killer, QString::number(m_calls.size()), log });
    QVERIFY2(killed.started && killed.exitCode == -1, qPrintable(killed.err));
    QVERIFY2(readAll(log).trimmed().endsWith("/R/interfaceview.ui.xml"), readAll(log).constData());
    const testsupport::ChildResult again = testsupport::runChild(home, run);

    // Then: the journal lay beside the real files, and the killed run is finished.
    QVERIFY(again.started);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.err.contains(QStringLiteral("were put in place first")), qPrintable(again.err));
    QCOMPARE(maskNewIds(readAll(real + QStringLiteral("/target.xml")), m_inputs),
            m_cleanFiles.value(QStringLiteral("target.xml")));
    QCOMPARE(maskNewIds(readAll(real + QStringLiteral("/interfaceview.ui.xml")), m_inputs),
            m_cleanFiles.value(QStringLiteral("interfaceview.ui.xml")));
    QCOMPARE(leftAside(real), QStringList());
    QCOMPARE(QDir(links).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList { QStringLiteral("t.xml") });
}

void tst_FendrillJournal::privilegedRunOverAnotherUsersFiles()
{
    if (::geteuid() != 0) {
        QSKIP("only a privileged user can hand files to another user");
    }
    // Given: another user's view and layout, whose run by a privileged user was killed before
    // its renames: the files written aside have the owner of the files they replace.
    const QString folder = killScratchFolder(QStringLiteral("killed"));
    const QStringList files { folder + QStringLiteral("/target.xml"),
        folder + QStringLiteral("/interfaceview.ui.xml") };
    for (const QString &file : files) {
        QCOMPARE(::chown(QFile::encodeName(file).constData(), 1, 2), 0);
    }
    QCOMPARE(runKilledAt(folder, renameOf(QStringLiteral("target.xml"))), -1);

    // When: the merge runs again.
    QCOMPARE(runKilledAt(folder, 0), 0);

    // Then: the killed run is finished, and the files keep their owner.
    QCOMPARE(filesBelow(folder), m_cleanFiles);
    for (const QString &file : files) {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(info.st_uid, uid_t(1));
    }
}

void tst_FendrillJournal::untrustedJournalStops_data()
{
    QTest::addColumn<QString>("journal");
    // Why the journal is not followed; %1 is the journal, %2 the folder, %3 the other folder.
    QTest::addColumn<QString>("reason");
    // Another user's file in a folder all users may write (mode 1777).
    QTest::newRow("planted, naming a file elsewhere as written aside") << "planted" << "%1 belongs to user nobody";
    QTest::newRow("planted, with a commit whose stamps match") << "planted commit" << "%1 belongs to user nobody";
    QTest::newRow("the user's own, but others may write it") << "writable" << "%1 may be written by other users";
    QTest::newRow("the user's own, naming another user's file written aside")
            << "other's aside"
            << "%2/target.xml.fendrill-Ab12Cd belongs to user nobody";
    QTest::newRow("the user's own, naming another user's link")
            << "other's link" << "%2/t.xml is a link of user nobody in a folder all users may write";
    QTest::newRow("a link to a journal") << "link" << "%1 is not a regular file";
    QTest::newRow("a folder") << "folder" << "%1 is not a regular file";
    QTest::newRow("a named pipe") << "pipe" << "%1 is not a regular file";
    QTest::newRow("no journal") << "garbage" << "%1 is not a journal of this tool";
    QTest::newRow("a commit cut short") << "cut" << "%1 is not a journal of this tool";
    QTest::newRow("an earlier journal of another folder")
            << "another folder" << "%1 names %3/target.xml, which no run into this folder writes";
    QTest::newRow("a name leading out of the folder")
            << "out" << "%1 names ../other/target.xml, which no run into this folder writes";
    // Read as far as the NUL byte, it would name the target.
    QTest::newRow("a name holding a NUL byte")
            << "nul" << "%1 names target.xml%00x, which no run into this folder writes";
}

void tst_FendrillJournal::untrustedJournalStops()
{
    QFETCH(QString, journal);
    QFETCH(QString, reason);
    const bool privileged = journal == QLatin1String("planted") || journal == QLatin1String("planted commit")
            || journal == QLatin1String("other's aside") || journal == QLatin1String("other's link");
    if (privileged && ::geteuid() != 0) {
        QSKIP("only a privileged user can hand files to another user");
    }
    // Given: the examples in a folder all users may write, a file of the user's elsewhere, and
    // another folder's killed run.
    const QString folder = killScratchFolder(QStringLiteral("shared"));
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString precious = m_work->filePath(QStringLiteral("precious.txt"));
    QVERIFY(writeFile(precious, "the user's own\n"));
    const QString other = killScratchFolder(QStringLiteral("other"));
    QVERIFY(writeFile(other + QStringLiteral("/target.xml.fendrill-Ab12Cd"), "written aside\n"));
    const QString path = folder + QStringLiteral("/.fendrill-journal");
    const QByteArray uncommitted = "fendrill commit journal 1\nfile " + encoded(folder + QStringLiteral("/target.xml"))
            + ' ' + encoded(precious) + '\n';
    const QString planted = folder + QStringLiteral("/planted.txt");
    if (journal == QLatin1String("planted") || journal == QLatin1String("writable")) {
        QVERIFY(writeFile(path, uncommitted));
    } else if (journal == QLatin1String("planted commit")) {
        QVERIFY(writeFile(planted, "the planter's\n"));
        QCOMPARE(::chown(QFile::encodeName(planted).constData(), kNobody, kNobody), 0);
        QVERIFY(writeFile(path,
                "fendrill commit journal 1\nfile " + encoded(precious) + ' ' + encoded(planted) + "\ncommit\nstate 0 "
                        + stampText(precious) + ' ' + stampText(planted) + "\nend\n"));
    } else if (journal == QLatin1String("other's aside")) {
        const QString aside = folder + QStringLiteral("/target.xml.fendrill-Ab12Cd");
        QVERIFY(writeFile(aside, "another user's\n"));
        QCOMPARE(::chown(QFile::encodeName(aside).constData(), kNobody, kNobody), 0);
        QVERIFY(writeFile(path, "fendrill commit journal 2\nfile target.xml Ab12Cd\n"));
    } else if (journal == QLatin1String("other's link")) {
        const QString link = folder + QStringLiteral("/t.xml");
        QVERIFY(QFile::link(precious, link));
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), kNobody, kNobody), 0);
        QVERIFY(writeFile(precious + QStringLiteral(".fendrill-Ab12Cd"), "the planter's\n"));
        QVERIFY(writeFile(path, "fendrill commit journal 2\nfile t.xml Ab12Cd\n"));
    } else if (journal == QLatin1String("link")) {
        QVERIFY(writeFile(m_work->filePath(QStringLiteral("elsewhere")), uncommitted));
        QVERIFY(QFile::link(m_work->filePath(QStringLiteral("elsewhere")), path));
    } else if (journal == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (journal == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (journal == QLatin1String("garbage")) {
        QVERIFY(writeFile(path, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    } else if (journal == QLatin1String("cut")) {
        QVERIFY(writeFile(path, "fendrill commit journal 2\nfile target.xml Ab12Cd\ncommit\nstate 0 1 2 3"));
    } else if (journal == QLatin1String("another folder")) {
        QVERIFY(writeFile(path,
                "fendrill commit journal 1\nfile " + encoded(other + QStringLiteral("/target.xml")) + ' '
                        + encoded(other + QStringLiteral("/target.xml.fendrill-Ab12Cd")) + '\n'));
    } else if (journal == QLatin1String("nul")) {
        QVERIFY(writeFile(folder + QStringLiteral("/target.xml.fendrill-Ab12Cd"), "written aside\n"));
        QVERIFY(writeFile(path, "fendrill commit journal 2\nfile target.xml%00x Ab12Cd\n"));
    } else {
        QVERIFY(writeFile(path, "fendrill commit journal 2\nfile ..%2Fother%2Ftarget.xml Ab12Cd\n"));
    }
    if (journal == QLatin1String("writable")) {
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0622), 0);
    }
    if (journal.startsWith(QLatin1String("planted"))) {
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
    }
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    // When: the merge runs in the folder.
    QCOMPARE(runKilledAt(folder, 0), 1);

    // Then: it stops before writing, names the reason, and nothing is removed or renamed.
    QCOMPARE(QString::fromUtf8(failureReport(m_lastErr)),
            QStringLiteral("Failure during merging\nCannot finish the run that was killed while it wrote into %1: %2; "
                           "remove %3 to run again\n")
                    .arg(folder,
                            QString(reason)
                                    .replace(QLatin1String("%1"), path)
                                    .replace(QLatin1String("%2"), folder)
                                    .replace(QLatin1String("%3"), other),
                            path));
    QCOMPARE(snapshot(m_work->path()), before);
}

// The child case: a run as the unprivileged user "nobody" (arguments: "nobody", the folder, the
// target, the source, the copy of the tool to run, and for a killed run the library to preload,
// the number of the rename to kill it before and the file to list the renames in).
static int runChildCase(const QStringList &args)
{
    if (args.value(0) != QLatin1String("nobody") || !QDir::setCurrent(args.value(1)) || ::setgroups(0, nullptr) != 0
            || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        return 2;
    }
    if (args.size() == 8) {
        qputenv("LD_PRELOAD", QFile::encodeName(args.at(5)));
        qputenv("FENDRILL_KILL_AT", args.at(6).toLatin1());
        qputenv("FENDRILL_RENAME_LOG", QFile::encodeName(args.at(7)));
    }
    return execTool(args.value(2), args.value(3), args.value(4));
}

int main(int argc, char *argv[])
{
    return testsupport::testMainWithChildCases<tst_FendrillJournal>(argc, argv, runChildCase);
}

#include "tst_fendrilljournal.moc"
