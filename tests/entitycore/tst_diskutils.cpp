/*
 * Checks the shared file helpers: name rules, library locations, path texts, and the copying,
 * deploying, moving and comparing of files and folders. A typical test builds a small tree in a
 * temporary folder, calls one helper, then checks the content, permissions and leftovers as well
 * as the result. The word list is read once per process and a size limit holds for a whole
 * process, so those cases run in child processes, where runChildCase answers on standard output.
 * The library location rows share the environment and settings of this process and clear them
 * around each call.
 */
#include "filecontent.h"
#include "childprocess.h"
#include "fifoprobe.h"
#include "filesizelimit.h"
#include "warningcatcher.h"

#include "entitycore/common.h"
#include "entitycore/diskutils.h"
#include "entitycore/errorhub.h"
#include "entitycore/settingsmanager.h"
#include "entitycore/sharedlibrary.h"
#include "entitycore/standardpaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

#include <sys/stat.h>

using namespace shared;
using testsupport::WarningCatcher;
using testsupport::writeFile;

// addColumn and QFETCH carry values as metatypes, so an enum used as a column needs this
// declaration, which has to stand outside any namespace.
Q_DECLARE_METATYPE(shared::FileCopyingMode)

namespace {

// Holds the rights of group and others and the owner's right to execute. The flags for the current
// user, such as ReadUser, are not in the mask, because Qt reports them for an owner's file as
// well.
const QFileDevice::Permissions kNotOwnerReadWrite = QFileDevice::ExeOwner | QFileDevice::ReadGroup
        | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;

// Accepts mode 0600: both owner rights are there and nothing from the mask is. Mode 0644 fails
// because of ReadGroup and ReadOther.
bool isOwnerReadWriteOnly(const QString &path)
{
    const QFileDevice::Permissions perms = QFile::permissions(path);
    return perms.testFlag(QFileDevice::ReadOwner) && perms.testFlag(QFileDevice::WriteOwner)
            && !(perms & kNotOwnerReadWrite);
}

// The list compiled into the program is the reference that user copies are compared with and
// edited from.
QByteArray builtInForbiddenNames()
{
    return testsupport::readAll(QStringLiteral(":/defaults/forbidden_names.txt"));
}

} // namespace

class tst_DiskUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void sharedResourcesAreRegistered();

    void nameRules_data();
    void nameRules();
    void firstNameCheckSeedsUserCopy();
    void userCopyEditsApplyFromNextStart();
    void unusableUserCopyFallsBackToBuiltInList_data();
    void unusableUserCopyFallsBackToBuiltInList();

    void libraryLocations_data();
    void libraryLocations();

    void pathTexts_data();
    void pathTexts();

    void copyFile_data();
    void copyFile();
    void ensureDirAndFileExist();
    void deployFile_data();
    void deployFile();
    void deployFileRemovesNoOtherFile();

    void copyDirTree();
    void copyDirNothingToCopy_data();
    void copyDirNothingToCopy();
    void copyDirKeepExistingClash();
    void copyDirSymbolicLinks();
    void moveDir();
    void copyOrMoveIntoItselfRefused_data();
    void copyOrMoveIntoItselfRefused();
    void copyOrMoveIntoFolderAbove_data();
    void copyOrMoveIntoFolderAbove();
    void moveThroughLink();

    void isSame_data();
    void isSame();

    void commitSaveFileUnderASizeLimit_data();
    void commitSaveFileUnderASizeLimit();

private:
    QString dataFolder(const QString &home) const;

    // Home folder of this process's tests; default library locations are expected in the data
    // folder below it.
    testsupport::TemporaryHome m_home;
};

// Puts the path together by hand, in the default layout for user data on Linux, so that
// expectations do not come from the helpers under test.
QString tst_DiskUtils::dataFolder(const QString &home) const
{
    return home + "/.local/share/" + QCoreApplication::applicationName();
}

// Qt Test runs this slot before the tests, so the library is initialised once for this process.
// Child processes do it for themselves in runChildCase.
void tst_DiskUtils::initTestCase()
{
    QVERIFY(m_home.isValid());
    initSharedLibrary();
}

void tst_DiskUtils::sharedResourcesAreRegistered()
{
    const QStringList resources {
        ":/defaults/forbidden_names.txt",
        ":/sharedresources/icons/newfile.svg",
        ":/sharedresources/icons/open.svg",
        ":/sharedresources/icons/save.svg",
        ":/sharedresources/icons/undo.svg",
        ":/sharedresources/icons/redo.svg",
        ":/sharedresources/icons/copy.svg",
        ":/sharedresources/icons/paste.svg",
        ":/sharedresources/icons/minimap.svg",
        ":/sharedresources/icons/griduse.svg",
        ":/sharedresources/icons/helplinesmove.svg",
        ":/sharedresources/check_yellow.svg",
        ":/sharedresources/check_blue.svg",
    };
    for (const QString &resource : resources) {
        QVERIFY2(QFileInfo(resource).isFile(), qPrintable(resource));
    }

    const QList<QByteArray> names = builtInForbiddenNames().split('\n');
    QCOMPARE(names.size(), 97); // 96 names and the final line end
    // Positions at the start, inside and at the end are fixed, which catches a list that was
    // reordered or cut short.
    QCOMPARE(names.first(), QByteArray("alignas"));
    QCOMPARE(names.at(28), QByteArray("data"));
    QCOMPARE(names.at(95), QByteArray("xor_eq"));
    QVERIFY(names.last().isEmpty());
}

void tst_DiskUtils::nameRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // A column of its own, because a forbidden word is one reason among several for an invalid
    // name: "1abc" is invalid but not forbidden, "class" is both.
    QTest::addColumn<bool>("forbidden");

    QTest::newRow("single letter") << "a" << true << false;
    QTest::newRow("inner space") << "my name" << true << false;
    QTest::newRow("underscore then letter") << "a_b" << true << false;
    QTest::newRow("underscore then digit") << "a_1" << true << false;
    QTest::newRow("trailing space") << "name " << true << false;
    // The list is compared with the whole word and by letter case, so "Class" and "class1" both
    // pass although "class" is on it.
    QTest::newRow("forbidden word in other case") << "Class" << true << false;
    QTest::newRow("forbidden word with digit") << "class1" << true << false;

    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("leading digit") << "1abc" << false << false;
    QTest::newRow("leading underscore") << "_abc" << false << false;
    QTest::newRow("trailing underscore") << "abc_" << false << false;
    QTest::newRow("hyphen") << "a-b" << false << false;
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("caf\xc3\xa9") << false << false;
    QTest::newRow("tab") << "a\tb" << false << false;
    // In a regular expression, $ also matches before a final line feed. This row requires the
    // pattern to hold up to the very end of the text.
    QTest::newRow("trailing line feed") << "abc\n" << false << false;
    QTest::newRow("trailing carriage return") << "abc\r" << false << false;
    QTest::newRow("forbidden word") << "class" << false << true;
    // Blanks and line feeds around a word are stripped before the lookup. Such a name is invalid
    // and must be reported as forbidden too.
    QTest::newRow("forbidden word with spaces around") << " class " << false << true;
    QTest::newRow("forbidden word with line feed") << "class\n" << false << true;
    QTest::newRow("data") << "data" << false << true;
    QTest::newRow("alternative operator name") << "xor_eq" << false << true;
}

void tst_DiskUtils::nameRules()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QFETCH(bool, forbidden);

    QCOMPARE(isValidName(name), valid);
    QCOMPARE(isForbiddenName(name), forbidden);
}

// Each of the next three runs in a child process: the set is read once per process.
void tst_DiskUtils::firstNameCheckSeedsUserCopy()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString userCopy = dataFolder(home.path()) + "/forbidden_names.txt";
    // The child has to start without a data folder, or finding the list afterwards would prove
    // nothing.
    QVERIFY(!QFileInfo::exists(dataFolder(home.path())));

    const auto child = testsupport::runChild(home.path(), { "names", "abc", "class", "Class" });
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    // One answer per name: "abc" is valid, "class" is on the list, and "Class" passes because
    // letter case counts.
    QCOMPARE(child.out, QStringLiteral("1\n0\n1\n"));

    // No step of this test writes the file, so the child must have made it.
    QVERIFY(QFileInfo(userCopy).isFile());
    QCOMPARE(testsupport::readAll(userCopy), builtInForbiddenNames());
    QVERIFY(isOwnerReadWriteOnly(userCopy));
}

void tst_DiskUtils::userCopyEditsApplyFromNextStart()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString userCopy = dataFolder(home.path()) + "/forbidden_names.txt";

    // Given a user copy that adds a word (with spaces around it) and drops "class"
    QByteArray edited = builtInForbiddenNames();
    // The line feeds on both sides limit the match to the whole line, so longer words that contain
    // "class" stay. One of the two line feeds is put back to keep the neighbours apart.
    edited.replace("\nclass\n", "\n");
    edited.append("  Widget  \n");
    QVERIFY(writeFile(userCopy, edited));

    auto child = testsupport::runChild(home.path(), { "names", "Widget", "widget", "class", "data" });
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    // "Widget" is now forbidden in spite of the blanks around it in the file, "widget" differs in
    // case, "class" was dropped and "data" is still listed: 0, 1, 1, 0.
    QCOMPARE(child.out, QStringLiteral("0\n1\n1\n0\n"));

    // An edit made while a process runs waits for the next start.
    child = testsupport::runChild(home.path(), { "add-then-check", "Gadget" });
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    // Both answers are 1, because the word that the child appends between its two checks does not
    // count in the same process.
    QCOMPARE(child.out, QStringLiteral("1\n1\n"));
    // A new process reads the list again and finds the word.
    child = testsupport::runChild(home.path(), { "names", "Gadget" });
    QCOMPARE(child.out, QStringLiteral("0\n"));
}

void tst_DiskUtils::unusableUserCopyFallsBackToBuiltInList_data()
{
    QTest::addColumn<QString>("blocked"); // "list", "pipe", "dangling link" or "data folder"
    QTest::addColumn<QString>("warning"); // of the developers' log

    // A folder where the list is expected can be neither created nor read.
    QTest::newRow("list path is a folder") << "list" << "Can't open file:";
    // Opened, a named pipe would hold the process until some writer came.
    QTest::newRow("list path is a named pipe") << "pipe" << "Can't open file:";
    // The link is the user's: a copy put in its place would replace it.
    QTest::newRow("list path is a link that leads nowhere") << "dangling link" << "Can't open file:";
    // A file where the data folder is expected: nothing can be written into it.
    QTest::newRow("data folder cannot be made") << "data folder" << "Can't create default file path:";
}

// Without a user copy to read, the built-in list still holds: its names stay forbidden, and the
// error channel says so.
void tst_DiskUtils::unusableUserCopyFallsBackToBuiltInList()
{
    QFETCH(QString, blocked);
    QFETCH(QString, warning);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString userCopy = dataFolder(home.path()) + "/forbidden_names.txt";
    // Declared out here so that the probe outlives the child: it is asked afterwards whether the
    // pipe was opened.
    std::unique_ptr<testsupport::FifoProbe> pipe;
    if (blocked == "list") {
        // mkpath creates a folder under the list's own file name.
        QVERIFY(QDir().mkpath(userCopy));
    } else if (blocked == "dangling link") {
        QVERIFY(QDir().mkpath(dataFolder(home.path())));
        // The folder "missing" is not created, so the link leads nowhere. If it exists later,
        // something was written through the link.
        QVERIFY(QFile::link(home.filePath("missing/names.txt"), userCopy));
    } else if (blocked == "pipe") {
        QVERIFY(QDir().mkpath(dataFolder(home.path())));
        pipe = std::make_unique<testsupport::FifoProbe>(userCopy);
        QVERIFY(pipe->isMade());
    } else {
        QVERIFY(writeFile(dataFolder(home.path()), "not a folder\n"));
    }

    const auto child = testsupport::runChild(home.path(), { "names", "class", "data", "int", "1abc", "abc" });
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    // The first three are built-in names, "1abc" breaks the pattern and "abc" passes: both the
    // list and the pattern still apply.
    QCOMPARE(child.out, QStringLiteral("0\n0\n0\n0\n1\n"));
    QVERIFY2(child.err.contains(warning), qPrintable(child.err));
    // The child prints its recorded errors with this prefix, see runChildCase. The message must
    // name the user copy that could not be used.
    QVERIFY2(child.err.contains(QStringLiteral("error channel: The forbidden-names list %1 is not a readable file: the "
                                               "built-in list is used\n")
                             .arg(userCopy)),
            qPrintable(child.err));
    if (pipe) {
        // A pipe has to be recognised by its file type, without being opened.
        QVERIFY(!pipe->wasOpened());
    }
    if (blocked == "dangling link") {
        // The link still points where it did, and nothing was created at its far end.
        QCOMPARE(QFileInfo(userCopy).symLinkTarget(), home.filePath("missing/names.txt"));
        QVERIFY(!QFileInfo::exists(home.filePath("missing")));
    }
}

// Tells libraryLocations which function a row calls.
enum class Location
{
    InterfaceAttrs,
    DeploymentAttrs,
    HwLibrary,
    Components,
    SharedTypes,
    Archetypes
};
Q_DECLARE_METATYPE(Location)

void tst_DiskUtils::libraryLocations_data()
{
    QTest::addColumn<Location>("location");
    QTest::addColumn<QByteArray>("variable"); // empty: the location has none
    QTest::addColumn<QString>("settingKey"); // empty: the location has none
    QTest::addColumn<QString>("envState"); // "unset", "set", "empty"
    QTest::addColumn<bool>("settingPresent");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("source"); // "variable", "setting", "default" or "none"

    // One location with its possible sources. An empty variable or setting key means that there is
    // none, and this decides which list of cases the row gets.
    struct Row {
        const char *label;
        Location location;
        const char *variable;
        QString settingKey;
        const char *defaultName;
    };
    // The variable names are written out here, not taken from the env constants. A changed
    // constant would therefore make the rows with a set variable fail.
    const QList<Row> rows {
        { "interface attributes", Location::InterfaceAttrs, "KORVO_DEFAULT_ATTRIBUTES_PATH", {},
                "default_attributes.xml" },
        { "deployment attributes", Location::DeploymentAttrs, "KORVO_DEPLOYMENT_ATTRIBUTES_PATH", {},
                "deployment_attributes.xml" },
        { "hardware library", Location::HwLibrary, "KORVO_DEPLOYMENT_HW_PATH",
                SettingsManager::keyText(SettingsManager::DVE::HwLibraryFile), "HWlibrary" },
        { "components library", Location::Components, "KORVO_COMPONENTS_LIBRARY",
                SettingsManager::keyText(SettingsManager::ZAZ::ComponentsPath), "components_library/" },
        { "shared types", Location::SharedTypes, "KORVO_SHARED_TYPES",
                SettingsManager::keyText(SettingsManager::ZAZ::SharedTypesPath), "shared_types/" },
        { "archetypes", Location::Archetypes, "", {}, "archetypes" },
    };
    // The variable wins, even when empty; then the setting; then the default in the data folder.
    struct Case {
        const char *envState;
        bool settingPresent;
        const char *source;
    };
    // The setting decides one case alone, the one with the variable unset. An empty variable
    // counts as set: it gives an empty path and does not pass on to the setting or the default.
    const QList<Case> withVariableAndSetting {
        { "unset", false, "default" },
        { "unset", true, "setting" },
        { "set", false, "variable" },
        { "set", true, "variable" },
        { "empty", false, "none" },
        { "empty", true, "none" },
    };
    const QList<Case> withVariableOnly {
        { "unset", false, "default" },
        { "set", false, "variable" },
        { "empty", false, "none" },
    };
    const QList<Case> withNeither { { "unset", false, "default" } };
    for (const Row &row : rows) {
        // Archetypes have neither source and get one case, the two attribute files have a variable
        // and get three each, and the other three locations get six each: 1 + 6 + 18 = 25 rows.
        const QList<Case> &cases = qstrlen(row.variable) == 0 ? withNeither
                : row.settingKey.isEmpty()                    ? withVariableOnly
                                                              : withVariableAndSetting;
        for (const Case &c : cases) {
            QTest::addRow("%s, variable %s, setting %s", row.label, c.envState, c.settingPresent ? "present" : "absent")
                    << row.location << QByteArray(row.variable) << row.settingKey << QString(c.envState)
                    << c.settingPresent << row.defaultName << QString(c.source);
        }
    }
}

void tst_DiskUtils::libraryLocations()
{
    QFETCH(Location, location);
    QFETCH(QByteArray, variable);
    QFETCH(QString, settingKey);
    QFETCH(QString, envState);
    QFETCH(bool, settingPresent);
    QFETCH(QString, defaultName);
    QFETCH(QString, source);

    // Every location variable is cleared first, so that rows cannot leak into one another.
    for (const char *name : { env::kInterfaceAttrs, env::kDeploymentAttrs, env::kDeploymentLibrary,
                 env::kComponentsLibrary, env::kSharedTypesLibrary }) {
        qunsetenv(name);
    }
    QSettings *settings = SettingsManager::instance()->storage();
    // Removing a group name removes the keys below it as well, so nothing stored by an earlier row
    // can be read.
    settings->remove("DVE");
    settings->remove("ZAZ");

    const QString fromVariable = QStringLiteral("/from/variable");
    const QString fromSetting = QStringLiteral("/from/setting");
    if (envState == "set") {
        qputenv(variable.constData(), fromVariable.toUtf8());
    } else if (envState == "empty") {
        // On Unix an empty value leaves the variable set, which is what separates this state from
        // "unset".
        qputenv(variable.constData(), QByteArray());
    }
    if (settingPresent) {
        settings->setValue(settingKey, fromSetting);
    }

    // A source of "none" gives an empty text. Default names are joined as they stand, so the
    // components and shared types paths keep their final slash.
    const QString expected = source == "variable" ? fromVariable
            : source == "setting"                 ? fromSetting
            : source == "default"                 ? dataFolder(m_home.path()) + '/' + defaultName
                                                  : QString();

    QString actual;
    switch (location) {
    case Location::InterfaceAttrs:
        actual = interfaceCustomAttributesFilePath();
        break;
    case Location::DeploymentAttrs:
        actual = deploymentCustomAttributesFilePath();
        break;
    case Location::HwLibrary:
        actual = hwLibraryPath();
        break;
    case Location::Components:
        actual = componentsLibraryPath();
        break;
    case Location::SharedTypes:
        actual = sharedTypesPath();
        break;
    case Location::Archetypes:
        actual = interfaceCustomArchetypesDirectoryPath();
        break;
    }
    // Cleaning up comes before the comparison, because a failing QCOMPARE returns at once and
    // would leave the variable and settings to later tests.
    if (!variable.isEmpty()) {
        qunsetenv(variable.constData());
    }
    settings->remove("DVE");
    settings->remove("ZAZ");

    QCOMPARE(actual, expected);
}

void tst_DiskUtils::pathTexts_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("expected");

    QTest::newRow("joinedPath") << "joinedPath" << QStringList { "/a/b", "c.txt" } << "/a/b/c.txt";
    // A slash at the end of the first part is not doubled, whereas one at the start of the name is
    // kept, as the next row shows with two slashes.
    QTest::newRow("joinedPath, trailing slash") << "joinedPath" << QStringList { "/a/b/", "c.txt" } << "/a/b/c.txt";
    QTest::newRow("joinedPath, leading slash of the name stays")
            << "joinedPath" << QStringList { "/a/b", "/c.txt" } << "/a/b//c.txt";
    QTest::newRow("joinedPath, three parts") << "joinedPath" << QStringList { "/a/", "b/", "c" } << "/a/b/c";
    // The extension may come with or without its dot; one dot is written in both cases.
    QTest::newRow("filePath, trailing slash and dotted extension")
            << "filePath" << QStringList { "/a/b/", "name", ".xml" } << "/a/b/name.xml";
    QTest::newRow("filePath, plain extension")
            << "filePath" << QStringList { "/a/b", "name", "xml" } << "/a/b/name.xml";
    // Dropped parts leave no delimiter behind, so three parts with an empty one in the middle give
    // a single "::". A blank is content and stays.
    QTest::newRow("joinNonEmpty drops empty parts") << "joinNonEmpty" << QStringList { "a", "", "b" } << "a::b";
    QTest::newRow("joinNonEmpty of nothing") << "joinNonEmpty" << QStringList { "", "" } << "";
    QTest::newRow("joinNonEmpty keeps blanks") << "joinNonEmpty" << QStringList { " ", "b" } << " ::b";
}

void tst_DiskUtils::pathTexts()
{
    QFETCH(QString, function);
    QFETCH(QStringList, parts);
    QFETCH(QString, expected);

    if (function == "joinedPath") {
        QCOMPARE(parts.size() == 2 ? joinedPath(parts[0], parts[1]) : joinedPath(parts[0], parts[1], parts[2]),
                expected);
    } else if (function == "filePath") {
        QCOMPARE(filePath(parts[0], parts[1], parts[2]), expected);
    } else {
        // Any other text in the function column ends up here, so a misspelt name would be tested
        // as joinNonEmpty.
        QCOMPARE(joinNonEmpty(parts, kStringDelemiter), expected);
    }
}

void tst_DiskUtils::copyFile_data()
{
    QTest::addColumn<QString>("source"); // "file", "missing", "none" (empty path), "folder", "resource", "self"
    QTest::addColumn<QString>("target"); // "none", "file", "folder"
    QTest::addColumn<FileCopyingMode>("mode");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("warning"); // start of the expected warning, empty for none

    const auto keep = FileCopyingMode::KeepExisting;
    const auto overwrite = FileCopyingMode::Overwrite;
    QTest::newRow("new target in missing folders") << "file" << "none" << keep << true << "";
    QTest::newRow("existing target, keep") << "file" << "file" << keep << false << "";
    QTest::newRow("existing target, overwrite") << "file" << "file" << overwrite << true << "";
    // 7 is no declared mode. It must act like KeepExisting, the choice that leaves the old file in
    // place.
    QTest::newRow("existing target, unknown mode acts as keep")
            << "file" << "file" << static_cast<FileCopyingMode>(7) << false << "";
    QTest::newRow("missing source leaves target") << "missing" << "file" << overwrite << false << "Source file";
    QTest::newRow("empty source path") << "none" << "file" << overwrite << false << "";
    // A folder is not cleared away to make room for a file, even when overwriting.
    QTest::newRow("folder in place of target")
            << "file" << "folder" << overwrite << false << "Unable to remove old file";
    // The folder exists, so the check for a missing source lets it through and it is the copying
    // that fails, with another warning.
    QTest::newRow("folder as source") << "folder" << "none" << overwrite << false << "Can't copy resource file";
    // Overwriting must not cost the user the old file: when the copy fails, the target has to be
    // there again with its old content.
    QTest::newRow("failed copy gives the old target back")
            << "folder" << "file" << overwrite << false << "Can't copy resource file";
    QTest::newRow("file onto itself stays") << "self" << "file" << overwrite << true << "";
    // Resources are read-only, and a plain QFile copy takes the permissions of its source along.
    // The result must still be writable by its owner.
    QTest::newRow("read-only resource becomes writable") << "resource" << "none" << keep << true << "";
}

void tst_DiskUtils::copyFile()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(FileCopyingMode, mode);
    QFETCH(bool, expected);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray newContent("new content\n");
    const QByteArray oldContent("old content\n");

    // Stays empty for the source "none". For "self" it is set further down, once the target path
    // is known.
    QString sourcePath;
    QByteArray sourceContent = newContent;
    if (source == "file") {
        sourcePath = dir.filePath("source.txt");
        QVERIFY(writeFile(sourcePath, newContent));
    } else if (source == "missing") {
        sourcePath = dir.filePath("missing.txt");
    } else if (source == "folder") {
        sourcePath = dir.filePath("sourcedir");
        QVERIFY(QDir().mkpath(sourcePath));
    } else if (source == "resource") {
        sourcePath = ":/defaults/forbidden_names.txt";
        sourceContent = builtInForbiddenNames();
    }

    // Neither folder exists for a target of "none", so the helper has to create both.
    const QString targetPath = dir.filePath("out/deeper/target.txt");
    if (target == "file") {
        QVERIFY(writeFile(targetPath, oldContent));
    } else if (target == "folder") {
        QVERIFY(QDir().mkpath(targetPath));
    }
    if (source == "self") {
        sourcePath = targetPath;
        // Copying a file onto itself must neither empty nor replace it, so the old content is what
        // counts.
        sourceContent = oldContent;
    }

    // Created right before the call, so that warnings from the set-up cannot mix in.
    WarningCatcher catcher;
    // The qualified name is needed: inside this class a plain copyFile means the test slot, which
    // hides the shared function. The same holds for deployFile, moveDir and isSame.
    QCOMPARE(shared::copyFile(sourcePath, targetPath, mode), expected);

    if (warning.isEmpty()) {
        QVERIFY2(catcher.warnings().isEmpty(), qPrintable(catcher.joined()));
    } else {
        QVERIFY2(catcher.joined().startsWith(warning), qPrintable(catcher.joined()));
    }

    // A folder that does not exist lists as zero files, which covers failures without a target. A
    // set-aside copy would raise the count to two.
    QCOMPARE(QDir(QFileInfo(targetPath).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(),
            QFileInfo(targetPath).isFile() ? 1 : 0); // nothing set aside is left behind
    if (expected) {
        QCOMPARE(testsupport::readAll(targetPath), sourceContent);
        // A file copied onto itself is left alone, so its permissions are whatever writeFile gave
        // it.
        if (source != "self") {
            QVERIFY(isOwnerReadWriteOnly(targetPath));
        }
    } else if (target == "file") {
        QCOMPARE(testsupport::readAll(targetPath), oldContent);
    } else if (target == "folder") {
        QVERIFY(QFileInfo(targetPath).isDir());
    } else {
        QVERIFY(!QFileInfo::exists(targetPath));
    }
}

void tst_DiskUtils::deployFile_data()
{
    QTest::addColumn<QString>("target"); // "none", "equal", "different", "folder"
    QTest::addColumn<bool>("sourceThere");
    QTest::addColumn<bool>("expected");
    QTest::newRow("new file in missing folders") << "none" << true << true;
    QTest::newRow("equal file left alone") << "equal" << true << true;
    QTest::newRow("different file replaced") << "different" << true << true;
    QTest::newRow("folder in place of the file") << "folder" << true << false;
    // The old file is there but the source is not: the call must fail before it touches the
    // target.
    QTest::newRow("missing source") << "different" << false << false;
}

void tst_DiskUtils::deployFile()
{
    QFETCH(QString, target);
    QFETCH(bool, sourceThere);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sourcePath = dir.filePath("source.txt");
    if (sourceThere) {
        QVERIFY(writeFile(sourcePath, "new content\n"));
    }
    const QString targetPath = dir.filePath("out/deeper/target.txt");
    const QByteArray targetName = QFile::encodeName(targetPath);
    if (target == "equal" || target == "different") {
        QVERIFY(writeFile(targetPath, target == "equal" ? "new content\n" : "old content\n"));
        // 0644 differs from the 0600 of a freshly deployed file, so a needless rewrite of an equal
        // file would show in its mode.
        QCOMPARE(::chmod(targetName.constData(), 0644), 0);
    } else if (target == "folder") {
        QVERIFY(QDir().mkpath(targetPath));
    }
    struct stat before;
    // stat fails for a path that does not exist, and then "before" holds no values. It is read
    // later in the "equal" case alone, where the file exists.
    const bool existed = ::stat(targetName.constData(), &before) == 0;

    QString errorText;
    QCOMPARE(shared::deployFile(sourcePath, targetPath, &errorText), expected);

    // The error text must be filled on failure and stay empty on success.
    QCOMPARE(errorText.isEmpty(), expected);
    struct stat after;
    // Something must stand at the path if the deployment worked or if something stood there
    // before, so a failure may not remove it.
    QCOMPARE(::stat(targetName.constData(), &after) == 0, expected || existed);
    // Nothing written aside is left behind.
    QCOMPARE(QDir(QFileInfo(targetPath).absolutePath())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList(existed || expected ? QStringList { "target.txt" } : QStringList()));
    if (target == "equal") {
        // the same file, with its permissions
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode & 0777, mode_t(0644));
    } else if (expected) {
        QCOMPARE(testsupport::readAll(targetPath), QByteArray("new content\n"));
        QVERIFY(isOwnerReadWriteOnly(targetPath));
    } else if (target == "different") {
        QCOMPARE(testsupport::readAll(targetPath), QByteArray("old content\n"));
    } else if (target == "folder") {
        QVERIFY(QFileInfo(targetPath).isDir());
    }
}

void tst_DiskUtils::deployFileRemovesNoOtherFile()
{
    // Given what killed deployments left beside the file, one long ago and one just now
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sourcePath = dir.filePath("source.txt");
    QVERIFY(writeFile(sourcePath, "content\n"));
    const QString targetPath = dir.filePath("target.txt");
    // Qt's save files append a dot and six characters to the target's name while writing. Two of
    // these names have that shape for target.txt, one has another ending, and one belongs to
    // another file.
    for (const char *name : { "target.txt.Ab12Cd", "target.txt.Fresh1", "target.txt.old", "other.txt.Ab12Cd" }) {
        QVERIFY(writeFile(dir.filePath(QString::fromLatin1(name)), "left over\n"));
    }
    // These three are made an hour old, while "target.txt.Fresh1" keeps its present time. A
    // clean-up that goes by name, by age or by both would be noticed.
    for (const char *name : { "target.txt.Ab12Cd", "target.txt.old", "other.txt.Ab12Cd" }) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // Setting the time needs an open file, and this mode opens it without cutting its content.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    // When the file is deployed
    QVERIFY(shared::deployFile(sourcePath, targetPath));

    // Then every other file stays: one named like a copy left aside may be the user's.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({ "other.txt.Ab12Cd", "source.txt", "target.txt", "target.txt.Ab12Cd", "target.txt.Fresh1",
                    "target.txt.old" }));
}

void tst_DiskUtils::ensureDirAndFileExist()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QVERIFY(ensureDirExists(dir.filePath("a/b/c")));
    QVERIFY(QFileInfo(dir.filePath("a/b/c")).isDir());
    // A folder that is already there counts as success.
    QVERIFY(ensureDirExists(dir.filePath("a/b/c")));

    QVERIFY(writeFile(dir.filePath("plain"), "x"));
    {
        WarningCatcher catcher;
        // A plain file holds the name, so no folder can be made and the call must fail with a
        // warning.
        QVERIFY(!ensureDirExists(dir.filePath("plain")));
        QVERIFY2(catcher.joined().contains("Failed to create path:"), qPrintable(catcher.joined()));
    }

    const QString seed = dir.filePath("seed.txt");
    QVERIFY(writeFile(seed, "seed\n"));
    const QString target = dir.filePath("x/y/file.txt");
    // Outside the user's data folder (a working folder shared with others) a new file is as
    // readable as the umask makes it; inside, the user's alone.
    const mode_t oldMask = ::umask(022);
    // With a umask of 022, a new file of mode 0666 comes out as 0644, which the permission check
    // below spells out in Qt's flags.
    QVERIFY(ensureFileExists(target, seed));
    const QString ownCopy = dataFolder(m_home.path()) + "/seeded.txt";
    QVERIFY(ensureFileExists(ownCopy, seed));
    ::umask(oldMask);
    QCOMPARE(testsupport::readAll(target), QByteArray("seed\n"));
    QCOMPARE(QFile::permissions(target),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                    | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QVERIFY(isOwnerReadWriteOnly(ownCopy));
    // The data folder serves the other tests of this process as well, so the extra file is taken
    // out again.
    QVERIFY(QFile::remove(ownCopy));

    // An existing file is left as it is.
    QVERIFY(writeFile(target, "edited\n"));
    QVERIFY(ensureFileExists(target, seed));
    QCOMPARE(testsupport::readAll(target), QByteArray("edited\n"));

    {
        WarningCatcher catcher;
        // The seed is missing, so there is nothing to fill the new file with.
        QVERIFY(!ensureFileExists(dir.filePath("other.txt"), dir.filePath("no-seed.txt")));
        QVERIFY2(catcher.joined().contains("Can't create default file path:"), qPrintable(catcher.joined()));
        // A failed call must not leave an empty file behind, since the next call would take it for
        // an existing one and keep it.
        QVERIFY(!QFileInfo::exists(dir.filePath("other.txt")));
    }
}

void tst_DiskUtils::copyDirTree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath("source");
    const QString target = dir.filePath("target/nested");
    QVERIFY(writeFile(source + "/a.txt", "a\n"));
    QVERIFY(writeFile(source + "/sub/b.txt", "b\n"));
    QVERIFY(writeFile(source + "/sub/.hidden", "h\n"));
    QVERIFY(QDir().mkpath(source + "/emptysub"));
    // A deployed copy that went stale is refreshed.
    QVERIFY(writeFile(target + "/a.txt", "stale\n"));

    // The target already holds a stale a.txt, so Overwrite is needed: KeepExisting would keep it
    // and report a failure.
    QVERIFY(copyDir(source, target, FileCopyingMode::Overwrite));

    QCOMPARE(testsupport::readAll(target + "/a.txt"), QByteArray("a\n"));
    QCOMPARE(testsupport::readAll(target + "/sub/b.txt"), QByteArray("b\n"));
    QVERIFY(QFileInfo(target + "/emptysub").isDir());
    // Hidden files are skipped, whereas the empty folder checked above is carried over.
    QVERIFY(!QFileInfo::exists(target + "/sub/.hidden"));
    QCOMPARE(testsupport::readAll(source + "/a.txt"), QByteArray("a\n"));
}

void tst_DiskUtils::copyDirNothingToCopy_data()
{
    QTest::addColumn<QString>("content"); // "missing", "empty", "hidden only"
    QTest::newRow("missing source") << "missing";
    QTest::newRow("empty source") << "empty";
    QTest::newRow("source with hidden entries only") << "hidden only";
}

void tst_DiskUtils::copyDirNothingToCopy()
{
    QFETCH(QString, content);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath("source");
    if (content != "missing") {
        QVERIFY(QDir().mkpath(source));
    }
    if (content == "hidden only") {
        QVERIFY(writeFile(source + "/.hidden", "h\n"));
    }
    const QString target = dir.filePath("target");

    // Nothing to copy counts as success, even for a missing source, and the target folder is not
    // made. A caller cannot take true as proof that the target exists. Empty folders inside a
    // source are copied all the same, see copyDirTree.
    QVERIFY(copyDir(source, target, FileCopyingMode::KeepExisting));
    QVERIFY(!QFileInfo::exists(target));
}

void tst_DiskUtils::copyDirKeepExistingClash()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath("source");
    const QString target = dir.filePath("target");
    QVERIFY(writeFile(source + "/a.txt", "a\n"));
    QVERIFY(writeFile(source + "/sub/clash.txt", "new\n"));
    QVERIFY(writeFile(source + "/sub/z.txt", "z\n"));
    QVERIFY(writeFile(target + "/sub/clash.txt", "mine\n"));

    WarningCatcher catcher;
    // One clash makes the result false although the other files are copied, so a failure can leave
    // a partly filled target.
    QVERIFY(!copyDir(source, target, FileCopyingMode::KeepExisting));

    // The clash is logged, the existing file stays, and the walk went on.
    QCOMPARE(catcher.warnings().size(), 1);
    QVERIFY(catcher.joined().startsWith("Error during source file copying:"));
    QVERIFY(catcher.joined().contains(source + "/sub/clash.txt"));
    QCOMPARE(testsupport::readAll(target + "/sub/clash.txt"), QByteArray("mine\n"));
    QCOMPARE(testsupport::readAll(target + "/a.txt"), QByteArray("a\n"));
    QCOMPARE(testsupport::readAll(target + "/sub/z.txt"), QByteArray("z\n"));
}

void tst_DiskUtils::copyDirSymbolicLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath("source");
    const QString target = dir.filePath("copy/target");
    QVERIFY(writeFile(source + "/a.txt", "a\n"));
    QVERIFY(writeFile(source + "/sub/b.txt", "b\n"));
    // The link is relative to its own folder: from source/sub, "../a.txt" means source/a.txt.
    QVERIFY(QFile::link("../a.txt", source + "/sub/link_to_a"));
    QVERIFY(QFile::link(source + "/sub", source + "/link_to_sub")); // absolute link to a folder

    QVERIFY(copyDir(source, target, FileCopyingMode::KeepExisting));

    // Both links point into the copy, not back into the source.
    const QFileInfo fileLink(target + "/sub/link_to_a");
    QVERIFY(fileLink.isSymLink());
    // symLinkTarget() returns an absolute path even for a relative link, so this checks where the
    // link leads and not how it is written.
    QCOMPARE(fileLink.symLinkTarget(), QFileInfo(target + "/a.txt").absoluteFilePath());
    const QFileInfo dirLink(target + "/link_to_sub");
    QVERIFY(dirLink.isSymLink());
    QCOMPARE(dirLink.symLinkTarget(), QFileInfo(target + "/sub").absoluteFilePath());
    // Reads through the copied folder link, which proves that it can be followed.
    QCOMPARE(testsupport::readAll(target + "/link_to_sub/b.txt"), QByteArray("b\n"));

    // Copying again cannot create the links a second time.
    WarningCatcher catcher;
    // Overwrite applies to files. A link that already exists in the target is not replaced, so the
    // second run reports a failure.
    QVERIFY(!copyDir(source, target, FileCopyingMode::Overwrite));
    QVERIFY2(catcher.joined().contains("Error during symlink copying:"), qPrintable(catcher.joined()));
}

void tst_DiskUtils::moveDir()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath("source");
    const QString target = dir.filePath("target");
    QVERIFY(writeFile(source + "/sub/b.txt", "b\n"));

    QVERIFY(shared::moveDir(source, target, FileCopyingMode::KeepExisting));
    // A move copies the tree and then removes the source, so a successful one leaves nothing under
    // the old name.
    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(testsupport::readAll(target + "/sub/b.txt"), QByteArray("b\n"));

    // A failed copy leaves the source in place.
    QVERIFY(writeFile(source + "/sub/b.txt", "again\n"));
    // The source is built again while the target still holds b.txt from the first move. With
    // KeepExisting that is a clash, and the copy fails.
    WarningCatcher catcher;
    QVERIFY(!shared::moveDir(source, target, FileCopyingMode::KeepExisting));
    // This file is the one place that holds "again"; removing the source after a failed copy would
    // lose it.
    QCOMPARE(testsupport::readAll(source + "/sub/b.txt"), QByteArray("again\n"));
    QCOMPARE(testsupport::readAll(target + "/sub/b.txt"), QByteArray("b\n"));
}

void tst_DiskUtils::copyOrMoveIntoItselfRefused_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("target"); // relative to the folder that holds the source "f"
    QTest::addColumn<bool>("refused");

    // Eight targets are tried with both operations, which gives 16 rows. Those of the same folder
    // differ in spelling, so comparing the path texts as given would not be enough.
    for (const bool move : { true, false }) {
        const char *what = move ? "move" : "copy";
        QTest::addRow("%s onto itself", what) << move << "f" << true;
        QTest::addRow("%s onto itself written f/", what) << move << "f/" << true;
        QTest::addRow("%s onto itself written ./f", what) << move << "./f" << true;
        QTest::addRow("%s onto itself through a link", what) << move << "link" << true;
        QTest::addRow("%s into its own subfolder", what) << move << "f/sub/inner" << true;
        QTest::addRow("%s into a new subfolder", what) << move << "f/copy" << true;
        QTest::addRow("%s into its subfolder through a link", what) << move << "link/copy" << true;
        // Only the same folder or one inside it: a name that begins alike is another folder.
        QTest::addRow("%s to a sibling whose name begins alike", what) << move << "f2" << false;
    }
}

// A folder moved or copied onto itself or into itself: nothing happens, and every file stays.
void tst_DiskUtils::copyOrMoveIntoItselfRefused()
{
    QFETCH(bool, move);
    QFETCH(QString, target);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("f/a.txt"), "a\n"));
    QVERIFY(writeFile(dir.filePath("f/sub/b.txt"), "b\n"));
    // The link is absolute and leads to f, so "link" means f itself and "link/copy" means f/copy.
    QVERIFY(QFile::link(dir.filePath("f"), dir.filePath("link")));
    const QString before = QDir::currentPath();
    // Source and targets are relative paths, so the temporary folder must be the current one
    // during the call. The former folder is restored before the result is compared, because a
    // failing check returns at once.
    QVERIFY(QDir::setCurrent(dir.path()));
    bool done = false;
    {
        WarningCatcher catcher;
        done = move ? shared::moveDir(QStringLiteral("f"), target, FileCopyingMode::Overwrite)
                    : copyDir(QStringLiteral("f"), target, FileCopyingMode::Overwrite);
    }
    QVERIFY(QDir::setCurrent(before));

    // A refusal shows as a false result; the sibling folder is the one target that must succeed.
    QCOMPARE(done, !refused);
    if (refused) {
        QCOMPARE(testsupport::readAll(dir.filePath("f/a.txt")), QByteArray("a\n"));
        QCOMPARE(testsupport::readAll(dir.filePath("f/sub/b.txt")), QByteArray("b\n"));
        // The listings would show a copy that was begun and left, such as a folder "copy" or
        // "inner".
        QCOMPARE(QDir(dir.filePath("f")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                (QStringList { "a.txt", "sub" }));
        QCOMPARE(QDir(dir.filePath("f/sub")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                QStringList { "b.txt" });
    } else {
        // "f2" starts with the text "f" but lies outside that folder, so a plain prefix comparison
        // would refuse it wrongly.
        QCOMPARE(testsupport::readAll(dir.filePath(target + "/sub/b.txt")), QByteArray("b\n"));
        // After a move the source file must be gone and after a copy it must remain, hence the
        // comparison with !move.
        QCOMPARE(QFileInfo::exists(dir.filePath("f/a.txt")), !move);
    }
}

void tst_DiskUtils::copyOrMoveIntoFolderAbove_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("nested"); // a folder inside "p/f", whose copy lands inside "p/f" itself
    QTest::addColumn<bool>("refused");

    for (const bool move : { true, false }) {
        const char *what = move ? "move" : "copy";
        // Copying the content of p/f into p takes p/f/f to p/f, which is the source itself. In the
        // next row p/f/g goes to p/g, outside the source, so nothing stands in the way.
        QTest::addRow("%s up, a folder inside named as the folder", what) << move << "f" << true;
        QTest::addRow("%s up, no folder inside named so", what) << move << "g" << false;
    }
}

// A folder's content copied or moved into a folder above it: where a copy would land inside the
// folder itself, nothing happens and every file stays.
void tst_DiskUtils::copyOrMoveIntoFolderAbove()
{
    QFETCH(bool, move);
    QFETCH(QString, nested);
    QFETCH(bool, refused);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("p/f/a.txt"), "a\n"));
    // The inner file has the same name but another text, so one a.txt written over the other would
    // be seen.
    QVERIFY(writeFile(dir.filePath("p/f/" + nested + "/a.txt"), "inner\n"));
    bool done = false;
    {
        WarningCatcher catcher;
        done = move ? shared::moveDir(dir.filePath("p/f"), dir.filePath("p"), FileCopyingMode::Overwrite)
                    : copyDir(dir.filePath("p/f"), dir.filePath("p"), FileCopyingMode::Overwrite);
    }

    QCOMPARE(done, !refused);
    if (refused) {
        QCOMPARE(testsupport::readAll(dir.filePath("p/f/a.txt")), QByteArray("a\n"));
        QCOMPARE(testsupport::readAll(dir.filePath("p/f/" + nested + "/a.txt")), QByteArray("inner\n"));
        // No a.txt may appear beside f, so the refusal has to come before the first file is
        // copied.
        QCOMPARE(QDir(dir.filePath("p")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "f" });
    } else {
        QCOMPARE(testsupport::readAll(dir.filePath("p/a.txt")), QByteArray("a\n"));
        QCOMPARE(testsupport::readAll(dir.filePath("p/" + nested + "/a.txt")), QByteArray("inner\n"));
        // A move takes the source folder away with what it held, while a copy leaves it.
        QCOMPARE(QFileInfo::exists(dir.filePath("p/f")), !move);
    }
}

// A folder named through a link: the content is moved, the link goes, and the folder it points to
// is left whole, as a move of a name never removes what lies elsewhere.
void tst_DiskUtils::moveThroughLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath("f/a.txt"), "a\n"));
    QVERIFY(writeFile(dir.filePath("f/sub/b.txt"), "b\n"));
    QVERIFY(QFile::link(dir.filePath("f"), dir.filePath("link")));

    QVERIFY(shared::moveDir(dir.filePath("link"), dir.filePath("t"), FileCopyingMode::Overwrite));
    QCOMPARE(testsupport::readAll(dir.filePath("t/a.txt")), QByteArray("a\n"));
    QCOMPARE(testsupport::readAll(dir.filePath("t/sub/b.txt")), QByteArray("b\n"));
    // isSymLink looks at the link itself, so it would also notice one that leads nowhere, which
    // exists() would report as missing.
    QVERIFY(!QFileInfo(dir.filePath("link")).isSymLink());
    QCOMPARE(testsupport::readAll(dir.filePath("f/a.txt")), QByteArray("a\n"));
    QCOMPARE(testsupport::readAll(dir.filePath("f/sub/b.txt")), QByteArray("b\n"));
}

void tst_DiskUtils::isSame_data()
{
    QTest::addColumn<QByteArray>("first"); // "<folder>" puts a folder there, "<missing>" nothing
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("expected");

    QTest::newRow("same lines") << QByteArray("one\ntwo\n") << QByteArray("one\ntwo\n") << true;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
    // Both are eight bytes long and differ in the last one, so neither the size nor the first line
    // is enough to tell them apart.
    QTest::newRow("same size, last byte differs") << QByteArray("one\ntwo\n") << QByteArray("one\ntwo!") << false;
    QTest::newRow("same size, first line differs") << QByteArray("abc\nxyz") << QByteArray("abd\nxyz") << false;
    QTest::newRow("different sizes") << QByteArray("one\n") << QByteArray("one\n\n") << false;
    // A file that is not there equals nothing, not even an empty one, although both have no bytes
    // to compare.
    QTest::newRow("missing and empty") << QByteArray("<missing>") << QByteArray() << false;
}

void tst_DiskUtils::isSame()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path1 = dir.filePath("first");
    const QString path2 = dir.filePath("second");
    if (first != "<missing>") {
        QVERIFY(writeFile(path1, first));
    }
    // The marker for a missing file works in the first column alone; the second file is written in
    // every row.
    QVERIFY(writeFile(path2, second));

    QCOMPARE(shared::isSame(path1, path2), expected);
    // Asked the other way round as well, so that a missing or shorter file is met on either side.
    QCOMPARE(shared::isSame(path2, path1), expected);
}

void tst_DiskUtils::commitSaveFileUnderASizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("committed");
    // Smaller than the save file's buffer: written only when committing.
    QTest::newRow("past the limit") << 4000 << false;
    // The child may write 1024 bytes: 500 fit and 4000 do not.
    QTest::newRow("within the limit") << 500 << true;
}

void tst_DiskUtils::commitSaveFileUnderASizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, committed);
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.txt");
    QVERIFY(writeFile(path, "old content"));

    // The limit holds in a child process of its own, as on a disk with 1 KB left.
    const auto child = testsupport::runChild(m_home.path(), { "save", "1024", path, QString::number(size) });
    // Exit code 0 means that the child got as far as committing. A refused commit is an answer on
    // standard output, while 3 and 4 stand for a failed set-up.
    QVERIFY2(child.started && child.exitCode == 0, qPrintable(child.err));
    QCOMPARE(child.out, committed ? QStringLiteral("1\n") : QStringLiteral("0\n"));
    // A failed commit leaves the old file whole; a successful one replaces it with the given
    // number of x characters.
    QCOMPARE(testsupport::readAll(path), committed ? QByteArray(size, 'x') : QByteArray("old content"));
    // The temporary file used while saving must be gone in both cases.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "saved.txt" });
}

// Child process cases; results go to standard output, one line per answer.
static int runChildCase(const QStringList &args)
{
    // A child is a process of its own, so what initTestCase did in the parent does not reach it.
    initSharedLibrary();
    // value() gives an empty text when there are no arguments. That matches no command, and the
    // function ends with code 2.
    const QString command = args.value(0);
    if (command == QLatin1String("save")) {
        // Set before the file is opened, so that whatever the save file writes falls under the
        // limit.
        if (!testsupport::limitFileSize(args.value(1).toLongLong())) {
            return 3;
        }
        QSaveFile file(args.value(2));
        if (!file.open(QIODevice::WriteOnly)) {
            return 4;
        }
        // The bytes may still sit in the buffer after this call, so a limit that is too small can
        // first show up when committing. That is why the answer comes from commitSaveFile.
        file.write(QByteArray(args.value(3).toInt(), 'x'));
        std::fputs(commitSaveFile(file) ? "1\n" : "0\n", stdout);
        return 0;
    }
    if (command == QLatin1String("names")) {
        for (const QString &name : args.mid(1)) {
            std::fputs(isValidName(name) ? "1\n" : "0\n", stdout);
        }
        // Runs after the name checks, so that errors recorded while the list was read are
        // included. They go to standard error, which keeps standard output at one line per name.
        for (const ErrorItem &item : ErrorHub::errors()) {
            std::fputs(qPrintable(QStringLiteral("error channel: %1\n").arg(item.description)), stderr);
        }
        return 0;
    }
    if (command == QLatin1String("add-then-check")) {
        const QString word = args.value(1);
        // This check makes the process read the list before the file is changed. Without it, the
        // appended word would be part of the first read.
        std::fputs(isValidName(word) ? "1\n" : "0\n", stdout);
        const QString userCopy =
                StandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/forbidden_names.txt";
        QFile file(userCopy);
        // Append mode keeps the names already in the file, which the check above has put there if
        // it was missing.
        if (!file.open(QIODevice::Append) || file.write(word.toUtf8() + '\n') < 0) {
            return 3;
        }
        // Closing writes the word to disk. Left in the buffer, it would be invisible even to a
        // process that read the list again, and the second check would prove nothing.
        file.close();
        std::fputs(isValidName(word) ? "1\n" : "0\n", stdout);
        return 0;
    }
    return 2;
}

int main(int argc, char *argv[])
{
    // The child commands are no test names, so this main function is also given the function that
    // answers them.
    return testsupport::testMainWithChildCases<tst_DiskUtils>(argc, argv, runChildCase);
}

#include "tst_diskutils.moc"
