/*
 * Tests a color scheme manager from the scheme file on disk up to the dialog that edits it. A
 * table of the built-in scheme gives the expected values, and JSON built from it is both compared
 * with the resource and used as input files. Cases that can work on a manager of their own run
 * directly in the parent process. Start-up and dialog cases need the process-wide instance and
 * fresh settings, so the parent runs this same program again with the case's name, and the child's
 * exit code carries the result back. A child case has to put its files and settings in place
 * before its first call of the instance.
 */
#include "filecontent.h"
#include "childprocess.h"
#include "warningcatcher.h"
#include "entitycore/colorhandler.h"
#include "entitycore/settingsmanager.h"
#include "entitycore/sharedlibrary.h"
#include "entitycore/standardpaths.h"
#include "scene/colormanager.h"
#include "scene/colormanagerdialog.h"
#include "scene/colorsettingswidget.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using shared::ColorHandler;
using shared::ColorManager;
using testsupport::writeFile;

namespace {

// One row of the built-in scheme as the file lists it.
struct BuiltInEntry {
    // Cast straight to the manager's enum. The numbers have gaps (13 is followed by 1001), so a
    // kind is not an index into the table.
    int kind;
    const char *group;
    // Compared with the handler's fill type as a plain int, so renumbering that enum makes the
    // table test fail.
    int fillType;
    int penWidth;
    // The colors are written as #aarrggbb in lower case. The spelling matters, since the JSON
    // built from these strings is compared with the resource byte by byte.
    const char *penColor;
    const char *brushColor0;
    const char *brushColor1;
};

// Rows stand in ascending order of kind, because the table test walks them in step with
// handledColors(), and the JSON comparison needs the same order as the resource. A new kind also
// means raising the count of 30 in several tests and adding a display name.
const BuiltInEntry kBuiltIn[] = {
    { 0, "ZAZ", 1, 1, "#ff999999", "#fffeffbb", "#ffe8e8aa" },
    { 1, "ZAZ", 1, 1, "#ff000000", "#ffffffff", "#fffeffbb" },
    { 2, "ZAZ", 1, 1, "#ff000000", "#fffeffbb", "#ffffffff" },
    { 3, "ZAZ", 1, 1, "#ff999999", "#fff9e29c", "#fffeffbb" },
    { 4, "ZAZ", 0, 2, "#ff3157ff", "#ff36d4e2", "#ffffffff" },
    { 5, "ZAZ", 0, 1, "#ff6d8ce2", "#ff000000", "#ffffffff" },
    { 6, "ZAZ", 0, 2, "#ff595050", "#fff9e29c", "#fff9e29c" },
    { 7, "ZAZ", 0, 4, "#ff7c714e", "#fff9e29c", "#fff9e29c" },
    { 8, "ZAZ", 0, 1, "#ff0000ff", "#ff000000", "#fff9e29c" },
    { 9, "ZAZ", 0, 3, "#ff000000", "#ff000000", "#ffffffff" },
    { 10, "ZAZ", 1, 1, "#ffababab", "#ffcecece", "#ffffffff" },
    { 11, "ZAZ", 1, 3, "#ff000000", "#fffeffbb", "#ffe8e8aa" },
    { 12, "ZAZ", 1, 3, "#ff000000", "#fff9e29c", "#fffeffbb" },
    { 13, "ZAZ", 0, 3, "#ff000000", "#ff000000", "#ffffffff" },
    { 1001, "MSC", 0, 2, "#ff999999", "#ff999999", "#ff999999" },
    { 1002, "MSC", 0, 2, "#ffff0000", "#ffff0000", "#ffff0000" },
    { 1003, "MSC", 2, 1, "#ff999999", "#fffefecc", "#ffe3e3b6" },
    { 1004, "MSC", 0, 1, "#ff000000", "#ff000000", "#ff000000" },
    { 1011, "MSC", 0, 1, "#ff3e47e6", "#ff3e47e6", "#ff3e47e6" },
    { 1012, "MSC", 0, 1, "#ffff0000", "#ffff0000", "#ffff0000" },
    { 1021, "MSC", 0, 1, "#ff999999", "#ffffffff", "#ffffffff" },
    { 1031, "MSC", 0, 1, "#ff000000", "#fff9e29c", "#fff9e29c" },
    { 1041, "MSC", 0, 1, "#ff000000", "#ffffffff", "#ffffffff" },
    { 1051, "MSC", 0, 2, "#ff999999", "#ff000000", "#ff000000" },
    { 1061, "MSC", 0, 1, "#ff000000", "#ffffffff", "#ffffffff" },
    { 1071, "MSC", 0, 1, "#ff000000", "#ffffffff", "#ffffffff" },
    { 10001, "DVE", 2, 3, "#ff949494", "#ffe7eaed", "#ffffffff" },
    { 10002, "DVE", 1, 1, "#ff000000", "#ffffffff", "#ffb5b5b5" },
    { 10003, "DVE", 0, 1, "#ff000000", "#ffffffff", "#ffffffff" },
    { 10004, "DVE", 0, 1, "#ff000000", "#ffffffff", "#ffffffff" },
};

// QJsonObject sorts its keys, so the order of the keys below does not show in the output; the
// order of the rows does, as arrays keep theirs. The resource has to be laid out exactly as
// QJsonDocument indents it, or the comparison fails on white space alone.
QByteArray builtInSchemeJson()
{
    QJsonArray colors;
    for (const BuiltInEntry &row : kBuiltIn) {
        colors.append(QJsonObject { { "color_type", row.kind }, { "group", row.group }, { "fill_type", row.fillType },
                { "pen_width", row.penWidth }, { "pen_color", row.penColor }, { "brush_color0", row.brushColor0 },
                { "brush_color1", row.brushColor1 } });
    }
    return QJsonDocument(QJsonObject { { "version", "1.0" }, { "colors", colors } }).toJson(QJsonDocument::Indented);
}

// Names every kind of the table, so a load leaves no kind at its earlier value. The color is given
// in the flat pen_color key of form 1.0; form 2.0 has it inside a Pen object, and callers that
// pass "2.0" want just the list of kinds.
QByteArray allKindsJson(const char *version)
{
    QJsonArray colors;
    for (const BuiltInEntry &row : kBuiltIn) {
        colors.append(QJsonObject { { "color_type", row.kind }, { "pen_color", "#ff0000ff" } });
    }
    return QJsonDocument(QJsonObject { { "version", version }, { "colors", colors } }).toJson();
}

// The empty default makes a setting that was never stored read as an empty string.
QString storedSchemeFile()
{
    return shared::SettingsManager::load<QString>(shared::SettingsManager::Common::ColorSchemeFile, QString());
}

// The pen of kind 4 in the table, #ff3157ff. Tests expect it wherever a load fails or a file says
// nothing about that kind.
const QColor kBuiltInIfacePen(0x31, 0x57, 0xff);

} // namespace

// Runs in the parent process. Its tests make their own managers, but the stored scheme path is
// shared by all of them, so a test compares it with the value it read earlier or with a path it
// has just loaded, not with an assumed initial state.
class tst_ColorManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void builtInSchemeMatchesTable();
    void loads_data();
    void loads();
    void resourcePathLeavesSourceFileAlone();
    void handedOutHandlersShareTheTable();
    void saveWritesCurrentFormAndReadsBack();
    void saveFailsInMissingFolder();
    void saveOverChangeOnDisk_data();
    void saveOverChangeOnDisk();
    void unknownKindsWrittenBackAsRead();
    void displayNames_data();
    void displayNames();
    void startup_data();
    void startup();

private:
    // Lives as long as the test object, so the home folder stays there until the last test has
    // run.
    QTemporaryDir m_home;
};

// The order counts: the home folder is switched before the library starts and before a test
// touches the settings, so that both work with the temporary folder.
void tst_ColorManager::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
    shared::initSharedLibrary();
}

// Checks the table twice: as bytes against the resource, then as values through a loaded manager.
// The first catches a changed file, the second a changed reading of it.
void tst_ColorManager::builtInSchemeMatchesTable()
{
    QCOMPARE(ColorManager::defaultColorsResourceFile(), QStringLiteral(":/colors/default_colors.json"));
    QCOMPARE(testsupport::readAll(ColorManager::defaultColorsResourceFile()), builtInSchemeJson());

    ColorManager manager;
    QVERIFY(manager.setSourceFile(ColorManager::defaultColorsResourceFile()));
    const QList<ColorManager::HandledColors> kinds = manager.handledColors();
    QCOMPARE(kinds.size(), 30);
    int i = 0;
    for (const BuiltInEntry &row : kBuiltIn) {
        // The position in handledColors() is checked along with the value, so the manager has to
        // list its kinds in ascending order.
        QCOMPARE(int(kinds.at(i++)), row.kind);
        const ColorHandler handler = manager.colorsForItem(ColorManager::HandledColors(row.kind));
        QCOMPARE(handler.group(), QString::fromLatin1(row.group));
        QCOMPARE(int(handler.fillType()), row.fillType);
        QCOMPARE(handler.penWidth(), double(row.penWidth));
        QCOMPARE(handler.penColor(), QColor(row.penColor));
        QCOMPARE(handler.brushColor0(), QColor(row.brushColor0));
        QCOMPARE(handler.brushColor1(), QColor(row.brushColor1));
    }
}

// The expected pen tells three outcomes apart. Blue means that the file's value was read, black
// that the entry was accepted but took a default handler's values, and the built-in pen that the
// load was refused.
void tst_ColorManager::loads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QColor>("ifacePen");

    const QColor blue(Qt::blue);
    const QColor black(Qt::black);
    // An empty text means that the load must log no warning at all, which holds for some refused
    // files too.
    const QString none;

    QTest::newRow("bare array takes defaults")
            << QByteArray(R"([{"color_type": 4, "pen_color": "#ff0000ff"}])") << true << none << black;
    QTest::newRow("some kinds after the built-in scheme")
            << QByteArray(R"({"version": "1.0", "colors": [{"color_type": 4, "pen_color": "#ff0000ff"}]})") << true
            << none << blue;
    QTest::newRow("form 2") << QByteArray(
            R"({"version": "2.0", "colors": [{"color_type": 4, "Pen": {"color": "blue"}}]})")
                            << true << none << blue;
    // A version that is not known is no error. The entries are accepted without reading their
    // colors, so kind 4 turns black although the file gives it #ff0000ff.
    QTest::newRow("version 3.0 takes defaults") << allKindsJson("3.0") << true << none << black;
    // The version has to be a string to count: the number 1 is treated like an unknown version,
    // not like "1.0".
    QTest::newRow("version as a number") << QByteArray(
            R"({"version": 1, "colors": [{"color_type": 4, "pen_color": "#ff0000ff"}]})")
                                         << true << none << black;
    // The unknown entry comes first to show that it does not stop the reading of kind 4 after it.
    QTest::newRow("unknown kind 99 is kept aside") << QByteArray(
            R"({"version": "1.0", "colors": [{"color_type": 99}, {"color_type": 4, "pen_color": "blue"}]})")
                                                   << true << "Keeping the colors of an unknown kind 99" << blue;
    QTest::newRow("no version") << QByteArray(R"({"colors": [{"color_type": 4}]})") << false
                                << "JSON content does not have a version" << kBuiltInIfacePen;
    QTest::newRow("no colors") << QByteArray(R"({"version": "1.0"})") << false
                               << "JSON content does not have a colors array" << kBuiltInIfacePen;
    // Qt 5's parser refuses a document that is neither object nor array.
    QTest::newRow("neither object nor array")
            << QByteArray(R"("colors")") << false << "JSON parsing failed:" << kBuiltInIfacePen;
    QTest::newRow("empty file") << QByteArray() << false << "JSON parsing failed:" << kBuiltInIfacePen;
    // A top-level array without entries is refused although it parses, so an empty scheme cannot
    // become the source file.
    QTest::newRow("empty array") << QByteArray("[]") << false << none << kBuiltInIfacePen;
    QTest::newRow("colors not an array") << QByteArray(R"({"version": "1.0", "colors": {"color_type": 4}})") << false
                                         << none << kBuiltInIfacePen;
    // The first entry is good and would turn the pen blue. Expecting the built-in pen shows that
    // nothing is applied until the whole array has been accepted.
    QTest::newRow("color_type 4.5 fails and changes nothing") << QByteArray(
            R"({"version": "1.0", "colors": [{"color_type": 4, "pen_color": "blue"}, {"color_type": 4.5}]})")
                                                              << false << none << kBuiltInIfacePen;
    QTest::newRow("entry without color_type")
            << QByteArray(R"([{"color_type": 4}, {"pen_color": "blue"}, "not an object"])") << false << none
            << kBuiltInIfacePen;
}

// Each row starts from the built-in scheme, loads its file over it and then checks result, log,
// signal, source path, setting and colors together. A refused file must leave all of these as they
// were.
void tst_ColorManager::loads()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QFETCH(QString, logged);
    QFETCH(QColor, ifacePen);

    ColorManager manager;
    QVERIFY(manager.setSourceFile(ColorManager::defaultColorsResourceFile()));
    const QString sourceBefore = manager.sourceFile();
    // Earlier rows have stored their own paths in the process-wide setting, so the value has to be
    // read here rather than assumed empty.
    const QString settingBefore = storedSchemeFile();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scheme.json"));
    QVERIFY(writeFile(path, content));

    // Made after the built-in scheme was loaded, so that load is not counted.
    QSignalSpy updated(&manager, &ColorManager::colorsUpdated);
    QStringList warnings;
    bool result = false;
    {
        // The catcher covers just the load under test, and its warnings are copied out before the
        // block ends.
        testsupport::WarningCatcher catcher;
        result = manager.setSourceFile(path);
        warnings = catcher.warnings();
    }
    QCOMPARE(result, loaded);
    if (logged.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(warnings.size(), 1);
        // Compares the beginning only, since the parser's own message follows "JSON parsing
        // failed:".
        QVERIFY2(warnings.first().startsWith(logged), qPrintable(warnings.first()));
    }
    QCOMPARE(updated.count(), loaded ? 1 : 0);
    QCOMPARE(manager.sourceFile(), loaded ? path : sourceBefore);
    QCOMPARE(storedSchemeFile(), loaded ? path : settingBefore);
    QCOMPARE(manager.handledColors().size(), 30);
    // Of all the rows, the one with version 3.0 alone names the comment kind as well, so there its
    // pen turns black too; in the others it keeps #595050.
    QCOMPARE(manager.colorsForItem(ColorManager::Iface).penColor(), ifacePen);
    // The entries that the file does not name keep the built-in values.
    QCOMPARE(manager.colorsForItem(ColorManager::Comment).penColor(),
            content.contains("3.0") ? QColor(Qt::black) : QColor(0x59, 0x50, 0x50));
}

// Loading the resource resets the colors but is not a choice of file: the path and the stored
// setting keep naming the user's file.
void tst_ColorManager::resourcePathLeavesSourceFileAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.json"));
    QVERIFY(writeFile(path, R"({"version": "1.0", "colors": [{"color_type": 5, "pen_color": "blue"}]})"));

    ColorManager manager;
    QVERIFY(manager.setSourceFile(path));
    QCOMPARE(manager.colorsForItem(ColorManager::Connection).penColor(), QColor(Qt::blue));

    QSignalSpy updated(&manager, &ColorManager::colorsUpdated);
    // Attached after the first load, which stores the path and would otherwise be counted here.
    QSignalSpy settingChanged(shared::SettingsManager::instance(), &shared::SettingsManager::settingChanged);
    QVERIFY(manager.setSourceFile(ColorManager::defaultColorsResourceFile()));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(settingChanged.count(), 0);
    QCOMPARE(manager.sourceFile(), path);
    QCOMPARE(storedSchemeFile(), path);
    QCOMPARE(manager.colorsForItem(ColorManager::Connection).penColor(), QColor(0x6d, 0x8c, 0xe2));
}

// A handler from colorsForItem() shares its data with the table, so a setter called on it changes
// the scheme without a call to the manager. Code that wants a private copy has to call detach()
// first.
void tst_ColorManager::handedOutHandlersShareTheTable()
{
    ColorManager manager;
    QVERIFY(manager.setSourceFile(ColorManager::defaultColorsResourceFile()));

    ColorHandler handler = manager.colorsForItem(ColorManager::Timer);
    handler.setPenColor(Qt::green);
    QCOMPARE(manager.colorsForItem(ColorManager::Timer).penColor(), QColor(Qt::green));
    handler.detach();
    // After detach() the red pen stays in this handler, and the table keeps the green set before.
    handler.setPenColor(Qt::red);
    QCOMPARE(manager.colorsForItem(ColorManager::Timer).penColor(), QColor(Qt::green));

    // A kind outside the table gives a fresh default handler and does not join the table.
    ColorHandler unhandled = manager.colorsForItem(ColorManager::Unhandled);
    QCOMPARE(unhandled.group(), QStringLiteral("ZAZ"));
    unhandled.setPenColor(Qt::red);
    QCOMPARE(manager.colorsForItem(ColorManager::Unhandled).penColor(), QColor(Qt::black));
    QCOMPARE(manager.handledColors().size(), 30);
}

// Changes one kind through its shared handler, saves, then checks the raw JSON and the result of
// reading it back.
void tst_ColorManager::saveWritesCurrentFormAndReadsBack()
{
    ColorManager first;
    QVERIFY(first.setSourceFile(ColorManager::defaultColorsResourceFile()));
    ColorHandler changed = first.colorsForItem(ColorManager::Node);
    changed.setPenStyle(Qt::DashDotLine);
    changed.setTextAlignment(ColorHandler::BottomLeft);
    changed.setTextColor(QColor(1, 2, 3, 4));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.json"));
    QSignalSpy updated(&first, &ColorManager::colorsUpdated);
    QVERIFY(first.save(path));
    QCOMPARE(updated.count(), 0);
    // Saving to another path is an export: it emits no colorsUpdated and does not make that path
    // the source file.
    QVERIFY(first.sourceFile() != path);

    const QJsonObject root = QJsonDocument::fromJson(testsupport::readAll(path)).object();
    QCOMPARE(root.keys(), (QStringList { "colors", "version" }));
    QCOMPARE(root.value("version"), QJsonValue("2.0"));
    const QJsonArray colors = root.value("colors").toArray();
    QCOMPARE(colors.size(), 30);
    // Starts below the lowest kind, 0, so that the first entry passes. The strict comparison also
    // rejects a kind written twice.
    int previous = -1;
    for (const QJsonValue &value : colors) {
        const QJsonObject entry = value.toObject();
        // keys() gives the names sorted with capitals before small letters, hence "Text" before
        // "color_type".
        QCOMPARE(entry.keys(), (QStringList { "Brush", "Font", "Pen", "Text", "color_type", "group" }));
        QVERIFY(entry.value("color_type").toInt() > previous);
        previous = entry.value("color_type").toInt();
    }

    ColorManager second;
    // The built-in scheme goes in first, so a node entry missing from the saved file would show up
    // as a built-in node, different from the changed one.
    QVERIFY(second.setSourceFile(ColorManager::defaultColorsResourceFile()));
    QVERIFY(second.setSourceFile(path));
    QCOMPARE(second.handledColors(), first.handledColors());
    const QList<ColorManager::HandledColors> kinds = first.handledColors();
    for (const ColorManager::HandledColors kind : kinds) {
        QCOMPARE(second.colorsForItem(kind).toJson(ColorHandler::currentVersion()),
                first.colorsForItem(kind).toJson(ColorHandler::currentVersion()));
    }
    // The JSON comparison above would also pass if toJson() dropped the style on both sides, so
    // the getter is asked as well.
    QCOMPARE(second.colorsForItem(ColorManager::Node).penStyle(), Qt::DashDotLine);
}

// Saving does not create folders: it returns false and leaves neither the file nor its missing
// parent behind.
void tst_ColorManager::saveFailsInMissingFolder()
{
    ColorManager manager;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/saved.json"));
    {
        testsupport::WarningCatcher catcher;
        QVERIFY(!manager.save(path));
    }
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

// The bytes that a save produces are not known when the rows are made, so "ours" and "remove" are
// marker words that the test replaces by an action. Empty means that nothing happens at that
// point.
void tst_ColorManager::saveOverChangeOnDisk_data()
{
    QTest::addColumn<QByteArray>("meanwhile"); // written by another program after the load; "remove" removes
    QTest::addColumn<bool>("firstSaved");
    QTest::addColumn<QByteArray>("againMeanwhile"); // written between the first and the second save
    QTest::addColumn<bool>("secondSaved");
    QTest::addColumn<QString>("finally"); // "ours", "meanwhile" or "again"

    const QByteArray other = allKindsJson("1.0");
    QTest::newRow("as read: written") << QByteArray() << true << QByteArray() << true << "ours";
    // The refusal tells the user about the change, and saving again with the same bytes on disk
    // counts as consent.
    QTest::newRow("changed: refused once, then written over the change told about")
            << other << false << QByteArray() << true << "ours";
    // Consent covers the bytes seen at the refusal. With "{}" written since then, the second save
    // is refused too and "{}" stays on disk.
    QTest::newRow("changed again after the refusal: refused again")
            << other << false << QByteArray("{}") << false << "again";
    // The file has changed since it was read, but it already holds what would be written, so
    // nothing can be lost.
    QTest::newRow("changed to what is saved: nothing to refuse")
            << QByteArray("ours") << true << QByteArray() << true << "ours";
    QTest::newRow("removed: nothing on disk to lose") << QByteArray("remove") << true << QByteArray() << true << "ours";
}

// Another program's change to the scheme file made after it was loaded is not replaced unseen.
void tst_ColorManager::saveOverChangeOnDisk()
{
    QFETCH(QByteArray, meanwhile);
    QFETCH(bool, firstSaved);
    QFETCH(QByteArray, againMeanwhile);
    QFETCH(bool, secondSaved);
    QFETCH(QString, finally);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scheme.json"));
    QVERIFY(writeFile(path, builtInSchemeJson()));
    ColorManager manager;
    QVERIFY(manager.setSourceFile(path));
    // Works on a temporary handler, which is enough because it shares its data with the manager's
    // table.
    manager.colorsForItem(ColorManager::Node).setPenWidth(2.5);
    // A target the manager never read is written as asked.
    const QString reference = dir.filePath(QStringLiteral("reference.json"));
    // This save gives the exact bytes to expect at the real path later. It must come after the pen
    // change and before the file is altered.
    QVERIFY(manager.save(reference));
    QVERIFY(!manager.changedOnDisk());
    const QByteArray ours = testsupport::readAll(reference);

    if (meanwhile == "remove") {
        QVERIFY(QFile::remove(path));
    } else if (meanwhile == "ours") {
        QVERIFY(writeFile(path, ours));
    } else if (!meanwhile.isEmpty()) {
        QVERIFY(writeFile(path, meanwhile));
    }
    if (!firstSaved) {
        // Has to be registered before the save that logs the message. QTest also fails the test if
        // the message never comes, so this checks that a refusal is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Not saving the colors over a change")));
    }
    QCOMPARE(manager.save(path), firstSaved);
    // The flag tells a refusal for this reason from other failed saves. It is set by the refusal
    // and gone again after a save that succeeds.
    QCOMPARE(manager.changedOnDisk(), !firstSaved);
    QCOMPARE(manager.errorString().isEmpty(), firstSaved);
    QCOMPARE(testsupport::readAll(path), firstSaved ? ours : meanwhile);

    if (!againMeanwhile.isEmpty()) {
        QVERIFY(writeFile(path, againMeanwhile));
    }
    if (!secondSaved) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Not saving the colors over a change")));
    }
    QCOMPARE(manager.save(path), secondSaved);
    QCOMPARE(manager.changedOnDisk(), !secondSaved);
    const QByteArray expected = finally == "ours" ? ours : finally == "again" ? againMeanwhile : meanwhile;
    QCOMPARE(testsupport::readAll(path), expected);
    QCOMPARE(manager.sourceFile(), path);
}

// A scheme of a later version holds kinds this one does not know: a save writes them back as they
// were read, so that the later version finds them again.
void tst_ColorManager::unknownKindsWrittenBackAsRead()
{
    QJsonArray colors = QJsonDocument::fromJson(allKindsJson("2.0")).object().value("colors").toArray();
    const QJsonObject later { { "color_type", 20001 }, { "group", "NEW" },
        { "Pen", QJsonObject { { "color", "#ff123456" }, { "width", 7 } } }, { "shape", "hexagon" } };
    const QJsonObject between { { "color_type", 500 }, { "anything", QJsonArray { 1, "two" } } };
    // Both foreign entries are put out of order: 20001 at index 3, between kinds 2 and 3, and 500
    // at the end after 10004. The save has to sort them in, 500 between 13 and 1001 and 20001
    // last.
    colors.insert(3, later);
    colors.append(between);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("later.json"));
    QVERIFY(writeFile(path, QJsonDocument(QJsonObject { { "version", "2.0" }, { "colors", colors } }).toJson()));

    ColorManager manager;
    QVERIFY(manager.setSourceFile(ColorManager::defaultColorsResourceFile()));
    {
        testsupport::WarningCatcher catcher;
        QVERIFY(manager.setSourceFile(path));
    }
    // Entries kept aside do not count as handled kinds; they appear again in the saved file, which
    // has 30 + 2 = 32 entries.
    QCOMPARE(manager.handledColors().size(), 30);
    const QString saved = dir.filePath(QStringLiteral("saved.json"));
    QVERIFY(manager.save(saved));

    const QJsonArray written = QJsonDocument::fromJson(testsupport::readAll(saved)).object().value("colors").toArray();
    QCOMPARE(written.size(), 32);
    QList<int> kinds;
    for (const QJsonValue &value : written) {
        kinds << value.toObject().value("color_type").toInt();
        if (kinds.last() == 20001) {
            // The whole object is compared, so keys that a handler has no field for, such as
            // "shape", have to survive too.
            QCOMPARE(value.toObject(), later);
        } else if (kinds.last() == 500) {
            QCOMPARE(value.toObject(), between);
        }
    }
    QVERIFY(kinds.contains(20001) && kinds.contains(500));
    QVERIFY(std::is_sorted(kinds.begin(), kinds.end()));

    // Loaded and saved again, they are still there.
    ColorManager next;
    {
        testsupport::WarningCatcher catcher;
        QVERIFY(next.setSourceFile(saved));
    }
    // Writes over the file it was loaded from, which is allowed because nobody has changed it in
    // between.
    QVERIFY(next.save(saved));
    QCOMPARE(QJsonDocument::fromJson(testsupport::readAll(saved)).object().value("colors").toArray(), written);
}

void tst_ColorManager::displayNames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");

    // The rows come from the enum itself, so a new enum value without a name here stops at the
    // count check. Names are matched by position: they follow the order of declaration, with the
    // unhandled value first, which makes 31 names for 30 kinds.
    const QMetaEnum kinds = QMetaEnum::fromType<ColorManager::HandledColors>();
    const QStringList names { "Unknown", "Regular Function", "Root Function", "Partial Function", "Function Type",
        "Interface", "Connection", "Comment", "Connection Group", "Interface Group", "Connection Flow",
        "Scaled nested content", "Highlighted function", "Highlighted connection", "Highlighted function type",
        "Instance line", "Instance with error", "Instance head", "Instance end symbol", "Regular Message",
        "Message with error", "Action", "MSC comment", "Condition", "Co-Region", "Timer", "Chart", "Node", "Partition",
        "Connection", "Device" };
    QCOMPARE(kinds.keyCount(), names.size());
    for (int i = 0; i < kinds.keyCount(); ++i) {
        QTest::newRow(kinds.key(i)) << kinds.value(i) << names.at(i);
    }
    // 14 lies in the gap between 13 and 1001, so it is a valid int but no enum value.
    QTest::newRow("value outside the table") << 14 << "Unknown";
}

void tst_ColorManager::displayNames()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QCOMPARE(ColorManager::handledColorTypeName(ColorManager::HandledColors(kind)), name);
}

// The second column is the name of a slot in StartupChild and is passed on as text, so renaming a
// slot means changing it here too.
void tst_ColorManager::startup_data()
{
    QTest::addColumn<QString>("childCase");
    QTest::newRow("first start") << "firstStart";
    QTest::newRow("broken default copy") << "brokenDefaultCopy";
    QTest::newRow("broken default copy named in the setting") << "brokenDefaultCopyInSetting";
    QTest::newRow("earlier backups kept") << "earlierBackupsKept";
    QTest::newRow("broken default copy that cannot be kept") << "brokenDefaultCopyWithoutBackup";
    QTest::newRow("broken user's file") << "brokenUserFile";
    QTest::newRow("good user's file") << "goodUserFile";
    QTest::newRow("scheme dialog on a user's file with a syntax error") << "dialogOnSyntaxError";
    QTest::newRow("scheme dialog on a user's file mended since the start") << "dialogOnMendedFile";
}

// Gives each case an empty home and a process of its own. The child's output is shown on failure,
// since its failed comparisons appear nowhere else.
void tst_ColorManager::startup()
{
    QFETCH(QString, childCase);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // The child dumps every signal emitted, so the parent can count what start-up announced.
    const testsupport::ChildResult result = testsupport::runChild(home.path(), { QStringLiteral("-vs"), childCase });
    QVERIFY2(result.started, "child did not run");
    QVERIFY2(result.exitCode == 0, qPrintable(result.out + result.err));
    if (childCase == QLatin1String("firstStart")) {
        // A setSourceFile() that succeeds emits the signal once, so start-up must announce exactly
        // two loads on a first start.
        QCOMPARE(result.out.count(QStringLiteral("colorsUpdated")), 2);
    }
}

// Start-up cases, run in a child process of their own: the registry and the settings are
// process-wide.
class StartupChild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStart();
    void brokenDefaultCopy();
    void brokenDefaultCopyInSetting();
    void earlierBackupsKept();
    void brokenDefaultCopyWithoutBackup();
    void brokenUserFile();
    void goodUserFile();
    void dialogOnSyntaxError();
    void dialogOnMendedFile();

private:
    // Worked out at the time of the call, as the location depends on the home folder of the
    // running child.
    static QString defaultCopyPath()
    {
        return shared::StandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                + QStringLiteral("/colors/default_colors.json");
    }
    // Not a slot, so QTest does not run it as a case. A failed comparison returns from this helper
    // alone, which is why the cases call it as their last step.
    void checkBrokenDefaultCopyReplaced();
};

// Starts with neither a setting nor a copy. The manager writes the resource out as an editable
// copy and makes that the source file.
void StartupChild::firstStart()
{
    const QString copy = defaultCopyPath();
    QVERIFY(!QFileInfo::exists(QFileInfo(copy).absolutePath()));

    ColorManager *manager = ColorManager::instance();
    QCOMPARE(testsupport::readAll(copy), testsupport::readAll(ColorManager::defaultColorsResourceFile()));
    QCOMPARE(manager->sourceFile(), copy);
    QCOMPARE(storedSchemeFile(), copy);
    QCOMPARE(manager->handledColors().size(), 30);
    // Asking again with the copy in place gives the same path.
    QCOMPARE(manager->prepareDefaultSource(), copy);
}

// The broken copy must already be on disk when this is called, because instance() does the
// start-up load. The text expected in the backup is the one both callers write, so the three
// literals have to stay the same.
void StartupChild::checkBrokenDefaultCopyReplaced()
{
    const QString copy = defaultCopyPath();
    ColorManager *manager = ColorManager::instance();
    QCOMPARE(testsupport::readAll(copy), testsupport::readAll(ColorManager::defaultColorsResourceFile()));
    QCOMPARE(
            testsupport::readAll(copy + QStringLiteral(".bak")), QByteArray("{ \"version\": \"1.0\", \"colors\": [ {"));
    QCOMPARE(manager->sourceFile(), copy);
    QCOMPARE(storedSchemeFile(), copy);
    QCOMPARE(manager->colorsForItem(ColorManager::Iface).penColor(), kBuiltInIfacePen);
}

void StartupChild::brokenDefaultCopy()
{
    QVERIFY(writeFile(defaultCopyPath(), "{ \"version\": \"1.0\", \"colors\": [ {"));
    checkBrokenDefaultCopyReplaced();
}

void StartupChild::brokenDefaultCopyInSetting()
{
    QVERIFY(writeFile(defaultCopyPath(), "{ \"version\": \"1.0\", \"colors\": [ {"));
    // Here the copy is reached as the file named in the setting. It still has to be treated as the
    // default copy and replaced, unlike a broken user's file.
    shared::SettingsManager::store(shared::SettingsManager::Common::ColorSchemeFile, defaultCopyPath());
    checkBrokenDefaultCopyReplaced();
}

// Each failed copy gets a backup of its own: earlier ones may hold edits too.
void StartupChild::earlierBackupsKept()
{
    const QByteArray edited = "{ \"version\": \"1.0\", \"colors\": [ {";
    const QString copy = defaultCopyPath();
    QVERIFY(writeFile(copy, edited));
    QVERIFY(writeFile(copy + QStringLiteral(".bak"), "first edit"));
    // A folder takes the name as well as a file does, so with .bak and .bak.1 both in use the next
    // backup goes to .bak.2.
    QVERIFY(QDir().mkpath(copy + QStringLiteral(".bak.1")));

    ColorManager *manager = ColorManager::instance();
    QCOMPARE(testsupport::readAll(copy + QStringLiteral(".bak")), QByteArray("first edit"));
    QVERIFY(QFileInfo(copy + QStringLiteral(".bak.1")).isDir());
    QCOMPARE(testsupport::readAll(copy + QStringLiteral(".bak.2")), edited);
    QCOMPARE(testsupport::readAll(copy), testsupport::readAll(ColorManager::defaultColorsResourceFile()));
    QCOMPARE(manager->sourceFile(), copy);
}

void StartupChild::brokenDefaultCopyWithoutBackup()
{
    // A folder where the copy is: it cannot be kept, so it is not replaced either.
    const QString copy = defaultCopyPath();
    QVERIFY(QDir().mkpath(copy));

    ColorManager *manager = ColorManager::instance();
    QVERIFY(QFileInfo(copy).isDir());
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".bak")));
    // With no usable file the source path stays empty, while the built-in colors are in force.
    QCOMPARE(manager->sourceFile(), QString());
    QCOMPARE(manager->colorsForItem(ColorManager::Iface).penColor(), kBuiltInIfacePen);
}

// A broken user's file is neither replaced nor backed up, and the setting goes on naming it. The
// manager runs on the built-in scheme with an empty source path, and the default copy is still
// made.
void StartupChild::brokenUserFile()
{
    const QString path = QDir::home().filePath(QStringLiteral("schemes/mine.json"));
    // A good entry before the bad one: none of it may stay in force.
    const QByteArray content =
            R"({"version": "1.0", "colors": [{"color_type": 4, "pen_color": "#ff123456"}, {"color_type": 4.5}]})";
    QVERIFY(writeFile(path, content));
    shared::SettingsManager::store(shared::SettingsManager::Common::ColorSchemeFile, path);

    ColorManager *manager = ColorManager::instance();
    QCOMPARE(testsupport::readAll(path), content);
    QCOMPARE(storedSchemeFile(), path);
    QCOMPARE(manager->sourceFile(), QString());
    QCOMPARE(manager->handledColors().size(), 30);
    QCOMPARE(manager->colorsForItem(ColorManager::Iface).penColor(), kBuiltInIfacePen);
    QVERIFY(QFileInfo::exists(defaultCopyPath()));
}

// The file names kind 5 alone. Kind 4 keeps its built-in pen, so the user's file is laid over the
// built-in scheme.
void StartupChild::goodUserFile()
{
    const QString path = QDir::home().filePath(QStringLiteral("mine.json"));
    QVERIFY(writeFile(path, R"({"version": "1.0", "colors": [{"color_type": 5, "pen_color": "#ff010203"}]})"));
    shared::SettingsManager::store(shared::SettingsManager::Common::ColorSchemeFile, path);

    ColorManager *manager = ColorManager::instance();
    QCOMPARE(manager->sourceFile(), path);
    QCOMPARE(storedSchemeFile(), path);
    QCOMPARE(manager->colorsForItem(ColorManager::Connection).penColor(), QColor(1, 2, 3));
    QCOMPARE(manager->colorsForItem(ColorManager::Iface).penColor(), kBuiltInIfacePen);
}

namespace {

// The comma between the two entries is left out. The first object closes at character 73, a space
// follows, and the brace at 75 is where the parser gives up; the dialog test expects that number,
// so editing this text moves it.
const QByteArray kSyntaxError =
        R"({"version": "1.0", "colors": [{"color_type": 4, "pen_color": "#ff123456"} {"color_type": 5}]})";

// Must run before the first call of ColorManager::instance() in the process, which reads the
// setting stored here.
QString startWithSchemeFile(const QByteArray &content)
{
    const QString path = QDir::home().filePath(QStringLiteral("schemes/mine.json"));
    writeFile(path, content);
    shared::SettingsManager::store(shared::SettingsManager::Common::ColorSchemeFile, path);
    return path;
}

QString pathShown(const QWidget &dialog)
{
    // Found by object name, so the path field of the dialog has to keep the name lePath.
    return dialog.findChild<QLineEdit *>(QStringLiteral("lePath"))->text();
}

// Presses OK and gives the text of the message box it shows, empty when none.
QString pressOk(shared::ColorManagerDialog &dialog)
{
    QString text;
    // The runner stands in for showing the message box: it notes the text and answers OK at once.
    // Without it the click below would wait in a modal box that nobody closes.
    dialog.findChild<shared::ColorSettingsWidget *>()->setDialogRunner([&text](QDialog *shown) {
        text = qobject_cast<QMessageBox *>(shown)->text();
        return int(QMessageBox::Ok);
    });
    QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    return text;
}

} // namespace

// The dialog names the file the settings name, and OK says why it is not written: it was not read,
// and writing the scheme in force would replace it unseen.
void StartupChild::dialogOnSyntaxError()
{
    const QString path = startWithSchemeFile(kSyntaxError);
    QCOMPARE(ColorManager::instance()->sourceFile(), QString());

    shared::ColorManagerDialog dialog;
    QCOMPARE(pathShown(dialog), path);
    // The list has 29 rows, one fewer than the 30 kinds the manager handles.
    QCOMPARE(dialog.findChild<QListView *>()->model()->rowCount(), 29); // the built-in scheme in force
    const QString text = pressOk(dialog);
    QCOMPARE(text,
            QStringLiteral("Unable to save file %1: the file could not be read and is kept as it is "
                           "(JSON parsing failed: missing value separator at character 75)")
                    .arg(path));
    QCOMPARE(testsupport::readAll(path), kSyntaxError);
    QCOMPARE(storedSchemeFile(), path);
}

// Mended after the start, the file is read when the dialog opens, and OK writes it.
void StartupChild::dialogOnMendedFile()
{
    const QString path = startWithSchemeFile(kSyntaxError);
    // This call does the start-up load while the file is still broken. Mending the file before it
    // would leave nothing for the dialog to read anew.
    QCOMPARE(ColorManager::instance()->sourceFile(), QString());
    QVERIFY(writeFile(path, R"({"version": "1.0", "colors": [{"color_type": 4, "pen_color": "#ff123456"}]})"));

    shared::ColorManagerDialog dialog;
    QCOMPARE(pathShown(dialog), path);
    // Checked before OK is pressed, so the color can come only from opening the dialog.
    QCOMPARE(ColorManager::instance()->colorsForItem(ColorManager::Iface).penColor(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(pressOk(dialog), QString());
    QCOMPARE(ColorManager::instance()->sourceFile(), path);
    // The mended file was written as version 1.0, so finding 2.0 proves that OK saved it.
    QVERIFY(testsupport::readAll(path).contains("\"version\": \"2.0\""));
}

static int runStartupChild(const QStringList &arguments)
{
    StartupChild child;
    // qExec() takes the first entry as the program's name and skips it, so the path goes in front
    // of the real arguments. Its return value, 0 when nothing failed, is what startup() checks as
    // the exit code.
    QStringList args { QCoreApplication::applicationFilePath() };
    args += arguments;
    return QTest::qExec(&child, args);
}

int main(int argc, char *argv[])
{
    // QApplication rather than QCoreApplication, as the dialog cases create widgets.
    return testsupport::testMainWithChildCases<tst_ColorManager, QApplication>(argc, argv, &runStartupChild);
}

#include "tst_colormanager.moc"
