/*
 * Drives the colour scheme settings widget and the dialog around it against the one ColorManager
 * instance that the tests share. Before each test function and each data row, init() writes a
 * scheme file with pen width 7 for regular functions, where the built-in scheme has 1, and makes
 * it the manager's source. A pen width read later therefore tells which file or edit is in force.
 * The tests work through child widgets found by object name, answer file and message dialogs with
 * a runner function, and then compare the widget, the manager and the file on disk.
 */
#include "entitycore/errorhub.h"
#include "filecontent.h"
#include "testhome.h"
#include "scene/colorhandlereditor.h"
#include "scene/colormanager.h"
#include "scene/colormanagerdialog.h"
#include "scene/colorsettingswidget.h"
#include "wheelevents.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using shared::ColorHandlerEditor;
using shared::ColorManager;
using shared::ColorManagerDialog;
using shared::ColorSettingsWidget;
using shared::ErrorHub;

namespace {

// Sorted by character code, so "MSC comment" comes before "Message with error". These are 29 names
// for the 30 entries of a saved scheme, because two kinds share the name "Connection".
const QStringList kBuiltInNames = { "Action", "Chart", "Co-Region", "Comment", "Condition", "Connection",
    "Connection Flow", "Connection Group", "Device", "Function Type", "Highlighted connection", "Highlighted function",
    "Highlighted function type", "Instance end symbol", "Instance head", "Instance line", "Instance with error",
    "Interface", "Interface Group", "MSC comment", "Message with error", "Node", "Partial Function", "Partition",
    "Regular Function", "Regular Message", "Root Function", "Scaled nested content", "Timer" };

QByteArray builtInBytes()
{
    return testsupport::readAll(ColorManager::defaultColorsResourceFile());
}

// The built-in scheme with another pen width for regular functions, so that a test can tell
// the file from the built-in colours.
bool writeScheme(const QString &path, double regularPenWidth)
{
    QJsonObject root = QJsonDocument::fromJson(builtInBytes()).object();
    QJsonArray colors = root.value("colors").toArray();
    // QJsonArray::at() returns a copy, so the changed entry has to be put back into the array, and
    // the array back into the root object, before anything reaches the file.
    for (int i = 0; i < colors.size(); ++i) {
        QJsonObject entry = colors.at(i).toObject();
        if (entry.value("color_type").toInt() == ColorManager::FunctionRegular) {
            // Sets the width by the flat key, which the manager reads. Its own saves put the width
            // into a "Pen" object instead, as restoreDefaultsThenOkWritesBuiltIn() checks.
            entry.insert("pen_width", regularPenWidth);
            colors[i] = entry;
        }
    }
    root.insert("colors", colors);
    return testsupport::writeFile(path, QJsonDocument(root).toJson());
}

// Asks the manager, not the widget or the file, so an edit that has not been saved yet already
// shows here.
double regularPenWidth()
{
    return ColorManager::instance()->colorsForItem(ColorManager::FunctionRegular).penWidth();
}

// The cast needs the view to sit directly on a QStringListModel; with a proxy model between them
// it would give null.
QStringList listed(const ColorSettingsWidget &widget)
{
    return qobject_cast<QStringListModel *>(widget.findChild<QListView *>("listView")->model())->stringList();
}

QListView *listView(const QWidget &widget)
{
    return widget.findChild<QListView *>("listView");
}

QLineEdit *pathField(const QWidget &widget)
{
    return widget.findChild<QLineEdit *>("lePath");
}

ColorHandlerEditor *editor(const QWidget &widget)
{
    return widget.findChild<ColorHandlerEditor *>("colorHandlerEditor");
}

// Making the row current is what brings the kind into the editor. A failing QVERIFY here returns
// from this helper only: the test is marked as failed, but its caller runs on.
void select(const QWidget &widget, const QString &name)
{
    QListView *view = listView(widget);
    const QModelIndexList found =
            view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    view->setCurrentIndex(found.first());
}

// Inside the dialog the settings widget goes by the name "widget", not by the object name it has
// when created alone.
ColorSettingsWidget *settingsOf(const ColorManagerDialog &dialog)
{
    return dialog.findChild<ColorSettingsWidget *>("widget");
}

QAbstractButton *dialogButton(const ColorManagerDialog &dialog, QDialogButtonBox::StandardButton which)
{
    return dialog.findChild<QDialogButtonBox *>("buttonBox")->button(which);
}

} // namespace

class tst_ColorSettingsWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void forms();
    void listsBuiltInScheme();
    void sharedNameStandsForLargerKind_data();
    void sharedNameStandsForLargerKind();
    void filterGroup();
    void editRepaintsAndCancelRestores();
    void cancelWithoutRememberedFileLoadsBuiltIn();
    void restoreDefaultsThenOkWritesBuiltIn();
    void newCopiesBuiltInScheme();
    void openFile_data();
    void openFile();
    void saveIntoMissingFolderWarns();
    void okOverChangeOnDisk_data();
    void okOverChangeOnDisk();
    void wheelPassChangesNothing();

private:
    // Lives as long as the test object, so files of earlier tests remain. Names must therefore
    // differ between tests, which init() ensures by using the name of the test function.
    QTemporaryDir m_dir;
    // The manager's source at the start of each test, and the path expected afterwards wherever a
    // test opens or creates no other file.
    QString m_scheme;

private:
    // Settings and colour files go to a home of the test's own, also when it is run by hand.
    testsupport::TemporaryHome m_home;
};

void tst_ColorSettingsWidget::init()
{
    QVERIFY(m_dir.isValid());
    // Errors outlive the test that caused them, and openFile() expects either none or exactly one.
    ErrorHub::clearErrors();
    m_scheme = m_dir.filePath(QStringLiteral("%1.json").arg(QTest::currentTestFunction()));
    // The file has to be there before the manager is pointed at it. Rows of one test function
    // share the path, so each row writes the file anew and starts from width 7 again.
    QVERIFY(writeScheme(m_scheme, 7));
    QVERIFY(ColorManager::instance()->setSourceFile(m_scheme));
}

void tst_ColorSettingsWidget::forms()
{
    ColorManagerDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("ColorManagerDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Color scheme"));
    auto buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
    QVERIFY(buttons);
    QCOMPARE(buttons->standardButtons(),
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults);

    ColorSettingsWidget *widget = settingsOf(dialog);
    QVERIFY(widget);
    QCOMPARE(widget->findChild<QLabel *>("label")->text(), QStringLiteral("Path:"));
    QVERIFY(pathField(*widget)->isReadOnly());
    // The dialog was given no path: the field takes it from the manager's current source.
    QCOMPARE(pathField(*widget)->text(), m_scheme);
    QCOMPARE(widget->findChild<QToolButton *>("btnOpen")->text(), QStringLiteral("..."));
    QCOMPARE(widget->findChild<QToolButton *>("btnCreateNew")->text(), QStringLiteral("New"));
    QCOMPARE(editor(*widget)->minimumWidth(), 300);

    // Created without the dialog, the widget shows its own object name and title.
    ColorSettingsWidget standalone;
    QCOMPARE(standalone.objectName(), QStringLiteral("ColorSettingsWidget"));
    QCOMPARE(standalone.windowTitle(), QStringLiteral("Form"));
}

void tst_ColorSettingsWidget::listsBuiltInScheme()
{
    ColorSettingsWidget widget;
    widget.openFile(ColorManager::defaultColorsResourceFile());

    QCOMPARE(listed(widget), kBuiltInNames);
    QCOMPARE(pathField(widget)->text(), ColorManager::defaultColorsResourceFile());
    // Opening a scheme makes the first row current, which is why the editor is enabled without a
    // selection.
    QCOMPARE(listView(widget)->currentIndex().row(), 0);
    QVERIFY(editor(widget)->isEnabled());

    // The editor holds the scheme's own record of the first kind listed.
    editor(widget)->colorHandler()->setPenWidth(4.5);
    QCOMPARE(ColorManager::instance()->colorsForItem(ColorManager::Action).penWidth(), 4.5);
}

// Two kinds are called "Connection", but the list shows the name once, so the filter decides which
// kind an edit reaches. BusConnection is expected without a filter and under "DVE", Connection
// under "ZAZ".
void tst_ColorSettingsWidget::sharedNameStandsForLargerKind_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("kind");

    QTest::newRow("no filter") << QString() << int(ColorManager::BusConnection);
    QTest::newRow("DVE") << QStringLiteral("DVE") << int(ColorManager::BusConnection);
    // The interface-view editor must reach its own connections.
    QTest::newRow("ZAZ") << QStringLiteral("ZAZ") << int(ColorManager::Connection);
}

void tst_ColorSettingsWidget::sharedNameStandsForLargerKind()
{
    QFETCH(QString, filter);
    QFETCH(int, kind);

    ColorSettingsWidget widget;
    widget.setFilterGroup(filter);
    // Exactly one entry, even without a filter, when both kinds qualify.
    QCOMPARE(listed(widget).count(QStringLiteral("Connection")), 1);
    select(widget, QStringLiteral("Connection"));

    editor(widget)->colorHandler()->setPenWidth(6.5);
    QCOMPARE(ColorManager::instance()->colorsForItem(ColorManager::HandledColors(kind)).penWidth(), 6.5);
    const auto other = kind == ColorManager::Connection ? ColorManager::BusConnection : ColorManager::Connection;
    // The kind that the name does not stand for has to keep its width, or the edit went to both.
    QVERIFY(ColorManager::instance()->colorsForItem(other).penWidth() != 6.5);
}

void tst_ColorSettingsWidget::filterGroup()
{
    ColorSettingsWidget widget;
    auto model = listView(widget)->model();
    // The spy watches the model present at the start, so a change of filter has to refill that
    // model and not replace it.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);

    widget.setFilterGroup(QStringLiteral("ZAZ"));
    // Repeats the filter in force, which must not reset the model: a reset would lose the current
    // row for nothing.
    widget.setFilterGroup(QStringLiteral("ZAZ"));
    QCOMPARE(resets.count(), 1);
    // The row stays current, so the editor shows a kind that the list offers.
    QCOMPARE(listView(widget)->currentIndex().row(), 0);
    QCOMPARE(editor(widget)->colorHandler()->group(), QStringLiteral("ZAZ"));
    QCOMPARE(listed(widget),
            (QStringList { "Comment", "Connection", "Connection Flow", "Connection Group", "Function Type",
                    "Highlighted connection", "Highlighted function", "Highlighted function type", "Interface",
                    "Interface Group", "Partial Function", "Regular Function", "Root Function",
                    "Scaled nested content" }));

    widget.setFilterGroup(QStringLiteral("MSC"));
    QCOMPARE(listed(widget),
            (QStringList { "Action", "Chart", "Co-Region", "Condition", "Instance end symbol", "Instance head",
                    "Instance line", "Instance with error", "MSC comment", "Message with error", "Regular Message",
                    "Timer" }));

    widget.setFilterGroup(QStringLiteral("zaz")); // case-sensitive
    // No kind belongs to this group, so no row is left to be current and the editor has nothing to
    // edit.
    QVERIFY(listed(widget).isEmpty());
    QVERIFY(!editor(widget)->isEnabled());

    widget.setFilterGroup(QString());
    QCOMPARE(listed(widget), kBuiltInNames);
    // One reset each for "ZAZ", "MSC", "zaz" and the empty filter; the repeated "ZAZ" adds none.
    QCOMPARE(resets.count(), 4);
}

void tst_ColorSettingsWidget::editRepaintsAndCancelRestores()
{
    ColorManagerDialog dialog;
    ColorSettingsWidget *widget = settingsOf(dialog);
    select(*widget, QStringLiteral("Regular Function"));
    QCOMPARE(editor(*widget)->findChild<QDoubleSpinBox *>("sbWidth")->value(), 7.0);
    QSignalSpy updates(ColorManager::instance(), &ColorManager::colorsUpdated);

    // Goes through the spin box, as a user would, and not through the handler, so that the path
    // from the editor's control to the manager's signal is covered too.
    editor(*widget)->findChild<QDoubleSpinBox *>("sbWidth")->setValue(2.5);

    QCOMPARE(updates.count(), 1);
    QCOMPARE(regularPenWidth(), 2.5);

    dialogButton(dialog, QDialogButtonBox::Cancel)->click();

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Cancelling goes back to what the file holds: the edit took the width from 7 to 2.5 in the
    // manager only, so reading the file again gives 7.
    QCOMPARE(regularPenWidth(), 7.0);
    QCOMPARE(ColorManager::instance()->sourceFile(), m_scheme);
}

void tst_ColorSettingsWidget::cancelWithoutRememberedFileLoadsBuiltIn()
{
    ColorManagerDialog dialog;
    ColorSettingsWidget *widget = settingsOf(dialog);
    select(*widget, QStringLiteral("Regular Function"));
    editor(*widget)->findChild<QDoubleSpinBox *>("sbWidth")->setValue(2.5);
    // Removed only after the dialog has been set up from it, so that the reload on cancelling is
    // the step that fails.
    QVERIFY(QFile::remove(m_scheme));

    // ignoreMessage() also demands the message: the test fails if either warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^File open failed:")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Can't reload the colors file")));
    dialog.reject();

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // With no file to go back to, the built-in width of 1 applies, neither the edited 2.5 nor the
    // 7 of the removed file.
    QCOMPARE(regularPenWidth(), 1.0);
}

void tst_ColorSettingsWidget::restoreDefaultsThenOkWritesBuiltIn()
{
    ColorManagerDialog dialog;
    QCOMPARE(regularPenWidth(), 7.0);

    dialogButton(dialog, QDialogButtonBox::RestoreDefaults)->click();
    // Restoring the defaults replaces the colours in force but leaves the path alone, so the OK
    // that follows writes the built-in scheme into the user's own file.
    QCOMPARE(regularPenWidth(), 1.0);
    QCOMPARE(pathField(*settingsOf(dialog))->text(), m_scheme);
    QCOMPARE(ColorManager::instance()->sourceFile(), m_scheme);

    dialogButton(dialog, QDialogButtonBox::Ok)->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QFile file(m_scheme);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(root.value("version").toString(), QStringLiteral("2.0"));
    const QJsonArray colors = root.value("colors").toArray();
    // One more than the names listed, since both kinds called "Connection" are saved.
    QCOMPARE(colors.size(), 30);
    for (const QJsonValue &value : colors) {
        const QJsonObject entry = value.toObject();
        QVERIFY(entry.value("Pen").isObject());
        // The scheme went in with the flat key and has to come out with the nested object alone,
        // so that no entry carries two widths.
        QVERIFY(!entry.contains("pen_width"));
        if (entry.value("color_type").toInt() == ColorManager::FunctionRegular) {
            // The file held 7 before OK, so 1 shows that it was really written.
            QCOMPARE(entry.value("Pen").toObject().value("width").toDouble(), 1.0);
            QCOMPARE(entry.value("Pen").toObject().value("color").toString(), QStringLiteral("#ff999999"));
        }
    }
    QCOMPARE(ColorManager::instance()->sourceFile(), m_scheme);
}

void tst_ColorSettingsWidget::newCopiesBuiltInScheme()
{
    ColorSettingsWidget widget;
    // Given without a suffix, to check that ".json" is added to the name chosen.
    const QString chosen = m_dir.filePath(QStringLiteral("fresh"));
    QString caption;
    QStringList filters;
    // Starts with the opposite of the expected mode, so the later check cannot pass on a value
    // that the runner never set.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    widget.setDialogRunner([&](QDialog *dialog) {
        auto fileDialog = qobject_cast<QFileDialog *>(dialog);
        caption = fileDialog->windowTitle();
        filters = fileDialog->nameFilters();
        mode = fileDialog->acceptMode();
        fileDialog->selectFile(chosen);
        return int(QDialog::Accepted);
    });

    widget.findChild<QToolButton *>("btnCreateNew")->click();

    QCOMPARE(caption, QStringLiteral("Choose color scheme file"));
    QCOMPARE(filters, QStringList { QStringLiteral("*.json") });
    QCOMPARE(mode, QFileDialog::AcceptSave);
    const QString created = chosen + QStringLiteral(".json");
    QFile file(created);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The new file has to match the resource byte for byte, so a scheme with the same colours in
    // another layout would fail.
    QCOMPARE(file.readAll(), builtInBytes());
    QCOMPARE(pathField(widget)->text(), created);
    // Creating a file also opens it: path field, source and colours all move to it, and the width
    // drops from 7 to 1.
    QCOMPARE(ColorManager::instance()->sourceFile(), created);
    QCOMPARE(regularPenWidth(), 1.0);
}

void tst_ColorSettingsWidget::openFile_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("fileName"); // under the test folder; empty: nothing chosen
    QTest::addColumn<QByteArray>("content"); // written there first unless empty
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("warning"); // the start of the message logged, if any

    QTest::newRow("cancelled") << int(QDialog::Rejected) << QString() << QByteArray() << false << QString()
                               << QString();
    // A missing file is both logged and reported to ErrorHub, whereas one that cannot be parsed is
    // only logged.
    QTest::newRow("missing file") << int(QDialog::Accepted) << "missing.json" << QByteArray() << false
                                  << "File not exists" << "File not exists";
    QTest::newRow("not JSON") << int(QDialog::Accepted) << "broken.json" << QByteArray("{ colors") << false << QString()
                              << "JSON parsing failed:";
    // "write" is a marker, not the text of the file: openFile() answers it with writeScheme() and
    // width 3.
    QTest::newRow("another scheme") << int(QDialog::Accepted) << "other.json" << QByteArray("write") << true
                                    << QString() << QString();
}

void tst_ColorSettingsWidget::openFile()
{
    QFETCH(int, answer);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, opened);
    QFETCH(QString, error);
    QFETCH(QString, warning);

    const QString path = fileName.isEmpty() ? QString() : m_dir.filePath(fileName);
    if (content == "write") {
        QVERIFY(writeScheme(path, 3));
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    ColorSettingsWidget widget;
    // Selected before the file is opened, so that the editor can be checked afterwards for showing
    // the same kind from the new scheme.
    select(widget, QStringLiteral("Regular Function"));
    QString startedAt;
    widget.setDialogRunner([&](QDialog *dialog) {
        auto fileDialog = qobject_cast<QFileDialog *>(dialog);
        // Read before selectFile(), which may move the dialog to another folder.
        startedAt = fileDialog->directory().absolutePath();
        if (!path.isEmpty()) {
            fileDialog->selectFile(path);
        }
        return answer;
    });

    // Without this check an empty text would become the pattern "^", which matches any warning and
    // demands that one comes.
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
    }
    widget.findChild<QToolButton *>("btnOpen")->click();

    QCOMPARE(startedAt, m_dir.path());
    // A file that was not opened must leave no trace: path, source, colours and editor stay with
    // m_scheme and width 7.
    QCOMPARE(pathField(widget)->text(), opened ? path : m_scheme);
    QCOMPARE(ColorManager::instance()->sourceFile(), opened ? path : m_scheme);
    QCOMPARE(regularPenWidth(), opened ? 3.0 : 7.0);
    QCOMPARE(listed(widget), kBuiltInNames);
    // After a successful opening the editor has to hold the record of the new scheme, with 3; one
    // still tied to the old record would show 7.
    QCOMPARE(editor(widget)->colorHandler()->penWidth(), opened ? 3.0 : 7.0);
    if (error.isEmpty()) {
        QVERIFY(!ErrorHub::hasErrors());
    } else {
        QCOMPARE(ErrorHub::errors().size(), 1);
        QCOMPARE(ErrorHub::errors().first().description, error);
        QCOMPARE(ErrorHub::errors().first().fileName, path);
        QCOMPARE(ErrorHub::errors().first().type, shared::ErrorItem::Error);
        // The error concerns the file as a whole, so it carries -1 and no line number.
        QCOMPARE(ErrorHub::errors().first().line, -1);
    }
}

void tst_ColorSettingsWidget::saveIntoMissingFolderWarns()
{
    QVERIFY(QDir(m_dir.path()).mkdir("gone"));
    const QString path = m_dir.filePath("gone/scheme.json");
    // The folder has to exist while the manager and the dialog take up the scheme. It is removed
    // before OK, so that saving is the step that fails.
    QVERIFY(writeScheme(path, 5));
    QVERIFY(ColorManager::instance()->setSourceFile(path));

    ColorManagerDialog dialog;
    QString title;
    QString text;
    settingsOf(dialog)->setDialogRunner([&](QDialog *shown) {
        auto box = qobject_cast<QMessageBox *>(shown);
        title = box->windowTitle();
        text = box->text();
        return int(QMessageBox::Ok);
    });
    QVERIFY(QDir(m_dir.filePath("gone")).removeRecursively());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Can't save the colors to")));
    dialogButton(dialog, QDialogButtonBox::Ok)->click();

    QCOMPARE(title, QStringLiteral("Error saving"));
    QCOMPARE(text, QStringLiteral("Unable to save file %1: No such file or directory").arg(path));
    // A failed save does not keep the dialog open: the message box tells the user, and OK still
    // counts as accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!QFile::exists(path));
    // The manager keeps the path although nothing could be written there.
    QCOMPARE(ColorManager::instance()->sourceFile(), path);
}

void tst_ColorSettingsWidget::okOverChangeOnDisk_data()
{
    QTest::addColumn<QList<int>>("answers"); // to the questions asked, in turn
    QTest::addColumn<bool>("changedWhileAsked"); // the other program writes again during the first question
    QTest::addColumn<double>("writtenPenWidth"); // of regular functions in the file afterwards

    // Each result names its writer: 7 comes from init(), 2.5 is the edit in the dialog, 4 the
    // other program's first change and 6 its second.
    QTest::newRow("not written over: the other change stays") << QList<int> { QMessageBox::No } << false << 4.0;
    QTest::newRow("written over at the user's word") << QList<int> { QMessageBox::Yes } << false << 2.5;
    // The first Yes was given for the change to 4. As the file holds 6 by the time the answer
    // arrives, that consent no longer covers it; the second question gets No, and 6 stays.
    QTest::newRow("changed again while asked: asked again")
            << QList<int> { QMessageBox::Yes, QMessageBox::No } << true << 6.0;
}

// A scheme file that another program changed after the dialog read it is written over only when
// the user says so; OK closes the dialog either way, with the edits in force.
void tst_ColorSettingsWidget::okOverChangeOnDisk()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, changedWhileAsked);
    QFETCH(double, writtenPenWidth);

    ColorManagerDialog dialog;
    select(*settingsOf(dialog), QStringLiteral("Regular Function"));
    editor(*settingsOf(dialog))->findChild<QDoubleSpinBox *>("sbWidth")->setValue(2.5);
    // Has to come after the dialog is created: a change made earlier would be part of what was
    // read and would raise no question.
    QVERIFY(writeScheme(m_scheme, 4)); // the other program
    QStringList asked;
    settingsOf(dialog)->setDialogRunner([&](QDialog *shown) {
        auto box = qobject_cast<QMessageBox *>(shown);
        asked << box->windowTitle() + QStringLiteral(": ") + box->text();
        // Writes during the first question only, so that the second answer meets an unchanged file
        // and the exchange ends.
        if (changedWhileAsked && asked.size() == 1) {
            writeScheme(m_scheme, 6);
        }
        // Beyond the end of the list value() gives No, so an unexpected further question ends
        // without writing and shows up in the count of questions below.
        return answers.value(asked.size() - 1, QMessageBox::No);
    });

    // One warning is expected for each question asked.
    for (int i = 0; i < answers.size(); ++i) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Not saving the colors over a change")));
    }
    dialogButton(dialog, QDialogButtonBox::Ok)->click();

    const QString question = QStringLiteral(
            "File changed on disk: The file %1 was changed on disk since it was read: the colour scheme is not saved. "
            "Write it over that change?")
                                     .arg(m_scheme);
    QCOMPARE(asked.size(), answers.size());
    for (const QString &text : qAsConst(asked)) {
        QCOMPARE(text, question);
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Moving to the built-in file first drops the edits still in force, so the width read below
    // can only come from the file on disk.
    ColorManager::instance()->setSourceFile(ColorManager::defaultColorsResourceFile());
    QVERIFY(ColorManager::instance()->setSourceFile(m_scheme));
    QCOMPARE(regularPenWidth(), writtenPenWidth);
}

// The wheel turned over every list and number of the style editor, none of which has the focus,
// changes nothing in the scheme, and OK writes it as it was read.
void tst_ColorSettingsWidget::wheelPassChangesNothing()
{
    ColorManagerDialog dialog;
    select(*settingsOf(dialog), QStringLiteral("Regular Function"));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Keyboard focus needs an active window, so the wait comes before OK is given the focus.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QAbstractButton *ok = dialogButton(dialog, QDialogButtonBox::Ok);
    // With the focus on OK, none of the controls turned below has it.
    ok->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(ok->hasFocus());
    const shared::ColorHandler before = ColorManager::instance()->colorsForItem(ColorManager::FunctionRegular);
    const double pointSize = before.font().pointSizeF();
    QSignalSpy updates(ColorManager::instance(), &ColorManager::colorsUpdated);

    int turned = 0;
    for (QWidget *control : editor(*settingsOf(dialog))->findChildren<QWidget *>()) {
        // Controls that are not visible are passed over, since a user could not turn the wheel
        // over them.
        if ((qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control)) && control->isVisible()) {
            // The turns add up to -240, two steps, so a control that followed them would not
            // usually end where it began. The one turn the other way also reaches a control that
            // is already at the end of its range.
            for (int delta : { -120, -120, 120, -120 }) {
                testsupport::turnWheel(control, delta);
            }
            ++turned;
        }
    }
    // Guards the loop itself: had it found no control, the checks that nothing changed would pass
    // without testing anything.
    QCOMPARE(turned, 7);
    // Catches a control that moved and came back, which comparing the values before and after
    // would miss.
    QCOMPARE(updates.count(), 0);

    // Saving is part of the check: the values compared below are those the manager holds after OK.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const shared::ColorHandler after = ColorManager::instance()->colorsForItem(ColorManager::FunctionRegular);
    QCOMPARE(after.penWidth(), 7.0);
    QCOMPARE(after.penStyle(), before.penStyle());
    QCOMPARE(after.fillType(), before.fillType());
    QCOMPARE(after.font(), before.font());
    QCOMPARE(after.font().pointSizeF(), pointSize);
    QCOMPARE(after.textAlignment(), before.textAlignment());
}

QTEST_MAIN(tst_ColorSettingsWidget)

#include "tst_colorsettingswidget.moc"
