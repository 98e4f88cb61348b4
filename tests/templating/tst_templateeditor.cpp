/*
 * Drives TemplateEditor windows through calls, simulated keys, clicks and dialogs, and checks the
 * pages, the rendered result, the files on disk and the reported errors. Before each test or data
 * row, init() empties the process-wide error list and makes a fresh folder; many tests go on from
 * loadedEditor(). A modal box blocks the click that opens it, so the helper that answers it must
 * be set up first. Renderer errors come through the event queue, so tests process events or retry
 * before reading them. The program is also its own child process: main() passes on runChildCase(),
 * which renders one template and prints the errors.
 */
#include "templating/templateeditor.h"
#include "childprocess.h"
#include "closingquestion.h"
#include "testhome.h"

#include "templating/templatesyntaxhelpdialog.h"

#include "fifoprobe.h"
#include "filecontent.h"
#include "modalanswer.h"
#include "typetext.h"
#include "wheelevents.h"

#include "entitycore/errorhub.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTest>
#include <QTextCursor>
#include <QTextStream>

#include <memory>

using templating::TemplateEditor;
using testsupport::readText;
using testsupport::writeText;

namespace {

// Values for {{ name }} and {{ value }} in the test templates. There is no entry called "no",
// which is what makes the {% if no %} branches in pages_data() false; adding one would let
// self-including templates render.
const QHash<QString, QVariant> kContext = {
    { QStringLiteral("name"), QStringLiteral("R") },
    { QStringLiteral("value"), QStringLiteral("V") },
};

const QString kRoot = QStringLiteral("<root name=\"{{ name }}\">{% include \"part.tmplt\" %}</root>\n");
const QString kPart = QStringLiteral("<part>{{ value }}</part>");
// What kRoot and kPart give with validation on and an indent of 4: an XML declaration in front,
// the part on its own line, no line feed at the end. Tests derive other expectations by replacing
// pieces of it, so "V<" and "</part>" must each occur once.
const QString kRendered = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                         "<root name=\"R\">\n"
                                         "    <part>V</part>\n"
                                         "</root>");

// Takes the first QTabWidget found below the editor, at any depth. The editor keeps ownership, and
// the callers use the pointer unchecked.
QTabWidget *tabs(const TemplateEditor &editor)
{
    return editor.findChild<QTabWidget *>();
}

QStringList tabTitles(const TemplateEditor &editor)
{
    // In tab order, with the root template first. An editor without a template gives one empty
    // title, not an empty list.
    QStringList titles;
    for (int i = 0; i < tabs(editor)->count(); ++i) {
        titles << tabs(editor)->tabText(i);
    }
    return titles;
}

QPlainTextEdit *page(const TemplateEditor &editor, int index)
{
    // Null for an index past the last tab or a tab that holds something else. Fetch the page again
    // after a save that reads the files again, instead of keeping the old pointer.
    return qobject_cast<QPlainTextEdit *>(tabs(editor)->widget(index));
}

QPlainTextEdit *resultView(const TemplateEditor &editor)
{
    // The result is told from the pages by exclusion: it is the first plain text edit that does
    // not lie inside the tab widget.
    const auto views = editor.findChildren<QPlainTextEdit *>();
    for (QPlainTextEdit *view : views) {
        // isAncestorOf() looks through all levels. Comparing parents would not do, because a
        // QTabWidget keeps its pages in an inner stack widget.
        if (!tabs(editor)->isAncestorOf(view)) {
            return view;
        }
    }
    return nullptr;
}

QPushButton *button(const TemplateEditor &editor, const QString &text)
{
    // Compares the whole text, with the "&" of the shortcut. A text that no button has gives null,
    // and destroyedWhileAsking() relies on that to tell button texts from its other cases.
    const auto buttons = editor.findChildren<QPushButton *>();
    for (QPushButton *candidate : buttons) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

QPushButton *resultSaveButton(const TemplateEditor &editor)
{
    // Goes by position: the result's box is the second of exactly two button boxes. With any other
    // number the answer is null, so a further QDialogButtonBox in the editor breaks the tests that
    // save the result.
    const auto boxes = editor.findChildren<QDialogButtonBox *>();
    return boxes.size() == 2 ? boxes.at(1)->button(QDialogButtonBox::Save) : nullptr;
}

QStringList errorTexts()
{
    // The list belongs to the process, not to an editor, and grows until clearErrors() is called.
    // Counts taken within one test therefore add up.
    return shared::ErrorHub::errorDescriptions();
}

// Whether the error channel holds one error: start followed by a reason in parentheses.
bool hasOneError(const QString &start)
{
    // The reason in parentheses comes from the system and differs between platforms, so only its
    // presence is checked.
    const QStringList texts = errorTexts();
    // " (" and ")" are 3 characters, so the size check asks for at least one character of reason.
    // With a start of 10 characters, an empty "()" gives 13 and fails, and a one-letter reason
    // gives 14 and passes.
    const bool found = texts.size() == 1 && texts.first().startsWith(start + QStringLiteral(" ("))
            && texts.first().endsWith(QLatin1Char(')')) && texts.first().size() > start.size() + 3;
    // A failed QVERIFY shows the expression and not the texts, so they are logged here.
    if (!found) {
        qWarning() << "Errors:" << texts;
    }
    return found;
}

// Picks the given file in a file dialog, or cancels it for an empty path.
struct FileDialogAnswer {
    // Create this before the click that opens the dialog: the click returns once the dialog is
    // closed. The function stores into this object, so the object must stay in place until then.
    explicit FileDialogAnswer(const QString &path)
        : answer([this, path](QFileDialog *dialog) {
            // Noted before a file is picked, because selectFile() with a full path can move the
            // dialog to that file's folder, and tests check the folder in which the dialog opened.
            title = dialog->windowTitle();
            folder = dialog->directory().absolutePath();
            nameFilters = dialog->nameFilters();
            defaultSuffix = dialog->defaultSuffix();
            if (path.isEmpty()) {
                // The fields above are filled for a cancelled dialog too, so an empty path can be
                // used to look at where a dialog starts.
                dialog->reject();
            } else {
                // selectFile() clears the file preselected in the list, but leaves a focused name
                // field alone, and focus comes late offscreen.
                dialog->selectFile(path);
                // This is the object name of the name field in Qt's own dialog. A dialog without
                // such a field is left with what selectFile() chose.
                if (auto nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
                    nameField->setText(path);
                }
                static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it
            }
        })
    {
    }

    // This and the next three fields stay empty until a dialog was answered, and are meant to be
    // read after the click has returned.
    QString title;
    QString folder;
    QStringList nameFilters;
    QString defaultSuffix;
    // Declared last, so the strings its function fills are built before it and destroyed after it.
    testsupport::ModalAnswer<QFileDialog> answer;
};

// Notes the title and text of the next warning box and closes it with OK.
struct WarningAnswer {
    WarningAnswer()
    {
        // The first function decides whether the modal window shown is the awaited one, the second
        // acts on it. Question boxes and file dialogs do not match and are left to the other
        // helpers.
        testsupport::whenModalShown(
                &context,
                [](QWidget *modal) {
                    // Null for a modal window that is no message box, which then does not match.
                    auto box = qobject_cast<QMessageBox *>(modal);
                    return box && box->icon() == QMessageBox::Warning;
                },
                [this](QWidget *modal) {
                    // Needs no null check: this function gets a window that the one above
                    // accepted.
                    auto box = qobject_cast<QMessageBox *>(modal);
                    // Index 0 is the title and index 1 the text. Tests read them with value(),
                    // which gives an empty string when no warning came.
                    seen = QStringList { box->windowTitle(), box->text() };
                    // Pictures are taken only when the variable names a folder; a normal run skips
                    // this.
                    if (const QByteArray dir = qgetenv("VELMORA_TEST_PICTURES"); !dir.isEmpty()) {
                        box->grab().save(
                                QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("template-refusal.png")));
                    }
                    // Closing the box lets the blocked click or key in the test go on.
                    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                });
    }

    QStringList seen; // empty until a warning was shown
    // Declared after seen and so destroyed first: the timer, whose function writes to seen, is
    // gone before seen is.
    QObject context; // owns the polling timer
};

// text in a wide encoding, with its byte-order mark.
QByteArray markedText(const QString &text, const char *encoding)
{
    // IgnoreHeader keeps the codec from writing a byte-order mark of its own; the text would
    // otherwise start with two.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    // Put in as the character U+FEFF, the mark comes out in the codec's own form: FF FE for
    // UTF-16LE, EF BB BF for UTF-8. This gives UTF-8 a mark as well.
    const QString marked = QChar(QChar::ByteOrderMark) + text;
    // encoding must be a name QTextCodec knows, because codecForName() gives null for others and
    // its result is used directly.
    return QTextCodec::codecForName(encoding)->fromUnicode(marked.constData(), marked.size(), &state);
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data is not a test:
// it supplies the rows for the test of the same name, which then runs once for each row. Helpers
// such as loadedEditor() must stay outside the slots section, or they would be run as tests.
class tst_TemplateEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void window();
    void textsReadableAtMinimumSize();
    void pages_data();
    void pages();
    void includesResolvedInTheRootFolder();
    void rendersAgainAfterAnEdit();
    void applyStopsAtTheFirstUnwritablePage();
    void applyBeforeAnyTemplate();
    void validationSwitch();
    void indent_data();
    void indent();
    void missingRootTemplate_data();
    void missingRootTemplate();
    void includedNamedPipe();
    void rendererErrorsArriveLater();
    void saveResult_data();
    void saveResult();
    void saveTemplateAs_data();
    void saveTemplateAs();
    void openTemplate();
    void openTemplateAsksAboutUnsavedEdits_data();
    void openTemplateAsksAboutUnsavedEdits();
    void expressionNestedTooDeeply();
    void textWrittenAsShown();
    void filesChangedOnDisk_data();
    void filesChangedOnDisk();
    void editedFileKeepsItsForm_data();
    void editedFileKeepsItsForm();
    void editedFileRefused_data();
    void editedFileRefused();
    void help();
    void selfIncludingTemplateReported();
    void unencodableCharacterRefused();
    void changedOnDiskToldOnce_data();
    void changedOnDiskToldOnce();
    void closingAsksAboutUnsavedEdits_data();
    void closingAsksAboutUnsavedEdits();
    void questionSaveOverAChangeOnDisk_data();
    void questionSaveOverAChangeOnDisk();
    void destroyedWhileAsking_data();
    void destroyedWhileAsking();
    void closingAsksAboutTypedResult_data();
    void closingAsksAboutTypedResult();
    void unclosedBlocksRefused_data();
    void unclosedBlocksRefused();
    void largeEditKeepsUntouchedLines();

private:
    // Gives null when the template could not be rendered, so callers check the result before using
    // it. The caller owns the editor.
    std::unique_ptr<TemplateEditor> loadedEditor();

    // The folder of the current test or row, replaced by init(). Files left in it do not reach the
    // next one.
    std::unique_ptr<QTemporaryDir> m_dir;

private:
    // Settings and colour files go to a home of the test's own, also when it is run by hand.
    testsupport::TemporaryHome m_home;
};

// QtTest calls this before each test function and each data row. When its check fails, that test
// does not run.
void tst_TemplateEditor::init()
{
    // Without this, errors of an earlier test would be counted in this one.
    shared::ErrorHub::clearErrors();
    // The assignment destroys the earlier QTemporaryDir, which deletes that folder with its
    // content.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// An editor showing root.tmplt, which includes part.tmplt, rendered with kContext.
std::unique_ptr<TemplateEditor> tst_TemplateEditor::loadedEditor()
{
    // Both files must exist before parseTemplate() runs, because it reads the included file as
    // well. Tests expect exactly these names in the tab titles.
    writeText(m_dir->filePath(QStringLiteral("root.tmplt")), kRoot);
    writeText(m_dir->filePath(QStringLiteral("part.tmplt")), kPart);
    auto editor = std::make_unique<TemplateEditor>(m_dir->filePath(QStringLiteral("out.xml")));
    // parseTemplate() reports whether the template was rendered, not merely whether its file could
    // be opened.
    if (!editor->parseTemplate(kContext, m_dir->filePath(QStringLiteral("root.tmplt")))) {
        return nullptr;
    }
    return editor;
}

void tst_TemplateEditor::window()
{
    // Only constructed, with no template given: this is the state before the first
    // parseTemplate().
    TemplateEditor editor(QStringLiteral("out.xml"));

    QCOMPARE(editor.windowTitle(), QStringLiteral("String Template Editor"));
    // Window states and flags are sets of bits, so one bit is tested instead of comparing the
    // whole value.
    QVERIFY(editor.windowState() & Qt::WindowMaximized);
    QVERIFY(editor.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Four fifths of the free screen area, multiplied before dividing. A width of 1366 gives 10928
    // / 10 = 1092; dividing first would give 136 * 8 = 1088 and miss the value.
    QCOMPARE(editor.minimumSize(), QSize(available.width() * 8 / 10, available.height() * 8 / 10));

    // Even without a template there is one page, with an empty title. applyBeforeAnyTemplate()
    // depends on it.
    QCOMPARE(tabTitles(editor), QStringList { QString() });
    QCOMPARE(tabs(editor)->tabPosition(), QTabWidget::South);
    // A page and the result must look alike: the same fixed font and no wrapping, so one line on
    // screen is one line of the file.
    for (QPlainTextEdit *view : { page(editor, 0), resultView(editor) }) {
        QVERIFY(view);
        QCOMPARE(view->font().family(), QStringLiteral("Courier"));
        QCOMPARE(view->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    // Also pins down the exact texts by which the other tests look up these buttons.
    for (const char *text : { "Save &Template As..", "&Open Template", "&Apply and Save" }) {
        QVERIFY2(button(editor, QString::fromLatin1(text)), text);
    }
    QVERIFY(resultSaveButton(editor));
    const auto check = editor.findChild<QCheckBox *>();
    QCOMPARE(check->text(), QStringLiteral("Validate and Format XML-document"));
    QVERIFY(check->isChecked());
    // The first label found is taken, so a label added in front of it would be compared instead.
    QCOMPARE(editor.findChild<QLabel *>()->text(), QStringLiteral("Auto-formatting Indent:"));
    const auto spin = editor.findChild<QSpinBox *>();
    QCOMPARE(spin->value(), 4);
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 10);
    QVERIFY(spin->isEnabled());
    // A wheel pass over the indent, which has no focus, leaves it.
    testsupport::turnWheel(spin, -120);
    QCOMPARE(spin->value(), 4);

    // The indent has an effect only while the result is formatted, so switching the validation off
    // must disable it.
    check->setChecked(false);
    QVERIFY(!spin->isEnabled());
}

// No button, check box or label text is cut, down to the window's minimum size. Pictures of the
// window at the screen's size and at its minimum size go to VELMORA_TEST_PICTURES when it is set.
void tst_TemplateEditor::textsReadableAtMinimumSize()
{
    const auto editor = loadedEditor();
    QVERIFY(editor);
    // Sizes and visibility settle once the window is shown on screen; measuring earlier would
    // compare sizes no layout has set.
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    const QString folder = qEnvironmentVariable("VELMORA_TEST_PICTURES");
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The roomy case first, then the tightest one the user can reach by resizing.
    for (const QSize &size : { screen, editor->minimumSize() }) {
        // The editor opens maximized, and a maximized window does not reliably take a new size, so
        // that state goes first.
        editor->setWindowState(Qt::WindowNoState);
        editor->resize(size);
        // The window system may apply the new size later, so the comparison is retried while
        // events are processed.
        QTRY_COMPARE(editor->size(), size);
        if (!folder.isEmpty()) {
            QVERIFY(editor->grab().save(QDir(folder).filePath(
                    QStringLiteral("template-editor-%1x%2.png").arg(size.width()).arg(size.height()))));
        }
        const auto texts = editor->findChildren<QWidget *>();
        for (const QWidget *widget : texts) {
            // Hidden widgets are skipped since no layout gives them their room, and so are widgets
            // that are neither buttons nor labels. Check boxes count as buttons here, because
            // QCheckBox is a QAbstractButton.
            if (!widget->isVisible()
                    || !(qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLabel *>(widget))) {
                continue;
            }
            // width() is what the layout gave and sizeHint() what the whole text needs, so a
            // smaller width means cut text. The message names the widget, its text and the window
            // size, because the loop covers many of them.
            QVERIFY2(widget->width() >= widget->sizeHint().width(),
                    qPrintable(QStringLiteral("%1 \"%2\" at %3x%4: %5 of %6 pixels")
                                    .arg(QLatin1String(widget->metaObject()->className()),
                                            widget->property("text").toString())
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(widget->width())
                                    .arg(widget->sizeHint().width())));
        }
    }
}

void tst_TemplateEditor::pages_data()
{
    QTest::addColumn<QStringList>("files"); // pairs of name and text; the first is the root
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("errors"); // patterns

    // A template that includes itself would render forever: such includes sit in a false branch.
    QTest::newRow("include chain with a repeat") << QStringList { "root.tmplt", R"(<r>{% include "a.tmplt" %}</r>)",
        "a.tmplt", R"(<a>{% include "b.tmplt" %}{% if no %}{% include "a.tmplt" %}{% endif %}</a>)", "b.tmplt", "<b/>" }
                                                 << QStringList { "root.tmplt", "a.tmplt", "b.tmplt" } << QStringList();
    // root.tmplt already has its page when a.tmplt names it again, so each title is expected once
    // and the search for includes has to end.
    QTest::newRow("templates that include each other") << QStringList { "root.tmplt",
        R"(<r>{% include "a.tmplt" %}</r>)", "a.tmplt", R"(<a>{% if no %}{% include "root.tmplt" %}{% endif %}</a>)" }
                                                       << QStringList { "root.tmplt", "a.tmplt" } << QStringList();
    // A base template named by extends gets a page just like an included one.
    QTest::newRow("extends") << QStringList { "root.tmplt", R"({% extends "base.tmplt" %})", "base.tmplt", "<base/>" }
                             << QStringList { "root.tmplt", "base.tmplt" } << QStringList();
    // The three files exist, yet they get no page and no error: an include name with a folder
    // separator, a dash or a second dot is passed over when pages are made. The false branch keeps
    // them out of the rendering as well.
    QTest::newRow("names with a separator, a dash or two dots") << QStringList { "root.tmplt",
        R"(<r>{% if no %}{% include "sub/x.tmplt" %}{% include "x-y.tmplt" %}{% include "x.y.tmplt" %}{% endif %}</r>)",
        "sub/x.tmplt", "<x/>", "x-y.tmplt", "<x/>", "x.y.tmplt", "<x/>" }
                                                                << QStringList { "root.tmplt" } << QStringList();
    // The missing include sits in a false branch, so rendering succeeds. The one error comes from
    // looking for its page, and a.tmplt after it must still get its own.
    QTest::newRow("a missing include leaves the others") << QStringList { "root.tmplt",
        R"(<r>{% if no %}{% include "gone.tmplt" %}{% endif %}{% include "a.tmplt" %}</r>)", "a.tmplt", "<a/>" }
                                                         << QStringList { "root.tmplt", "a.tmplt" }
                                                         << QStringList { "gone\\.tmplt" };
}

void tst_TemplateEditor::pages()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, errors);

    // Takes two entries at a time, a name and its text. The condition i + 1 < size keeps a list of
    // odd length from being read past its end.
    for (int i = 0; i + 1 < files.size(); i += 2) {
        QVERIFY(writeText(m_dir->filePath(files.at(i)), files.at(i + 1)));
    }

    TemplateEditor editor(QStringLiteral("out.xml"));
    QVERIFY(editor.parseTemplate(kContext, m_dir->filePath(files.first())));

    QCOMPARE(tabTitles(editor), titles);
    for (int i = 0; i < titles.size(); ++i) {
        // Looks up the title among the names and compares the text one place after it: "a.tmplt"
        // at index 2 has its text at index 3. This works as long as no text in the list equals a
        // title.
        QCOMPARE(page(editor, i)->toPlainText(), files.at(files.indexOf(titles.at(i)) + 1));
    }
    // Errors that are still queued must arrive before they are counted; otherwise a surplus one
    // would go unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(errorTexts().size(), errors.size());
    for (int i = 0; i < errors.size(); ++i) {
        // Patterns are matched by position, so a row with several errors has to list them in the
        // order they are reported.
        QVERIFY2(errorTexts().at(i).contains(QRegularExpression(errors.at(i))), qPrintable(errorTexts().at(i)));
    }
}

void tst_TemplateEditor::includesResolvedInTheRootFolder()
{
    // Given a root named relative to the working folder, and decoys next to the working folder.
    writeText(m_dir->filePath(QStringLiteral("root.tmplt")), QStringLiteral(R"(<r>{% include "a.tmplt" %}</r>)"));
    writeText(m_dir->filePath(QStringLiteral("a.tmplt")), QStringLiteral(R"(<a>{% include "b.tmplt" %}</a>)"));
    writeText(m_dir->filePath(QStringLiteral("b.tmplt")), QStringLiteral("<b/>"));
    writeText(m_dir->filePath(QStringLiteral("work/a.tmplt")), QStringLiteral("<decoy/>"));
    writeText(m_dir->filePath(QStringLiteral("work/b.tmplt")), QStringLiteral("<decoy/>"));
    // The working folder belongs to the whole process, so it is noted here to be put back.
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->filePath(QStringLiteral("work"))));
    // Runs on every way out, also when a later check fails and returns early. The tests after this
    // one would otherwise start in a folder that is deleted.
    const auto restore = qScopeGuard([workingFolder] { QDir::setCurrent(workingFolder); });

    TemplateEditor editor(QStringLiteral("out.xml"));
    // From the folder work this names the real root. Includes looked up in the working folder
    // would find the decoys, which have the same names.
    QVERIFY(editor.parseTemplate(kContext, QStringLiteral("../root.tmplt")));

    QCOMPARE(tabTitles(editor), QStringList({ "root.tmplt", "a.tmplt", "b.tmplt" }));
    // Anything but the decoy text proves little by itself; the exact text shows that the file
    // beside the root was read.
    QCOMPARE(page(editor, 1)->toPlainText(), QStringLiteral(R"(<a>{% include "b.tmplt" %}</a>)"));
    QCOMPARE(page(editor, 2)->toPlainText(), QStringLiteral("<b/>"));

    // Apply and Save writes the pages back where they came from.
    page(editor, 2)->setPlainText(QStringLiteral("<b2/>"));
    button(editor, QStringLiteral("&Apply and Save"))->click();
    // The write must use the folder of the root too. A page that kept just the bare file name
    // would overwrite the decoy instead.
    QCOMPARE(readText(m_dir->filePath(QStringLiteral("b.tmplt"))), QStringLiteral("<b2/>"));
    QCOMPARE(readText(m_dir->filePath(QStringLiteral("work/b.tmplt"))), QStringLiteral("<decoy/>"));
    QVERIFY(editor.resultText().contains(QStringLiteral("<b2/>")));
}

void tst_TemplateEditor::rendersAgainAfterAnEdit()
{
    const auto editor = loadedEditor();
    QVERIFY(editor);
    // Neither this test nor loadedEditor() calls show(): parseTemplate() brings the window up
    // itself.
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->windowModality(), Qt::WindowModal);
    QCOMPARE(tabTitles(*editor), QStringList({ "root.tmplt", "part.tmplt" }));
    QCOMPARE(editor->resultText(), kRendered);

    // Given an edit in the included page, Apply and Save writes it and renders again.
    page(*editor, 1)->setPlainText(QStringLiteral("<part>{{ value }}!</part>"));
    // One click does both steps, and the order matters: rendering reads the files, so the page has
    // to be on disk first.
    button(*editor, QStringLiteral("&Apply and Save"))->click();

    QCOMPARE(readText(m_dir->filePath(QStringLiteral("part.tmplt"))), QStringLiteral("<part>{{ value }}!</part>"));
    QCOMPARE(readText(m_dir->filePath(QStringLiteral("root.tmplt"))), kRoot);
    // replace() changes the string in place, hence the copy. "V<" occurs once, in
    // "<part>V</part>", which becomes "<part>V!</part>".
    QCOMPARE(editor->resultText(), QString(kRendered).replace(QStringLiteral("V<"), QStringLiteral("V!<")));
    QCOMPARE(tabTitles(*editor), QStringList({ "root.tmplt", "part.tmplt" }));
    // Lets a late error arrive, so that the empty list below really means none was reported.
    QCoreApplication::processEvents();
    QCOMPARE(errorTexts(), QStringList());
}

void tst_TemplateEditor::applyStopsAtTheFirstUnwritablePage()
{
    // The order of the includes sets the order of the pages: root is 0, a is 1, b is 2. The page
    // that cannot be written is thus in the middle, with one page before it and one after.
    const QString middle = QStringLiteral("<root>{% include \"a.tmplt\" %}{% include \"b.tmplt\" %}</root>");
    writeText(m_dir->filePath(QStringLiteral("root.tmplt")), middle);
    writeText(m_dir->filePath(QStringLiteral("a.tmplt")), QStringLiteral("<a/>"));
    writeText(m_dir->filePath(QStringLiteral("b.tmplt")), QStringLiteral("<b/>"));
    TemplateEditor editor(QStringLiteral("out.xml"));
    QVERIFY(editor.parseTemplate(kContext, m_dir->filePath(QStringLiteral("root.tmplt"))));
    // Kept from the first rendering, to show later that a stopped save did not render.
    const QString rendered = editor.resultText();

    // Given a folder where the second page's file was, and edits on every page.
    const QString aPath = m_dir->filePath(QStringLiteral("a.tmplt"));
    // A folder in place of the file makes opening it for writing fail for every user, whereas file
    // permissions do not hold back a superuser.
    QVERIFY(QFile::remove(aPath));
    QVERIFY(QDir().mkdir(aPath));
    // The new root text no longer includes a.tmplt. Had the pages been read again, the tab of
    // a.tmplt would be gone; the titles checked at the end show that they were not.
    page(editor, 0)->setPlainText(QStringLiteral("<edited>{% include \"b.tmplt\" %}</edited>"));
    page(editor, 1)->setPlainText(QStringLiteral("<a2/>"));
    page(editor, 2)->setPlainText(QStringLiteral("<b2/>"));

    button(editor, QStringLiteral("&Apply and Save"))->click();

    // Then the first page is written, the later ones are not, and nothing is rendered.
    QCOMPARE(readText(m_dir->filePath(QStringLiteral("root.tmplt"))),
            QStringLiteral("<edited>{% include \"b.tmplt\" %}</edited>"));
    QVERIFY(QFileInfo(aPath).isDir());
    QCOMPARE(readText(m_dir->filePath(QStringLiteral("b.tmplt"))), QStringLiteral("<b/>"));
    QVERIFY(hasOneError(QStringLiteral("Unable to open template file: %1").arg(aPath)));
    // The written root would render differently, so the unchanged result means that rendering was
    // left out.
    QCOMPARE(editor.resultText(), rendered);
    QCOMPARE(tabTitles(editor), QStringList({ "root.tmplt", "a.tmplt", "b.tmplt" }));
}

void tst_TemplateEditor::applyBeforeAnyTemplate()
{
    TemplateEditor editor(QStringLiteral("out.xml"));
    // The one empty page belongs to no file, so the save fails at opening.
    button(editor, QStringLiteral("&Apply and Save"))->click();

    // The path in the message is empty, which leaves two spaces before the parenthesis. The reason
    // is Qt's own text for a QFile without a name.
    QCOMPARE(errorTexts(), QStringList { QStringLiteral("Unable to open template file:  (No file name specified)") });
    QCOMPARE(shared::ErrorHub::errors().constFirst().type, shared::ErrorItem::Error);
    QCOMPARE(shared::ErrorHub::errors().constFirst().line, -1);
}

void tst_TemplateEditor::validationSwitch()
{
    const auto editor = loadedEditor();
    QVERIFY(editor);
    const auto check = editor->findChild<QCheckBox *>();
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    // An edit that is not yet saved shows below which of the two switches writes.
    page(*editor, 1)->setPlainText(QStringLiteral("<part>{{ value }}</part><!-- edited -->"));

    // Switching off writes nothing and renders nothing.
    check->setChecked(false);
    // The file still has the text from before the edit, although the page differs from it.
    QCOMPARE(readText(partPath), kPart);
    QCOMPARE(editor->resultText(), kRendered);

    // Switching on writes every page and renders again, validated.
    check->setChecked(true);
    QCOMPARE(readText(partPath), QStringLiteral("<part>{{ value }}</part><!-- edited -->"));
    // The formatter gives the comment a line of its own with the indent of 4. kRendered holds
    // "</part>" once, so the new line comes in at one place.
    QCOMPARE(editor->resultText(),
            QString(kRendered).replace(QStringLiteral("</part>"), QStringLiteral("</part>\n    <!-- edited -->")));
}

void tst_TemplateEditor::indent_data()
{
    QTest::addColumn<bool>("validate");
    QTest::addColumn<QString>("expected");

    // Indent 4 becomes 2 in the one indented line, and nothing else moves.
    QTest::newRow("validation on re-indents at once")
            << true << QString(kRendered).replace(QStringLiteral("    <part>"), QStringLiteral("  <part>"));
    // Only formatted text has an indent to change, so here the result must stay exactly as it was.
    QTest::newRow("validation off leaves the text") << false << kRendered;
}

void tst_TemplateEditor::indent()
{
    QFETCH(bool, validate);
    QFETCH(QString, expected);

    const auto editor = loadedEditor();
    QVERIFY(editor);
    // Set before the indent, so that the new value meets the wanted state. In the row with true
    // this changes nothing, because the box is checked from the start.
    editor->findChild<QCheckBox *>()->setChecked(validate);
    // setValue() works on a disabled spin box too, so the row without validation really sends a
    // new value to the editor.
    editor->findChild<QSpinBox *>()->setValue(2);

    QCOMPARE(editor->resultText(), expected);
}

void tst_TemplateEditor::missingRootTemplate_data()
{
    QTest::addColumn<QString>("kind");
    // An empty kind creates nothing, so the path stays missing.
    QTest::newRow("missing file") << QString();
    QTest::newRow("folder") << QStringLiteral("folder");
    // Opened, it would block the editor until some process wrote to it.
    QTest::newRow("named pipe") << QStringLiteral("pipe");
}

void tst_TemplateEditor::missingRootTemplate()
{
    QFETCH(QString, kind);
    const auto editor = loadedEditor();
    QVERIFY(editor);
    // An edit nobody saved: a failed opening must not throw it away.
    page(*editor, 1)->setPlainText(QStringLiteral("<part>unsaved</part>"));
    const QString missing = m_dir->filePath(QStringLiteral("missing.tmplt"));
    // Filled for the pipe row alone, and declared out here so that the probe lives until after the
    // check that nobody opened the pipe.
    std::unique_ptr<testsupport::FifoProbe> pipe;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(missing));
    } else if (kind == QLatin1String("pipe")) {
        pipe = std::make_unique<testsupport::FifoProbe>(missing);
        QVERIFY(pipe->isMade());
    }

    // Expects one warning that names the path. QtTest fails a test whose ignored message never
    // comes, so this is a check as well. The path is escaped because its dots would match any
    // character in a pattern.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(missing)));
    QVERIFY(!editor->parseTemplate(kContext, missing));
    if (pipe) {
        // Checked after parseTemplate() came back: the kind of file has to be recognised before it
        // is opened.
        QVERIFY(!pipe->wasOpened());
    }

    // The pages stay with their edits and their files.
    QCOMPARE(tabTitles(*editor), QStringList({ "root.tmplt", "part.tmplt" }));
    QCOMPARE(page(*editor, 0)->toPlainText(), kRoot);
    QCOMPARE(page(*editor, 1)->toPlainText(), QStringLiteral("<part>unsaved</part>"));
    QCOMPARE(editor->resultText(), kRendered);
    // Counted without processing events: an unreadable root is reported at once, unlike the
    // renderer errors in rendererErrorsArriveLater().
    QCOMPARE(errorTexts().size(), 1);
    QVERIFY(errorTexts().constFirst().contains(missing));
    QCOMPARE(shared::ErrorHub::errors().constFirst().type, shared::ErrorItem::Error);

    // One ignoreMessage() covers one message, so the second warning needs its own. Apply and Save
    // warns about the missing file again and still writes the page to the file it came from.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(missing)));
    button(*editor, QStringLiteral("&Apply and Save"))->click();
    QCOMPARE(readText(m_dir->filePath(QStringLiteral("part.tmplt"))), QStringLiteral("<part>unsaved</part>"));
}

void tst_TemplateEditor::includedNamedPipe()
{
    // Given a template whose include is a named pipe beside it,
    const QString root = m_dir->filePath(QStringLiteral("root.tmplt"));
    // The include is in no branch, so the renderer meets the pipe as well as the search for pages.
    writeText(root, QStringLiteral("<root>{% include \"pipe.tmplt\" %}</root>"));
    testsupport::FifoProbe pipe(m_dir->filePath(QStringLiteral("pipe.tmplt")));
    QVERIFY(pipe.isMade());
    TemplateEditor editor(m_dir->filePath(QStringLiteral("out.xml")));

    // when it is opened, neither the pages nor the rendering wait for a writer.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("pipe.tmplt")));
    // Returning at all is half of the check, since opening a pipe for reading waits for a writer.
    // It returns false because the include could not be rendered.
    QVERIFY(!editor.parseTemplate(kContext, root));
    QVERIFY(!pipe.wasOpened());
    // The root keeps its page even though it was not rendered; the pipe gets none.
    QCOMPARE(tabTitles(editor), QStringList({ "root.tmplt" }));
    // Retried, because the renderer reports through the event queue. It asks for one text among
    // the errors, so others may stand beside it, and a failure prints them all.
    QTRY_VERIFY2(errorTexts().contains(QStringLiteral("Can't open included template pipe.tmplt: Not a regular file")),
            qPrintable(errorTexts().join(QLatin1Char('\n'))));
}

void tst_TemplateEditor::rendererErrorsArriveLater()
{
    const auto editor = loadedEditor();
    QVERIFY(editor);
    const QString broken = m_dir->filePath(QStringLiteral("broken.tmplt"));
    // An if tag without a condition: the file can be read and gets its page, but the engine cannot
    // parse it.
    writeText(broken, QStringLiteral("<a>{% if %}</a>"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("parseFile")));
    QVERIFY(!editor->parseTemplate(kContext, broken));
    // No event was processed since the call, so the report is still waiting in the queue. An error
    // seen here would mean that reports now come directly.
    QCOMPARE(errorTexts(), QStringList());
    // A failed rendering leaves the last good result in place.
    QCOMPARE(editor->resultText(), kRendered);

    // Retrying processes events, which delivers the queued report.
    QTRY_COMPARE(errorTexts().size(), 1);
    QCOMPARE(shared::ErrorHub::errors().constFirst().type, shared::ErrorItem::Error);
}

// A template that includes itself once overflowed the stack and took the host with it; typing the
// include into a page and applying it does the same as opening such a file.
void tst_TemplateEditor::selfIncludingTemplateReported()
{
    const auto editor = loadedEditor();
    QVERIFY(editor);
    QPlainTextEdit *partPage = page(*editor, 1);
    partPage->moveCursor(QTextCursor::End);
    QTest::keyClick(partPage, Qt::Key_Return);
    QTest::keyClicks(partPage, QStringLiteral("{% include \"part.tmplt\" %}"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("includes or nests too deeply")));
    QTest::mouseClick(button(*editor, QStringLiteral("&Apply and Save")), Qt::LeftButton);
    // The report is queued, so it is waited for. The message names the template that repeats
    // itself, not the root that was opened.
    QTRY_COMPARE(
            errorTexts(), QStringList { QStringLiteral("Template part.tmplt includes or nests too deeply at line 2") });
    // The page was saved, but its rendering was refused: the old result stays, and the pages
    // appear once each.
    QCOMPARE(editor->resultText(), kRendered);
    QCOMPARE(tabTitles(*editor), QStringList({ "root.tmplt", "part.tmplt" }));
}

void tst_TemplateEditor::saveResult_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("ok");

    // The chosen name has no suffix. The dialog must add .xml itself, because the signal and the
    // file are both checked with it.
    QTest::newRow("the default suffix is added") << "result" << "result.xml" << true;
    // Saving must not create the missing folder, so the write fails.
    QTest::newRow("a folder that does not exist") << "missing/result.xml" << "missing/result.xml" << false;
}

void tst_TemplateEditor::saveResult()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QFETCH(bool, ok);

    const auto editor = loadedEditor();
    QVERIFY(editor);
    // Listens before the click, or the signal would be missed.
    QSignalSpy fileSaved(editor.get(), &TemplateEditor::fileSaved);
    // The text typed by the user is what gets saved, not the text that was rendered last.
    resultView(*editor)->setPlainText(QStringLiteral("<typed/>"));
    const QString savedPath = m_dir->filePath(saved);

    FileDialogAnswer dialog(m_dir->filePath(chosen));
    resultSaveButton(*editor)->click();
    QVERIFY(dialog.answer.answered());
    QCOMPARE(dialog.title, QStringLiteral("Save result to file"));
    // Compared as absolute paths, the form in which FileDialogAnswer notes the folder.
    QCOMPARE(dialog.folder, QDir(m_dir->path()).absolutePath());
    QCOMPARE(dialog.nameFilters, QStringList { "*.xml" });
    QCOMPARE(dialog.defaultSuffix, QStringLiteral("xml"));

    QCOMPARE(fileSaved.size(), 1);
    // The signal is sent once for a failed save too, with the path that was tried and false.
    QCOMPARE(fileSaved.at(0), QVariantList({ savedPath, ok }));
    if (ok) {
        QCOMPARE(readText(savedPath), QStringLiteral("<typed/>"));
        QCOMPARE(errorTexts(), QStringList());
        // The next save starts where this one went.
        FileDialogAnswer next { QString() };
        // An empty path cancels the dialog, so this click saves nothing and merely shows the
        // starting folder.
        resultSaveButton(*editor)->click();
        QCOMPARE(next.folder, QFileInfo(savedPath).absolutePath());
    } else {
        QVERIFY(!QFile::exists(savedPath));
        QCOMPARE(shared::ErrorHub::errors().size(), 1);
        // A copy, which stays valid whatever is added to the error list afterwards.
        const shared::ErrorItem error = shared::ErrorHub::errors().constFirst();
        QCOMPARE(error.type, shared::ErrorItem::Error);
        QCOMPARE(error.fileName, savedPath);
        // The fixed start of the message is 29 characters long, so a longer text means that a
        // reason follows it.
        QVERIFY2(error.description.startsWith(QStringLiteral("Can't open file for writing: "))
                        && error.description.size() > 29,
                qPrintable(error.description));
        // The same save called without a dialog tells the failure by its return value.
        QVERIFY(!editor->saveResultToFile(savedPath));
    }
}

void tst_TemplateEditor::saveTemplateAs_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("ok");

    QTest::newRow("written") << "copy.tmplt" << true;
    QTest::newRow("a folder that does not exist") << "missing/copy.tmplt" << false;
}

void tst_TemplateEditor::saveTemplateAs()
{
    QFETCH(QString, chosen);
    QFETCH(bool, ok);

    const auto editor = loadedEditor();
    QVERIFY(editor);
    QSignalSpy fileSaved(editor.get(), &TemplateEditor::fileSaved);
    // The current tab decides which page is saved. Without this line the root would be copied.
    tabs(*editor)->setCurrentIndex(1);
    page(*editor, 1)->setPlainText(QStringLiteral("<copy/>"));
    const QString path = m_dir->filePath(chosen);

    FileDialogAnswer dialog(path);
    button(*editor, QStringLiteral("Save &Template As.."))->click();
    QVERIFY(dialog.answer.answered());
    QCOMPARE(dialog.title, QStringLiteral("Save template as"));
    QCOMPARE(dialog.folder, QDir(m_dir->path()).absolutePath());

    // Saving a copy leaves the page's own file alone, although the page differs from it.
    QCOMPARE(readText(m_dir->filePath(QStringLiteral("part.tmplt"))), kPart);
    QCOMPARE(tabTitles(*editor), QStringList({ "root.tmplt", "part.tmplt" }));
    // fileSaved announces saves of the result; a copied template does not send it.
    QCOMPARE(fileSaved.size(), 0);
    if (ok) {
        QCOMPARE(readText(path), QStringLiteral("<copy/>"));
        QCOMPARE(errorTexts(), QStringList());
        // The page still belongs to its own file.
        button(*editor, QStringLiteral("&Apply and Save"))->click();
        // If the page had moved over to the copy, this save would have gone to copy.tmplt and left
        // kPart here.
        QCOMPARE(readText(m_dir->filePath(QStringLiteral("part.tmplt"))), QStringLiteral("<copy/>"));
    } else {
        QVERIFY(hasOneError(QStringLiteral("Unable to open template file: %1").arg(path)));
    }
}

// Every way out of the editor writes the text as the pages and the result show it: non-breaking
// spaces stay, and a page nobody edited is written back byte for byte.
void tst_TemplateEditor::textWrittenAsShown()
{
    // Qt's toPlainText() turns U+00A0 into an ordinary space, so any way out that took its text
    // from there would fail the checks below.
    const QString nbsp(QChar::Nbsp);
    // arg() replaces a percent sign followed by a digit, so "{% include" stays as it is and %1
    // becomes the non-breaking space.
    const QString root = QStringLiteral("<root name=\"{{ name }}%1\">{% include \"part.tmplt\" %}</root>\n").arg(nbsp);
    // Written as bytes: CR LF line ends, and C2 A0, which is the non-breaking space in UTF-8. Both
    // would be lost if the page were written back from its text with plain line feeds and spaces.
    const QByteArray part = QByteArrayLiteral("<part>{{ value }}</part>\r\n<!--\xc2\xa0"
                                              " crlf -->\r\n");
    const QString rootPath = m_dir->filePath(QStringLiteral("root.tmplt"));
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    QVERIFY(writeText(rootPath, root));
    QVERIFY(testsupport::writeFile(partPath, part));
    TemplateEditor editor(m_dir->filePath(QStringLiteral("out.xml")));
    QVERIFY(editor.parseTemplate(kContext, rootPath));

    // Given an edit at the end of the root page only.
    QTextCursor cursor(page(editor, 0)->document());
    // Inserting with a cursor is an edit at one place, as typing is; setPlainText() would replace
    // the whole page.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("<!--%1-->").arg(nbsp));
    button(editor, QStringLiteral("&Apply and Save"))->click();
    QCOMPARE(errorTexts(), QStringList());
    QCOMPARE(readText(rootPath), root + QStringLiteral("<!--%1-->").arg(nbsp));
    // Compared as bytes, because reading as text could hide a changed line end.
    QCOMPARE(testsupport::readAll(partPath), part);

    QVERIFY(editor.resultText().contains(QStringLiteral("R%1").arg(nbsp)));
    QVERIFY(editor.saveResultToFile(m_dir->filePath(QStringLiteral("result.xml"))));
    QVERIFY(readText(m_dir->filePath(QStringLiteral("result.xml"))).contains(QStringLiteral("R%1").arg(nbsp)));

    // Formatting again passes the text through one more conversion, which must keep the character
    // as well.
    editor.findChild<QSpinBox *>()->setValue(2);
    QVERIFY(editor.resultText().contains(QStringLiteral("R%1").arg(nbsp)));

    // The tab was never changed, so it is the root page that is copied here.
    const QString copyPath = m_dir->filePath(QStringLiteral("copy.tmplt"));
    FileDialogAnswer dialog(copyPath);
    button(editor, QStringLiteral("Save &Template As.."))->click();
    QVERIFY(dialog.answer.answered());
    QCOMPARE(readText(copyPath), root + QStringLiteral("<!--%1-->").arg(nbsp));
}

void tst_TemplateEditor::filesChangedOnDisk_data()
{
    QTest::addColumn<bool>("editPart"); // the part's page is typed into before its file changes
    QTest::addColumn<bool>("viaValidation"); // saved by switching validation off and on
    QTest::addColumn<bool>("editRoot"); // the root's page is typed into as well

    // In the rows with editPart false, the outside text is simply taken over without an error.
    // With editPart true, the page keeps its edit, the file keeps the outside text and one error
    // is reported.
    QTest::newRow("unedited page, Apply and Save") << false << false << false;
    QTest::newRow("unedited page, validation switched") << false << true << false;
    QTest::newRow("unedited page beside an edited one") << false << false << true;
    QTest::newRow("edited page, Apply and Save") << true << false << false;
    QTest::newRow("edited page, validation switched") << true << true << false;
    QTest::newRow("edited page beside another edited one") << true << false << true;
}

// Another editor changed a template while it was open here: saving never reverts that change,
// and edits made here to the same file stay on their page.
void tst_TemplateEditor::filesChangedOnDisk()
{
    QFETCH(bool, editPart);
    QFETCH(bool, viaValidation);
    QFETCH(bool, editRoot);

    const auto editor = loadedEditor();
    QVERIFY(editor);
    const QString rootPath = m_dir->filePath(QStringLiteral("root.tmplt"));
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    // The root's bytes as read; an unedited page is not even written back unchanged.
    const QDateTime rootWritten = QFileInfo(rootPath).lastModified();
    // Until the clock has left that time stamp behind (the file system's clock moves in steps of a
    // few milliseconds), a write could carry the same stamp and go unseen.
    QTRY_VERIFY(QDateTime::currentDateTime() > rootWritten.addMSecs(10));

    QPlainTextEdit *partPage = page(*editor, 1);
    if (editPart) {
        // Typed with keys at the end, so the page counts as edited by the user.
        partPage->moveCursor(QTextCursor::End);
        QTest::keyClicks(partPage, QStringLiteral("<!-- here -->"));
        QCOMPARE(partPage->toPlainText(), kPart + QStringLiteral("<!-- here -->"));
    }
    if (editRoot) {
        page(*editor, 0)->moveCursor(QTextCursor::End);
        QTest::keyClicks(page(*editor, 0), QStringLiteral("<!-- root -->"));
    }
    // Written after the page was read and edited, as another program would do it.
    const QString outside = QStringLiteral("<part>{{ value }} from outside</part>");
    QVERIFY(writeText(partPath, outside));

    if (viaValidation) {
        const auto check = editor->findChild<QCheckBox *>();
        // The first click switches validation off and writes nothing; the second switches it on,
        // which saves the pages as Apply and Save does.
        QTest::mouseClick(check, Qt::LeftButton);
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(check->isChecked());
    } else {
        QTest::mouseClick(button(*editor, QStringLiteral("&Apply and Save")), Qt::LeftButton);
    }
    // Brings in queued reports before the error list is compared.
    QCoreApplication::processEvents();

    // Holds for each row: whether or not the page was edited, the first save leaves the outside
    // text alone.
    QCOMPARE(readText(partPath), outside);
    if (editRoot) {
        // The conflict on one page must not keep the edit of the other page from being saved.
        QCOMPARE(readText(rootPath), kRoot + QStringLiteral("<!-- root -->"));
    } else {
        QCOMPARE(readText(rootPath), kRoot);
        // Equal bytes would not show a needless rewrite, but a changed time stamp does.
        QCOMPARE(QFileInfo(rootPath).lastModified(), rootWritten);
    }
    if (editPart) {
        QCOMPARE(partPage->toPlainText(), kPart + QStringLiteral("<!-- here -->"));
        // The whole list is compared, so an edited page gives exactly one error, also with a
        // second edited page beside it.
        QCOMPARE(errorTexts(),
                QStringList { QStringLiteral("Template file %1 was changed on disk since it was read: "
                                             "the edits of its page are not saved. Apply and Save again to "
                                             "write them over that change.")
                                .arg(partPath) });
    } else {
        QCOMPARE(errorTexts(), QStringList());
        // The page is looked up again, because the files were read anew and the earlier pointer
        // may be stale.
        QCOMPARE(page(*editor, 1)->toPlainText(), outside);
        QVERIFY2(editor->resultText().contains(QStringLiteral("V from outside")), qPrintable(editor->resultText()));
    }
}

void tst_TemplateEditor::editedFileKeepsItsForm_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // once "!" was typed at the end of the first line

    QTest::newRow("line feeds") << QByteArray("<part>{{ value }}</part>\n<!-- x -->\n")
                                << QByteArray("<part>{{ value }}</part>!\n<!-- x -->\n");
    // The three bytes of the mark have to survive, although the page does not show them as text.
    QTest::newRow("CR LF and byte-order mark") << QByteArray("\xEF\xBB\xBF<part>{{ value }}</part>\r\n<!-- x -->\r\n")
                                               << QByteArray("\xEF\xBB\xBF<part>{{ value }}</part>!\r\n<!-- x -->\r\n");
    QTest::newRow("CR only") << QByteArray("<part>{{ value }}</part>\r<!-- x -->\r")
                             << QByteArray("<part>{{ value }}</part>!\r<!-- x -->\r");
    // Not UTF-8: read and written as ISO-8859-1; the untouched line keeps its byte.
    QTest::newRow("Latin-1 byte on another line") << QByteArray("<part>{{ value }}</part>\r\n<!-- \xE9 -->\r\n")
                                                  << QByteArray("<part>{{ value }}</part>!\r\n<!-- \xE9 -->\r\n");
    // The edited line itself holds the byte, so it has to be written in the encoding in which the
    // file was read.
    QTest::newRow("Latin-1 byte on the edited line") << QByteArray("<part>\xE9{{ value }}</part>\n<!-- x -->\n")
                                                     << QByteArray("<part>\xE9{{ value }}</part>!\n<!-- x -->\n");
    // Each line keeps its own ending: a file with both kinds must not be made uniform.
    QTest::newRow("mixed CR LF and LF") << QByteArray("<part>{{ value }}</part>\n<!-- x -->\r\n")
                                        << QByteArray("<part>{{ value }}</part>!\n<!-- x -->\r\n");
    // Saved as "Unicode" by editors on other systems: shown as characters, written in the same
    // encoding with its mark.
    for (const char *encoding : { "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE" }) {
        // The same text in four encodings. addRow() builds the row name in printf style, so every
        // encoding has a row of its own.
        QTest::addRow("%s with byte-order mark", encoding)
                << markedText(QStringLiteral("<part>{{ value }}</part>\r\n<!-- \u00E9 -->\r\n"), encoding)
                << markedText(QStringLiteral("<part>{{ value }}</part>!\r\n<!-- \u00E9 -->\r\n"), encoding);
    }
    // The line with the byte that is no UTF-8 is left as it was, and keeps it.
    QTest::newRow("declared UTF-8, a Latin-1 byte on another line")
            << QByteArray("<part>{{ value }}</part>\n<!-- \xF6 <?xml version=\"1.0\" encoding=\"UTF-8\"?> -->\n")
            << QByteArray("<part>{{ value }}</part>!\n<!-- \xF6 <?xml version=\"1.0\" encoding=\"UTF-8\"?> -->\n");
}

void tst_TemplateEditor::editedFileKeepsItsForm()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    const QString rootPath = m_dir->filePath(QStringLiteral("root.tmplt"));
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    QVERIFY(writeText(rootPath, kRoot));
    // Bytes and not text, since writing as text would settle the encoding before the editor sees
    // it.
    QVERIFY(testsupport::writeFile(partPath, before));
    TemplateEditor editor(m_dir->filePath(QStringLiteral("out.xml")));
    QVERIFY(editor.parseTemplate(kContext, rootPath));
    QPlainTextEdit *partPage = page(editor, 1);
    // Two lines with their ends, plus the empty block after the last one. CR LF and a lone CR each
    // count as one line break.
    QCOMPARE(partPage->blockCount(), 3);
    if (const QByteArray dir = qgetenv("VELMORA_TEST_PICTURES"); !dir.isEmpty()) {
        tabs(editor)->setCurrentIndex(1);
        tabs(editor)->grab().save(QDir(QString::fromLocal8Bit(dir))
                        .filePath(QStringLiteral("template-page-%1.png")
                                        .arg(QString::fromLatin1(QTest::currentDataTag())
                                                        .replace(QLatin1Char(' '), QLatin1Char('-')))));
    }

    // To the start, then to the end of that line: the cursor stands in front of the first line
    // end.
    partPage->moveCursor(QTextCursor::Start);
    partPage->moveCursor(QTextCursor::EndOfLine);
    QTest::keyClicks(partPage, QStringLiteral("!"));
    QTest::mouseClick(button(editor, QStringLiteral("&Apply and Save")), Qt::LeftButton);

    QCOMPARE(errorTexts(), QStringList());
    // Compares raw bytes, which covers the line ends, the mark and the encoding together.
    QCOMPARE(testsupport::readAll(partPath), after);
    // Read again as written: the same lines.
    QCOMPARE(page(editor, 1)->blockCount(), 3);
    // Follows the edit into the result: the file as written could be read and rendered again.
    QVERIFY(editor.resultText().contains(QStringLiteral("V</part>!")));
}

void tst_TemplateEditor::editedFileRefused_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("error"); // %1: the file's path

    // The literal is cut after \xDF because the next letter, e, is a hex digit and would be read
    // as part of the escape. F6 DF is no valid UTF-8, so a file declared as UTF-8 could not hold
    // the edited line correctly.
    QTest::newRow("declared UTF-8, a Latin-1 byte on the edited line")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><part>Gr\xF6\xDF"
                          "e {{ value }}</part>\n<!-- x -->\n")
            << QStringLiteral("Unable to write template file: %1 (line 1 holds bytes that are not UTF-8)");
    // The stray byte is the last one of the line, directly before the place where the edit is
    // typed.
    QTest::newRow("declared UTF-8, a Latin-1 byte ending the edited line")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><part>{{ value }}</part> caf\xE9\n<!-- x -->\n")
            << QStringLiteral("Unable to write template file: %1 (line 1 holds bytes that are not UTF-8)");
    // mid(2) cuts off FF FE, the two bytes of the mark, leaving UTF-16 that nothing announces.
    QTest::newRow("UTF-16 without its mark, no XML declaration")
            << markedText(QStringLiteral("<p>{{ v }}\n<!-->\n"), "UTF-16LE").mid(2)
            << QStringLiteral("%1 is in an encoding this editor cannot write back: it is not changed");
    // UTF-16 takes two bytes a unit, and the single byte added here makes the length odd, so the
    // last unit is incomplete.
    QTest::newRow("UTF-16 cut in the middle of a character")
            << QByteArray(markedText(QStringLiteral("<part>{{ value }}</part>\n<!-- x -->\n"), "UTF-16LE") + "\n")
            << QStringLiteral("%1 is in an encoding this editor cannot write back: it is not changed");
}

// An edit that could only be written by changing bytes nobody edited is refused, with the file
// left as it was and the edit kept in the page.
void tst_TemplateEditor::editedFileRefused()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, error);

    const QString rootPath = m_dir->filePath(QStringLiteral("root.tmplt"));
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    QVERIFY(writeText(rootPath, kRoot));
    QVERIFY(testsupport::writeFile(partPath, before));
    TemplateEditor editor(m_dir->filePath(QStringLiteral("out.xml")));
    // The result is not checked, since this test is about writing and some of these files need not
    // render.
    editor.parseTemplate(kContext, rootPath);
    QPlainTextEdit *partPage = page(editor, 1);
    partPage->moveCursor(QTextCursor::Start);
    partPage->moveCursor(QTextCursor::EndOfLine);
    QTest::keyClicks(partPage, QStringLiteral("!"));
    // Noted as the page shows it, because the bytes may be displayed in some replaced form.
    const QString edited = partPage->toPlainText();
    // Drops what opening these files reported, so that the refusal below is the single error.
    shared::ErrorHub::clearErrors();

    QTest::mouseClick(button(editor, QStringLiteral("&Apply and Save")), Qt::LeftButton);
    QCOMPARE(errorTexts(), QStringList { error.arg(partPath) });
    // The refusal must come before the file is opened for writing, or its content would already be
    // gone.
    QCOMPARE(testsupport::readAll(partPath), before);
    QCOMPARE(page(editor, 1)->toPlainText(), edited);
}

void tst_TemplateEditor::openTemplate()
{
    const auto editor = loadedEditor();
    QVERIFY(editor);
    // In another folder than the first template, so the include below is found only if the folder
    // changes along with the root.
    const QString other = m_dir->filePath(QStringLiteral("other/other.tmplt"));
    writeText(other, QStringLiteral("<other>{% include \"inc.tmplt\" %}</other>"));
    writeText(m_dir->filePath(QStringLiteral("other/inc.tmplt")), QStringLiteral("{{ name }}"));

    FileDialogAnswer dialog(other);
    // Opens the dialog, reads the chosen template and renders it, all before click() returns.
    button(*editor, QStringLiteral("&Open Template"))->click();
    QVERIFY(dialog.answer.answered());
    QCOMPARE(dialog.title, QStringLiteral("Choose a template file"));
    QCOMPARE(dialog.folder, QDir(m_dir->path()).absolutePath());

    // Pages come from the new template; the context is the one given before.
    QCOMPARE(tabTitles(*editor), QStringList({ "other.tmplt", "inc.tmplt" }));
    // "R" comes from kContext, which was passed for the first template: opening by button reuses
    // it.
    QCOMPARE(editor->resultText(), QStringLiteral("<?xml version=\"1.0\"?>\n<other>R</other>"));

    // A cancelled dialog changes nothing.
    FileDialogAnswer cancelled { QString() };
    button(*editor, QStringLiteral("&Open Template"))->click();
    QVERIFY(cancelled.answer.answered());
    QCOMPARE(tabTitles(*editor), QStringList({ "other.tmplt", "inc.tmplt" }));
}

void tst_TemplateEditor::openTemplateAsksAboutUnsavedEdits_data()
{
    QTest::addColumn<QString>("via"); // "button", or "export": the export dialog reusing the open editor
    QTest::addColumn<bool>("edit"); // "!" typed at the end of the part's page first
    QTest::addColumn<bool>("changedOnDisk"); // the part's file rewritten meanwhile by someone else
    QTest::addColumn<QString>("answer"); // on the question: a button's text, or "Enter"
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("saved");

    // An answer of Cancel or Enter leaves everything in place. Enter goes to whichever button is
    // the default, so that row fails if the default ever becomes Save or Discard.
    QTest::newRow("Cancel keeps the pages and the edit") << "button" << true << false << "Cancel" << false << false;
    QTest::newRow("Enter takes the default Cancel") << "button" << true << false << "Enter" << false << false;
    QTest::newRow("Discard") << "button" << true << false << "Discard" << true << false;
    QTest::newRow("Save writes, then opens") << "button" << true << false << "Save" << true << true;
    // Saving fails because the file was changed meanwhile, and then the new template must not
    // replace the pages either.
    QTest::newRow("Save over a change on disk: told, not opened")
            << "button" << true << true << "Save" << false << false;
    // An empty answer means that no question may appear at all.
    QTest::newRow("nothing edited: no question") << "button" << false << false << QString() << true << false;
    QTest::newRow("export again, Cancel") << "export" << true << false << "Cancel" << false << false;
    QTest::newRow("export again, Discard") << "export" << true << false << "Discard" << true << false;
    QTest::newRow("export again, nothing edited") << "export" << false << false << QString() << true << false;
}

// Open Template, and another export into the open editor, replace the pages only once their
// unsaved edits are saved or given up.
void tst_TemplateEditor::openTemplateAsksAboutUnsavedEdits()
{
    QFETCH(QString, via);
    QFETCH(bool, edit);
    QFETCH(bool, changedOnDisk);
    QFETCH(QString, answer);
    QFETCH(bool, opened);
    QFETCH(bool, saved);

    const auto editor = loadedEditor();
    QVERIFY(editor);
    // Keys and clicks go to a shown window, and the question box needs it as its parent on screen.
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    const QString other = m_dir->filePath(QStringLiteral("other.tmplt"));
    QVERIFY(writeText(other, QStringLiteral("<other>{{ name }}</other>")));
    QPlainTextEdit *partPage = page(*editor, 1);
    if (edit) {
        partPage->moveCursor(QTextCursor::End);
        QTest::keyClicks(partPage, QStringLiteral("!"));
    }
    const QString theirs = QStringLiteral("<part>theirs</part>");
    if (changedOnDisk) {
        QVERIFY(writeText(partPath, theirs));
    }

    // Filled with the title, the text and the default button of the question, in that order.
    QStringList seen;
    // Catches local variables by reference; they all live until the end of the test, after the box
    // has closed.
    testsupport::ModalAnswer<QMessageBox> question([&](QMessageBox *box) {
        seen << box->windowTitle() << box->text() << box->defaultButton()->text();
        if (const QByteArray dir = qgetenv("VELMORA_TEST_PICTURES"); !dir.isEmpty()) {
            box->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("template-editor-open.png")));
        }
        // The key goes to the box and not to a button, so the box itself picks its default.
        if (answer == QLatin1String("Enter")) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        for (QAbstractButton *b : box->buttons()) {
            // Button texts may carry an "&" for the shortcut, depending on the platform, so it is
            // removed from a copy before comparing.
            if (b->text().remove(QLatin1Char('&')) == answer) {
                QTest::mouseClick(b, Qt::LeftButton);
            }
        }
    });
    // Set up in every row. It stays empty when no warning comes, and the last check asks for just
    // that.
    WarningAnswer warning;
    if (via == QLatin1String("button")) {
        FileDialogAnswer dialog(other);
        QTest::mouseClick(button(*editor, QStringLiteral("&Open Template")), Qt::LeftButton);
        QVERIFY(dialog.answer.answered());
    } else {
        // Here the question comes from parseTemplate() itself, which returns false when the user
        // keeps the old pages.
        QCOMPARE(editor->parseTemplate(kContext, other), opened);
    }

    // Also catches a question that should not have come.
    QCOMPARE(question.answered(), !answer.isEmpty());
    if (!answer.isEmpty()) {
        QCOMPARE(seen.mid(0, 2),
                (QStringList { QStringLiteral("Unsaved changes"),
                        QStringLiteral("Save the changes to the templates before opening other.tmplt?") }));
        QCOMPARE(QString(seen.at(2)).remove(QLatin1Char('&')), QStringLiteral("Cancel"));
    }
    const QStringList titles = opened ? QStringList { "other.tmplt" } : QStringList { "root.tmplt", "part.tmplt" };
    QCOMPARE(tabTitles(*editor), titles);
    // Three outcomes: saved by the answer, left with the other program's text, or never touched.
    QCOMPARE(readText(partPath), saved ? kPart + QStringLiteral("!") : changedOnDisk ? theirs : kPart);
    if (!opened) {
        // Every row that does not open the new template has an edit, so the "!" is expected
        // without looking at edit.
        QCOMPARE(page(*editor, 1)->toPlainText(), kPart + QStringLiteral("!"));
    } else {
        QCOMPARE(editor->resultText(), QStringLiteral("<?xml version=\"1.0\"?>\n<other>R</other>"));
    }
    // The conflict is told twice, once in the error list and once in a warning box. The other rows
    // tell nothing.
    QCOMPARE(errorTexts().size(), changedOnDisk ? 1 : 0);
    QCOMPARE(warning.seen.isEmpty(), !changedOnDisk);
}

// A condition nested 100,000 deep inside one tag overflowed the stack in the engine's parser.
void tst_TemplateEditor::expressionNestedTooDeeply()
{
    const auto editor = loadedEditor();
    QVERIFY(editor);
    const QString deep = m_dir->filePath(QStringLiteral("deep.tmplt"));
    QVERIFY(writeText(deep,
            QStringLiteral("<a>\n{% if ") + QStringLiteral("not ").repeated(100000)
                    + QStringLiteral("name %}x{% endif %}</a>")));

    FileDialogAnswer dialog(deep);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("includes or nests too deeply")));
    QTest::mouseClick(button(*editor, QStringLiteral("&Open Template")), Qt::LeftButton);
    QVERIFY(dialog.answer.answered());
    QTRY_COMPARE(
            errorTexts(), QStringList { QStringLiteral("Template deep.tmplt includes or nests too deeply at line 2") });
    // The file was read and has its page, so the user can correct it, while the result is still
    // that of the template before.
    QCOMPARE(tabTitles(*editor), QStringList { "deep.tmplt" });
    QCOMPARE(editor->resultText(), kRendered);
}

void tst_TemplateEditor::help()
{
    const auto editor = loadedEditor();
    QVERIFY(editor);
    QPushButton *helpButton = nullptr;
    const auto boxes = editor->findChildren<QDialogButtonBox *>();
    // The Help button sits in the first of the two button boxes, the one that resultSaveButton()
    // passes over.
    helpButton = boxes.constFirst()->button(QDialogButtonBox::Help);
    QVERIFY(helpButton);

    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // Measured before the dialog first opens, because the dialog's minimum size is compared with
    // it below.
    const QSize resultSize = resultView(*editor)->size();
    // Set in the first round and compared in the second. It would turn null if the dialog were
    // deleted after closing.
    QPointer<templating::TemplateSyntaxHelpDialog> first;
    // Two rounds, to show that the second click opens the same dialog again instead of building
    // another.
    for (int round = 0; round < 2; ++round) {
        testsupport::ModalAnswer<templating::TemplateSyntaxHelpDialog> answer(
                [&](templating::TemplateSyntaxHelpDialog *dialog) {
                    if (!first) {
                        first = dialog;
                    }
                    QCOMPARE(dialog, first.data());
                    dialog->reject();
                });
        helpButton->click();
        QVERIFY(answer.answered());
    }

    // Closed twice and still there once: the editor keeps the dialog as its child.
    QCOMPARE(editor->findChildren<templating::TemplateSyntaxHelpDialog *>().size(), 1);
    QCOMPARE(first->windowTitle(), QStringLiteral("String Template Reference"));
    // The flags also hold hints such as those for the title bar, so the mask cuts them down to the
    // window type.
    QCOMPARE(first->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(first->findChild<QTextBrowser *>()->openExternalLinks());
    QCOMPARE(first->parent(), editor.get());
    QCOMPARE(first->minimumSize(), resultSize);

    // The help page is not built in: one warning per editor.
    QCOMPARE(shared::ErrorHub::errors().size(), 1);
    const shared::ErrorItem warning = shared::ErrorHub::errors().constFirst();
    QCOMPARE(warning.type, shared::ErrorItem::Warning);
    QCOMPARE(warning.description, QStringLiteral("Unable to open file"));
    QCOMPARE(warning.fileName, QStringLiteral(":/help/template_help.html"));
}

void tst_TemplateEditor::closingAsksAboutTypedResult_data()
{
    QTest::addColumn<QString>("before"); // "type" into the result, "indent" changed, "type, save" it with Save
    QTest::addColumn<QString>("closeBy"); // "Escape", "Close" (the button) or "window" (its close button)
    QTest::addColumn<QString>("answer"); // on the question: a button's text, "Escape" or "Enter"
    QTest::addColumn<QString>("saveAs"); // the file chosen in the save dialog; empty: cancelled
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("told"); // how the warning after Save begins; empty: none

    // A question left with Cancel, Escape or Enter keeps the editor open and writes nothing,
    // however the closing was started.
    QTest::newRow("Close, question cancelled") << "type" << "Close" << "Cancel" << "" << false << false << "";
    QTest::newRow("Escape, Escape on the question") << "type" << "Escape" << "Escape" << "" << false << false << "";
    QTest::newRow("window closed, Enter takes the default Cancel")
            << "type" << "window" << "Enter" << "" << false << false << "";
    QTest::newRow("Escape, Discard") << "type" << "Escape" << "Discard" << "" << true << false << "";
    // Closes once the file is written; the three other rows that reach the save dialog differ in
    // what happens there.
    QTest::newRow("Close, Save") << "type" << "Close" << "Save" << "typed.xml" << true << true << "";
    QTest::newRow("window closed, Save, file dialog cancelled")
            << "type" << "window" << "Save" << "" << false << false << "";
    QTest::newRow("Escape, Save into a folder that is not there")
            << "type" << "Escape" << "Save" << "missing/typed.xml" << false << false << "Can't open file for writing: ";
    // Saved by the result's own button beforehand, so saved is true although no question was
    // answered.
    QTest::newRow("typed and saved: no question") << "type, save" << "Close" << "" << "" << true << true << "";
    // A new indent also changes the text of the result, but the editor did it, so nothing the user
    // typed is at stake.
    QTest::newRow("re-indented, nothing typed: no question") << "indent" << "Escape" << "" << "" << true << false << "";
}

// Every way of closing the editor asks before text typed into the result goes; Save saves it as
// the result's Save button does.
void tst_TemplateEditor::closingAsksAboutTypedResult()
{
    QFETCH(QString, before);
    QFETCH(QString, closeBy);
    QFETCH(QString, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    QFETCH(QString, told);

    const auto editor = loadedEditor();
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    QSignalSpy finished(editor.get(), &QDialog::finished);
    QPlainTextEdit *result = resultView(*editor);
    // Keys such as Escape should arrive where the user was typing.
    result->setFocus();
    const QString typedPath = m_dir->filePath(QStringLiteral("typed.xml"));
    // Matches "type" as well as "type, save"; the second case then goes on to save.
    if (before.startsWith(QLatin1String("type"))) {
        result->moveCursor(QTextCursor::End);
        QTest::keyClicks(result, QStringLiteral("<!-- typed -->"));
    }
    if (before == QLatin1String("type, save")) {
        FileDialogAnswer dialog(typedPath);
        QTest::mouseClick(resultSaveButton(*editor), Qt::LeftButton);
        QVERIFY(dialog.answer.answered());
    }
    if (before == QLatin1String("indent")) {
        editor->findChild<QSpinBox *>()->setValue(2);
        QCOMPARE(editor->resultText(),
                QString(kRendered).replace(QStringLiteral("    <part>"), QStringLiteral("  <part>")));
    }
    // The text before closing. It is compared with the saved file and with the result afterwards.
    const QString shown = editor->resultText();

    QStringList seen;
    testsupport::ModalAnswer<QMessageBox> question([&](QMessageBox *box) {
        seen = testsupport::questionSeen(box);
        if (const QByteArray dir = qgetenv("VELMORA_TEST_PICTURES"); !dir.isEmpty()) {
            box->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("template-result-typed.png")));
        }
        testsupport::answerQuestion(box, answer);
    });
    // Exists only when a file dialog is expected, and out here so that it still waits while
    // closeWindow() runs.
    std::unique_ptr<FileDialogAnswer> saveDialog;
    if (answer == QLatin1String("Save")) {
        // An empty name stays empty instead of becoming the folder's path, because an empty path
        // is what cancels the dialog.
        saveDialog = std::make_unique<FileDialogAnswer>(saveAs.isEmpty() ? QString() : m_dir->filePath(saveAs));
    }
    WarningAnswer warning;
    // The widget passed is the one with the focus. The button comes from the second box, which
    // holds Close next to the result's Save.
    testsupport::closeWindow(editor.get(), result, closeBy,
            editor->findChildren<QDialogButtonBox *>().at(1)->button(QDialogButtonBox::Close));

    QCOMPARE(question.answered(), !answer.isEmpty());
    if (!answer.isEmpty()) {
        QCOMPARE(seen,
                (QStringList { "Unsaved changes", "Save the text typed into the result before closing?", "Cancel",
                        "Cancel", "Cancel", "Discard", "Save" }));
    }
    if (saveDialog) {
        // Answering Save on the question has to lead to the same dialog as the Save button.
        QVERIFY(saveDialog->answer.answered());
        QCOMPARE(saveDialog->title, QStringLiteral("Save result to file"));
    }
    // Closing hides the window but does not delete it, so its content can still be read below.
    QCOMPARE(editor->isVisible(), !closed);
    // finished must come once when it closes and not at all when the user goes back to editing.
    QCOMPARE(finished.size(), closed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(typedPath), saved);
    if (saved) {
        QCOMPARE(readText(typedPath), shown);
    }
    // Back to editing with the text kept, or closed with it.
    QCOMPARE(editor->resultText(), shown);
    if (told.isEmpty()) {
        QCOMPARE(warning.seen, QStringList());
        QCOMPARE(errorTexts(), QStringList());
    } else {
        // value() gives an empty string when there was no warning, so a missing box fails the
        // comparison instead of reading past the list.
        QCOMPARE(warning.seen.value(0), QStringLiteral("Template Editor"));
        QVERIFY2(warning.seen.value(1).startsWith(told), qPrintable(warning.seen.value(1)));
        QVERIFY(warning.seen.value(1).endsWith(m_dir->filePath(saveAs) + QLatin1Char(')')));
        QCOMPARE(errorTexts().size(), 1);
    }
}

void tst_TemplateEditor::unclosedBlocksRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // %1 is the line where the bound was passed, filled in for each row.
    const QString refused = QStringLiteral("Template deep.tmplt includes or nests too deeply at line %1");
    QTest::newRow("20,000 if without endif")
            << QStringLiteral("<a>\n") + QStringLiteral("{% if name %}").repeated(20000) << refused.arg(2);
    // The tag's "in" counts as one level more: the 1,000th tag passes the bound, on line 1,001.
    QTest::newRow("20,000 for without endfor, one a line")
            << QStringLiteral("<a>\n") + QStringLiteral("{% for x in name %}\n").repeated(20000) << refused.arg(1001);
    // The endif closes the innermost block and leaves 19,999 open; counting must not be misled by
    // it.
    QTest::newRow("20,000 if, an endif for the last only")
            << QStringLiteral("<a>\n") + QStringLiteral("{% if name %}").repeated(20000) + QStringLiteral("{% endif %}")
            << refused.arg(2);
    // A comment or value not closed on its line is text to the engine, which parses the tags after it.
    QTest::newRow("20,000 if after a comment closed on a later line")
            << QStringLiteral("<a>\n{# c\n") + QStringLiteral("{% if name %}").repeated(20000) + QStringLiteral("\n#}")
            << refused.arg(3);
    QTest::newRow("20,000 if after a value closed on a later line")
            << QStringLiteral("<a>\n{{ c\n") + QStringLiteral("{% if name %}").repeated(20000) + QStringLiteral("\n}}")
            << refused.arg(3);
    QTest::newRow("20,000 if after a comment never closed")
            << QStringLiteral("<a>\n{# c\n") + QStringLiteral("{% if name %}").repeated(20000) << refused.arg(3);
    // Two open blocks are far below the bound. The check must let them through, so that the engine
    // gives its own message.
    QTest::newRow("unclosed ifs within the bound: the engine's own error")
            << QStringLiteral("<a>{% if name %}{% if name %}</a>") << QStringLiteral("Unclosed tag");
}

// Rendered by the editor in a child process, so that a crash fails this row only.
void tst_TemplateEditor::unclosedBlocksRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, error);

    const QString path = m_dir->filePath(QStringLiteral("deep.tmplt"));
    QVERIFY(writeText(path, text));
    // Starts this program again with the arguments that runChildCase() expects, using the home of
    // this test.
    const testsupport::ChildResult child = testsupport::runChild(m_home.path(), { QStringLiteral("render"), path });
    QVERIFY2(child.started, "child did not run");
    // runChildCase() returns 0 even when it printed errors, so another exit code means a crash or
    // wrong arguments. The last 2,000 characters of the child's error output go into the message.
    QVERIFY2(child.exitCode == 0,
            qPrintable(QStringLiteral("exit %1: %2").arg(child.exitCode).arg(child.err.right(2000))));
    // The child prints one error a line with inner line feeds taken out, so the number of lines is
    // the number of errors.
    const QStringList errors = child.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(errors.size(), 1);
    // Just the beginning is compared, since the engine's own message goes on after it.
    QVERIFY2(errors.constFirst().startsWith(error), qPrintable(errors.constFirst()));
}

// A 10,000-line page with mixed line ends, replaced by pasting a version with every third line
// changed and a line inserted: every line the paste left as it was is written back byte for byte.
void tst_TemplateEditor::largeEditKeepsUntouchedLines()
{
    const int count = 10000;
    QByteArray before;
    QStringList pasted;
    QVector<int> untouched; // for each line of the pasted text, the line of the file it is; -1 when new
    for (int i = 0; i < count; ++i) {
        const QByteArray line = "<!-- line " + QByteArray::number(i) + " -->";
        // Piece by piece: a string builder appended reserves exactly what it adds, and 10,000
        // lines would copy the whole text each time.
        before.append(line).append(i % 7 == 3 || i % 5 == 1 ? "\r\n" : "\n");
        if (i == 1) {
            pasted << QStringLiteral("<!-- inserted -->");
            untouched << -1;
        }
        const bool changed = i % 3 == 2;
        pasted << (changed ? QStringLiteral("<!-- line %1, changed -->").arg(i) : QString::fromLatin1(line));
        untouched << (changed ? -1 : i);
    }
    // The empty entry gives the joined text a line feed at its end. It matches the empty piece
    // that split() leaves after the last line feed of the file.
    pasted << QString();
    untouched << -1;
    const QString rootPath = m_dir->filePath(QStringLiteral("root.tmplt"));
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    QVERIFY(writeText(rootPath, kRoot));
    QVERIFY(testsupport::writeFile(partPath, before));
    TemplateEditor editor(m_dir->filePath(QStringLiteral("out.xml")));
    QVERIFY(editor.parseTemplate(kContext, rootPath));
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The page has to be in front and focused, or the shortcuts below would not reach it.
    tabs(editor)->setCurrentIndex(1);
    QPlainTextEdit *partPage = page(editor, 1);
    partPage->setFocus();

    // Joined with plain line feeds, as a clipboard would hold it: the paste itself carries no
    // trace of the CR LF ends.
    QApplication::clipboard()->setText(pasted.join(QLatin1Char('\n')));
    // Select all and paste replaces the whole text in one edit, so which lines stayed the same has
    // to be found by comparing, not by watching the typing.
    QTest::keyClick(partPage, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(partPage, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(partPage->toPlainText(), pasted.join(QLatin1Char('\n')));
    QTest::mouseClick(button(editor, QStringLiteral("&Apply and Save")), Qt::LeftButton);
    QCOMPARE(errorTexts(), QStringList());

    // Lines with their line ends.
    const auto lines = [](const QByteArray &bytes) {
        // split() drops the line feed, and the loop puts it back on every piece but the last. A CR
        // before it stays in the piece, so a changed line end makes two lines differ.
        QList<QByteArray> result = bytes.split('\n');
        for (int i = 0; i + 1 < result.size(); ++i) {
            result[i] += '\n';
        }
        return result;
    };
    const QList<QByteArray> old = lines(before);
    const QList<QByteArray> written = lines(testsupport::readAll(partPath));
    // Both have 10,002 entries: 10,000 lines, the inserted one and the empty one at the end. The
    // check also keeps the index in the loop within the list.
    QCOMPARE(written.size(), untouched.size());
    int differing = 0;
    for (int i = 0; i < written.size(); ++i) {
        // Changed and new lines have -1 and are left out. For the others the line is compared with
        // the one it came from in the old file.
        if (untouched.at(i) >= 0 && written.at(i) != old.at(untouched.at(i))) {
            // Shows the first three differences and counts the rest, so that a failure does not
            // print thousands of lines.
            if (differing++ < 3) {
                qWarning() << "line" << i + 1 << written.at(i) << "was" << old.at(untouched.at(i));
            }
        }
    }
    QCOMPARE(differing, 0);
}

// A child run renders one template through an editor and prints the errors reported, one a line.
static int runChildCase(const QStringList &arguments)
{
    // Other arguments give exit code 2, which the calling test reports as a failure.
    if (arguments.size() != 2 || arguments.at(0) != QLatin1String("render")) {
        return 2;
    }
    TemplateEditor editor(QStringLiteral("out.xml"));
    // The return value is not needed: the errors printed below tell the test what happened.
    editor.parseTemplate(kContext, arguments.at(1));
    QCoreApplication::processEvents(); // the renderer's reports arrive queued
    QTextStream out(stdout);
    for (const QString &error : shared::ErrorHub::errorDescriptions()) {
        // A line feed inside an error would look like a second error to the test that counts the
        // lines, so it becomes a space.
        out << QString(error).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    }
    // Errors in the template still count as a successful run. The stream writes out what it holds
    // when it is destroyed on return.
    return 0;
}

int main(int argc, char *argv[])
{
    // Widgets need a QApplication, in the child run too, because it also builds an editor.
    return testsupport::testMainWithChildCases<tst_TemplateEditor, QApplication>(argc, argv, runChildCase);
}

// A page read as ISO-8859-1 and given a character that encoding cannot hold is not written.
void tst_TemplateEditor::unencodableCharacterRefused()
{
    const QString rootPath = m_dir->filePath(QStringLiteral("root.tmplt"));
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    // B0 on its own is no valid UTF-8, so the file is taken as ISO-8859-1, where that byte is the
    // degree sign.
    const QByteArray part("<part>{{ value }} \xB0</part>\n");
    QVERIFY(writeText(rootPath, kRoot));
    QVERIFY(testsupport::writeFile(partPath, part));
    TemplateEditor editor(m_dir->filePath(QStringLiteral("out.xml")));
    QVERIFY(editor.parseTemplate(kContext, rootPath));
    QPlainTextEdit *partPage = page(editor, 1);
    // Confirms how the file was read; with another reading the refusal below would test something
    // else.
    QCOMPARE(partPage->toPlainText(), QStringLiteral("<part>{{ value }} \u00B0</part>\n"));

    partPage->moveCursor(QTextCursor::End);
    // typeText() stands in for keyClicks(), which passes each character on as Latin-1 and would
    // lose the euro sign.
    testsupport::typeText(partPage, QStringLiteral("<!-- \u20AC -->"));
    QTest::mouseClick(button(editor, QStringLiteral("&Apply and Save")), Qt::LeftButton);

    QCOMPARE(errorTexts(),
            QStringList { QStringLiteral("Template file %1 is not saved: The character \"\u20AC\" (U+20AC) can't be "
                                         "written in the file's encoding ISO-8859-1")
                            .arg(partPath) });
    // Nothing was written, not even the characters that the encoding could have held.
    QCOMPARE(testsupport::readAll(partPath), part);
    QVERIFY(partPage->toPlainText().endsWith(QStringLiteral("<!-- \u20AC -->")));
}

void tst_TemplateEditor::changedOnDiskToldOnce_data()
{
    // What another editor writes to the part's file meanwhile: before each Apply and Save, in
    // order (an empty entry writes nothing that time), and the errors each Apply gives.
    QTest::addColumn<QStringList>("outside");
    // These are totals and not errors per round, because the list is not cleared in between. 1, 1
    // means that the second save added none.
    QTest::addColumn<QList<int>>("errorsAfter");
    QTest::addColumn<QString>("finalText"); // of the part's file at the end

    // The text of the page after the edit, and so what the file holds once the edit is written.
    const QString edited = kPart + QStringLiteral("<!-- here -->");
    QTest::newRow("told once, the next Apply writes")
            << QStringList { QStringLiteral("<part>outside</part>"), QString() } << QList<int> { 1, 1 } << edited;
    // Being told about one change allows overwriting that change alone. The second change is
    // refused anew, and the third save, with nothing changed since, writes.
    QTest::newRow("changed again after being told")
            << QStringList { QStringLiteral("<part>outside</part>"), QStringLiteral("<part>again</part>"), QString() }
            << QList<int> { 1, 2, 2 } << edited;
    // The other program wrote just what the page holds, so there is nothing to lose and nothing to
    // report.
    QTest::newRow("the same text is no conflict") << QStringList { edited } << QList<int> { 0 } << edited;
    // The file ends with the CR LF of the other program: line ends alone are neither a conflict
    // nor a reason to rewrite.
    QTest::newRow("the same text with other line ends is no conflict")
            << QStringList { edited + QStringLiteral("\r\n") } << QList<int> { 0 } << edited + QStringLiteral("\r\n");
}

// A page refused because its file changed on disk can be saved again, after that was told once.
void tst_TemplateEditor::changedOnDiskToldOnce()
{
    QFETCH(QStringList, outside);
    QFETCH(QList<int>, errorsAfter);
    QFETCH(QString, finalText);

    const auto editor = loadedEditor();
    QVERIFY(editor);
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    QPlainTextEdit *partPage = page(*editor, 1);
    partPage->moveCursor(QTextCursor::End);
    QTest::keyClicks(partPage, QStringLiteral("<!-- here -->"));
    // Gives the page the same last line end as the outside text in that row, so that the two
    // differ just in the kind of line end.
    if (finalText.endsWith(QLatin1Char('\n'))) {
        QTest::keyClick(partPage, Qt::Key_Return);
    }

    for (int round = 0; round < outside.size(); ++round) {
        // An empty entry means that nobody touched the file since the last save.
        if (!outside.at(round).isEmpty()) {
            QVERIFY(testsupport::writeFile(partPath, outside.at(round).toUtf8()));
        }
        QTest::mouseClick(button(*editor, QStringLiteral("&Apply and Save")), Qt::LeftButton);
        QCOMPARE(errorTexts().size(), errorsAfter.at(round));
        // A total higher than in the round before, or above 0 in the first, means that this save
        // was refused. The file must then still hold the outside text.
        if (errorsAfter.at(round) > (round == 0 ? 0 : errorsAfter.at(round - 1))) {
            QCOMPARE(testsupport::readAll(partPath), outside.at(round).toUtf8());
            // Refused: no reload, the edits stay on their page.
            QVERIFY(partPage->toPlainText().contains(QStringLiteral("<!-- here -->")));
        }
    }
    QCOMPARE(testsupport::readAll(partPath), finalText.toUtf8());
    // Saved: closing asks nothing, and the result shows the edit.
    QVERIFY(editor->resultText().contains(QStringLiteral("<!-- here -->")));
    // No question box is answered here, so closing has to go through without one.
    QSignalSpy finished(editor.get(), &QDialog::finished);
    QTest::keyClick(page(*editor, 1), Qt::Key_Escape); // the pages were read again
    QCOMPARE(finished.size(), 1);
}

void tst_TemplateEditor::closingAsksAboutUnsavedEdits_data()
{
    QTest::addColumn<bool>("edit"); // "!" typed at the end of the part's page first
    QTest::addColumn<QString>("closeBy"); // "Escape", "Close" (the button) or "window" (its close button)
    QTest::addColumn<QString>("answer"); // on the question: a button's text, "Escape" or "Enter"
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    QTest::newRow("Escape, question cancelled") << true << "Escape" << "Cancel" << false << false;
    // Escape closes the editor, and on the question it means Cancel; the same key must not fall
    // through both.
    QTest::newRow("Escape, Escape on the question") << true << "Escape" << "Escape" << false << false;
    QTest::newRow("Escape, Enter takes the default Cancel") << true << "Escape" << "Enter" << false << false;
    QTest::newRow("Close button, Discard") << true << "Close" << "Discard" << true << false;
    QTest::newRow("window closed, Save") << true << "window" << "Save" << true << true;
    QTest::newRow("Escape, Save") << true << "Escape" << "Save" << true << true;
    // Without an edit there is nothing to ask about, so the editor closes at once.
    QTest::newRow("nothing edited: no question") << false << "Escape" << QString() << true << false;
}

// Every way of closing the editor asks before unsaved page edits go; pictures of the question go
// to VELMORA_TEST_PICTURES when it is set.
void tst_TemplateEditor::closingAsksAboutUnsavedEdits()
{
    QFETCH(bool, edit);
    QFETCH(QString, closeBy);
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    const auto editor = loadedEditor();
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    QSignalSpy finished(editor.get(), &QDialog::finished);
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    QPlainTextEdit *partPage = page(*editor, 1);
    // Brings the edited page to the front, so that keys and focus land where a user would be.
    tabs(*editor)->setCurrentIndex(1);
    partPage->setFocus();
    if (edit) {
        partPage->moveCursor(QTextCursor::End);
        QTest::keyClicks(partPage, QStringLiteral("!"));
    }

    QStringList seen;
    testsupport::ModalAnswer<QMessageBox> question([&](QMessageBox *box) {
        seen = testsupport::questionSeen(box);
        if (const QByteArray dir = qgetenv("VELMORA_TEST_PICTURES"); !dir.isEmpty()) {
            box->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("template-editor-unsaved.png")));
            // The editor itself is grabbed too, while the question is still open in front of it.
            editor->grab().save(
                    QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("template-editor-behind.png")));
        }
        testsupport::answerQuestion(box, answer);
    });
    testsupport::closeWindow(editor.get(), partPage, closeBy,
            editor->findChildren<QDialogButtonBox *>().at(1)->button(QDialogButtonBox::Close));

    // An empty answer stands for no question, so this fails both when one is missing and when one
    // is too many.
    QCOMPARE(question.answered(), !answer.isEmpty());
    if (!answer.isEmpty()) {
        QCOMPARE(seen,
                (QStringList { "Unsaved changes", "Save the changes to the templates before closing?", "Cancel",
                        "Cancel", "Cancel", "Discard", "Save" }));
    }
    QCOMPARE(editor->isVisible(), !closed);
    QCOMPARE(finished.size(), closed ? 1 : 0);
    // Discard and Cancel both leave the file as it was; they differ in whether the editor closes.
    QCOMPARE(readText(partPath), saved ? kPart + QStringLiteral("!") : kPart);
    if (!closed) {
        // Back to editing, with the edit kept.
        QCOMPARE(partPage->toPlainText(), kPart + QStringLiteral("!"));
    }
    QCOMPARE(errorTexts(), QStringList());
}

void tst_TemplateEditor::questionSaveOverAChangeOnDisk_data()
{
    QTest::addColumn<QString>("askedBy"); // "Escape", "Close", "window", "open" (Open Template), "export"
    QTest::addColumn<QByteArray>("encoding"); // of the part's file, written with its byte-order mark

    QTest::newRow("Escape") << "Escape" << QByteArray("UTF-8");
    QTest::newRow("Close button") << "Close" << QByteArray("UTF-8");
    // The other encodings check that the forced save on a question keeps the file's form, as a
    // normal save does.
    QTest::newRow("window's close button, UTF-16") << "window" << QByteArray("UTF-16LE");
    QTest::newRow("Open Template, UTF-32") << "open" << QByteArray("UTF-32BE");
    QTest::newRow("export into the open editor") << "export" << QByteArray("UTF-8");
}

// Save on a question before the pages go, while another program changed the page's file: the
// refusal is shown and the editor stays with the edit; asked again, Save writes the edit over
// that change, in the file's encoding, and the pages go.
void tst_TemplateEditor::questionSaveOverAChangeOnDisk()
{
    QFETCH(QString, askedBy);
    QFETCH(QByteArray, encoding);

    const QString rootPath = m_dir->filePath(QStringLiteral("root.tmplt"));
    const QString partPath = m_dir->filePath(QStringLiteral("part.tmplt"));
    const QString otherPath = m_dir->filePath(QStringLiteral("other.tmplt"));
    QVERIFY(writeText(rootPath, kRoot));
    QVERIFY(writeText(otherPath, QStringLiteral("<other>{{ name }}</other>")));
    // markedText() gives the part a byte-order mark in every row, UTF-8 included.
    QVERIFY(testsupport::writeFile(partPath, markedText(kPart, encoding)));
    TemplateEditor editor(m_dir->filePath(QStringLiteral("out.xml")));
    QVERIFY(editor.parseTemplate(kContext, rootPath));
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy finished(&editor, &QDialog::finished);
    QPlainTextEdit *partPage = page(editor, 1);
    tabs(editor)->setCurrentIndex(1);
    partPage->setFocus();
    partPage->moveCursor(QTextCursor::End);
    QTest::keyClicks(partPage, QStringLiteral("!"));
    // In the same encoding as before, so the content is the only thing that changed on disk.
    const QByteArray theirs = markedText(QStringLiteral("<part>theirs</part>"), encoding);
    QVERIFY(testsupport::writeFile(partPath, theirs));

    // The first round is refused and shown, the second writes over the change. The question is
    // answered with Save both times.
    for (int round = 0; round < 2; ++round) {
        testsupport::ModalAnswer<QMessageBox> question([](QMessageBox *box) {
            QCOMPARE(box->icon(), QMessageBox::Question);
            QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton);
        });
        // New in each round, so seen is empty again before the second one.
        WarningAnswer warning;
        if (askedBy == QLatin1String("open")) {
            FileDialogAnswer dialog(otherPath);
            QTest::mouseClick(button(editor, QStringLiteral("&Open Template")), Qt::LeftButton);
            QVERIFY(dialog.answer.answered());
        } else if (askedBy == QLatin1String("export")) {
            // false in the first round, where the pages stay, and true in the second, where the
            // new template is opened.
            QCOMPARE(editor.parseTemplate(kContext, otherPath), round == 1);
        } else {
            testsupport::closeWindow(&editor, partPage, askedBy,
                    editor.findChildren<QDialogButtonBox *>().at(1)->button(QDialogButtonBox::Close));
        }
        QVERIFY(question.answered());
        // The error channel keeps its item as for Apply and Save.
        QCOMPARE(errorTexts().size(), 1);
        if (round == 0) {
            // The text says "Save again" and not "Apply and Save again", because here the user
            // answered a question instead of pressing that button.
            QCOMPARE(warning.seen,
                    (QStringList { QStringLiteral("Template Editor"),
                            QStringLiteral("Template file %1 was changed on disk since it was read: the edits of its "
                                           "page are not saved. Save again to write them over that change.")
                                    .arg(partPath) }));
            QCOMPARE(errorTexts().constFirst(), warning.seen.at(1));
            QVERIFY(editor.isVisible());
            QCOMPARE(finished.size(), 0);
            // Still the other program's bytes: the first Save must not write anything.
            QCOMPARE(testsupport::readAll(partPath), theirs);
            QCOMPARE(tabTitles(editor), (QStringList { "root.tmplt", "part.tmplt" }));
            QCOMPARE(partPage->toPlainText(), kPart + QStringLiteral("!"));
        } else {
            // Told once is enough: the second Save goes through without another box, and the error
            // count stays at 1.
            QCOMPARE(warning.seen, QStringList());
        }
    }
    // The edit replaced the foreign text, and the mark and the encoding are the same as at the
    // start.
    QCOMPARE(testsupport::readAll(partPath), markedText(kPart + QStringLiteral("!"), encoding));
    // Opening another template keeps the window and changes its pages, while the other ways close
    // it.
    if (askedBy == QLatin1String("open") || askedBy == QLatin1String("export")) {
        QCOMPARE(tabTitles(editor), QStringList { "other.tmplt" });
    } else {
        QVERIFY(!editor.isVisible());
        QCOMPARE(finished.size(), 1);
    }
}

void tst_TemplateEditor::destroyedWhileAsking_data()
{
    QTest::addColumn<QString>("whileShown"); // the box during which the editor goes

    // The last three values are button texts used to find the button that opens the dialog.
    // "question" and "refusal" match no button and are started with Escape.
    QTest::newRow("the closing question") << "question";
    QTest::newRow("the refusal after its Save") << "refusal";
    QTest::newRow("the file dialog of Save Template As") << "Save &Template As..";
    QTest::newRow("the file dialog of Open Template") << "&Open Template";
    QTest::newRow("the file dialog of the result's Save") << "Save";
}

// The window that opened the editor may go while a box of the editor waits for an answer: the
// box goes with it, and nothing is touched afterwards.
void tst_TemplateEditor::destroyedWhileAsking()
{
    QFETCH(QString, whileShown);

    auto owner = std::make_unique<QWidget>();
    writeText(m_dir->filePath(QStringLiteral("root.tmplt")), kRoot);
    writeText(m_dir->filePath(QStringLiteral("part.tmplt")), kPart);
    // A plain pointer, because the owner deletes the editor. Holding it in a unique_ptr would
    // delete it twice.
    auto editor = new TemplateEditor(m_dir->filePath(QStringLiteral("out.xml")), owner.get()); // owned by owner
    QVERIFY(editor->parseTemplate(kContext, m_dir->filePath(QStringLiteral("root.tmplt"))));
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    // Turns null when the editor is deleted, so it can be asked later, when the plain pointer must
    // no longer be used.
    const QPointer<TemplateEditor> alive(editor);
    QPlainTextEdit *partPage = page(*editor, 1);
    partPage->moveCursor(QTextCursor::End);
    QTest::keyClicks(partPage, QStringLiteral("!"));
    // The change on disk makes Save on the question run into a refusal, and gives the last check a
    // text that any late write would replace.
    QVERIFY(writeText(m_dir->filePath(QStringLiteral("part.tmplt")), QStringLiteral("<part>theirs</part>")));

    // Tied to the test object and not to the editor, because the editor is destroyed while this
    // function runs.
    testsupport::whenModalShown(
            this,
            [whileShown](QWidget *modal) {
                if (qobject_cast<QFileDialog *>(modal)) {
                    return true;
                }
                auto box = qobject_cast<QMessageBox *>(modal);
                // Every row but "question" waits for a warning, so in the "refusal" row the
                // question itself passes by and is answered with Save further down.
                return box
                        && box->icon()
                        == (whileShown == QLatin1String("question") ? QMessageBox::Question : QMessageBox::Warning);
            },
            [&owner](QWidget *) { owner.reset(); });
    if (whileShown == QLatin1String("Save")) {
        QTest::mouseClick(resultSaveButton(*editor), Qt::LeftButton);
    } else if (QPushButton *chooser = button(*editor, whileShown)) {
        // The click returns after the editor is gone, so the code it comes back to must not use
        // its members. The same goes for the keys below.
        QTest::mouseClick(chooser, Qt::LeftButton);
    } else if (whileShown == QLatin1String("refusal")) {
        // Answers the first box, which brings up the refusal. The refusal is the box during which
        // the owner is reset.
        testsupport::ModalAnswer<QMessageBox> question(
                [](QMessageBox *box) { QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton); });
        QTest::keyClick(partPage, Qt::Key_Escape);
        QVERIFY(question.answered());
    } else {
        QTest::keyClick(partPage, Qt::Key_Escape);
    }
    // From here on editor and partPage point to deleted objects; only owner, alive and the file
    // are looked at.
    QVERIFY(!owner);
    QVERIFY(!alive);
    QCOMPARE(readText(m_dir->filePath(QStringLiteral("part.tmplt"))), QStringLiteral("<part>theirs</part>"));
}

#include "tst_templateeditor.moc"
