/*
 * These tests check how settings are stored, loaded, announced and reported on failure, and which
 * file holds them. The in-process functions share one home folder and one settings file, prepared
 * before the manager is first used, so a function that changes the file has to put it back. Cases
 * that need another path or a broken file at first use run in a child process with its own home
 * folder. There, runChildCase prints its results to the standard streams, and the parent compares
 * them along with the exit code.
 */
#include "childprocess.h"
#include "fifoprobe.h"

#include "entitycore/errorhub.h"
#include "entitycore/settingsmanager.h"
#include "entitycore/standardpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <memory>

using shared::SettingsManager;

class tst_SettingsManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void tokenKey_data();
    void tokenKey();
    void keyTextNamesGroupAndKey();
    void loadReadsTheIniFile();
    void storeWritesBeforeAnnouncing();
    void unwritableSettingReported();

    void settingsFileLocation_data();
    void settingsFileLocation();
    void settingsFileThatIsNoFile_data();
    void settingsFileThatIsNoFile();

private:
    // Home folder of the in-process tests. As a member it lives as long as the test object, so the
    // file behind the manager stays in place between functions.
    testsupport::TemporaryHome m_home;
    QString m_settingsPath;
};

// Runs once before the other functions; if a check fails here, Qt Test runs none of them. The file
// must be in place before anything calls SettingsManager::instance(), because the path is fixed at
// first use.
void tst_SettingsManager::initTestCase()
{
    QVERIFY(m_home.isValid());

    // Given a settings file in the platform's configuration folder before the manager's first use
    const QString configDir = m_home.path() + "/.config/" + QCoreApplication::applicationName();
    QVERIFY(QDir().mkpath(configDir));
    m_settingsPath = configDir + "/settings.conf";
    QVERIFY(QFile::copy(QFINDTESTDATA("data/settings_snap_to_grid.conf"), m_settingsPath));
    // QFile::copy takes over the permissions of the source, so a read-only source tree would give
    // a read-only copy and the store tests would fail.
    QVERIFY(QFile::setPermissions(m_settingsPath, QFile::ReadOwner | QFile::WriteOwner));
}

void tst_SettingsManager::tokenKey_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("expected");

    QTest::newRow("host with scheme, port and path")
            << "gitlab.example.org" << QUrl("https://gitlab.example.org:8443/group/project")
            << "gitlab.example.org__token";
    QTest::newRow("user info is not part of the host")
            << "tracker.example.org" << QUrl("https://me@tracker.example.org/") << "tracker.example.org__token";
    // An empty host is not rejected: the key is then just the suffix.
    QTest::newRow("no host") << "" << QUrl("file:///tmp/x") << "__token";
}

void tst_SettingsManager::tokenKey()
{
    QFETCH(QString, host);
    QFETCH(QUrl, url);
    QFETCH(QString, expected);

    // Both overloads must agree, so that a token saved under a host name is found again from a
    // full URL, and the other way round.
    QCOMPARE(SettingsManager::tokenKey(host), expected);
    QCOMPARE(SettingsManager::tokenKey(url), expected);
}

// The slash is the group separator of QSettings, so the returned text can be passed straight to
// storage(), as later functions do. The expected texts are spelled out because entries in existing
// files are found by them: a changed text would leave those entries unread.
void tst_SettingsManager::keyTextNamesGroupAndKey()
{
    QCOMPARE(SettingsManager::keyText(SettingsManager::Common::SnapToGrid), QStringLiteral("Common/SnapToGrid"));
    QCOMPARE(SettingsManager::keyText(SettingsManager::ZAZ::ComponentsPath), QStringLiteral("ZAZ/ComponentsPath"));
    QCOMPARE(SettingsManager::keyText(SettingsManager::DVE::HwLibraryFile), QStringLiteral("DVE/HwLibraryFile"));
    QCOMPARE(SettingsManager::keyText(SettingsManager::MSC::RecentFiles), QStringLiteral("MSC/RecentFiles"));
    QCOMPARE(
            SettingsManager::keyText(SettingsManager::BugReport::AccessToken), QStringLiteral("BugReport/AccessToken"));
    QCOMPARE(SettingsManager::velmoraGroup(), QStringLiteral("Velmora"));
}

void tst_SettingsManager::loadReadsTheIniFile()
{
    // Makes sure the prepared file is the one in use, as the values below would otherwise say
    // nothing about it.
    QCOMPARE(SettingsManager::instance()->storage()->fileName(), m_settingsPath);

    // Each default differs from the value in the file, so a load that fell back to the default
    // would be noticed.
    QCOMPARE(SettingsManager::load<bool>(SettingsManager::Common::SnapToGrid, false), true);
    QCOMPARE(SettingsManager::load<double>(SettingsManager::Common::ViewGridSize, 1.0), 12.5);
    QCOMPARE(SettingsManager::load<int>(SettingsManager::Common::MinimapLocation, 0), 2);
    // Absent entries give the default back.
    QCOMPARE(SettingsManager::load<bool>(SettingsManager::Common::ShowHelpLines, true), true);
    QCOMPARE(SettingsManager::load<QString>(SettingsManager::ZAZ::ComponentsPath, QStringLiteral("dflt")),
            QStringLiteral("dflt"));
    // A present value of the wrong kind is converted as far as it goes, not replaced by the default.
    QCOMPARE(SettingsManager::load<int>(SettingsManager::BugReport::ProjectID, 7), 0);
}

// The slot runs inside store(), while the signal is being emitted, so it captures what a reader
// sees at that moment and not after store() has returned.
void tst_SettingsManager::storeWritesBeforeAnnouncing()
{
    SettingsManager *manager = SettingsManager::instance();
    // The file is shared by every function: it is left as this one found it.
    const auto restore = qScopeGuard([manager]() {
        manager->storage()->remove(SettingsManager::keyText(SettingsManager::Common::ShowHelpLines));
        manager->storage()->sync();
    });
    QVariant valueInFileAtSignal;
    connect(manager, &SettingsManager::settingChanged, this, [&](const QString &key) {
        QSettings onDisk(m_settingsPath, QSettings::IniFormat);
        valueInFileAtSignal = onDisk.value(key);
    });
    QSignalSpy spy(manager, &SettingsManager::settingChanged);

    SettingsManager::store(SettingsManager::Common::ShowHelpLines, false);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Common/ShowHelpLines"));
    QCOMPARE(spy.at(0).at(1), QVariant(false));
    // Compared as text, which is the same for a bool and for the word an INI file holds.
    QCOMPARE(valueInFileAtSignal.toString(), QStringLiteral("false"));
    QCOMPARE(SettingsManager::load<bool>(SettingsManager::Common::ShowHelpLines, true), false);
    // Entries already in the file survive a store.
    QCOMPARE(SettingsManager::load<bool>(SettingsManager::Common::SnapToGrid, false), true);

    // The manager outlives this function and the lambda refers to its local variables, so the
    // connection has to end before another store emits the signal. The spy has its own connection
    // and is not affected.
    disconnect(manager, nullptr, this, nullptr);
}

// Makes one store fail by putting a folder at the file's path, then checks the single error
// reported and that the next store works again.
void tst_SettingsManager::unwritableSettingReported()
{
    // The file is shared by every function: it is left as this one found it.
    const QString key = SettingsManager::keyText(SettingsManager::Common::ViewGridSize);
    const QVariant before = SettingsManager::instance()->storage()->value(key);
    const auto restore = qScopeGuard([key, before]() {
        // Asked again: a failed write replaces the settings object.
        QSettings *settings = SettingsManager::instance()->storage();
        settings->setValue(key, before);
        settings->sync();
    });
    // The error list is shared by the whole process, so earlier entries would spoil the count
    // below.
    shared::ErrorHub::clearErrors();
    // A folder where the file is: the store cannot replace it.
    const QString aside = m_settingsPath + QStringLiteral(".aside");
    QVERIFY(QFile::rename(m_settingsPath, aside));
    QVERIFY(QDir().mkpath(m_settingsPath));

    SettingsManager::store(SettingsManager::Common::ViewGridSize, 20.0);
    // The errors are copied and the file is put back before any of them is checked, so a failed
    // comparison can't leave the folder in the file's place. QDir::rmdir removes only an empty
    // folder, so it also shows that nothing was written inside.
    const QList<shared::ErrorItem> errors = shared::ErrorHub::errors();
    QVERIFY(QDir().rmdir(m_settingsPath));
    QVERIFY(QFile::rename(aside, m_settingsPath));

    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).type, shared::ErrorItem::Error);
    QCOMPARE(errors.at(0).fileName, m_settingsPath);
    QVERIFY2(errors.at(0).description.contains(QStringLiteral("Common/ViewGridSize")),
            qPrintable(errors.at(0).description));
    shared::ErrorHub::clearErrors();

    // Once the file can be written again, the next store succeeds and says nothing.
    SettingsManager::store(SettingsManager::Common::ViewGridSize, 30.0);
    QCOMPARE(shared::ErrorHub::errors().size(), 0);
    QSettings onDisk(m_settingsPath, QSettings::IniFormat);
    QCOMPARE(onDisk.value(QStringLiteral("Common/ViewGridSize")).toDouble(), 30.0);
}

// Each row runs in a process of its own: the settings file's path is fixed at first use.
void tst_SettingsManager::settingsFileLocation_data()
{
    QTest::addColumn<QString>("hostFolder"); // "dir", "file" or "" for none
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<QString>("expectedFolder"); // relative to the home folder

    // The expected path is built from this process's application name, so the child has to run
    // under the same name.
    const QString app = QCoreApplication::applicationName();
    QTest::newRow("host folder present") << "dir" << false << ".config/QtProject/QtCreator";
    QTest::newRow("host folder missing") << "" << false << ".config/" + app;
    QTest::newRow("file in place of host folder") << "file" << false << ".config/" + app;
    QTest::newRow("test mode ignores host folder") << "dir" << true << ".qttest/config/" + app;
}

void tst_SettingsManager::settingsFileLocation()
{
    QFETCH(QString, hostFolder);
    QFETCH(bool, testMode);
    QFETCH(QString, expectedFolder);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString hostPath = home.path() + "/.config/QtProject/QtCreator";
    if (hostFolder == "dir") {
        QVERIFY(QDir().mkpath(hostPath));
    } else if (hostFolder == "file") {
        // Only the parent folder is made, which leaves the last name free for a plain file.
        // Opening that file for writing is enough to create it.
        QVERIFY(QDir().mkpath(home.path() + "/.config/QtProject"));
        QFile file(hostPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const testsupport::ChildResult child =
            testsupport::runChild(home.path(), { "settings-path", testMode ? "test" : "normal" });
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    // An exact match works because the child prints the path without a line end.
    QCOMPARE(child.out, home.path() + '/' + expectedFolder + "/settings.conf");
}

void tst_SettingsManager::settingsFileThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    // Read, it would hold the editor until some process wrote to it.
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a folder") << "folder";
}

// In a process of its own: the settings file is read at first use.
void tst_SettingsManager::settingsFileThatIsNoFile()
{
    QFETCH(QString, kind);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.path() + "/.config/" + QCoreApplication::applicationName();
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/settings.conf";
    // Stays null in the folder row, so it also tells the checks at the end which row is running.
    // The probe has to outlive the child to notice an opening.
    std::unique_ptr<testsupport::FifoProbe> pipe;
    if (kind == QLatin1String("pipe")) {
        pipe = std::make_unique<testsupport::FifoProbe>(path);
        QVERIFY(pipe->isMade());
    } else {
        QVERIFY(QDir().mkpath(path));
    }

    const testsupport::ChildResult child = testsupport::runChild(home.path(), { "settings-value" });

    // Then: a setting stored holds for the run, the file is never opened, and the user is told
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    QCOMPARE(child.out, QStringLiteral("30\n"));
    QVERIFY2(child.err.contains(
                     QStringLiteral("error channel: The settings file %1 is not a regular file: settings are kept for "
                                    "this run only\n")
                             .arg(path)),
            qPrintable(child.err));
    if (pipe) {
        QVERIFY(!pipe->wasOpened());
    } else {
        // The folder must still be there: the store may not replace it with a file.
        QVERIFY(QFileInfo(path).isDir());
    }
}

// Runs one case in the child, chosen by the first argument, and returns the exit code.
// QStringList::value gives an empty string for a missing argument, so a call without arguments
// ends in the final return.
static int runChildCase(const QStringList &args)
{
    if (args.value(0) == QLatin1String("settings-value")) {
        SettingsManager::store(SettingsManager::Common::ViewGridSize, 30);
        // The default 0 differs from the stored 30, so the printed number shows whether the store
        // took effect.
        const int size = SettingsManager::load<int>(SettingsManager::Common::ViewGridSize, 0);
        std::fputs(qPrintable(QString::number(size) + '\n'), stdout);
        // Errors go to stderr, which keeps stdout down to the value the parent compares. They
        // don't change the exit code; the parent looks for their text.
        for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
            std::fputs(qPrintable(QStringLiteral("error channel: %1\n").arg(item.description)), stderr);
        }
        return 0;
    }
    if (args.value(0) == QLatin1String("settings-path")) {
        // Has to come before instance(), which fixes the path on its first call.
        if (args.value(1) == QLatin1String("test")) {
            shared::StandardPaths::setTestModeEnabled(true);
        }
        std::fputs(qPrintable(SettingsManager::instance()->storage()->fileName()), stdout);
        return 0;
    }
    // An unknown case gives a non-zero code, so the parent's check fails instead of comparing
    // empty output.
    return 2;
}

int main(int argc, char *argv[])
{
    return testsupport::testMainWithChildCases<tst_SettingsManager>(argc, argv, runChildCase);
}

#include "tst_settingsmanager.moc"
