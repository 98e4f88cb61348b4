/*
 * These tests check which folders StandardPaths picks: the QtProject/QtCreator folder under the
 * home folder, or the platform's own. Each run of a test function gets a fresh home folder, in
 * which it creates the host folder, a file in its place, or nothing, and then compares the answer
 * with that of QStandardPaths. Test mode is a switch for the whole process that turns the host
 * folders off, so it is reset after each run.
 */
#include "childprocess.h"

#include "entitycore/standardpaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using shared::StandardPaths;

// Lets the enum be stored in a QVariant, which the data columns and QFETCH need.
Q_DECLARE_METATYPE(QStandardPaths::StandardLocation)

class tst_StandardPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void velmoraDir_data();
    void velmoraDir();
    void writableLocation_data();
    void writableLocation();
    void testModeNeverUsesHostFolders();
    void standardLocationsPutHostFolderFirst();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

// Qt Test calls this before every data row as well, so folders made for one row are not seen by
// the next. The home folder has to be redirected before any path is asked for.
void tst_StandardPaths::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    testsupport::useHomeFolder(m_home->path());
}

// Runs after a failed test too, so test mode can't leak into the next one. Dropping the
// QTemporaryDir deletes the folder with its contents.
void tst_StandardPaths::cleanup()
{
    StandardPaths::setTestModeEnabled(false);
    m_home.reset();
}

void tst_StandardPaths::velmoraDir_data()
{
    QTest::addColumn<QStandardPaths::StandardLocation>("location");
    QTest::addColumn<QString>("expected"); // relative to home, empty for none

    QTest::newRow("app local data") << QStandardPaths::AppLocalDataLocation << ".local/share/QtProject/QtCreator";
    QTest::newRow("app data") << QStandardPaths::AppDataLocation << ".local/share/QtProject/QtCreator";
    QTest::newRow("cache") << QStandardPaths::CacheLocation << ".cache/QtProject/QtCreator";
    QTest::newRow("app config") << QStandardPaths::AppConfigLocation << ".config/QtProject/QtCreator";
    // Locations shared by all applications have no host folder, so an empty path is expected.
    QTest::newRow("generic config") << QStandardPaths::GenericConfigLocation << "";
    QTest::newRow("documents") << QStandardPaths::DocumentsLocation << "";
}

void tst_StandardPaths::velmoraDir()
{
    QFETCH(QStandardPaths::StandardLocation, location);
    QFETCH(QString, expected);

    // Existence plays no part: nothing has been created under the fresh home folder.
    QCOMPARE(StandardPaths::velmoraDir(location), expected.isEmpty() ? QString() : m_home->path() + '/' + expected);

    StandardPaths::setTestModeEnabled(true);
    QCOMPARE(StandardPaths::velmoraDir(location), QString());
}

void tst_StandardPaths::writableLocation_data()
{
    QTest::addColumn<QStandardPaths::StandardLocation>("location");
    QTest::addColumn<QString>("hostFolder"); // "dir", "file" or "" for none
    QTest::addColumn<bool>("expectHost");

    const QList<QPair<const char *, QStandardPaths::StandardLocation>> locations {
        { "data", QStandardPaths::AppLocalDataLocation },
        { "config", QStandardPaths::AppConfigLocation },
        { "cache", QStandardPaths::CacheLocation },
    };
    // Three locations with three states each give nine rows; only an existing folder selects the
    // host path.
    for (const auto &location : locations) {
        QTest::addRow("%s, host folder present", location.first) << location.second << "dir" << true;
        QTest::addRow("%s, host folder missing", location.first) << location.second << "" << false;
        QTest::addRow("%s, file in place of host folder", location.first) << location.second << "file" << false;
    }
}

void tst_StandardPaths::writableLocation()
{
    QFETCH(QStandardPaths::StandardLocation, location);
    QFETCH(QString, hostFolder);
    QFETCH(bool, expectHost);

    const QString hostPath = StandardPaths::velmoraDir(location);
    // The rows cover only locations with a host folder; an empty path would leave nothing to
    // create below.
    QVERIFY(!hostPath.isEmpty());
    if (hostFolder == "dir") {
        QVERIFY(QDir().mkpath(hostPath));
    } else if (hostFolder == "file") {
        QVERIFY(QDir().mkpath(QFileInfo(hostPath).path()));
        QFile file(hostPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QString platformPath = QStandardPaths::writableLocation(location);
    // Confirms that the redirected home folder is in effect, so the comparison below doesn't
    // involve the user's real folders.
    QVERIFY(platformPath.startsWith(m_home->path()));
    QCOMPARE(StandardPaths::writableLocation(location), expectHost ? hostPath : platformPath);
}

void tst_StandardPaths::testModeNeverUsesHostFolders()
{
    const QString app = QCoreApplication::applicationName();
    for (const auto location : { QStandardPaths::AppLocalDataLocation, QStandardPaths::AppConfigLocation,
                 QStandardPaths::CacheLocation }) {
        // Must be done before test mode is switched on, since velmoraDir() returns an empty path
        // from then on. With the folders present, only test mode can be the reason they are not
        // chosen.
        QVERIFY(QDir().mkpath(StandardPaths::velmoraDir(location)));
    }

    StandardPaths::setTestModeEnabled(true);
    QVERIFY(QStandardPaths::isTestModeEnabled());

    for (const auto location : { QStandardPaths::AppLocalDataLocation, QStandardPaths::AppConfigLocation,
                 QStandardPaths::CacheLocation }) {
        const QString path = StandardPaths::writableLocation(location);
        QVERIFY2(path.endsWith('/' + app), qPrintable(path));
        QVERIFY2(!path.contains("QtProject"), qPrintable(path));
        QVERIFY2(path.contains("/.qttest/"), qPrintable(path));
    }

    // The config folder made at the start still exists, so the host path must win again as soon as
    // test mode is off.
    StandardPaths::setTestModeEnabled(false);
    QVERIFY(!QStandardPaths::isTestModeEnabled());
    QCOMPARE(StandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
            StandardPaths::velmoraDir(QStandardPaths::AppConfigLocation));
}

// The host folder is put in front even though it was never created, unlike in writableLocation(),
// where it must exist. The rest of the list has to match Qt's in content and order, and a location
// without a host folder gives Qt's list unchanged.
void tst_StandardPaths::standardLocationsPutHostFolderFirst()
{
    const QStringList cache = StandardPaths::standardLocations(QStandardPaths::CacheLocation);
    QCOMPARE(cache.value(0), m_home->path() + "/.cache/QtProject/QtCreator");
    QCOMPARE(cache.mid(1), QStandardPaths::standardLocations(QStandardPaths::CacheLocation));

    QCOMPARE(StandardPaths::standardLocations(QStandardPaths::DocumentsLocation),
            QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation));
}

QTEST_GUILESS_MAIN(tst_StandardPaths)

#include "tst_standardpaths.moc"
