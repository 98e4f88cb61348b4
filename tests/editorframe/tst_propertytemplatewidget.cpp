/*
 * Drives the editor for property definitions, on its own and inside its manager dialog, and
 * compares the editor's text, the signals, the boxes shown and the files on disk with what is
 * expected. Before a test runs, a temporary folder is laid out with two configurations: one whose
 * file is created from seed definitions, and one whose file names a definition twice. A test then
 * edits the plain-text field and leaves through save, OK, the chooser or a closing action. A modal
 * box blocks the call that opens it, so its answer has to be armed before the click or key press
 * that raises it. Errors go to ErrorHub, which is reached through static functions and therefore
 * has to be cleared between tests.
 */
#include "editorframe/addpropertytemplatedialog.h"
#include "editorframe/propertytemplatemanager.h"
#include "editorframe/propertytemplatewidget.h"
#include "entitycore/errorhub.h"
#include "fifoprobe.h"
#include "closingquestion.h"
#include "filecontent.h"
#include "modalanswer.h"
#include "typetext.h"
#include "wheelevents.h"
#include "testdefinitions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTextDocument>

#include <algorithm>

using shared::PropertyTemplateWidget;
using testsupport::readText;
using testsupport::writeText;

namespace {

// A configuration with a chosen title and a custom file at a chosen path. The title matters to the
// tests because the chooser lists it and the question about unsaved edits quotes it.
class TitledConfig : public testsupport::TestConfig
{
public:
    // The system definitions and the seed for the custom file come from the test data; customPath
    // is the working copy, which the tests may overwrite freely without touching that data.
    TitledConfig(const QString &title, const QString &customPath)
        : testsupport::TestConfig(
                  QFINDTESTDATA("data/system_attributes.xml"), QFINDTESTDATA("data/custom_attributes.xml"))
        , m_title(title)
    {
        // Loads at once, so whatever customPath should hold has to be written before the object is
        // built. A path without a file gets one from the seed.
        init(customPath);
    }
    QString title() const override { return m_title; }

private:
    QString m_title;
};

// Finds the first plain-text edit below widget by type, or null when there is none. The result
// belongs to the widget tree and dies with it.
QPlainTextEdit *editorOf(const QWidget *widget)
{
    return widget->findChild<QPlainTextEdit *>();
}

// Takes the first push button below widget, so the template widget itself has to be passed. The
// manager dialog also holds OK and Cancel, and a search from there could return one of those.
QPushButton *newPropertyButton(const QWidget *widget)
{
    return widget->findChild<QPushButton *>();
}

// Lists the definitions the configuration holds in memory, not those in the file, so a test can
// tell whether a save was followed by a reload. System definitions are included: with a custom
// file that has no definitions, the result is still "name".
QStringList definitionNames(const shared::PropertyTemplateConfig &config)
{
    QStringList names;
    const QList<shared::PropertyTemplate *> definitions = config.propertyTemplatesForObject(nullptr);
    for (const shared::PropertyTemplate *definition : definitions) {
        names << definition->name();
    }
    return names;
}

// Fills the new-definition dialog with a name and the first scope and confirms it.
void confirmNewDefinition(QObject *context, const QString &name, QStringList *offeredNames = nullptr)
{
    // This only arms the answer and returns; the caller opens the dialog afterwards. The second
    // lambda therefore captures by value, as the parameters are gone when it runs. offeredNames is
    // copied as a pointer, so the caller's list has to live until the dialog has closed.
    testsupport::whenModalShown(
            context, [](QWidget *modal) { return modal->objectName() == QLatin1String("AddPropertyTemplateDialog"); },
            [=](QWidget *dialog) {
                auto nameField = dialog->findChild<QLineEdit *>(QStringLiteral("leName"));
                if (offeredNames) {
                    // The names the dialog refuses: typed one by one, each turns the field red.
                    for (const QString &candidate :
                            { QStringLiteral("period"), QStringLiteral("layer"), QStringLiteral("name"), name }) {
                        // setText doesn't emit textEdited, which is sent for typing alone. The
                        // signal is emitted by hand so that the dialog checks the candidate as if
                        // the user had entered it.
                        nameField->setText(candidate);
                        Q_EMIT nameField->textEdited(candidate);
                        if (nameField->palette().color(QPalette::Text) == QColor(Qt::red)) {
                            offeredNames->append(candidate);
                        }
                    }
                }
                // Sets the name again without relying on the loop above, which runs only when the
                // caller wants the refused names.
                nameField->setText(name);
                dialog->findChild<QGroupBox *>(QStringLiteral("gbScope"))
                        ->findChildren<QCheckBox *>()
                        .constFirst()
                        ->setChecked(true);
                // Confirming ends the dialog's modal loop, and the call that opened it goes on
                // from there.
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
}

// Saves a picture of widget to VELMORA_TEST_PICTURES when it is set.
void savePicture(QWidget *widget, const QString &name)
{
    // An unset or empty variable turns this off, so an ordinary run writes no pictures. The result
    // of save is ignored: a folder that can't be written doesn't fail a test.
    if (const QByteArray dir = qgetenv("VELMORA_TEST_PICTURES"); !dir.isEmpty()) {
        widget->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
    }
}

// text in a wide encoding, with its byte-order mark.
QByteArray marked(const QString &text, const char *encoding)
{
    // The mark is put in front of the text as a character, and IgnoreHeader keeps the codec from
    // adding one of its own; without the flag there would be two. For example, "A" in UTF-16LE
    // becomes FF FE 41 00.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString withMark = QChar(QChar::ByteOrderMark) + text;
    return QTextCodec::codecForName(encoding)->fromUnicode(withMark.constData(), withMark.size(), &state);
}

} // namespace

// Qt Test calls init and cleanup around each test function and, where there is a _data function,
// around each of its rows. No row sees files or configurations changed by an earlier one.
class tst_PropertyTemplateWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void layoutAndFirstConfiguration();
    void switchingConfiguration();
    void switchingAsksAboutUnsavedEdits_data();
    void switchingAsksAboutUnsavedEdits();
    void check_data();
    void check();
    void fixingDuplicateClearsError();
    void readConfig();
    void save();
    void saveKeepsTextAsShown();
    void saveRefusedWithError();
    void saveFailure();
    void unreadableConfigurationNotOverwritten_data();
    void unreadableConfigurationNotOverwritten();
    void newDefinition();
    void newDefinitionSelected_data();
    void newDefinitionSelected();
    void newDefinitionCancelled();
    void newDefinitionWithoutDocument_data();
    void newDefinitionWithoutDocument();
    void managerSavesOnOk();
    void managerClosingAsksAboutUnsavedEdits_data();
    void managerClosingAsksAboutUnsavedEdits();
    void questionSaveAfterChangeOnDisk_data();
    void questionSaveAfterChangeOnDisk();
    void questionSaveWithAnError_data();
    void questionSaveWithAnError();
    void destroyedWhileAsking_data();
    void destroyedWhileAsking();
    void managerOkKeepsTheFileAsItIs_data();
    void managerOkKeepsTheFileAsItIs();
    void managerOkRefusesUnwritableEdit_data();
    void managerOkRefusesUnwritableEdit();
    void managerOkAfterChangeOnDisk_data();
    void managerOkAfterChangeOnDisk();

private:
    // Holds the files of both configurations and removes them when destroyed, so it is created
    // before the configurations and released after them.
    std::unique_ptr<QTemporaryDir> m_folder;
    // "Interface view", on iv.xml. Its text is free of errors at the start, so tests that need a
    // clean beginning use it.
    std::unique_ptr<TitledConfig> m_first;
    // "Deployment view", on dv.xml, which holds a duplicate name: showing this configuration puts
    // the widget in its error state.
    std::unique_ptr<TitledConfig> m_second;
};

// The order matters: the folder comes first because the paths lie in it, and dv.xml is written
// before m_second is built because the constructor loads it. iv.xml is left out on purpose of this
// sequence, so that loading m_first creates it.
void tst_PropertyTemplateWidget::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_first = std::make_unique<TitledConfig>(
            QStringLiteral("Interface view"), m_folder->filePath(QStringLiteral("iv.xml")));
    QVERIFY(writeText(
            m_folder->filePath(QStringLiteral("dv.xml")), readText(QFINDTESTDATA("data/duplicate_names.xml"))));
    m_second = std::make_unique<TitledConfig>(
            QStringLiteral("Deployment view"), m_folder->filePath(QStringLiteral("dv.xml")));
    // Comes last, so that neither an earlier test nor the loading just done can leave an entry
    // that a later check of the error list would count.
    shared::ErrorHub::clearErrors();
}

void tst_PropertyTemplateWidget::cleanup()
{
    m_first.reset();
    m_second.reset();
    m_folder.reset();
}

// Checks the widget first without a configuration, when it has no current one and no error, and
// then with two, when the first in the list is chosen and its file shown.
void tst_PropertyTemplateWidget::layoutAndFirstConfiguration()
{
    PropertyTemplateWidget widget;
    QCOMPARE(widget.currentTemplateConfig(), nullptr);
    QVERIFY(!widget.hasError());
    QCOMPARE(newPropertyButton(&widget)->text(), QStringLiteral("New Property"));

    // The spy is attached before the configurations are set, because the check runs while the
    // first file is being shown and its signal would otherwise be missed.
    QSignalSpy errors(&widget, &PropertyTemplateWidget::hasErrorChanged);
    widget.setPropertyTemplateConfigs({ m_first.get(), m_second.get() });
    auto chooser = widget.findChild<QComboBox *>();
    QCOMPARE(chooser->count(), 2);
    QCOMPARE(chooser->itemText(0), QStringLiteral("Interface view"));
    QCOMPARE(chooser->itemText(1), QStringLiteral("Deployment view"));
    QCOMPARE(widget.currentTemplateConfig(), m_first.get());
    // A wheel pass over the chooser, which has no focus, keeps the configuration.
    testsupport::turnWheel(chooser, -120);
    QCOMPARE(widget.currentTemplateConfig(), m_first.get());
    // The custom file was created from the seed when the configuration was loaded.
    QCOMPARE(editorOf(&widget)->toPlainText(), readText(QFINDTESTDATA("data/custom_attributes.xml")));
    QVERIFY(!widget.hasError());
    // Looks at the last signal only: showing a file may announce the state more than once, and the
    // final announcement is the one a host acts on.
    QCOMPARE(errors.last().at(0).toBool(), false);
}

// Changes the configuration from code instead of by key press. Nothing has been typed when the
// index changes, so no question is expected and none is prepared.
void tst_PropertyTemplateWidget::switchingConfiguration()
{
    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get(), m_second.get() });
    QSignalSpy changed(&widget, &PropertyTemplateWidget::currentTemplateConfigChanged);

    // Unedited, the other configuration's file is shown at once.
    widget.findChild<QComboBox *>()->setCurrentIndex(1);
    QCOMPARE(widget.currentTemplateConfig(), m_second.get());
    QCOMPARE(editorOf(&widget)->toPlainText(), readText(m_folder->filePath(QStringLiteral("dv.xml"))));
    // The error comes from the file just shown, whose definitions repeat a name: switching checks
    // the new text at once.
    QVERIFY(widget.hasError());

    // Offering a new list starts again at its first entry, unsaved edits or not.
    editorOf(&widget)->setPlainText(QStringLiteral("<Attrs/>"));
    // The edit made just before is dropped without a question, and the editor shows the file
    // again, although the same configuration was current before the call.
    widget.setPropertyTemplateConfigs({ m_second.get() });
    QCOMPARE(widget.findChild<QComboBox *>()->count(), 1);
    QCOMPARE(widget.currentTemplateConfig(), m_second.get());
    QCOMPARE(editorOf(&widget)->toPlainText(), readText(m_folder->filePath(QStringLiteral("dv.xml"))));
    // The signal is the host's to send.
    QCOMPARE(changed.size(), 0);
}

void tst_PropertyTemplateWidget::switchingAsksAboutUnsavedEdits_data()
{
    QTest::addColumn<QString>("typed"); // at the end of the first configuration's text
    QTest::addColumn<QString>("answer"); // on the question: a button's text, or "Enter"
    QTest::addColumn<bool>("switched");
    QTest::addColumn<bool>("saved");

    // A comment is a harmless edit: the text stays well-formed after the root element, so Save can
    // succeed. The lone "<" in the row further down breaks the text and makes Save fail.
    const QString comment = QStringLiteral("<!-- mine -->");
    QTest::newRow("Cancel keeps the chooser and the text") << comment << "Cancel" << false << false;
    QTest::newRow("Enter takes the default Cancel") << comment << "Enter" << false << false;
    QTest::newRow("Discard") << comment << "Discard" << true << false;
    QTest::newRow("Save writes, then switches") << comment << "Save" << true << true;
    // Save is refused while the text has an error: nothing written, nothing switched.
    QTest::newRow("Save with an error in the text") << QStringLiteral("<") << "Save" << false << false;
    // An empty answer means that no question may appear, and an empty typed text leaves the
    // document unmodified.
    QTest::newRow("nothing edited: no question") << QString() << QString() << true << false;
}

// Down on the chooser shows the next configuration only once the edits of the one shown are saved
// or given up; Up comes back to it.
void tst_PropertyTemplateWidget::switchingAsksAboutUnsavedEdits()
{
    // One row covers both directions: Down from the first configuration to the second and, if the
    // switch went through, Up again. Down is the step that may ask; Up leaves an unedited text and
    // has no answer prepared.
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(bool, switched);
    QFETCH(bool, saved);

    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get(), m_second.get() });
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // The path and the text are taken before typing, so that the end of the test can tell a file
    // that was saved from one left alone.
    const QString firstPath = m_first->configPath();
    const QString before = readText(firstPath);
    QPlainTextEdit *editor = editorOf(&widget);
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, typed);
    const QString edited = editor->toPlainText();

    QStringList seen;
    QStringList warnings;
    // The callback runs inside the question's own loop, while the key press below is still being
    // handled. By the time that key press returns, the question has been answered and the chooser
    // has settled.
    testsupport::ModalAnswer<QMessageBox> question([&](QMessageBox *box) {
        seen << box->windowTitle() << box->text() << box->defaultButton()->text();
        savePicture(box, QStringLiteral("definitions-switch"));
        // A refused Save is told while the question's loop runs: answered from here.
        testsupport::whenModalShown(
                &widget, [box](QWidget *modal) { return modal != box && qobject_cast<QMessageBox *>(modal); },
                [&warnings](QWidget *modal) {
                    auto warning = qobject_cast<QMessageBox *>(modal);
                    warnings << warning->text();
                    warning->buttons().constFirst()->click();
                });
        // This has to follow the arming above: choosing Save can raise the refusal before this
        // call returns, and nobody would be left to close it.
        testsupport::answerQuestion(box, answer);
    });
    auto chooser = widget.findChild<QComboBox *>();
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_Down);

    QCOMPARE(question.answered(), !answer.isEmpty());
    if (!answer.isEmpty()) {
        QCOMPARE(seen.mid(0, 2),
                (QStringList { QStringLiteral("Unsaved changes"),
                        QStringLiteral("Save the changes to the definitions of Interface view before opening "
                                       "Deployment view?") }));
        // The button's text may carry an ampersand that marks its shortcut key, so it is removed
        // before comparing.
        QCOMPARE(QString(seen.at(2)).remove(QLatin1Char('&')), QStringLiteral("Cancel"));
    }
    // The chooser and the current configuration are checked separately. After a refused or
    // cancelled switch the chooser has to be set back, or it would name one configuration while
    // the editor shows the other.
    QCOMPARE(chooser->currentIndex(), switched ? 1 : 0);
    QCOMPARE(widget.currentTemplateConfig(), switched ? m_second.get() : m_first.get());
    QCOMPARE(readText(firstPath), saved ? edited : before);
    // Save was chosen but the row expects nothing written: the one case in which a warning is due.
    const bool refused = answer == QLatin1String("Save") && !saved;
    // Waits instead of comparing at once, since the warning can come after the key press has
    // returned.
    QTRY_COMPARE(warnings.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY(warnings.constFirst().startsWith(QStringLiteral("Can't save file %1 - ").arg(firstPath)));
    }
    if (!switched) {
        QCOMPARE(editor->toPlainText(), edited);
        return;
    }
    // The editor now holds the second file, so the first one's edits are no longer in the widget:
    // they are on disk after Save, or gone after Discard.
    QCOMPARE(editor->toPlainText(), readText(m_second->configPath()));

    // Up, the second configuration's text unedited: the first one's file as it is now.
    QTest::keyClick(chooser, Qt::Key_Up);
    QCOMPARE(widget.currentTemplateConfig(), m_first.get());
    QCOMPARE(editor->toPlainText(), saved ? edited : before);
}

// A message of "*" stands for some text, whatever it is, because the parser words it. The red
// column separates the two kinds of error: a text that isn't well-formed is painted red, while
// duplicate names are reported with the text left black.
void tst_PropertyTemplateWidget::check_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("red");

    // An empty text counts as free of errors, although it has no root element.
    QTest::newRow("empty text") << QString() << QString() << false;
    QTest::newRow("valid") << readText(QFINDTESTDATA("data/custom_attributes.xml")) << QString() << false;
    QTest::newRow("duplicate names") << readText(QFINDTESTDATA("data/duplicate_names.xml"))
                                     << QStringLiteral("Duplicate names found: period") << false;
    QTest::newRow("not well-formed") << readText(QFINDTESTDATA("data/malformed.xml")) << QStringLiteral("*") << true;
}

void tst_PropertyTemplateWidget::check()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, red);

    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get() });
    // Attached after the configuration is set, so that the signals of loading aren't counted and
    // the single edit below accounts for exactly one.
    QSignalSpy errors(&widget, &PropertyTemplateWidget::hasErrorChanged);
    editorOf(&widget)->setPlainText(text);

    const QString shown = widget.findChild<QLabel *>()->text();
    if (message == QLatin1String("*")) {
        QVERIFY(!shown.isEmpty());
    } else {
        QCOMPARE(shown, message);
    }
    const bool hasError = !message.isEmpty();
    QCOMPARE(widget.hasError(), hasError);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toBool(), hasError);
    // A new definition is inserted by working on the parsed text, so the button follows the error
    // state: disabled for duplicates as well as for broken XML.
    QCOMPARE(newPropertyButton(&widget)->isEnabled(), !hasError);
    // A palette keeps a separate colour for each of these groups. Checking one alone would miss a
    // text that loses its colour when the window is inactive or the editor disabled.
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        QCOMPARE(editorOf(&widget)->palette().color(group, QPalette::Text), red ? QColor(Qt::red) : QColor(Qt::black));
    }

    // Announced on every check, also without a change.
    editorOf(&widget)->setPlainText(text);
    // Setting the same text again counts as a second check, so the total goes from 1 to 2 although
    // the state is the same.
    QCOMPARE(errors.size(), 2);
}

// Starts from the configuration with the duplicate and renames one of the two definitions.
// Message, error state and button have to recover from the edit alone, without a save or a reload.
void tst_PropertyTemplateWidget::fixingDuplicateClearsError()
{
    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_second.get() });
    QVERIFY(widget.hasError());
    QVERIFY(!newPropertyButton(&widget)->isEnabled());

    QString text = editorOf(&widget)->toPlainText();
    // Both definitions are named "period", so replacing the name directly would rename both and
    // leave a duplicate. The second one is first marked through its own label, "Second period"
    // becoming "x", and the name is then replaced only where that label follows it.
    text.replace(QStringLiteral("label=\"Second period\""), QStringLiteral("label=\"x\""))
            .replace(QStringLiteral("<Attr name=\"period\" label=\"x\""),
                    QStringLiteral("<Attr name=\"period2\" label=\"x\""));
    editorOf(&widget)->setPlainText(text);
    QVERIFY(!widget.hasError());
    QCOMPARE(widget.findChild<QLabel *>()->text(), QString());
    QVERIFY(newPropertyButton(&widget)->isEnabled());
}

// The return value tells whether the file could be read, not whether its text is valid: an empty
// path and a missing file give false, while the file with duplicate names gives true together with
// an error state.
void tst_PropertyTemplateWidget::readConfig()
{
    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get() });
    const QString before = editorOf(&widget)->toPlainText();

    // An empty path is refused quietly. Only a path that was given but can't be opened adds an
    // entry to ErrorHub.
    QVERIFY(!widget.readConfig(QString()));
    QVERIFY(!shared::ErrorHub::hasErrors());

    const QString missing = m_folder->filePath(QStringLiteral("missing.xml"));
    QVERIFY(!widget.readConfig(missing));
    // A failed read leaves the editor's text in place rather than clearing it.
    QCOMPARE(editorOf(&widget)->toPlainText(), before);
    QCOMPARE(shared::ErrorHub::errors().size(), 1);
    const shared::ErrorItem error = shared::ErrorHub::errors().constFirst();
    QCOMPARE(error.type, shared::ErrorItem::Error);
    QVERIFY2(error.description.startsWith(QStringLiteral("File opening failed: ")), qPrintable(error.description));
    QCOMPARE(error.fileName, missing);
    // The failure concerns the file as a whole, so the entry carries -1 instead of a line.
    QCOMPARE(error.line, -1);

    QVERIFY(widget.readConfig(QFINDTESTDATA("data/duplicate_names.xml")));
    QVERIFY(widget.hasError());
}

// Follows an edit through to the configuration in memory: the definition "layer" is renamed to
// "stack", and after the save both the file and the list of definitions show the new name.
void tst_PropertyTemplateWidget::save()
{
    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get() });
    QString text = editorOf(&widget)->toPlainText();
    text.replace(QStringLiteral("\"layer\""), QStringLiteral("\"stack\""));
    editorOf(&widget)->setPlainText(text);

    QVERIFY(widget.save());
    QCOMPARE(readText(m_first->configPath()), text);
    // The configuration was read again from the saved file.
    QCOMPARE(definitionNames(*m_first),
            (QStringList { QStringLiteral("name"), QStringLiteral("period"), QStringLiteral("stack") }));
}

// A plain-text edit reports non-breaking spaces as plain ones; the file gets what is shown.
void tst_PropertyTemplateWidget::saveKeepsTextAsShown()
{
    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get() });
    // toRawText keeps non-breaking spaces, which toPlainText would turn into plain ones, but it
    // separates lines with the paragraph separator. That is replaced by a newline so the text can
    // be compared with the file.
    QString text = editorOf(&widget)->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QStringLiteral("label=\"Layer\""), QStringLiteral("label=\"Layer%1name\"").arg(QChar(QChar::Nbsp)));
    // Makes sure that the replacement found the label. Without a non-breaking space in the text
    // the test would pass and prove nothing.
    QVERIFY(text.contains(QChar(QChar::Nbsp)));
    editorOf(&widget)->setPlainText(text);
    QVERIFY(!widget.hasError());

    QVERIFY(widget.save());
    // Had the save gone through toPlainText, the U+00A0 in the label would have reached the file
    // as U+0020 and this comparison would fail.
    QCOMPARE(readText(m_first->configPath()), text);
}

// save checks the text itself and doesn't rely on a disabled button: with malformed text it shows
// a box, returns false and leaves the file as it was.
void tst_PropertyTemplateWidget::saveRefusedWithError()
{
    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get() });
    const QString before = readText(m_first->configPath());
    editorOf(&widget)->setPlainText(readText(QFINDTESTDATA("data/malformed.xml")));

    QStringList seen;
    testsupport::closeNextMessageBox(&widget, &seen);
    // The refusal is also logged as a warning. Qt Test fails a test whose expected message doesn't
    // arrive, so this line requires the warning as well as keeping it out of the output.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Can't save file ")));
    QVERIFY(!widget.save());
    QCOMPARE(seen.size(), 1);
    QVERIFY2(
            seen.constFirst().startsWith(QStringLiteral("Saving...: Can't save file %1 - ").arg(m_first->configPath())),
            qPrintable(seen.constFirst()));
    QCOMPARE(readText(m_first->configPath()), before);

    PropertyTemplateWidget unconfigured;
    // Without a configuration there is no file to write, and save returns false. No box is
    // prepared for this call, so it has to end without showing one.
    QVERIFY(!unconfigured.save());
}

// The custom file's place is taken by a folder: nothing is written and the user is told.
void tst_PropertyTemplateWidget::saveFailure()
{
    const QString blocked = m_folder->filePath(QStringLiteral("blocked.xml"));
    // A folder at the file's path makes the write fail whatever rights the user running the test
    // has, which removing write permission would not do for an administrator.
    QVERIFY(QDir().mkpath(blocked));
    // Declared before the widget, so that it outlives the widget that is given a pointer to it.
    TitledConfig config(QStringLiteral("Blocked"), blocked);
    QCOMPARE(config.configPath(), blocked);
    // Remembered because a failed save must not change the definitions in memory either.
    const QStringList namesBefore = definitionNames(config);

    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ &config });
    editorOf(&widget)->setPlainText(readText(QFINDTESTDATA("data/custom_attributes.xml")));

    QStringList seen;
    testsupport::closeNextMessageBox(&widget, &seen);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Can't save file ")));
    QVERIFY(!widget.save());
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.constFirst().startsWith(QStringLiteral("Saving...: Can't save file %1 - ").arg(blocked)),
            qPrintable(seen.constFirst()));
    QVERIFY(QFileInfo(blocked).isDir());
    QCOMPARE(definitionNames(config), namesBefore);
    // No partial file is left beside it.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("blocked")),
            QStringList());
}

// The other file can't be read: its text is never shown as this one's, nor saved into it.
void tst_PropertyTemplateWidget::unreadableConfigurationNotOverwritten_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("deleted") << false;
    // Opened, it would block the editor until some process wrote to it.
    QTest::newRow("named pipe") << true;
}

// Covers a switch to a configuration whose file has gone or has become a pipe. The danger is that
// the first file's text stays in the editor and is then saved under the second path.
void tst_PropertyTemplateWidget::unreadableConfigurationNotOverwritten()
{
    QFETCH(bool, pipe);
    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get(), m_second.get() });
    const QString firstText = editorOf(&widget)->toPlainText();
    QVERIFY(!firstText.isEmpty());
    const QString secondPath = m_second->configPath();
    // Removed after the widget was given its configurations but before the second one is shown, so
    // the failure happens on switching.
    QVERIFY(QFile::remove(secondPath));
    std::unique_ptr<testsupport::FifoProbe> probe;
    if (pipe) {
        // The pipe is put at the path of the removed file, and the probe notes whether somebody
        // opens it.
        probe = std::make_unique<testsupport::FifoProbe>(secondPath);
        QVERIFY(probe->isMade());
    }

    QTest::keyClick(widget.findChild<QComboBox *>(), Qt::Key_Down);
    QCOMPARE(widget.currentTemplateConfig(), m_second.get());
    // Had the first text remained here, the save below would have had valid definitions to write
    // into the wrong file.
    QVERIFY(editorOf(&widget)->toPlainText() != firstText);

    QStringList seen;
    testsupport::closeNextMessageBox(&widget, &seen);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Can't save file ")));
    QVERIFY(!widget.save());
    QCOMPARE(seen.size(), 1);
    if (probe) {
        QVERIFY(!probe->wasOpened());
        // Something that exists but isn't a regular file shows that the pipe is still in place and
        // that the refused save didn't replace it.
        QVERIFY(QFileInfo(secondPath).exists() && !QFileInfo(secondPath).isFile());
        // The pipe has to go before the text is written to this path below, as opening a pipe for
        // writing waits for a reader.
        QVERIFY(QFile::remove(secondPath));
    } else {
        // A refused save doesn't bring the deleted file back.
        QVERIFY(!QFileInfo::exists(secondPath));
    }

    // Once the file reads again, the widget works with it as before.
    QVERIFY(writeText(secondPath, firstText));
    // Setting the chooser to the index it already has would do nothing. Going to the first entry
    // and back makes the widget read the second file again.
    widget.findChild<QComboBox *>()->setCurrentIndex(0);
    widget.findChild<QComboBox *>()->setCurrentIndex(1);
    QCOMPARE(editorOf(&widget)->toPlainText(), firstText);
    QVERIFY(widget.save());
}

void tst_PropertyTemplateWidget::newDefinition()
{
    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get() });

    // Receives the names that the dialog marked red. Of the four tried, "period" and "layer" stand
    // in the custom text and are refused; "name", a system definition, and the new "deadline" are
    // not.
    QStringList offered;
    confirmNewDefinition(&widget, QStringLiteral("deadline"), &offered);
    newPropertyButton(&widget)->click();

    // The dialog avoided the names of the last check.
    QCOMPARE(offered, (QStringList { QStringLiteral("period"), QStringLiteral("layer") }));

    QPlainTextEdit *editor = editorOf(&widget);
    const QString text = editor->toPlainText();
    // The inserted name is left selected, so the user sees where the definition went.
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("name=\"deadline\""));
    QCOMPARE(editor->textCursor().selectionStart(), text.indexOf(QStringLiteral("name=\"deadline\"")));
    // Written out anew, one space per level, attributes in their order, the new definition last.
    QCOMPARE(text, readText(QFINDTESTDATA("data/custom_attributes_with_deadline.xml")));
    QVERIFY(!widget.hasError());

    // The new name is known to the next check: adding it again is refused by the dialog.
    QStringList offeredAgain;
    // The second dialog is answered by hand instead of through confirmNewDefinition, because it
    // has to be rejected: the point is only that the name just added is now refused.
    testsupport::whenModalShown(
            &widget, [](QWidget *modal) { return modal->objectName() == QLatin1String("AddPropertyTemplateDialog"); },
            [&offeredAgain](QWidget *dialog) {
                auto nameField = dialog->findChild<QLineEdit *>(QStringLiteral("leName"));
                nameField->setText(QStringLiteral("deadline"));
                Q_EMIT nameField->textEdited(nameField->text());
                if (nameField->palette().color(QPalette::Text) == QColor(Qt::red)) {
                    offeredAgain << nameField->text();
                }
                qobject_cast<QDialog *>(dialog)->reject();
            });
    newPropertyButton(&widget)->click();
    QCOMPARE(offeredAgain, QStringList { QStringLiteral("deadline") });
}

// The names hold characters that XML writes as entities, so the text to be selected is longer than
// the name typed: "R&D" has three characters, but stands in the attribute as the seven of
// "R&amp;D".
void tst_PropertyTemplateWidget::newDefinitionSelected_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");

    QTest::newRow("ampersand") << QStringLiteral("R&D") << QStringLiteral("name=\"R&amp;D\"");
    QTest::newRow("angle brackets") << QStringLiteral("a<b>") << QStringLiteral("name=\"a&lt;b&gt;\"");
    QTest::newRow("double quote") << QStringLiteral("a\"b") << QStringLiteral("name=\"a&quot;b\"");
    // The seed already holds "period". A search that ignored case would stop at that earlier
    // definition and select the wrong one.
    QTest::newRow("an earlier name in another case") << QStringLiteral("Period") << QStringLiteral("name=\"Period\"");
}

// The new definition's name is selected as the text holds it.
void tst_PropertyTemplateWidget::newDefinitionSelected()
{
    QFETCH(QString, name);
    QFETCH(QString, written);

    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get() });
    confirmNewDefinition(&widget, name);
    newPropertyButton(&widget)->click();

    QPlainTextEdit *editor = editorOf(&widget);
    const QString text = editor->toPlainText();
    QVERIFY2(text.contains(written), qPrintable(text));
    QCOMPARE(editor->textCursor().selectedText(), written);
    // The new definition is written last, so the selection has to start at the last match.
    QCOMPARE(editor->textCursor().selectionStart(), text.lastIndexOf(written));
}

void tst_PropertyTemplateWidget::newDefinitionCancelled()
{
    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get() });
    const QString before = editorOf(&widget)->toPlainText();

    testsupport::whenModalShown(
            &widget, [](QWidget *modal) { return modal->objectName() == QLatin1String("AddPropertyTemplateDialog"); },
            [](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->reject(); });
    // Returns once the dialog has been rejected. The text is compared afterwards because creating
    // a definition rewrites the whole text: a cancelled dialog must not even change the layout.
    widget.createProperty();
    QCOMPARE(editorOf(&widget)->toPlainText(), before);
    // The dialog is gone with the call.
    QCOMPARE(widget.findChildren<QDialog *>().size(), 0);
}

void tst_PropertyTemplateWidget::newDefinitionWithoutDocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty text") << QString();
    QTest::newRow("a text without root") << QStringLiteral("<?xml version=\"1.0\"?>\n");
}

// The user confirmed a definition that can't go anywhere: told, not silently dropped.
void tst_PropertyTemplateWidget::newDefinitionWithoutDocument()
{
    QFETCH(QString, text);

    PropertyTemplateWidget widget;
    widget.setPropertyTemplateConfigs({ m_first.get() });
    editorOf(&widget)->setPlainText(text);
    // For the empty text the button has to be enabled, so the user can get here by a click. The
    // text with only a declaration may have it disabled, which is why createProperty is called
    // directly below.
    QVERIFY(newPropertyButton(&widget)->isEnabled() || !text.isEmpty());

    QStringList seen;
    // Two windows follow each other within the one call below: the definition dialog, which is
    // confirmed, and then the message box, which is closed. Both answers are armed beforehand.
    confirmNewDefinition(&widget, QStringLiteral("deadline"));
    testsupport::closeNextMessageBox(&widget, &seen);
    widget.createProperty();
    QCOMPARE(editorOf(&widget)->toPlainText(), text);
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.constFirst().startsWith(QStringLiteral("New Property: ")), qPrintable(seen.constFirst()));
}

// Follows OK from the error state, in which it is disabled, to a valid text, with which it writes
// the file and closes the dialog as accepted.
void tst_PropertyTemplateWidget::managerSavesOnOk()
{
    shared::PropertyTemplateManager manager({ m_first.get() });
    auto ok = manager.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    PropertyTemplateWidget *widget = manager.templateWidget();
    QCOMPARE(widget->currentTemplateConfig(), m_first.get());

    // While the text has an error, OK can't be pressed.
    editorOf(widget)->setPlainText(readText(QFINDTESTDATA("data/duplicate_names.xml")));
    QVERIFY(!ok->isEnabled());
    editorOf(widget)->setPlainText(QStringLiteral("<Attrs version=\"1.0\"/>\n"));
    QVERIFY(ok->isEnabled());

    manager.show();
    ok->click();
    QCOMPARE(manager.result(), int(QDialog::Accepted));
    QCOMPARE(readText(m_first->configPath()), QStringLiteral("<Attrs version=\"1.0\"/>\n"));
    // The saved text has no definitions of its own, so the system's "name" is what remains.
    // "period" and "layer" would still be listed if the file hadn't been read again.
    QCOMPARE(definitionNames(*m_first), QStringList { QStringLiteral("name") });
}

void tst_PropertyTemplateWidget::managerClosingAsksAboutUnsavedEdits_data()
{
    QTest::addColumn<bool>("edit"); // a comment typed at the end first
    QTest::addColumn<QString>("closeBy"); // "Escape", "Cancel" (the button) or "window" (its close button)
    QTest::addColumn<QString>("answer"); // on the question: a button's text, "Escape" or "Enter"
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    QTest::newRow("Escape, question cancelled") << true << "Escape" << "Cancel" << false << false;
    QTest::newRow("Escape, Escape on the question") << true << "Escape" << "Escape" << false << false;
    QTest::newRow("Cancel, Enter takes the default Cancel") << true << "Cancel" << "Enter" << false << false;
    QTest::newRow("Cancel, Discard") << true << "Cancel" << "Discard" << true << false;
    QTest::newRow("window closed, Save") << true << "window" << "Save" << true << true;
    QTest::newRow("Escape, Save") << true << "Escape" << "Save" << true << true;
    QTest::newRow("window closed, Cancel") << true << "window" << "Cancel" << false << false;
    // Without an edit there is nothing to lose, so the dialog closes at once and the empty answer
    // says that no question may appear.
    QTest::newRow("nothing edited: no question") << false << "Escape" << QString() << true << false;
}

// Every way out of the dialog but OK asks before typed definitions go.
void tst_PropertyTemplateWidget::managerClosingAsksAboutUnsavedEdits()
{
    QFETCH(bool, edit);
    QFETCH(QString, closeBy);
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    const QString path = m_first->configPath();
    const QString before = readText(path);
    shared::PropertyTemplateManager manager({ m_first.get(), m_second.get() });
    manager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&manager));
    // Counts how often the dialog finished. A cancelled question must not finish it even once, and
    // a confirmed one must do so exactly once.
    QSignalSpy finished(&manager, &QDialog::finished);
    QPlainTextEdit *editor = editorOf(manager.templateWidget());
    editor->setFocus();
    if (edit) {
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral("<!-- mine -->"));
    }
    // Taken after typing and before the close, so that it can serve both as the text a Save writes
    // and as the text that has to survive a Cancel.
    const QString edited = editor->toPlainText();

    QStringList seen;
    testsupport::ModalAnswer<QMessageBox> question([&](QMessageBox *box) {
        seen = testsupport::questionSeen(box);
        savePicture(box, QStringLiteral("definitions-closing"));
        savePicture(&manager, QStringLiteral("definitions-behind"));
        testsupport::answerQuestion(box, answer);
    });
    // Returns after the question has been dealt with, as the question's loop runs inside the
    // closing action. The checks below can therefore look at the final state.
    testsupport::closeWindow(
            &manager, editor, closeBy, manager.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel));

    QCOMPARE(question.answered(), !answer.isEmpty());
    if (!answer.isEmpty()) {
        QCOMPARE(seen,
                (QStringList { "Unsaved changes",
                        "Save the changes to the definitions of Interface view before closing?", "Cancel", "Cancel",
                        "Cancel", "Discard", "Save" }));
    }
    QCOMPARE(manager.isVisible(), !closed);
    QCOMPARE(finished.size(), closed ? 1 : 0);
    if (closed) {
        // The result is Rejected even when the question was answered with Save and the file
        // written. A host can't take Rejected to mean that the definitions are unchanged.
        QCOMPARE(manager.result(), int(QDialog::Rejected));
    }
    QCOMPARE(readText(path), saved ? edited : before);
    // Still there to go on with, or gone without a trace.
    QCOMPARE(editor->toPlainText(), edited);
    QCOMPARE(shared::ErrorHub::errorDescriptions(), QStringList());
}

void tst_PropertyTemplateWidget::questionSaveAfterChangeOnDisk_data()
{
    QTest::addColumn<QString>("leaveBy"); // "Escape" (closing the dialog) or "Down" (on the chooser)

    QTest::newRow("closing") << "Escape";
    QTest::newRow("switching") << "Down";
}

// Save on a question while a colleague changed the file: the refusal is shown in the dialog, which
// stays with the edits; Save on the next question writes them over that change.
void tst_PropertyTemplateWidget::questionSaveAfterChangeOnDisk()
{
    QFETCH(QString, leaveBy);

    const QString path = m_first->configPath();
    // Written before the manager is built, so this is the version the editor reads and later
    // compares the file with.
    QVERIFY(writeText(path, QStringLiteral("<Attrs version=\"1.0\">\n</Attrs>\n")));
    shared::PropertyTemplateManager manager({ m_first.get(), m_second.get() });
    manager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&manager));
    QSignalSpy finished(&manager, &QDialog::finished);
    QPlainTextEdit *editor = editorOf(manager.templateWidget());
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("<!-- mine -->"));
    const QString mine = editor->toPlainText();
    const QString colleague = QStringLiteral("<Attrs version=\"1.0\">\n<!-- theirs -->\n</Attrs>\n");
    // Replaces the file behind the editor's back, after the typing. From here on the disk holds
    // neither the text that was read nor the edits.
    QVERIFY(writeText(path, colleague));
    auto chooser = manager.findChild<QComboBox *>();

    // The first round is refused because of the change on disk and the second goes through. Being
    // told once is what permits the overwrite, so both rounds have to use the same dialog.
    for (int round = 0; round < 2; ++round) {
        QStringList warnings;
        testsupport::ModalAnswer<QMessageBox> question([&](QMessageBox *box) {
            // The refusal comes while the question's loop runs: answered from here.
            testsupport::whenModalShown(
                    &manager, [box](QWidget *modal) { return modal != box && qobject_cast<QMessageBox *>(modal); },
                    [&warnings](QWidget *modal) {
                        auto warning = qobject_cast<QMessageBox *>(modal);
                        warnings << warning->windowTitle() + QStringLiteral(": ") + warning->text();
                        savePicture(warning, QStringLiteral("definitions-changed-on-disk"));
                        warning->buttons().constFirst()->click();
                    });
            QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton);
        });
        // The warning is expected in the first round only. Expecting it in the second as well
        // would fail the test, since nothing is refused there.
        if (round == 0) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("changed on disk")));
        }
        if (leaveBy == QLatin1String("Escape")) {
            QTest::keyClick(editor, Qt::Key_Escape);
        } else {
            chooser->setFocus();
            QTest::keyClick(chooser, Qt::Key_Down);
        }
        QVERIFY(question.answered());
        if (round == 0) {
            QTRY_COMPARE(warnings,
                    QStringList { QStringLiteral("Saving...: The file %1 was changed on disk since it was read: the "
                                                 "edits are not saved. Save again to write them over that change.")
                                    .arg(path) });
            QVERIFY(manager.isVisible());
            QCOMPARE(chooser->currentIndex(), 0);
            QCOMPARE(readText(path), colleague);
            QCOMPARE(editor->toPlainText(), mine);
        } else {
            // Nothing changed on disk between the rounds, so the second Save has no reason to warn
            // again.
            QCOMPARE(warnings, QStringList());
        }
    }
    QCOMPARE(readText(path), mine);
    // Closing finishes the dialog, while switching leaves it open and moves the chooser to the
    // second entry. The two last checks of the outcome therefore go opposite ways.
    QCOMPARE(finished.size(), leaveBy == QLatin1String("Escape") ? 1 : 0);
    QCOMPARE(chooser->currentIndex(), leaveBy == QLatin1String("Escape") ? 0 : 1);
    QCOMPARE(shared::ErrorHub::errorDescriptions(), QStringList());
}

void tst_PropertyTemplateWidget::questionSaveWithAnError_data()
{
    QTest::addColumn<QString>("leaveBy"); // "Escape" (closing the dialog) or "Down" (on the chooser)
    QTest::addColumn<QString>("typed"); // at the end of the definitions
    QTest::addColumn<QString>("told"); // how the warning's text ends

    // An empty ending matches every text, because the parser words this message. That the warning
    // gives a reason at all is checked by its length.
    QTest::newRow("closing with a broken tag") << "Escape" << "<broken" << "";
    QTest::newRow("switching with a name twice")
            << "Down"
            << "<Attr name=\"twice\"><Type><String/></Type></Attr><Attr name=\"twice\"><Type><String/></Type></Attr>"
            << "Duplicate names found: twice";
}

// Save on a question while the definitions hold an error (OK is disabled then): the refusal is
// shown, and the dialog stays with the text as typed.
void tst_PropertyTemplateWidget::questionSaveWithAnError()
{
    QFETCH(QString, leaveBy);
    QFETCH(QString, typed);
    QFETCH(QString, told);

    const QString path = m_first->configPath();
    const QString before = QStringLiteral("<Attrs version=\"1.0\">\n</Attrs>\n");
    QVERIFY(writeText(path, before));
    shared::PropertyTemplateManager manager({ m_first.get(), m_second.get() });
    manager.show();
    QVERIFY(QTest::qWaitForWindowExposed(&manager));
    QSignalSpy finished(&manager, &QDialog::finished);
    QPlainTextEdit *editor = editorOf(manager.templateWidget());
    // Start and then Down puts the cursor before "</Attrs>" on the second line, so the typed
    // definitions land inside the root element. At the very end they would stand outside it.
    editor->moveCursor(QTextCursor::Start);
    editor->moveCursor(QTextCursor::Down);
    QTest::keyClicks(editor, typed);
    const QString mine = editor->toPlainText();
    // OK can't be used while the text has an error, so the question's Save is the way left to
    // attempt a save from the dialog.
    QVERIFY(!manager.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled());
    auto chooser = manager.findChild<QComboBox *>();

    QStringList warnings;
    testsupport::ModalAnswer<QMessageBox> question([&](QMessageBox *box) {
        testsupport::whenModalShown(
                &manager, [box](QWidget *modal) { return modal != box && qobject_cast<QMessageBox *>(modal); },
                [&warnings](QWidget *modal) {
                    auto warning = qobject_cast<QMessageBox *>(modal);
                    warnings << warning->windowTitle() << warning->text();
                    savePicture(warning, QStringLiteral("definitions-error"));
                    warning->buttons().constFirst()->click();
                });
        QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton);
    });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Can't save file ")));
    if (leaveBy == QLatin1String("Escape")) {
        QTest::keyClick(editor, Qt::Key_Escape);
    } else {
        chooser->setFocus();
        QTest::keyClick(chooser, Qt::Key_Down);
    }
    QVERIFY(question.answered());
    QTRY_COMPARE(warnings.size(), 2);
    QCOMPARE(warnings.at(0), QStringLiteral("Saving..."));
    QVERIFY2(warnings.at(1).startsWith(QStringLiteral("Can't save file %1 - ").arg(path)), qPrintable(warnings.at(1)));
    // "Can't save file " and " - " make 19 characters besides the path. More than 20 means that at
    // least two characters of a reason follow, which matters for the row that leaves the ending
    // open.
    QVERIFY2(warnings.at(1).endsWith(told) && warnings.at(1).size() > path.size() + 20, qPrintable(warnings.at(1)));
    QVERIFY(manager.isVisible());
    QCOMPARE(finished.size(), 0);
    QCOMPARE(chooser->currentIndex(), 0);
    QCOMPARE(readText(path), before);
    QCOMPARE(editor->toPlainText(), mine);
}

void tst_PropertyTemplateWidget::destroyedWhileAsking_data()
{
    QTest::addColumn<QString>("whileShown"); // the box during which the dialog goes

    QTest::newRow("the closing question") << "question";
    QTest::newRow("the refusal after its Save") << "refusal";
    QTest::newRow("the new definition's dialog") << "New Property";
}

// The window that opened the dialog may go while a box of the dialog waits for an answer: the box
// goes with it, and nothing is touched afterwards.
void tst_PropertyTemplateWidget::destroyedWhileAsking()
{
    QFETCH(QString, whileShown);

    const QString path = m_first->configPath();
    const QString before = readText(path);
    auto owner = std::make_unique<QWidget>();
    // Deleted by its parent, so resetting owner destroys the dialog and everything in it.
    auto manager = new shared::PropertyTemplateManager({ m_first.get(), m_second.get() }, owner.get()); // owned
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));
    // Becomes null when the dialog is destroyed, which can be asked safely when the plain pointers
    // manager and editor no longer may be used.
    const QPointer<QDialog> alive(manager);
    QPlainTextEdit *editor = editorOf(manager->templateWidget());
    editor->moveCursor(QTextCursor::End);
    // An unsaved edit; for the refusal, one that makes the text wrong.
    QTest::keyClicks(editor, whileShown == QLatin1String("refusal") ? QStringLiteral("<") : QStringLiteral("<!---->"));

    // The test object is the context because the dialog and its widget are destroyed by the action
    // itself.
    testsupport::whenModalShown(
            this,
            [whileShown](QWidget *modal) {
                if (qobject_cast<shared::AddPropertyTemplateDialog *>(modal)) {
                    return true;
                }
                auto box = qobject_cast<QMessageBox *>(modal);
                // The icon tells the two boxes apart. In the refusal row the question comes first
                // and is passed over, so the owner lives until the warning is up.
                return box
                        && box->icon()
                        == (whileShown == QLatin1String("question") ? QMessageBox::Question : QMessageBox::Warning);
            },
            [&owner](QWidget *) { owner.reset(); });
    // Made only for the refusal row, where the question has to be answered with Save to get to the
    // warning. In the question row the box must stay unanswered while its owner goes.
    std::unique_ptr<testsupport::ModalAnswer<QMessageBox>> question;
    if (whileShown == QLatin1String("refusal")) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Can't save file ")));
        question = std::make_unique<testsupport::ModalAnswer<QMessageBox>>(
                [](QMessageBox *box) { QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton); });
    }
    if (whileShown == QLatin1String("New Property")) {
        newPropertyButton(manager->templateWidget())->click();
    } else {
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // A null owner shows that the awaited box did appear, since nothing else in the test resets
    // it.
    QVERIFY(!owner);
    QVERIFY(!alive);
    QCOMPARE(readText(path), before);
}

void tst_PropertyTemplateWidget::managerOkKeepsTheFileAsItIs_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("edit"); // a comment typed at the end
    QTest::addColumn<QByteArray>("after");

    // Builds one small definitions file with a chosen line end, leading mark and label. The parts
    // are joined as bytes, so a label such as "\xE9" gets into the file exactly as given, valid
    // UTF-8 or not.
    const auto file = [](const QByteArray &lineEnd, const QByteArray &mark, const QByteArray &label) -> QByteArray {
        return mark + "<Attrs version=\"1.0\">" + lineEnd + "<Attr name=\"alpha\" label=\"" + label
                + "\"><Type><String/></Type><Scopes/></Attr>" + lineEnd + "</Attrs>" + lineEnd;
    };
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray typed("<!-- e -->");
    // The third value equals the first: OK without an edit must not change a single byte, whatever
    // the line ends or the mark.
    QTest::newRow("unedited, CR LF and byte-order mark") << file("\r\n", mark, "A") << false << file("\r\n", mark, "A");
    QTest::newRow("unedited, not UTF-8") << file("\r\n", {}, "\xE9") << false << file("\r\n", {}, "\xE9");
    QTest::newRow("edited, CR LF and byte-order mark")
            << file("\r\n", mark, "A") << true << QByteArray(file("\r\n", mark, "A") + typed);
    // The typed comment follows the last line end and adds none, so it is the only difference
    // between the two files in this and the other edited rows.
    QTest::newRow("edited, CR only") << file("\r", {}, "A") << true << QByteArray(file("\r", {}, "A") + typed);
    // Read as ISO-8859-1, written back so: the untouched line keeps its byte.
    QTest::newRow("edited, not UTF-8") << file("\n", {}, "\xE9") << true << QByteArray(file("\n", {}, "\xE9") + typed);
    const QByteArray declared("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
    // The literal is split before the "e" because a hexadecimal escape takes in as many hex digits
    // as follow: "\xDFe" would be read as one escape instead of a byte and a letter.
    QTest::newRow("edited, declared ISO-8859-1") << QByteArray(declared
            + file("\n", {},
                    "Gr\xF6\xDF"
                    "e")) << true
                                                 << QByteArray(declared
                                                            + file("\n", {},
                                                                    "Gr\xF6\xDF"
                                                                    "e")
                                                            + typed);
    // Saved as "Unicode" by editors on other systems: read as characters, written back in the
    // encoding with its mark, and loaded by the configuration.
    for (const char *encoding : { "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE" }) {
        // Turns the bytes into characters one for one, so 0xE9 becomes U+00E9, and marked can then
        // encode the text anew.
        const QString text = QString::fromLatin1(file("\r\n", {}, "\xE9"));
        QTest::addRow("unedited, %s", encoding) << marked(text, encoding) << false << marked(text, encoding);
        QTest::addRow("edited, %s", encoding)
                << marked(text, encoding) << true << marked(text + QString::fromLatin1(typed), encoding);
    }
    // The line ends differ within the file, so writing one kind throughout would alter lines the
    // user hadn't touched. Each line has to keep its own.
    QTest::newRow("edited, mixed CR LF and LF")
            << QByteArray("<Attrs version=\"1.0\">\r\n<Attr name=\"alpha\"><Type><String/></Type><Scopes/></Attr>\n"
                          "</Attrs>\r\n")
            << true
            << QByteArray("<Attrs version=\"1.0\">\r\n<Attr name=\"alpha\"><Type><String/></Type><Scopes/></Attr>\n"
                          "</Attrs>\r\n<!-- e -->");
}

// OK writes a file only when its text was edited, and then in the form it was read; the
// definitions are read again either way.
void tst_PropertyTemplateWidget::managerOkKeepsTheFileAsItIs()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, edit);
    QFETCH(QByteArray, after);

    const QString path = m_first->configPath();
    // Written as raw bytes before the manager reads the file: going through text would lose the
    // encodings and line ends under test.
    QVERIFY(testsupport::writeFile(path, before));
    shared::PropertyTemplateManager manager({ m_first.get() });
    PropertyTemplateWidget *widget = manager.templateWidget();
    QByteArray narrow = before; // line ends as single bytes, also in UTF-16 and UTF-32
    // Dropping the zero bytes leaves one byte per line-end character in wide encodings too: CR LF
    // in UTF-16LE is 0D 00 0A 00 and becomes 0D 0A.
    narrow.replace(QByteArray(1, '\0'), QByteArray());
    // CR LF is counted under both characters, so it is subtracted once. Three CR LF lines give 3 +
    // 3 - 3 + 1 = 4 blocks, and three lines ending in CR give 0 + 3 - 0 + 1 = 4; the last block is
    // the empty one after the final line end.
    QCOMPARE(editorOf(widget)->blockCount(), narrow.count('\n') + narrow.count("\r") - narrow.count("\r\n") + 1);
    // Shown as the characters the file holds, never as replacement characters.
    QVERIFY(!editorOf(widget)->toPlainText().contains(QChar(0xFFFD)));
    if (before.contains("Gr\xF6\xDF")) {
        QVERIFY(editorOf(widget)->toPlainText().contains(QStringLiteral("Gr\u00F6\u00DFe")));
    }
    if (edit) {
        editorOf(widget)->moveCursor(QTextCursor::End);
        QTest::keyClicks(editorOf(widget), QStringLiteral("<!-- e -->"));
    }
    // With an error OK would be disabled and the click below would do nothing.
    QVERIFY2(!widget->hasError(), qPrintable(widget->findChild<QLabel *>()->text()));

    manager.show();
    QTest::mouseClick(manager.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(manager.result(), int(QDialog::Accepted));
    // Compared as bytes, so a changed mark, line end or encoding shows up here even when the text
    // would read the same.
    QCOMPARE(testsupport::readAll(path), after);
    // A bare 0xE9 without a declared encoding isn't valid UTF-8, so those rows make no claim about
    // the loaded definitions. Wide encodings also contain that byte but say what they are by their
    // mark: FF FE covers UTF-16LE and UTF-32LE. The UTF-32BE mark needs its length of 4 given, as
    // it starts with zeros.
    if (!after.contains('\xE9') || after.startsWith("\xFF\xFE") || after.startsWith("\xFE\xFF")
            || after.startsWith(QByteArray("\0\0\xFE\xFF", 4))) {
        QVERIFY(definitionNames(*m_first).contains(QStringLiteral("alpha")));
    }
}

void tst_PropertyTemplateWidget::managerOkRefusesUnwritableEdit_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("typed"); // at the end
    QTest::addColumn<QString>("message"); // %1: the file's path

    // ISO-8859-1 has no euro sign. The message names the character and the encoding, so the user
    // knows what to take out.
    QTest::newRow("character the encoding cannot hold")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Attrs version=\"1.0\">\n</Attrs>\n")
            << QStringLiteral("<!-- 5 \u20AC -->")
            << QStringLiteral(
                       "Saving...: Can't save file %1 - The character \"\u20AC\" (U+20AC) can't be written in the "
                       "file's encoding ISO-8859-1");
    // The bytes F6 and DF can't be read as UTF-8, and the edit is on the same line, the third: its
    // original bytes can't be kept apart from the new text.
    QTest::newRow("declared UTF-8, a Latin-1 byte on the edited line")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Attrs version=\"1.0\">\n</Attrs><!-- Gr\xF6\xDF"
                          "e -->")
            << QStringLiteral("<!-- e -->")
            << QStringLiteral("Saving...: Can't save file %1 - line 3 holds bytes that are not UTF-8");
    // The decoder holds such a byte back as the start of a character that the file's end cuts short.
    QTest::newRow("declared UTF-8, a Latin-1 byte ending the edited line")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Attrs version=\"1.0\">\n</Attrs><!-- caf\xE9")
            << QStringLiteral(" -->")
            << QStringLiteral("Saving...: Can't save file %1 - line 3 holds bytes that are not UTF-8");
    // One byte is added after complete two-byte units, so the last unit is cut in half and the
    // file can't be reproduced from its characters.
    QTest::newRow("UTF-16 cut in the middle of a character")
            << QByteArray(marked(QStringLiteral("<Attrs version=\"1.0\">\n</Attrs>\n"), "UTF-16LE") + "\n")
            << QStringLiteral("<!-- e -->")
            << QStringLiteral("Saving...: %1 is in an encoding this editor cannot write back: it is not changed");
}

// An edit that the file cannot take as it is: nothing is written, the message says why, and the
// dialog stays with the edit.
void tst_PropertyTemplateWidget::managerOkRefusesUnwritableEdit()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    const QString path = m_first->configPath();
    QVERIFY(testsupport::writeFile(path, before));
    shared::PropertyTemplateManager manager({ m_first.get() });
    QPlainTextEdit *editor = editorOf(manager.templateWidget());
    editor->moveCursor(QTextCursor::End);
    testsupport::typeText(editor, typed);
    // The edit has to be valid as XML, so that OK is enabled and the refusal comes from writing
    // the file and not from the check of the text.
    QVERIFY2(!manager.templateWidget()->hasError(), qPrintable(manager.findChild<QLabel *>()->text()));
    manager.show();
    QSignalSpy finished(&manager, &QDialog::finished);

    QStringList seen;
    testsupport::closeNextMessageBox(&manager, &seen);
    // The pattern matches any warning that isn't empty, because the wording differs between the
    // rows. The exact text is compared through the box instead.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
    QTest::mouseClick(manager.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(seen.size(), 1);
    QCOMPARE(seen.first(), message.arg(path));
    QCOMPARE(finished.size(), 0);
    // Compared as bytes: not even the part of the file that could have been written may change.
    QCOMPARE(testsupport::readAll(path), before);
    QVERIFY(editor->toPlainText().endsWith(typed));
}

void tst_PropertyTemplateWidget::managerOkAfterChangeOnDisk_data()
{
    // A colleague's version written before each OK (empty: none that time), and whether that OK
    // closes the dialog.
    QTest::addColumn<QStringList>("outside");
    // Runs parallel to the list before it, one entry per OK, so both need the same length. The
    // warnings column is the number of false entries.
    QTest::addColumn<QList<bool>>("accepted");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("finalText");

    const QString base = QStringLiteral("<Attrs version=\"1.0\">\n</Attrs>\n");
    const QString colleague = QStringLiteral("<Attrs version=\"1.0\">\n<Attr name=\"theirs\"><Type><String/></Type>"
                                             "<Scopes/></Attr>\n</Attrs>\n");
    const QString again = QStringLiteral("<Attrs version=\"1.0\">\n<!-- again -->\n</Attrs>\n");
    // The text the editor holds after typing. It is also the final text in all four rows, as the
    // user's edits win in the end.
    const QString mine = base + QStringLiteral("<!-- mine -->");
    QTest::newRow("told once, the next OK writes")
            << QStringList { colleague, QString() } << QList<bool> { false, true } << 1 << mine;
    // The warning covers the change it was given for. A further change after it is news again and
    // costs another refused OK.
    QTest::newRow("changed again after being told")
            << QStringList { colleague, again, QString() } << QList<bool> { false, false, true } << 2 << mine;
    // The file differs from what was read but equals the edits, so writing loses nothing and OK
    // goes through without a warning.
    QTest::newRow("the file already holds the edits") << QStringList { mine } << QList<bool> { true } << 0 << mine;
    QTest::newRow("unchanged on disk") << QStringList { QString() } << QList<bool> { true } << 0 << mine;
}

// A definitions file changed on disk while the editor had it open and edited is not overwritten
// unasked: OK tells it once in a warning box and keeps the edits; the next OK writes them.
void tst_PropertyTemplateWidget::managerOkAfterChangeOnDisk()
{
    QFETCH(QStringList, outside);
    QFETCH(QList<bool>, accepted);
    QFETCH(int, warnings);
    QFETCH(QString, finalText);

    const QString path = m_first->configPath();
    QVERIFY(writeText(path, QStringLiteral("<Attrs version=\"1.0\">\n</Attrs>\n")));
    shared::PropertyTemplateManager manager({ m_first.get() });
    QPlainTextEdit *editor = editorOf(manager.templateWidget());
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, QStringLiteral("<!-- mine -->"));
    manager.show();
    QSignalSpy finished(&manager, &QDialog::finished);
    QPushButton *ok = manager.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);

    QStringList seen;
    // A round is one press of OK, preceded by an outside change if the row has one. The edits stay
    // in the editor from round to round; nothing is typed again.
    for (int round = 0; round < outside.size(); ++round) {
        if (!outside.at(round).isEmpty()) {
            QVERIFY(writeText(path, outside.at(round)));
        }
        // A box is prepared only for a refused round, because an answer or an expected warning
        // left over would disturb the following ones.
        if (!accepted.at(round)) {
            testsupport::closeNextMessageBox(&manager, &seen);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("changed on disk")));
        }
        QTest::mouseClick(ok, Qt::LeftButton);
        // Counts the refusals up to and including this round: for false, false, true the box has
        // been seen 1, 2 and 2 times. An unexpected box in an accepted round would break the
        // count.
        QTRY_COMPARE(seen.size(), int(std::count(accepted.cbegin(), accepted.cbegin() + round + 1, false)));
        QCOMPARE(finished.size(), accepted.at(round) ? 1 : 0);
        if (!accepted.at(round)) {
            // The refused OK has left the other version on disk while the editor keeps the edits,
            // so neither side has lost anything yet.
            QCOMPARE(readText(path), outside.at(round));
            QCOMPARE(editor->toPlainText(), finalText);
        }
    }
    QCOMPARE(readText(path), finalText);
    QCOMPARE(seen.size(), warnings);
    // The list isn't const, and a plain range-for over a Qt container could detach it; qAsConst
    // avoids that copy.
    for (const QString &text : qAsConst(seen)) {
        QCOMPARE(text,
                QStringLiteral("Saving...: The file %1 was changed on disk since it was read: the edits are not "
                               "saved. Press OK again to write them over that change.")
                        .arg(path));
    }
    // The refusals are told in boxes alone and leave nothing behind in the list of errors.
    QCOMPARE(shared::ErrorHub::errorDescriptions(), QStringList());
}

// Supplies main with a QApplication, which widgets need. As the test class with its Q_OBJECT is
// declared in a source file, the moc output has to be included below it.
QTEST_MAIN(tst_PropertyTemplateWidget)

#include "tst_propertytemplatewidget.moc"
