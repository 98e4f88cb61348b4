/*
 * Drives a properties dialog through its real widgets and checks three things afterwards: the
 * entity's attributes, the commands recorded by the stack and what the editors show. Older style
 * tests use the fixture that init() builds; the others build a TypedDialog, whose six rows cover
 * the editor kinds. The usual path is to fill the entity, take a copy of its attributes, build and
 * show the dialog, send keys or clicks, press OK or Cancel, destroy the dialog and then count undo
 * entries. Editors are looked up by row name again after a commit, because the table may replace
 * them.
 */
#include "editorframe/attributedelegate.h"
#include "editorframe/propertiesdialog.h"
#include "editorframe/propertieslistmodel.h"
#include "editorframe/propertiesviewbase.h"
#include "entitycore/common.h"
#include "modalanswer.h"
#include "propertiestestsupport.h"
#include "scene/colorhandlereditor.h"
#include "testitems.h"
#include "timerbarrier.h"
#include "testhome.h"
#include "wheelevents.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include <algorithm>

#include <time.h>

using shared::PropertiesDialog;
using shared::PropertiesListModel;

namespace {

// A concrete dialog as an editor would build one: attributes tab, then the style tab.
class FunctionDialog : public PropertiesDialog
{
public:
    using PropertiesDialog::PropertiesDialog;

    // The tests expect this word in two places: the window title "Edit Function" and the undo text
    // "Edit Function - Alpha".
    QString objectTypeName() const override { return QStringLiteral("Function"); }

    // Runs after the constructor and must come before setValue() or editorOf(), which use the
    // model created here. When init() opens no macro, for example because the item is gone, it
    // stops early: the model stays null and no tab is added.
    void build()
    {
        // Goes first because commandMacro() is null until init() has run, and the model below is
        // constructed with the macro.
        init();
        if (!commandMacro()) {
            return;
        }
        model = new PropertiesListModel(commandMacro(), propertiesConfig(), this);
        // The tester is attached before the model receives its object, so the first filling of the
        // rows is watched too. As a child of the model it lives exactly as long as the model does,
        // through the dialog's destruction.
        if (testModel) {
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
        }
        model->setDataObject(dataObject());
        auto view = new shared::AttributesView(this);
        // Column 1 holds the values. The delegate is installed before the model is set, so that an
        // editor opened as soon as rows appear is already created by this delegate and not by the
        // view's default one.
        view->tableView()->setItemDelegateForColumn(1, new shared::AttributeDelegate(view));
        view->setModel(model);
        insertTab(view, QStringLiteral("Attributes"), 0);
        initStyleView();
        // Makes the attributes tab current whatever the two insertions left selected. Editors on a
        // hidden tab page are not visible and could not take the focus that the tests give them.
        setCurrentTabIndex(0);
    }

    // Searches by object name and returns null until the style tab exists. Callers use the result
    // without a check, so initStyleView() must have run, directly or through build().
    QDoubleSpinBox *penWidth() const { return findChild<QDoubleSpinBox *>(QStringLiteral("sbWidth")); }
    // Writes through the model and not through an editor, so it needs neither focus nor a shown
    // window. QVERIFY and QFAIL leave this function only: after a failure here the test is marked
    // as failed, but the calling code goes on.
    void setValue(const QString &name, const QVariant &value)
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (PropertiesListModel::tokenNameFromIndex(model->index(row, 1)) == name) {
                QVERIFY(model->setData(model->index(row, 1), value, PropertiesListModel::PropertyDataRole));
                return;
            }
        }
        QFAIL("no such row");
    }

    // The persistent editor of the row's value; null while the table opens its editors.
    QWidget *editorOf(const QString &name) const
    {
        // Takes the first table view found below the dialog, which is the one of the attributes
        // view. indexWidget() gives null for a cell without an open editor, so callers that follow
        // a commit poll this function.
        auto table = findChild<QTableView *>();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, 1);
            if (PropertiesListModel::tokenNameFromIndex(cell) == name) {
                return table->indexWidget(cell);
            }
        }
        return nullptr;
    }

    PropertiesListModel *model = nullptr; // child of the dialog
    // Read once, in build(): set it between construction and that call, or it has no effect.
    bool testModel = false; // a model tester watches the model from its start
};

const QString kPenWidth = shared::StyleAttribute::kPenWidth;

// One row of every editor kind: a number, a real number, a choice and a flag.
const QString kTypedDefinitions = QStringLiteral(R"(<Attrs version="1.0">
    <Attr name="name" label="Name"><Type><String validator="[a-zA-Z0-9_]+"/></Type><Scopes><Function/></Scopes></Attr>
    <Attr name="instance_of" label="Instance of">
        <Type><String validator="[a-zA-Z][a-zA-Z0-9_]*"/></Type><Scopes><Function/></Scopes>
    </Attr>
    <Attr name="count" label="Count"><Type><Integer/></Type><Scopes><Function/></Scopes></Attr>
    <Attr name="ratio" label="Ratio"><Type><Real/></Type><Scopes><Function/></Scopes></Attr>
    <Attr name="kind" label="Kind">
        <Type><Enumeration><Entry value="Cyclic"/><Entry value="Sporadic"/></Enumeration></Type>
        <Scopes><Function/></Scopes>
    </Attr>
    <Attr name="enabled" label="Enabled"><Type><Boolean/></Type><Scopes><Function/></Scopes></Attr>
</Attrs>)");

// kTypedDefinitions with every style setting the style tab has a control for.
QString styledDefinitions()
{
    // These definitions are marked invisible and have empty scopes, so they let the style tab work
    // without adding rows to the table. kTypedRows therefore describes the table for both sets of
    // definitions.
    QString styles;
    for (const QString &key :
            { shared::StyleAttribute::kPenWidth, shared::StyleAttribute::kPenColor, shared::StyleAttribute::kPenStyle,
                    shared::StyleAttribute::kBrushFillType, shared::StyleAttribute::kBrushColor0,
                    shared::StyleAttribute::kBrushColor1, shared::StyleAttribute::kTextColor,
                    shared::StyleAttribute::kTextAlignment, shared::StyleAttribute::kFontFamily,
                    shared::StyleAttribute::kFontPointSize, shared::StyleAttribute::kFontWeight }) {
        // The key replaces %1, so a key K becomes an Attr element with name="K". The new elements
        // are collected in one string and inserted together below.
        styles += QStringLiteral(
                R"(<Attr name="%1" type="property" visible="false"><Type><String/></Type><Scopes/></Attr>)")
                          .arg(key);
    }
    // The closing tag occurs once in the definitions, so the replacement puts the style elements
    // just before the end, after the six rows. It works on a copy because replace() changes the
    // string it is called on.
    return QString(kTypedDefinitions).replace(QStringLiteral("</Attrs>"), styles + QStringLiteral("</Attrs>"));
}

// The rows of kTypedDefinitions in table order.
const QStringList kTypedRows = { QStringLiteral("name"), QStringLiteral("instance_of"), QStringLiteral("count"),
    QStringLiteral("ratio"), QStringLiteral("kind"), QStringLiteral("enabled") };

// A function with a value for every row of kTypedDefinitions, in a dialog that is shown and active.
struct TypedDialog {
    // Members are initialised from top to bottom and destroyed from bottom to top. The item takes
    // the address of the function, and the dialog takes config, item and stack, so each must be
    // declared above its user. Moving the dialog up would leave it pointing at destroyed objects
    // while it closes.
    testsupport::TestConfig config { styledDefinitions() };
    testsupport::TestEntity function { testsupport::TestScopes::Function };
    testsupport::TestBox item { &function };
    testsupport::RecordingStack stack;
    // The state that Cancel has to bring back. The constructor fills it before the dialog exists;
    // a test that adds attributes to the function afterwards must take it again, or its final
    // comparison fails.
    QHash<QString, EntityAttribute> before;
    std::unique_ptr<FunctionDialog> dialog; // goes first

    // extraProperties: that many text properties more, "p0001" onwards, as a large table has.
    explicit TypedDialog(double ratio = 0.125, int extraProperties = 0)
    {
        using Type = EntityAttribute::Type;
        // One value for each row kind. They are chosen so that a change by an editor would show:
        // 1000 exceeds the default maximum of a spin box, 99, and 0.125 needs three decimals where
        // a double spin box has two by default.
        for (const EntityAttribute &attribute :
                { EntityAttribute(QStringLiteral("name"), QStringLiteral("Alpha"), Type::Attribute),
                        EntityAttribute(QStringLiteral("instance_of"), QStringLiteral("T"), Type::Attribute),
                        EntityAttribute(QStringLiteral("count"), 1000, Type::Attribute),
                        EntityAttribute(QStringLiteral("ratio"), ratio, Type::Attribute),
                        EntityAttribute(QStringLiteral("kind"), QStringLiteral("Cyclic"), Type::Attribute),
                        EntityAttribute(QStringLiteral("enabled"), true, Type::Attribute) }) {
            function.setEntityAttribute(attribute);
        }
        for (int i = 1; i <= extraProperties; ++i) {
            // Pads the number with zeros to four digits, so 2 becomes "p0002" and 1500 becomes
            // "p1500". With equal lengths, sorting by text and by number gives the same order up
            // to 9999, which lets a test name the row that follows another.
            function.setEntityProperty(QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("v"));
        }
        // Taken before the dialog is created, so nothing the dialog does can slip into the
        // reference state.
        before = function.entityAttributes();
        dialog = std::make_unique<FunctionDialog>(&config, &item, &stack);
        dialog->build();
    }

    // Shows the dialog and waits until its window is active, because a widget reports focus only
    // in an active window. It returns false when the wait runs out, so callers have to verify the
    // result before they send keys. The fixed size keeps the number of visible rows steady.
    bool open(const QSize &size = QSize(680, 480))
    {
        dialog->resize(size);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        return QTest::qWaitForWindowActive(dialog.get());
    }

    // Ask again after every commit instead of keeping the pointer: the table may have replaced the
    // editor, and the result is null while it has none for the row.
    QWidget *editor(const QString &name) const { return dialog->editorOf(name); }
    QTableView *table() const { return dialog->findChild<QTableView *>(); }
    QAbstractButton *button(QDialogButtonBox::StandardButton which) const
    {
        return dialog->findChild<QDialogButtonBox *>()->button(which);
    }
    // What the user sees in the row's editor.
    QString shown(const QString &name) const
    {
        // Tries the editor kinds one after another. A null widget passes through all the casts,
        // since qobject_cast accepts null, and ends as an empty string; that is why a polling
        // comparison can call this while the table is rebuilding its editors.
        QWidget *widget = editor(name);
        if (auto lineEdit = qobject_cast<QLineEdit *>(widget)) {
            return lineEdit->text();
        }
        // Uses the displayed text and not the value, so that rounding, clamping or input that is
        // typed but not yet committed becomes visible to the test.
        if (auto spinBox = qobject_cast<QAbstractSpinBox *>(widget)) {
            return spinBox->text();
        }
        if (auto comboBox = qobject_cast<QComboBox *>(widget)) {
            return comboBox->currentText();
        }
        if (auto checkBox = qobject_cast<QCheckBox *>(widget)) {
            return checkBox->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
        }
        return QString();
    }
};

// Saves a picture of the widget when a folder for pictures is given.
void savePicture(QWidget *widget, const QString &name)
{
    // With the variable unset or empty nothing is written and the tests run the same. When it
    // names a folder that cannot be written to, save() returns false and the verification fails.
    const QString folder = qEnvironmentVariable("VELMORA_TEST_PICTURES");
    if (!folder.isEmpty()) {
        QVERIFY(widget->grab().save(QDir(folder).filePath(name)));
    }
}

// Selects the editor's whole text and types over it (an empty text: deletes it).
void typeOver(QWidget *editor, const QString &text)
{
    // Waits for the focus before typing, because losing the focus later is what makes an editor
    // commit. On return the edit is still pending: nothing has been committed, and the caller
    // chooses how to end it.
    editor->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(editor->hasFocus());
    // With the whole text selected, the first character typed replaces it; without this the new
    // text would be added to the old.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // keyClicks() with an empty string sends no key at all, so deleting the selection takes a
    // Backspace of its own.
    if (text.isEmpty()) {
        QTest::keyClick(editor, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(editor, text);
    }
}

} // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which it calls around
// every test and every data row, and the slots ending in _data, which supply the rows for the test
// of the same name. A new test needs its declaration here, or it is never called.
class tst_PropertiesDialog : public QObject
{
    Q_OBJECT

    // Settings and data folders under a home of the test's own, also when it is run by hand.
    testsupport::TemporaryHome m_home;

private Q_SLOTS:
    void init();
    void cleanup();
    void form();
    void titlesAndTabs();
    void acceptKeepsOneStep();
    void cancelAfterStyleChange();
    void acceptWithoutChange();
    void modalRun();
    void itemGone();
    void styleWithoutMacro();
    void tabs();
    void valuesKeptWithoutEdit();
    void modelSignalsAgreeWithCounts_data();
    void modelSignalsAgreeWithCounts();
    void wheelPassChangesNothing_data();
    void wheelPassChangesNothing();
    void escapeRestoresStoredValue_data();
    void escapeRestoresStoredValue();
    void tabVisitsRowsInOrder_data();
    void tabVisitsRowsInOrder();
    void leavingAnEditor_data();
    void leavingAnEditor();
    void smallRealEdits_data();
    void smallRealEdits();
    void wideIntegerShownReadOnly();
    void deletedWhileEditing_data();
    void deletedWhileEditing();
    void clickFromEditToEdit_data();
    void clickFromEditToEdit();
    void clickAfterTypingActs_data();
    void clickAfterTypingActs();
    void keyboardCommitKeepsFocus_data();
    void keyboardCommitKeepsFocus();
    void choiceThatChangesRowsKeepsFocus_data();
    void choiceThatChangesRowsKeepsFocus();
    void tabIntoTableGoesToFirstEditor();
    void pastedNumbers_data();
    void pastedNumbers();
    void largeTableCancel_data();
    void largeTableCancel();

private:
    // Usable only between init() and cleanup(), while the fixture exists. Tests based on
    // TypedDialog have their own stack and must ask that one.
    QUndoStack *undoStack() const { return m_fixture->stack.undoStack(); }

    // Owns the function that m_item points to, so the fixture has to be created before the item
    // and released after it.
    std::unique_ptr<testsupport::PropertiesFixture> m_fixture;
    std::unique_ptr<testsupport::TestBox> m_item;
};

// Builds a fresh entity, stack and item before every test and data row, so that counts of commands
// and undo entries start from zero.
void tst_PropertiesDialog::init()
{
    m_fixture = std::make_unique<testsupport::PropertiesFixture>();
    m_item = std::make_unique<testsupport::TestBox>(&m_fixture->function);
}

void tst_PropertiesDialog::cleanup()
{
    // The item goes first because it was given the address of the fixture's function. itemGone()
    // has already released it by this point; resetting an empty pointer does nothing.
    m_item.reset();
    m_fixture.reset();
}

// Pins the state the constructor alone leaves, before init(): a placeholder title, no tabs and no
// macro, but stack, configuration and data object already in place.
void tst_PropertiesDialog::form()
{
    FunctionDialog dialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    QCOMPARE(dialog.objectName(), QStringLiteral("PropertiesDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(680, 480));
    auto tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QVERIFY(tabs);
    // A tab widget without pages reports -1 as its current index.
    QCOMPARE(tabs->currentIndex(), -1);
    QCOMPARE(dialog.getTabCount(), 0);
    QCOMPARE(dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->standardButtons(),
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(dialog.commandMacro(), nullptr);
    QCOMPARE(dialog.commandStack(), &m_fixture->stack);
    QCOMPARE(dialog.propertiesConfig(), &m_fixture->config);
    QVERIFY(dialog.propertiesDialogUi());
    QCOMPARE(dialog.dataObject(), &m_fixture->function);
}

// Checks what build() adds to the bare form: a title made from the object type, two tabs with the
// first one selected, and a macro that a repeated init() does not replace.
void tst_PropertiesDialog::titlesAndTabs()
{
    FunctionDialog dialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog.build();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Function"));
    QCOMPARE(dialog.getTabCount(), 2);
    auto tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Style"));
    QCOMPARE(tabs->currentIndex(), 0);
    // The definitions allow the pen width of this object.
    QVERIFY(dialog.penWidth()->isEnabled());

    // A second init keeps the macro.
    shared::cmd::CommandsStackBase::Macro *macro = dialog.commandMacro();
    dialog.init();
    QCOMPARE(dialog.commandMacro(), macro);
}

// One value and one style change, accepted: one undo entry bearing the macro's title.
void tst_PropertiesDialog::acceptKeepsOneStep()
{
    // Held by a pointer so that the dialog can be destroyed before the undo stack is examined; the
    // same pattern recurs in the tests below.
    auto dialog = std::make_unique<FunctionDialog>(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog->build();
    // The new width is computed from the one shown, so the test needs no knowledge of the default
    // and the value is sure to differ.
    const double width = dialog->penWidth()->value();
    dialog->setValue(QStringLiteral("Aprop"), QStringLiteral("changed"));
    dialog->penWidth()->setValue(width + 3);
    // Both commands are recorded while the dialog is still open. Edits act on the object at once,
    // and OK decides only whether they stay.
    QCOMPARE(m_fixture->stack.pushed,
            (QStringList { QStringLiteral("Change Attribute(s)"), QStringLiteral("Entity style configuration") }));
    QCOMPARE(m_fixture->function.entityAttributeValue(kPenWidth).toDouble(), width + 3);

    dialog->show();
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    dialog.reset();

    // Two commands were pushed, but they belong to one macro, so the user gets a single entry to
    // undo.
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->undoText(), QStringLiteral("Edit Function - Alpha"));
    undoStack()->undo();
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("Aprop")).toString(), QStringLiteral("a"));
    // The pen width had no stored attribute before the test. Undo has to remove the attribute
    // altogether, not leave it behind holding the default width.
    QVERIFY(!m_fixture->function.entityAttribute(kPenWidth).isValid());
}

// Counterpart of the test above: the changes reach the object while the dialog is open, and Cancel
// has to take back all of them.
void tst_PropertiesDialog::cancelAfterStyleChange()
{
    const QHash<QString, EntityAttribute> before = m_fixture->function.entityAttributes();
    auto dialog = std::make_unique<FunctionDialog>(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog->build();
    dialog->penWidth()->setValue(dialog->penWidth()->value() + 2);
    // Starts from the value the first change left, so a width w goes to w + 2 and then w + 4.
    // Cancel must return to the state before the first step, not merely undo the last one.
    dialog->penWidth()->setValue(dialog->penWidth()->value() + 2);
    // Shows that there is something to take back; without it the final comparison would also
    // succeed if the style changes never reached the object.
    QVERIFY(m_fixture->function.entityAttribute(kPenWidth).isValid());

    dialog->show();
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    dialog.reset();

    QCOMPARE(m_fixture->function.entityAttributes(), before);
    QCOMPARE(undoStack()->count(), 0);
    // A count of zero alone would not be enough to describe a discarded macro: it must not be
    // offered for redo either.
    QVERIFY(!undoStack()->canRedo());
}

// Accepting a macro that holds no commands must not leave an empty step, which a user would undo
// without seeing any effect.
void tst_PropertiesDialog::acceptWithoutChange()
{
    auto dialog = std::make_unique<FunctionDialog>(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog->build();
    dialog->done(QDialog::Accepted);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    dialog.reset();
    QCOMPARE(undoStack()->count(), 0);
}

// As an editor runs it: modal, then deleted.
void tst_PropertiesDialog::modalRun()
{
    auto dialog = new FunctionDialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    dialog->build();
    // The answer is arranged before exec(), which does not return until the dialog is closed. The
    // first function picks out this very dialog, which is what makes the cast in the second one
    // valid.
    testsupport::whenModalShown(
            dialog, [dialog](QWidget *modal) { return modal == dialog; },
            [](QWidget *modal) {
                auto shown = static_cast<FunctionDialog *>(modal);
                shown->setValue(QStringLiteral("period"), QStringLiteral("250"));
                shown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    // The dialog is destroyed before the undo stack is read, as an editor would do after a modal
    // run.
    delete dialog;
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(m_fixture->function.entityAttributeValue(QStringLiteral("period")).toString(), QStringLiteral("250"));
}

// The item disappears between the construction of the dialog and init(), while the function itself
// lives on in the fixture. From then on the dialog has no data object and every further step must
// do nothing instead of using the old item.
void tst_PropertiesDialog::itemGone()
{
    FunctionDialog dialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    m_item.reset();
    QCOMPARE(dialog.dataObject(), nullptr);
    // Without an object there is nothing to name and nothing to change, so the placeholder title
    // stays and no macro is opened. initStyleView() below adds no tab for the same reason.
    dialog.init();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.commandMacro(), nullptr);
    dialog.initStyleView();
    QCOMPARE(dialog.getTabCount(), 0);

    dialog.show();
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    // Pressing OK still ends as rejected, so the caller is not told that edits were accepted when
    // there was no object to edit.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// Without a macro a style change goes straight onto the stack; once the stack is gone, nowhere.
void tst_PropertiesDialog::styleWithoutMacro()
{
    // A stack of the test's own, because it is destroyed halfway through while the fixture's must
    // last until cleanup().
    auto stack = std::make_unique<testsupport::RecordingStack>();
    FunctionDialog dialog(&m_fixture->config, m_item.get(), stack.get());
    // Called without init(), which is the way to get a style tab on a dialog that has no macro.
    dialog.initStyleView();
    QDoubleSpinBox *width = dialog.penWidth();
    width->setValue(width->value() + 1);
    QCOMPARE(stack->pushed, QStringList { QStringLiteral("Entity style configuration") });
    QCOMPARE(stack->undoStack()->count(), 1);
    // The width after the first change is the reference: the second change happens without a stack
    // and must leave exactly this value in the object.
    const QVariant stored = m_fixture->function.entityAttributeValue(kPenWidth);

    stack.reset();
    // The dialog must notice that the stack was destroyed and give null, not the old address.
    QCOMPARE(dialog.commandStack(), nullptr);
    width->setValue(width->value() + 1);
    QCOMPARE(m_fixture->function.entityAttributeValue(kPenWidth), stored);
}

void tst_PropertiesDialog::tabs()
{
    FunctionDialog dialog(&m_fixture->config, m_item.get(), &m_fixture->stack);
    // The pages are declared after the dialog and therefore destroyed before it, each leaving its
    // parent on the way. In the opposite order the dialog would try to delete children that live
    // on the call stack.
    QWidget first;
    QWidget second;
    QWidget stranger;
    dialog.insertTab(&first, QStringLiteral("First"), 0);
    // Inserted at position 0 as well, so "Second" moves in front and "First" ends up at position
    // 1. The index checks below rely on that order.
    dialog.insertTab(&second, QStringLiteral("Second"), 0);
    QCOMPARE(dialog.getTabCount(), 2);
    auto tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->widget(0), &second);

    // A widget that is not one of the pages is ignored and the tab count stays at two.
    dialog.removeTab(&stranger);
    QCOMPARE(dialog.getTabCount(), 2);
    dialog.setCurrentTabIndex(1);
    QCOMPARE(tabs->currentWidget(), &first);
    dialog.removeTab(&second);
    QCOMPARE(dialog.getTabCount(), 1);
    dialog.removeTab(&first);
}

// Visiting every editor of the table and leaving it changes nothing: the editors show the values
// as stored (no clamping to a default range, no rounding, no first entry for an unknown choice).
void tst_PropertiesDialog::valuesKeptWithoutEdit()
{
    // Uses the plain definitions without style settings and gives no value for "instance_of",
    // unlike TypedDialog.
    testsupport::TestConfig config(kTypedDefinitions);
    testsupport::TestEntity function { testsupport::TestScopes::Function };
    using Type = EntityAttribute::Type;
    // Each value is one that a careless editor would alter: 1000 is above the default spin box
    // maximum of 99, 0.125 would be rounded at two decimals, and "Weekly" is not among the entries
    // "Cyclic" and "Sporadic".
    for (const EntityAttribute &attribute :
            { EntityAttribute(QStringLiteral("name"), QStringLiteral("Alpha"), Type::Attribute),
                    EntityAttribute(QStringLiteral("count"), 1000, Type::Attribute),
                    EntityAttribute(QStringLiteral("ratio"), 0.125, Type::Attribute),
                    EntityAttribute(QStringLiteral("kind"), QStringLiteral("Weekly"), Type::Attribute),
                    EntityAttribute(QStringLiteral("enabled"), true, Type::Attribute) }) {
        function.setEntityAttribute(attribute);
    }
    const QHash<QString, EntityAttribute> before = function.entityAttributes();
    testsupport::TestBox item(&function);
    testsupport::RecordingStack stack;

    auto dialog = std::make_unique<FunctionDialog>(&config, &item, &stack);
    dialog->build();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    auto table = dialog->findChild<QTableView *>();
    const auto editorOf = [&](const QString &name) -> QWidget * {
        for (int row = 0; row < dialog->model->rowCount(); ++row) {
            const QModelIndex cell = dialog->model->index(row, 1);
            if (PropertiesListModel::tokenNameFromIndex(cell) == name) {
                return table->indexWidget(cell);
            }
        }
        return nullptr;
    };

    // The casts also check the kind of editor each row gets; a row with another kind gives null
    // and fails the verification below.
    auto count = qobject_cast<QSpinBox *>(editorOf(QStringLiteral("count")));
    auto ratio = qobject_cast<QDoubleSpinBox *>(editorOf(QStringLiteral("ratio")));
    auto kind = qobject_cast<QComboBox *>(editorOf(QStringLiteral("kind")));
    auto enabled = qobject_cast<QCheckBox *>(editorOf(QStringLiteral("enabled")));
    QVERIFY(count && ratio && kind && enabled);
    QCOMPARE(count->text(), QStringLiteral("1000"));
    QCOMPARE(ratio->text(), QStringLiteral("0.125"));
    QCOMPARE(kind->currentText(), QStringLiteral("Weekly"));
    QVERIFY(enabled->isChecked());

    const QString folder = qEnvironmentVariable("VELMORA_TEST_PICTURES");
    if (!folder.isEmpty()) {
        QVERIFY(dialog->grab().save(QDir(folder).filePath(QStringLiteral("property-dialog.png"))));
    }

    QWidget *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    // OK comes last so that the last table editor loses the focus as well. An editor would commit
    // at that moment, and the empty list of commands after the loop shows that none did.
    for (QWidget *editor : { editorOf(QStringLiteral("name")), static_cast<QWidget *>(count),
                 static_cast<QWidget *>(ratio), static_cast<QWidget *>(kind), static_cast<QWidget *>(enabled), ok }) {
        editor->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(editor->hasFocus());
    }
    QCOMPARE(stack.pushed, QStringList());

    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    dialog.reset();
    // Accepting after a mere visit must leave the whole set of attributes equal to the copy,
    // including "Weekly" and the value missing for "instance_of".
    QCOMPARE(function.entityAttributes(), before);
    QCOMPARE(stack.undoStack()->count(), 0);
}

void tst_PropertiesDialog::modelSignalsAgreeWithCounts_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("accepted") << int(QDialogButtonBox::Ok);
    QTest::newRow("cancelled") << int(QDialogButtonBox::Cancel);
}

// A model tester that stops the process on the first disagreement watches the table from its
// start through every kind of change the dialog makes, and its end.
void tst_PropertiesDialog::modelSignalsAgreeWithCounts()
{
    QFETCH(int, ending);

    auto dialog = std::make_unique<FunctionDialog>(&m_fixture->config, m_item.get(), &m_fixture->stack);
    // Has to be set before build(), which reads it when it creates the model.
    dialog->testModel = true;
    dialog->build();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    PropertiesListModel *model = dialog->model;
    // Finds a row by its name column, and gives -1 for a name that is not in the table. Rows are
    // looked up afresh for each step, since inserting, removing and moving shift the numbers.
    const auto rowOf = [model](const QString &name) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (PropertiesListModel::tokenNameFromIndex(model->index(row, 0)) == name) {
                return row;
            }
        }
        return -1;
    };

    dialog->setValue(QStringLiteral("Aprop"), QStringLiteral("changed"));
    QVERIFY(model->createProperty(QStringLiteral("fresh")));
    QVERIFY(rowOf(QStringLiteral("fresh")) >= 0);
    // Writing to column 0 renames the property: the row called "fresh" is gone afterwards, and
    // "renamed" takes its value in the step after that.
    QVERIFY(model->setData(model->index(rowOf(QStringLiteral("fresh")), 0), QStringLiteral("renamed")));
    QCOMPARE(rowOf(QStringLiteral("fresh")), -1);
    dialog->setValue(QStringLiteral("renamed"), QStringLiteral("value"));
    QVERIFY(model->removeProperty(model->index(rowOf(QStringLiteral("bprop")), 0)));
    const int cprop = rowOf(QStringLiteral("Cprop"));
    // Moves a single row up by one place. If "Cprop" stands in row 3, it is inserted before row 2
    // and becomes row 2 itself.
    QVERIFY(model->moveRows(QModelIndex(), cprop, 1, QModelIndex(), cprop - 1));
    QCOMPARE(rowOf(QStringLiteral("Cprop")), cprop - 1);
    // Refused and plain item-data changes.
    QVERIFY(!model->setData(model->index(rowOf(QStringLiteral("period")), 1), QStringLiteral("12a"),
            PropertiesListModel::PropertyDataRole));
    // A role other than the property's own data is accepted as well. It goes through setData()
    // too, so the tester also watches the signal for this kind of change.
    QVERIFY(model->setData(model->index(0, 1), QStringLiteral("tip"), Qt::ToolTipRole));
    QCOMPARE(model->flags(QModelIndex()) & (Qt::ItemIsEditable | Qt::ItemIsEnabled), Qt::ItemFlags());

    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::StandardButton(ending))->click();
    // The tester is still attached here, so it also sees what the model does while the dialog
    // ends.
    dialog.reset();
    // However many changes were made above, OK leaves one undo entry and Cancel none.
    QCOMPARE(undoStack()->count(), ending == QDialogButtonBox::Ok ? 1 : 0);
}

void tst_PropertiesDialog::wheelPassChangesNothing_data()
{
    QTest::addColumn<bool>("styleTab");
    QTest::newRow("attributes table") << false;
    QTest::newRow("style tab") << true;
}

// The wheel turned over every editor, none of which has the focus, edits nothing: the table
// scrolls instead, and OK keeps the object as it was.
void tst_PropertiesDialog::wheelPassChangesNothing()
{
    QFETCH(bool, styleTab);

    TypedDialog fixture;
    // Enough rows for the table to scroll.
    for (int i = 1; i <= 20; ++i) {
        // Added straight to the function after the dialog was built but before it is shown. The
        // names run from "note01" to "note20" and the values are integers, which gives the wheel
        // more number editors to pass over.
        fixture.function.setEntityProperty(QStringLiteral("note%1").arg(i, 2, 10, QLatin1Char('0')), i);
    }
    // Taken again because the twenty properties above were added after the fixture made its copy.
    fixture.before = fixture.function.entityAttributes();
    QVERIFY(fixture.open());
    // "note20" is the last property added; once it has an editor, the table has caught up with the
    // object.
    QTRY_VERIFY(fixture.editor(QStringLiteral("note20")));
    // The editors have settled (their texts shown without a selection).
    QVERIFY(testsupport::passTimerBarrier());
    QAbstractButton *ok = fixture.button(QDialogButtonBox::Ok);
    // Parks the focus outside the table. The check after the wheel loop that OK still has it shows
    // that turning the wheel did not pull the focus into an editor.
    ok->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(ok->hasFocus());
    QStringList rows;
    for (int row = 0; row < fixture.dialog->model->rowCount(); ++row) {
        rows << PropertiesListModel::tokenNameFromIndex(fixture.dialog->model->index(row, 1));
    }
    QCOMPARE(rows.size(), kTypedRows.size() + 20);

    QList<QWidget *> editors;
    if (styleTab) {
        // The tab must be current before the controls are collected, since a control on a hidden
        // page is not visible and would be filtered out below.
        fixture.dialog->setCurrentTabIndex(1);
        for (QWidget *control : fixture.dialog->findChild<shared::ColorHandlerEditor *>()->findChildren<QWidget *>()) {
            if ((qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSpinBox *>(control))
                    && control->isVisible()) {
                editors << control;
            }
        }
        // Guards against an empty or nearly empty list, with which the wheel loop would succeed
        // without testing anything.
        QVERIFY(editors.size() >= 5);
    } else {
        QScrollBar *scrollBar = fixture.table()->verticalScrollBar();
        QVERIFY(scrollBar->maximum() > 0);
        QCOMPARE(scrollBar->value(), 0);
        // One notch of an ordinary wheel is 120, negative for turning down. The editor lies under
        // the pointer but has no focus, so the event has to reach the table and scroll it.
        testsupport::turnWheel(fixture.editor(QStringLiteral("name")), -120);
        QVERIFY(scrollBar->value() > 0);
        for (const QString &name : qAsConst(rows)) {
            editors << fixture.editor(name);
        }
    }

    QStringList shownBefore;
    for (const QString &name : qAsConst(rows)) {
        shownBefore << fixture.shown(name);
    }
    for (QWidget *editor : qAsConst(editors)) {
        QVERIFY(editor);
        if (!styleTab) {
            // Brings the row into view before the wheel turns over it. An index widget is a child
            // of the viewport, so its geometry can be handed to indexAt() unchanged.
            fixture.table()->scrollTo(fixture.table()->indexAt(editor->geometry().center()));
        }
        // Turns both ways, because a value at one end of its range could move in one direction
        // only. The sum is two notches down, not zero, so changes in opposite directions cannot
        // cancel each other unnoticed.
        for (int delta : { -120, -120, 120, -120 }) {
            testsupport::turnWheel(editor, delta);
        }
    }
    QVERIFY(ok->hasFocus());
    QCOMPARE(fixture.stack.pushed, QStringList());
    QStringList shownAfter;
    for (const QString &name : qAsConst(rows)) {
        shownAfter << fixture.shown(name);
    }
    QCOMPARE(shownAfter, shownBefore);
    fixture.dialog->setCurrentTabIndex(0);
    savePicture(fixture.dialog.get(), QStringLiteral("property-dialog-after-wheel-%1.png").arg(int(styleTab)));

    // An editor with the focus still takes the wheel.
    auto count = qobject_cast<QSpinBox *>(fixture.editor(QStringLiteral("count")));
    fixture.table()->scrollTo(fixture.table()->indexAt(count->geometry().center()));
    count->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(count->hasFocus());
    // One notch up with the focus in the editor adds one step, 1000 to 1001. The commit follows
    // when the focus moves to OK.
    testsupport::turnWheel(count, 120);
    QCOMPARE(count->value(), 1001);

    ok->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(ok->hasFocus());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(fixture.dialog->result(), int(QDialog::Accepted));
    fixture.dialog.reset();
    QCOMPARE(fixture.stack.pushed, QStringList { QStringLiteral("Change Attribute(s)") });
    QCOMPARE(fixture.function.entityAttributeValue(QStringLiteral("count")).toInt(), 1001);
    // Puts the one intended change back by hand; equality with the copy then shows that nothing
    // but "count" had changed.
    fixture.function.setEntityAttribute(QStringLiteral("count"), 1000);
    QCOMPARE(fixture.function.entityAttributes(), fixture.before);
}

void tst_PropertiesDialog::escapeRestoresStoredValue_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("text") << QStringLiteral("name") << QStringLiteral("Beta") << QStringLiteral("Alpha");
    // The validator of "instance_of" demands a letter at the start, so an empty text does not
    // satisfy it. The empty value makes typeOver() delete the text.
    QTest::newRow("text the validator refuses") << QStringLiteral("instance_of") << QString() << QStringLiteral("T");
    QTest::newRow("number") << QStringLiteral("count") << QStringLiteral("42") << QStringLiteral("1000");
    QTest::newRow("real") << QStringLiteral("ratio") << QStringLiteral("2.5") << QStringLiteral("0.125");
}

// Escape shows the stored value again, and neither the focus going elsewhere nor OK commits what
// was typed.
void tst_PropertiesDialog::escapeRestoresStoredValue()
{
    // Runs for an editor of text, refused text, an integer and a real, since each kind has to give
    // up its pending input.
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    TypedDialog fixture;
    QVERIFY(fixture.open());
    QWidget *editor = fixture.editor(row);
    typeOver(editor, typed);
    QCOMPARE(fixture.shown(row), typed);

    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(fixture.shown(row), stored);
    // Escape normally rejects a QDialog. While an edit is pending it must be used up by the
    // editor, so the dialog has to be still open.
    QVERIFY(fixture.dialog->isVisible());

    QAbstractButton *ok = fixture.button(QDialogButtonBox::Ok);
    // Moving the focus away is the moment at which a pending edit would be committed; after Escape
    // there must be nothing left to commit.
    ok->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(ok->hasFocus());
    QCOMPARE(fixture.shown(row), stored);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(fixture.dialog->result(), int(QDialog::Accepted));
    fixture.dialog.reset();
    QCOMPARE(fixture.stack.pushed, QStringList());
    QCOMPARE(fixture.function.entityAttributes(), fixture.before);
}

void tst_PropertiesDialog::tabVisitsRowsInOrder_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("Tab") << true;
    QTest::newRow("Shift+Tab") << false;
}

// Tab and Shift+Tab go from each value editor to the next or previous one in row order, then out
// of the table; passing through commits nothing.
void tst_PropertiesDialog::tabVisitsRowsInOrder()
{
    QFETCH(bool, forward);

    TypedDialog fixture;
    QVERIFY(fixture.open());
    QStringList order = kTypedRows;
    if (!forward) {
        // Going backwards visits the same rows from last to first, so one loop serves both
        // directions.
        std::reverse(order.begin(), order.end());
    }
    QWidget *first = fixture.editor(order.first());
    first->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(first->hasFocus());

    // Runs one step further than the number of steps between rows: with six rows, keys 1 to 5
    // reach the next editor and key 6 leaves the table.
    for (int i = 1; i <= order.size(); ++i) {
        QWidget *focused = QApplication::focusWidget();
        if (forward) {
            QTest::keyClick(focused, Qt::Key_Tab);
        } else {
            // Qt reports Shift+Tab as a key of its own, Backtab, together with the Shift modifier;
            // a Tab key with Shift would not be the same event.
            QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
        }
        if (i < order.size()) {
            QTRY_VERIFY2(fixture.editor(order.at(i))->hasFocus(), qPrintable(order.at(i)));
        } else {
            QTRY_VERIFY(QApplication::focusWidget() && !fixture.table()->isAncestorOf(QApplication::focusWidget()));
            QVERIFY(QApplication::focusWidget() != fixture.table());
        }
    }
    QCOMPARE(fixture.stack.pushed, QStringList());
}

void tst_PropertiesDialog::leavingAnEditor_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    // Together the columns describe one departure: the row edited, the text typed, how the editor
    // is left, where the focus lands and whether a command results. "shownAfter" serves twice, as
    // the text in the editor and as the value stored in the object.
    QTest::addColumn<int>("key"); // none: the focus is moved to the table
    QTest::addColumn<QString>("focusedRow"); // empty: none of the table
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<bool>("committed");

    const int none = 0;
    QTest::newRow("Tab after an edit") << QStringLiteral("count") << QStringLiteral("42") << int(Qt::Key_Tab)
                                       << QStringLiteral("ratio") << QStringLiteral("42") << true;
    QTest::newRow("Shift+Tab after an edit") << QStringLiteral("count") << QStringLiteral("42") << int(Qt::Key_Backtab)
                                             << QStringLiteral("instance_of") << QStringLiteral("42") << true;
    QTest::newRow("Tab after text edit") << QStringLiteral("name") << QStringLiteral("Beta") << int(Qt::Key_Tab)
                                         << QStringLiteral("instance_of") << QStringLiteral("Beta") << true;
    QTest::newRow("Tab from refused text") << QStringLiteral("instance_of") << QString() << int(Qt::Key_Tab)
                                           << QStringLiteral("count") << QStringLiteral("T") << false;
    QTest::newRow("Shift+Tab from refused text") << QStringLiteral("instance_of") << QString() << int(Qt::Key_Backtab)
                                                 << QStringLiteral("name") << QStringLiteral("T") << false;
    QTest::newRow("focus leaving refused text")
            << QStringLiteral("instance_of") << QString() << none << QString() << QStringLiteral("T") << false;
    // Return has no neighbouring row to go to, so the test asks only that the editor loses the
    // focus and shows "T" again.
    QTest::newRow("Return on refused text") << QStringLiteral("instance_of") << QString() << int(Qt::Key_Return)
                                            << QString() << QStringLiteral("T") << false;
}

// Leaving an editor commits an acceptable edit; text the validator refuses lets the focus go
// and is replaced by the stored value, without a commit.
void tst_PropertiesDialog::leavingAnEditor()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, focusedRow);
    QFETCH(QString, shownAfter);
    QFETCH(bool, committed);

    TypedDialog fixture;
    QVERIFY(fixture.open());
    QWidget *editor = fixture.editor(row);
    typeOver(editor, typed);
    QCOMPARE(fixture.shown(row), typed);

    // Three ways to leave: Backtab needs its Shift modifier, other keys are sent plainly, and 0
    // moves the focus to the table itself without a key.
    if (key == Qt::Key_Backtab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (key != 0) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    } else {
        fixture.table()->setFocus(Qt::MouseFocusReason);
    }
    if (!focusedRow.isEmpty()) {
        // The target editor is fetched at each attempt, since a commit may make the table replace
        // its editors before the focus settles.
        QTRY_VERIFY(fixture.editor(focusedRow) && fixture.editor(focusedRow)->hasFocus());
    } else {
        QTRY_VERIFY(!editor->hasFocus());
    }
    QTRY_COMPARE(fixture.shown(row), shownAfter);
    // A refused text must record no command at all, not a command that writes the old value back.
    QCOMPARE(fixture.stack.pushed, committed ? QStringList { QStringLiteral("Change Attribute(s)") } : QStringList());
    QCOMPARE(fixture.function.entityAttributeValue(row).toString(), shownAfter);
}

void tst_PropertiesDialog::smallRealEdits_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("typed"); // empty: the focus only passes
    QTest::addColumn<double>("expected");

    // The two numbers differ by 1e-13, which qFuzzyCompare() treats as equal. A fuzzy test for
    // "has it changed" would lose this edit.
    QTest::newRow("1 to 1.0000000000001") << 1.0 << QStringLiteral("1.0000000000001") << 1.0000000000001;
    // These are neighbouring double values, the smallest change possible at 0.1. The typed text
    // needs all 17 digits to tell them apart.
    QTest::newRow("0.1 to 0.10000000000000002") << 0.1 << QStringLiteral("0.10000000000000002") << 0.10000000000000002;
    QTest::newRow("focus pass over 0.1") << 0.1 << QString() << 0.1;
    // Shown with a limited number of decimals, this value would read as 0. Passing over the editor
    // must not store that 0.
    QTest::newRow("focus pass over 1e-300") << 1e-300 << QString() << 1e-300;
}

// A real edited by the least step is a change, committed as typed and undone by Cancel; a focus
// pass over a real commits nothing.
void tst_PropertiesDialog::smallRealEdits()
{
    QFETCH(double, stored);
    QFETCH(QString, typed);
    QFETCH(double, expected);

    TypedDialog fixture(stored);
    QVERIFY(fixture.open());
    QWidget *editor = fixture.editor(QStringLiteral("ratio"));
    if (typed.isEmpty()) {
        // No typing in this case: the editor gets the focus and passes it on with the same Tab key
        // that ends the other rows.
        editor->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(editor->hasFocus());
    } else {
        typeOver(editor, typed);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(fixture.editor(QStringLiteral("kind")) && fixture.editor(QStringLiteral("kind"))->hasFocus());

    QCOMPARE(fixture.stack.pushed,
            typed.isEmpty() ? QStringList() : QStringList { QStringLiteral("Change Attribute(s)") });
    // Compared with == on purpose. QCOMPARE is fuzzy for doubles and would accept 1.0 where
    // 1.0000000000001 is expected.
    QVERIFY(fixture.function.entityAttributeValue(QStringLiteral("ratio")).toDouble() == expected);

    QTest::mouseClick(fixture.button(QDialogButtonBox::Cancel), Qt::LeftButton);
    fixture.dialog.reset();
    // Exact again: Cancel has to restore the very same double, not one close to it.
    QVERIFY(fixture.function.entityAttributeValue(QStringLiteral("ratio")).toDouble() == stored);
}

// A stored 64-bit integer is shown as its text in an editor that takes no typing.
void tst_PropertiesDialog::wideIntegerShownReadOnly()
{
    TypedDialog fixture;
    // 2 to the power of 40 is 1099511627776, far above 2147483647, the largest value a QSpinBox
    // can hold. A number editor would have to cut it down, so the row is expected to have a line
    // edit.
    fixture.function.setEntityAttribute(QStringLiteral("count"), QVariant(qlonglong(1) << 40));
    QVERIFY(fixture.open());
    QTRY_VERIFY(fixture.editor(QStringLiteral("count")));
    auto lineEdit = qobject_cast<QLineEdit *>(fixture.editor(QStringLiteral("count")));
    QVERIFY(lineEdit);
    QVERIFY(lineEdit->isReadOnly());
    QCOMPARE(lineEdit->text(), QStringLiteral("1099511627776"));

    lineEdit->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(lineEdit->hasFocus());
    // A read-only line edit ignores typed characters but still takes the focus, so Tab must lead
    // on to the next row as usual.
    QTest::keyClicks(lineEdit, QStringLiteral("12"));
    QTest::keyClick(lineEdit, Qt::Key_Tab);
    QTRY_VERIFY(fixture.editor(QStringLiteral("ratio"))->hasFocus());
    QCOMPARE(lineEdit->text(), QStringLiteral("1099511627776"));
    QCOMPARE(fixture.stack.pushed, QStringList());
    QCOMPARE(fixture.function.entityAttributeValue(QStringLiteral("count")), QVariant(qlonglong(1) << 40));
}

void tst_PropertiesDialog::deletedWhileEditing_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("modal");

    QTest::newRow("text") << QStringLiteral("name") << QStringLiteral("Beta") << false;
    // "note" has no entry in the definitions; it exists merely as a property that the test adds to
    // the function.
    QTest::newRow("text without definition") << QStringLiteral("note") << QStringLiteral("typed") << false;
    QTest::newRow("number") << QStringLiteral("count") << QStringLiteral("42") << false;
    QTest::newRow("real") << QStringLiteral("ratio") << QStringLiteral("2.5") << false;
    QTest::newRow("text, in its modal run") << QStringLiteral("note") << QStringLiteral("typed") << true;
}

// A dialog deleted while shown, an edit typed but not yet committed, was neither accepted nor
// cancelled: the edit is dropped with everything else the dialog changed.
void tst_PropertiesDialog::deletedWhileEditing()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(bool, modal);

    TypedDialog fixture;
    fixture.function.setEntityProperty(QStringLiteral("note"), QStringLiteral("n"));
    fixture.before = fixture.function.entityAttributes();
    QVERIFY(fixture.open());
    // A style change that is already committed goes along with the typed edit, so the deletion has
    // to revert one change and drop another that never reached the object.
    fixture.dialog->penWidth()->setValue(fixture.dialog->penWidth()->value() + 2);
    QVERIFY(fixture.function.entityAttribute(kPenWidth).isValid());
    // The table shows the object anew after the change.
    QTRY_VERIFY(fixture.editor(row));
    if (modal) {
        // The dialog was shown without being modal, so it is hidden first and exec() shows it
        // again as a modal one.
        fixture.dialog->hide();
        // Ownership leaves the fixture because the answer below deletes the dialog itself; the
        // fixture would otherwise delete it a second time. The QPointer turns null at that moment,
        // which is checked after exec().
        QPointer<FunctionDialog> dialog = fixture.dialog.release();
        testsupport::whenModalShown(
                dialog, [dialog](QWidget *shown) { return shown == dialog; },
                [row, typed](QWidget *shown) {
                    auto functionDialog = static_cast<FunctionDialog *>(shown);
                    QApplication::setActiveWindow(functionDialog);
                    typeOver(functionDialog->editorOf(row), typed);
                    // Deletes the dialog from inside its own event loop, with the edit still
                    // pending. exec() must return all the same.
                    delete functionDialog;
                });
        dialog->exec();
        QVERIFY(!dialog);
    } else {
        typeOver(fixture.editor(row), typed);
        QCOMPARE(fixture.shown(row), typed);
        // Destroys the dialog while it is visible and the editor still has the focus, without OK,
        // Cancel or a focus change before it.
        fixture.dialog.reset();
    }
    QCOMPARE(fixture.function.entityAttributes(), fixture.before);
    QCOMPARE(fixture.stack.undoStack()->count(), 0);
    QVERIFY(!fixture.stack.undoStack()->canRedo());
}

void tst_PropertiesDialog::clickFromEditToEdit_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstTyped");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondTyped");

    QTest::newRow("number, then real below")
            << QStringLiteral("count") << QStringLiteral("42") << QStringLiteral("ratio") << QStringLiteral("2.5");
    QTest::newRow("real, then number above")
            << QStringLiteral("ratio") << QStringLiteral("2.5") << QStringLiteral("count") << QStringLiteral("42");
    QTest::newRow("text, then text below")
            << QStringLiteral("name") << QStringLiteral("Beta") << QStringLiteral("instance_of") << QStringLiteral("U");
}

// Typing into one editor, then clicking into another and typing there: each edit reaches its
// own row, and nothing else changes.
void tst_PropertiesDialog::clickFromEditToEdit()
{
    QFETCH(QString, first);
    QFETCH(QString, firstTyped);
    QFETCH(QString, second);
    QFETCH(QString, secondTyped);

    TypedDialog fixture;
    QVERIFY(fixture.open());
    QVERIFY(testsupport::passTimerBarrier());
    typeOver(fixture.editor(first), firstTyped);

    QWidget *target = fixture.editor(second);
    // The test sends the click straight to a widget, so it must find the one that a real click
    // would hit: a spin box has a line edit inside it. A plain line edit has no child at its
    // centre and gets the click itself.
    QWidget *clicked = target->childAt(target->rect().center());
    QTest::mouseClick(
            clicked ? clicked : target, Qt::LeftButton, Qt::NoModifier, (clicked ? clicked : target)->rect().center());
    // The editor clicked into has the focus once the table has shown the first edit.
    QTRY_VERIFY(fixture.editor(second)
            && (fixture.editor(second)->hasFocus()
                    || fixture.editor(second)->isAncestorOf(QApplication::focusWidget())));
    // The first edit may have led to new editors, so the keys go to whatever now has the focus,
    // not to the widget that was clicked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), secondTyped);

    QAbstractButton *ok = fixture.button(QDialogButtonBox::Ok);
    // The second edit is still pending here. Pressing OK has to commit it before the dialog
    // closes.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(fixture.dialog->result(), int(QDialog::Accepted));
    fixture.dialog.reset();

    QHash<QString, EntityAttribute> expected = fixture.before;
    QCOMPARE(fixture.function.entityAttributeValue(first).toString(), firstTyped);
    QCOMPARE(fixture.function.entityAttributeValue(second).toString(), secondTyped);
    QHash<QString, EntityAttribute> after = fixture.function.entityAttributes();
    // Takes the two edited rows out of both sets, so that the comparison covers all the remaining
    // attributes at once.
    after.remove(first);
    after.remove(second);
    expected.remove(first);
    expected.remove(second);
    QCOMPARE(after, expected);
}

void tst_PropertiesDialog::clickAfterTypingActs_data()
{
    QTest::addColumn<QString>("typedRow");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clickedRow");

    QTest::newRow("text, then a click on a flag")
            << QStringLiteral("name") << QStringLiteral("Beta") << QStringLiteral("enabled");
    QTest::newRow("number, then a click on a choice")
            << QStringLiteral("count") << QStringLiteral("42") << QStringLiteral("kind");
    QTest::newRow("real, then a click on a text")
            << QStringLiteral("ratio") << QStringLiteral("2.5") << QStringLiteral("instance_of");
    // An empty "typedRow" selects the case without typing, where the first change is a click on
    // the flag.
    QTest::newRow("flag, then a click on a choice") << QString() << QString() << QStringLiteral("kind");
}

// The click that takes the focus from an edited row acts as well, as in any form: the typed edit
// is committed, and the click toggles a flag, opens a choice's list or puts the cursor into a text.
void tst_PropertiesDialog::clickAfterTypingActs()
{
    QFETCH(QString, typedRow);
    QFETCH(QString, typed);
    QFETCH(QString, clickedRow);

    TypedDialog fixture;
    QVERIFY(fixture.open());
    QVERIFY(testsupport::passTimerBarrier());
    QStringList expectedCommands;
    if (typedRow.isEmpty()) {
        // A flag changed by a click commits at once.
        auto flag = fixture.editor(QStringLiteral("enabled"));
        // Clicks near the left edge, where the box of the check mark is drawn. The editor fills
        // its cell, so its centre can lie beside the active area.
        QTest::mouseClick(flag, Qt::LeftButton, Qt::NoModifier, QPoint(8, flag->height() / 2));
        QCOMPARE(fixture.shown(QStringLiteral("enabled")), QStringLiteral("unchecked"));
    } else {
        typeOver(fixture.editor(typedRow), typed);
    }
    // Both branches account for one command: the flag has committed already, while the typed edit
    // will be committed by the click that follows.
    expectedCommands << QStringLiteral("Change Attribute(s)");

    QWidget *target = fixture.editor(clickedRow);
    const QPoint where = qobject_cast<QCheckBox *>(target) ? QPoint(8, target->height() / 2) : target->rect().center();
    // Picks the inner widget at that point if there is one, and mapFrom() in the next step
    // converts the position into that widget's own coordinates.
    QWidget *clicked = target->childAt(where) ? target->childAt(where) : target;
    QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, clicked->mapFrom(target, where));

    if (!typedRow.isEmpty()) {
        // Compared without waiting: the edit must be in the object as soon as the click has been
        // handled.
        QCOMPARE(fixture.function.entityAttributeValue(typedRow).toString(), typed);
    }
    if (auto flag = qobject_cast<QCheckBox *>(fixture.editor(clickedRow))) {
        QTRY_COMPARE(fixture.shown(clickedRow), QStringLiteral("unchecked"));
        QCOMPARE(fixture.function.entityAttributeValue(clickedRow).toString(), QStringLiteral("false"));
        // The click on the flag is a change of its own, so this case ends with two commands, and
        // the other two with one.
        expectedCommands << QStringLiteral("Change Attribute(s)");
        QVERIFY(flag->hasFocus());
    } else if (auto choice = qobject_cast<QComboBox *>(fixture.editor(clickedRow))) {
        QTRY_VERIFY(choice->view()->isVisible());
        QVERIFY(choice->hasFocus() || choice->view()->hasFocus());
        // The open list was the effect to prove; closing it keeps the popup from outliving the
        // check, and choosing nothing adds no command.
        choice->hidePopup();
    } else {
        QWidget *editor = fixture.editor(clickedRow);
        QTRY_VERIFY(editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()));
        // Moves the cursor behind the text wherever the click had put it, so that "x" turns "T"
        // into "Tx". This edit stays uncommitted and is missing from the expected commands.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QCOMPARE(fixture.shown(clickedRow), QStringLiteral("Tx"));
    }
    QCOMPARE(fixture.stack.pushed, expectedCommands);
}

void tst_PropertiesDialog::keyboardCommitKeepsFocus_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("nextKey");

    // "Cyclic" is the first entry: Down selects "Sporadic" and commits it, and Up returns to
    // "Cyclic", the value the fixture started with.
    QTest::newRow("choice, Down") << QStringLiteral("kind") << int(Qt::Key_Down) << QStringLiteral("Sporadic")
                                  << QStringLiteral("Sporadic") << int(Qt::Key_Up);
    QTest::newRow("flag, Space") << QStringLiteral("enabled") << int(Qt::Key_Space) << QStringLiteral("unchecked")
                                 << QStringLiteral("false") << int(Qt::Key_Space);
}

// A choice or a flag committed from the keyboard keeps the focus in its row, so that the next
// key goes on from there.
void tst_PropertiesDialog::keyboardCommitKeepsFocus()
{
    QFETCH(QString, row);
    QFETCH(int, key);
    QFETCH(QString, shownAfter);
    QFETCH(QString, stored);
    QFETCH(int, nextKey);

    TypedDialog fixture;
    QVERIFY(fixture.open());
    QWidget *editor = fixture.editor(row);
    // Focus arrives as if by Tab, without a click, so the list of a choice stays closed and the
    // key changes the value directly.
    editor->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key(key));
    QCOMPARE(fixture.function.entityAttributeValue(row).toString(), stored);
    QCOMPARE(fixture.stack.pushed, QStringList { QStringLiteral("Change Attribute(s)") });
    QVERIFY(testsupport::passTimerBarrier()); // whatever the commit queued has run
    QTRY_COMPARE(fixture.shown(row), shownAfter);
    // On failure the message names the class of the widget that holds the focus instead, which
    // tells where it went.
    QVERIFY2(fixture.editor(row)->hasFocus(),
            qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none"));
    // The next key goes on in the same row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(nextKey));
    QCOMPARE(fixture.stack.pushed.size(), 2);
    // The second key reverses the first, so the value equals the initial one again although two
    // commands were recorded.
    QCOMPARE(fixture.function.entityAttributeValue(row), fixture.before.value(row).value());
}

void tst_PropertiesDialog::choiceThatChangesRowsKeepsFocus_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("instanceRow");
    QTest::addColumn<int>("keyBack");

    // "keyBack" undoes the step made by "key". "instanceRow" says whether the row "instance_of"
    // exists after the first key, and its opposite must hold before it.
    QTest::newRow("Up to NO, a row comes")
            << QStringLiteral("YES") << int(Qt::Key_Up) << QStringLiteral("NO") << true << int(Qt::Key_Down);
    QTest::newRow("Down to YES, a row goes")
            << QStringLiteral("NO") << int(Qt::Key_Down) << QStringLiteral("YES") << false << int(Qt::Key_Up);
}

// A choice on which other rows depend rebuilds the table when a key changes it: the focus stays
// in its row, so that the next key goes on there, not on a dialog button.
void tst_PropertiesDialog::choiceThatChangesRowsKeepsFocus()
{
    QFETCH(QString, stored);
    QFETCH(int, key);
    QFETCH(QString, chosen);
    QFETCH(bool, instanceRow);
    QFETCH(int, keyBack);

    // The scope of "instance_of" carries a condition on "is_type", so its row exists while that
    // value is NO and goes when it is YES. It stands directly below "is_type", so the rows after
    // it shift with each change.
    testsupport::TestConfig config(QStringLiteral(R"(<Attrs version="1.0">
    <Attr name="name" label="Name"><Type><String/></Type><Scopes><Function/></Scopes></Attr>
    <Attr name="is_type" label="Is type">
        <Type><Enumeration><Entry value="NO"/><Entry value="YES"/></Enumeration></Type><Scopes><Function/></Scopes>
    </Attr>
    <Attr name="instance_of" label="Instance of">
        <Type><String/></Type><Scopes><Function><AttrValidator name="is_type" value="NO"/></Function></Scopes>
    </Attr>
    <Attr name="kind" label="Kind">
        <Type><Enumeration><Entry value="Cyclic"/><Entry value="Sporadic"/></Enumeration></Type>
        <Scopes><Function/></Scopes>
    </Attr>
</Attrs>)"));
    testsupport::TestEntity function(testsupport::TestScopes::Function);
    using Type = EntityAttribute::Type;
    function.setEntityAttribute(EntityAttribute(QStringLiteral("name"), QStringLiteral("Alpha"), Type::Attribute));
    function.setEntityAttribute(EntityAttribute(QStringLiteral("is_type"), stored, Type::Attribute));
    function.setEntityAttribute(EntityAttribute(QStringLiteral("kind"), QStringLiteral("Cyclic"), Type::Attribute));
    testsupport::TestBox item(&function);
    testsupport::RecordingStack stack;
    FunctionDialog dialog(&config, &item, &stack);
    dialog.build();
    dialog.resize(680, 480);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(dialog.editorOf(QStringLiteral("is_type")));
    // Confirms the starting state, for example no row while the value is YES, so that the later
    // check really sees a row come or go.
    QCOMPARE(dialog.editorOf(QStringLiteral("instance_of")) != nullptr, !instanceRow);

    QWidget *editor = dialog.editorOf(QStringLiteral("is_type"));
    editor->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key(key));
    QCOMPARE(function.entityAttributeValue(QStringLiteral("is_type")).toString(), chosen);
    // The value is stored at once, but the rows follow later, so this comparison waits.
    QTRY_COMPARE(dialog.editorOf(QStringLiteral("instance_of")) != nullptr, instanceRow);
    // Asks for the editor of the row each time it is called. Keeping the pointer from before the
    // key would compare against a widget that the rebuild may have replaced.
    const auto inChoice = [&dialog] {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus == dialog.editorOf(QStringLiteral("is_type"));
    };
    QTRY_VERIFY2(
            inChoice(), QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    QWidget *focus = QApplication::focusWidget();
    savePicture(&dialog, QStringLiteral("choice-changes-rows-%1.png").arg(chosen));

    // The next key goes on in the same row.
    QTest::keyClick(focus, Qt::Key(keyBack));
    // Reaching the initial value again, with exactly two commands, shows that the second key was
    // handled by the choice and not by another widget.
    QCOMPARE(function.entityAttributeValue(QStringLiteral("is_type")).toString(), stored);
    QCOMPARE(stack.pushed.size(), 2);
}

// Tab from the tab bar into the table goes to the editor of its first row.
void tst_PropertiesDialog::tabIntoTableGoesToFirstEditor()
{
    TypedDialog fixture;
    QVERIFY(fixture.open());
    // The tab bar is the widget just before the table in the focus order, so a single Tab from it
    // enters the table.
    auto tabBar = fixture.dialog->findChild<QTabBar *>();
    QVERIFY(tabBar);
    tabBar->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(tabBar->hasFocus());
    QTest::keyClick(tabBar, Qt::Key_Tab);
    // The editor of "name" has to take the focus, not the table view around it.
    QTRY_VERIFY2(fixture.editor(kTypedRows.first())->hasFocus(),
            qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none"));
    QCOMPARE(fixture.stack.pushed, QStringList());
}

void tst_PropertiesDialog::pastedNumbers_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("committed");

    // In the C locale a comma separates groups of digits. Leaving it out would turn "0,25" into 25
    // and "1,5" into 15, so the text must be refused and the stored 0.125 or 1000 kept.
    QTest::newRow("0,25 into a real") << QStringLiteral("ratio") << QStringLiteral("0,25") << 0.125 << false;
    QTest::newRow("1,000.5 into a real") << QStringLiteral("ratio") << QStringLiteral("1,000.5") << 0.125 << false;
    QTest::newRow("0.25 into a real") << QStringLiteral("ratio") << QStringLiteral("0.25") << 0.25 << true;
    QTest::newRow("1,5 into a number") << QStringLiteral("count") << QStringLiteral("1,5") << 1000.0 << false;
    QTest::newRow("42 into a number") << QStringLiteral("count") << QStringLiteral("42") << 42.0 << true;
}

// Numbers are read in the form the editor shows them: text with a group separator is refused as
// a whole, and nothing is stored.
void tst_PropertiesDialog::pastedNumbers()
{
    QFETCH(QString, row);
    QFETCH(QString, pasted);
    QFETCH(double, stored);
    QFETCH(bool, committed);

    // Set before the fixture creates its widgets, since a widget takes the default locale when it
    // is created. The setting holds for the whole process and stays in force after this test.
    QLocale::setDefault(QLocale::c());
    TypedDialog fixture;
    QVERIFY(fixture.open());
    QWidget *editor = fixture.editor(row);
    editor->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(editor->hasFocus());
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // Pasting hands over the complete text in one step, whereas typing would let the editor refuse
    // characters one by one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY(!editor->hasFocus());

    QCOMPARE(fixture.function.entityAttributeValue(row).toDouble(), stored);
    QCOMPARE(fixture.stack.pushed, committed ? QStringList { QStringLiteral("Change Attribute(s)") } : QStringList());
    // The shortest form gives "0.25" for 0.25 and "1000" for 1000.0, so one expression fits both
    // rows. After a refusal it also checks that the pasted text has given way to the stored value.
    QTRY_COMPARE(fixture.shown(row), QLocale::c().toString(stored, 'f', QLocale::FloatingPointShortest));
}

namespace {

// Processor time of the calling thread, in ms: the work done, however busy the machine is.
qint64 threadProcessorMs()
{
    timespec time {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    // Whole seconds become milliseconds and the nanoseconds are cut down to them: 2 s and
    // 345678901 ns give 2000 + 345 = 2345.
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// Processor time of the GUI thread, in ms.
struct LargeTableWork {
    // Both figures start at -1, which means not measured. The test demands values of zero or more,
    // so every early return in cancelLargeTable() shows up as a failure.
    qint64 longestCommitProcessorMs = -1;
    qint64 cancelProcessorMs = -1; // Cancel and the dialog's deletion
};

// Two edits committed by Tab in a table of that many properties, then Cancel and the deletion.
LargeTableWork cancelLargeTable(int properties)
{
    LargeTableWork work;
    TypedDialog fixture(0.125, properties);
    if (!fixture.open()) {
        return work;
    }
    // The two rows are not adjacent, so the Tab from each lands in a row that has not been edited,
    // "p0003" and "p0005".
    for (const QString &row : { QStringLiteral("p0002"), QStringLiteral("p0004") }) {
        if (!QTest::qWaitFor([&] { return fixture.editor(row) != nullptr; })) {
            return work;
        }
        typeOver(fixture.editor(row), QStringLiteral("edited"));
        // The clock starts after the typing, so the figure covers the commit by Tab and the
        // table's work until the next row has the focus.
        const qint64 start = threadProcessorMs();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString next = row == QStringLiteral("p0002") ? QStringLiteral("p0003") : QStringLiteral("p0005");
        // Waits up to ten minutes. A busy machine should not make the test give up here, because
        // the limits apply to processor time and not to waiting time.
        if (!QTest::qWaitFor([&] { return fixture.editor(next) && fixture.editor(next)->hasFocus(); }, 600000)) {
            return work;
        }
        work.longestCommitProcessorMs = std::max(work.longestCommitProcessorMs, threadProcessorMs() - start);
    }
    // Cancel is measured only when exactly two edits were committed; with fewer it would have less
    // to revert and the figure would mean something else.
    if (fixture.stack.pushed.size() != 2) {
        return work;
    }
    const qint64 start = threadProcessorMs();
    QTest::mouseClick(fixture.button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // The deletion belongs to the measured span, so work put off from the click to the destructor
    // is counted as well.
    fixture.dialog.reset();
    work.cancelProcessorMs = threadProcessorMs() - start;
    // A quick Cancel that does not restore the object is worth nothing, so its figure is discarded
    // and the test fails.
    if (fixture.function.entityAttributes() != fixture.before) {
        work.cancelProcessorMs = -1;
    }
    return work;
}

} // namespace

void tst_PropertiesDialog::largeTableCancel_data()
{
    QTest::addColumn<int>("properties");
    QTest::newRow("300 properties") << 300;
    QTest::newRow("1,500 properties") << 1500;
    // This row measures twice, once with 3000 properties and once with half of them, and compares
    // the two.
    QTest::newRow("3,000 properties, against 1,500") << 3000;
}

// Cancel in a table of a real project's size takes the dialog down with little work, and a table
// twice as large takes about twice the work, not more; so does each commit. Counted in processor
// time of the GUI thread, which a busy machine does not stretch; the wait a user sees is
// propertiesbench's.
void tst_PropertiesDialog::largeTableCancel()
{
    QFETCH(int, properties);

    const LargeTableWork work = cancelLargeTable(properties);
    QVERIFY(work.cancelProcessorMs >= 0);
    QVERIFY(work.longestCommitProcessorMs >= 0);
    // Up to 1500 properties a fixed limit of 2000 ms applies to Cancel and to the slower commit.
    // The largest table is judged by its growth alone.
    if (properties <= 1500) {
        QVERIFY2(work.cancelProcessorMs <= 2000, qPrintable(QString::number(work.cancelProcessorMs)));
        QVERIFY2(work.longestCommitProcessorMs <= 2000, qPrintable(QString::number(work.longestCommitProcessorMs)));
        return;
    }
    // Twice the properties may cost at most 2.5 times the work, which leaves some room above plain
    // doubling but not for quadratic growth, which would be fourfold. If the half takes 400 ms the
    // limit is 1000 ms; if it takes 50 ms, 200 is used and the limit is 500 ms.
    const LargeTableWork half = cancelLargeTable(properties / 2);
    // Less than 200 ms says little about how it grows.
    QVERIFY2(double(work.cancelProcessorMs) <= 2.5 * double(std::max<qint64>(half.cancelProcessorMs, 200)),
            qPrintable(QStringLiteral("%1 against %2").arg(work.cancelProcessorMs).arg(half.cancelProcessorMs)));
    QVERIFY2(
            double(work.longestCommitProcessorMs) <= 2.5 * double(std::max<qint64>(half.longestCommitProcessorMs, 200)),
            qPrintable(QStringLiteral("%1 against %2")
                            .arg(work.longestCommitProcessorMs)
                            .arg(half.longestCommitProcessorMs)));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_PropertiesDialog)

#include "tst_propertiesdialog.moc"
