/*
 * Exercises the value editors of AttributeDelegate, and also ErrorIndicatingLineEdit,
 * ComboBoxDelegate and setConfiguredEditorData on their own. Most cases build a one-row
 * ValueModel, have a delegate create an editor for its value cell, load it with setEditorData,
 * change it by call, key or wheel, and write it back with setModelData. Two records are then
 * checked: the commitData signals of the delegate and the values the model was offered. Nothing
 * here connects commitData to a model, so a commit stores something only when the case calls
 * setModelData itself.
 */
#include "editorframe/attributedelegate.h"
#include "editorframe/comboboxdelegate.h"
#include "editorframe/errorindicatinglineedit.h"
#include "editorframe/propertieslistmodel.h"

#include "timerbarrier.h"
#include "wheelevents.h"

#include <QDate>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>

#include <limits>
#include <memory>

using shared::AttributeDelegate;
using shared::ErrorIndicatingLineEdit;
using shared::PropertiesListModel;

namespace {

// A value row as the attribute table writes it; setData can be made to refuse.
class ValueModel : public QStandardItemModel
{
public:
    // While true, a value written to the value cell is recorded in offered but not stored, and
    // setData returns false.
    bool refuse = false;
    // Values written to column 1 under PropertyDataRole since the last clear, refused ones
    // included, so its size counts the attempts to store.
    QList<QVariant> offered;

    // An omitted validator is stored as an invalid QVariant, which stands for a row without a
    // pattern or range.
    ValueModel(const QString &name, const QVariant &value, const QVariant &editValue, const QVariant &validator = {})
        : QStandardItemModel(1, 2)
    {
        setData(index(0, 0), name, PropertiesListModel::PropertyDataRole);
        setData(index(0, 1), value, PropertiesListModel::PropertyDataRole);
        setData(index(0, 1), editValue, PropertiesListModel::PropertyEditValueRole);
        setData(index(0, 1), validator, PropertiesListModel::PropertyValidatorRole);
        // The starting value went through the override below and was recorded like any other, so
        // the list is emptied to leave only what the editors write later.
        offered.clear();
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        // Only the stored value itself is watched. The name in column 0 and the edit value,
        // validator and display text pass straight through.
        if (role == PropertiesListModel::PropertyDataRole && index.column() == 1) {
            // Recorded before the refusal check, so that a refused commit can still be seen by the
            // case.
            offered << value;
            if (refuse) {
                return false;
            }
        }
        return QStandardItemModel::setData(index, value, role);
    }

    QModelIndex valueCell() const { return index(0, 1); }
};

// Names the Active group, so the result does not depend on whether the widget's window is active
// at that moment.
QColor baseColor(const QWidget *widget)
{
    return widget->palette().color(QPalette::Active, QPalette::Base);
}

} // namespace

class tst_ValueEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editorKinds_data();
    void editorKinds();
    void disabledRowDisabledEditor();
    void checkBoxValue_data();
    void checkBoxValue();
    void spinBoxRange();
    void spinBoxShowsStoredValue_data();
    void spinBoxShowsStoredValue();
    void choiceShowsStoredValue_data();
    void choiceShowsStoredValue();
    void lineEditPattern();
    void lineEditUnchangedCommitsNothing();
    void refusedCommitReloads();
    void selectionKeptOnlyForName_data();
    void selectionKeptOnlyForName();
    void errorIndication();
    void comboBoxDelegate();
    void longTextKeptWhole();
    void wheelWithoutFocus_data();
    void wheelWithoutFocus();

private:
    // Parent of the editors the delegates create. Each case holds its editor in a unique_ptr, so
    // the editor is deleted first and takes itself off the parent's child list.
    QWidget m_parent;
    // Shared by all cases, so each case that counts commits creates its own QSignalSpy and starts
    // from zero.
    AttributeDelegate m_delegate;
};

// The type of editValue decides which editor is expected, value is what it has to show, and
// changed is what the case sets and expects to be written. An empty editorClass means that no
// editor may be created.
void tst_ValueEditors::editorKinds_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("editValue");
    QTest::addColumn<QByteArray>("editorClass");
    QTest::addColumn<QVariant>("changed");

    // The stored value is the text "false", while the editor writes back a real bool.
    QTest::newRow("bool") << QVariant(QStringLiteral("false")) << QVariant(false) << QByteArray("QCheckBox")
                          << QVariant(true);
    QTest::newRow("int") << QVariant(5) << QVariant(0) << QByteArray("QSpinBox") << QVariant(7);
    QTest::newRow("double") << QVariant(1.5) << QVariant(0.0) << QByteArray("QDoubleSpinBox") << QVariant(2.5);
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << QVariant(QString())
                          << QByteArray("shared::ErrorIndicatingLineEdit") << QVariant(QStringLiteral("abcd"));
    // The stored value is the second entry, so a combo box that ignored it and stayed on its first
    // entry would fail.
    QTest::newRow("text list") << QVariant(QStringLiteral("Sporadic"))
                               << QVariant(QStringList { QStringLiteral("Cyclic"), QStringLiteral("Sporadic") })
                               << QByteArray("QComboBox") << QVariant(QStringLiteral("Cyclic"));
    QTest::newRow("no edit value") << QVariant() << QVariant() << QByteArray() << QVariant();
    QTest::newRow("other type") << QVariant(QDate(2026, 1, 1)) << QVariant(QDate(2026, 1, 1)) << QByteArray()
                                << QVariant();
}

// Each kind of editor is loaded without committing and commits each change of its own once.
void tst_ValueEditors::editorKinds()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, editValue);
    QFETCH(QByteArray, editorClass);
    QFETCH(QVariant, changed);

    ValueModel model(QStringLiteral("prop"), value, editValue);
    QSignalSpy commits(&m_delegate, &QAbstractItemDelegate::commitData);
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    if (editorClass.isEmpty()) {
        QVERIFY(!editor);
        return;
    }
    QVERIFY(editor);
    QCOMPARE(QByteArray(editor->metaObject()->className()), editorClass);
    // Strong focus lets the editor take the focus by tab, click and wheel.
    QCOMPARE(editor->focusPolicy(), Qt::StrongFocus);
    QVERIFY(editor->isEnabled());

    m_delegate.setEditorData(editor.get(), model.valueCell());
    // Loading must not count as an edit, otherwise opening an editor would already write to the
    // model.
    QCOMPARE(commits.size(), 0);
    if (auto comboBox = qobject_cast<QComboBox *>(editor.get())) {
        QCOMPARE(comboBox->count(), 2);
        QCOMPARE(comboBox->itemText(0), QStringLiteral("Cyclic"));
        QCOMPARE(comboBox->currentText(), QStringLiteral("Sporadic"));
        // A combo box or check box has to commit on the change itself, so no further signal is
        // sent for these two.
        comboBox->setCurrentText(changed.toString());
    } else if (auto checkBox = qobject_cast<QCheckBox *>(editor.get())) {
        QVERIFY(!checkBox->isChecked());
        checkBox->setChecked(true);
    } else if (auto spinBox = qobject_cast<QSpinBox *>(editor.get())) {
        QCOMPARE(spinBox->value(), 5);
        spinBox->setValue(changed.toInt());
        // Spin boxes and line edits commit when editing ends. The signal is sent by hand, as no
        // key or focus change happens here; if setValue committed as well, the count below would
        // be 2.
        Q_EMIT spinBox->editingFinished();
    } else if (auto doubleBox = qobject_cast<QDoubleSpinBox *>(editor.get())) {
        QCOMPARE(doubleBox->value(), 1.5);
        doubleBox->setValue(changed.toDouble());
        Q_EMIT doubleBox->editingFinished();
    } else if (auto lineEdit = qobject_cast<QLineEdit *>(editor.get())) {
        QCOMPARE(lineEdit->text(), QStringLiteral("abc"));
        lineEdit->setText(changed.toString());
        Q_EMIT lineEdit->editingFinished();
    }
    QCOMPARE(commits.size(), 1);
    // The signal's argument has to be the editor itself, since a view uses it to find the cell to
    // write.
    QCOMPARE(commits.at(0).at(0).value<QWidget *>(), editor.get());

    m_delegate.setModelData(editor.get(), &model, model.valueCell());
    // Comparing the whole list checks both the value and that it was written exactly once.
    QCOMPARE(model.offered, QList<QVariant> { changed });
}

void tst_ValueEditors::disabledRowDisabledEditor()
{
    ValueModel model(QStringLiteral("prop"), QStringLiteral("Cyclic"),
            QStringList { QStringLiteral("Cyclic"), QStringLiteral("Sporadic") });
    // This clears ItemIsEnabled in the flags of the value cell. An editor is still expected for
    // such a cell, but a disabled one.
    model.itemFromIndex(model.valueCell())->setEnabled(false);
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    QVERIFY(qobject_cast<QComboBox *>(editor.get()));
    QVERIFY(!editor->isEnabled());
}

// Only the word "true", in any mix of cases, checks the box; "yes", "1" and an empty text leave it
// unchecked.
void tst_ValueEditors::checkBoxValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("checked");

    QTest::newRow("true") << QStringLiteral("true") << true;
    QTest::newRow("TRUE") << QStringLiteral("TRUE") << true;
    QTest::newRow("tRuE") << QStringLiteral("tRuE") << true;
    QTest::newRow("yes") << QStringLiteral("yes") << false;
    QTest::newRow("1") << QStringLiteral("1") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_ValueEditors::checkBoxValue()
{
    QFETCH(QString, text);
    QFETCH(bool, checked);

    QCheckBox checkBox;
    // Starts from the opposite state, so a call that did nothing would fail the comparison below.
    checkBox.setChecked(!checked);
    QSignalSpy toggled(&checkBox, &QCheckBox::stateChanged);
    shared::setConfiguredEditorData(&checkBox, text, QMetaType::Bool);
    QCOMPARE(checkBox.isChecked(), checked);
    // The state did change, so a count of zero shows that the signal was held back during loading.
    // The next check makes sure that signals are let through again afterwards.
    QCOMPARE(toggled.size(), 0);
    QVERIFY(!checkBox.signalsBlocked());

    // An editor of another class than the type asks for is left alone.
    shared::setConfiguredEditorData(&checkBox, text, QMetaType::QString);
    // The type fits a check box here, so this call tests the null editor alone.
    shared::setConfiguredEditorData(nullptr, text, QMetaType::Bool);
    QCOMPARE(checkBox.isChecked(), checked);
}

void tst_ValueEditors::spinBoxRange()
{
    // A pair in the validator role gives the limits of the spin box, here 2 to 9.
    ValueModel ranged(QStringLiteral("prop"), 5, 0, QVariant::fromValue(std::pair<int, int>(2, 9)));
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), ranged.valueCell()));
    auto spinBox = qobject_cast<QSpinBox *>(editor.get());
    QCOMPARE(spinBox->minimum(), 2);
    QCOMPARE(spinBox->maximum(), 9);

    // A text in the role, as the attribute table writes it, gives the value type's whole range.
    ValueModel text(QStringLiteral("prop"), 1.0, 0.0, QStringLiteral("\\d+"));
    // The reset deletes the previous editor, so spinBox must not be used from here on.
    editor.reset(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), text.valueCell()));
    auto doubleBox = qobject_cast<QDoubleSpinBox *>(editor.get());
    // The lower limit is lowest(), because min() of a double is the smallest positive normal
    // number and would shut out zero and negatives.
    QCOMPARE(doubleBox->minimum(), std::numeric_limits<double>::lowest());
    QCOMPARE(doubleBox->maximum(), std::numeric_limits<double>::max());
    // Without anything in the validator role the range is the whole int range too.
    ValueModel integer(QStringLiteral("prop"), 1, 0);
    editor.reset(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), integer.valueCell()));
    QCOMPARE(qobject_cast<QSpinBox *>(editor.get())->minimum(), std::numeric_limits<int>::min());
    QCOMPARE(qobject_cast<QSpinBox *>(editor.get())->maximum(), std::numeric_limits<int>::max());
}

// range is a pair of limits or invalid for none. minimum and maximum are the limits expected once
// the value is loaded, and an invalid minimum skips that check. typed is the text entered
// afterwards.
void tst_ValueEditors::spinBoxShowsStoredValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("range");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("minimum");
    QTest::addColumn<QVariant>("maximum");
    QTest::addColumn<QString>("typed");

    const QVariant none;
    // 1000 is above the default maximum of 99 of a QSpinBox and would be cut to 99 if the range
    // were not widened; -40 in the next row is below the default minimum of 0.
    QTest::newRow("int above 99") << QVariant(1000) << none << QStringLiteral("1000") << none << none
                                  << QStringLiteral("7");
    QTest::newRow("negative int") << QVariant(-40) << none << QStringLiteral("-40") << none << none
                                  << QStringLiteral("-41");
    // A QDoubleSpinBox rounds to two decimals by default, which would lose part of 0.125. The
    // typed 0.0625 needs four, so the editor must also take more decimals than it shows.
    QTest::newRow("three decimals") << QVariant(0.125) << none << QStringLiteral("0.125") << none << none
                                    << QStringLiteral("0.0625");
    // The value has to appear in plain decimal notation, not as 2.5e-07.
    QTest::newRow("small real") << QVariant(2.5e-7) << none << QStringLiteral("0.00000025") << none << none
                                << QStringLiteral("0.000001");
    QTest::newRow("large real") << QVariant(12345678.875) << none << QStringLiteral("12345678.875") << none << none
                                << QStringLiteral("1000.5");
    QTest::newRow("int inside its range") << QVariant(5) << QVariant::fromValue(std::pair<int, int>(2, 9))
                                          << QStringLiteral("5") << QVariant(2) << QVariant(9) << QStringLiteral("7");
    // The stored 150 lies above 2 to 9, so the upper limit is stretched to 150 while the lower one
    // stays 2. Without that the spin box would show 9 and lose the stored value.
    QTest::newRow("int above its range") << QVariant(150) << QVariant::fromValue(std::pair<int, int>(2, 9))
                                         << QStringLiteral("150") << QVariant(2) << QVariant(150)
                                         << QStringLiteral("7");
    // The same at the lower end: for a range of 0 to 1 the stored -0.5 moves the minimum to -0.5
    // and leaves the maximum at 1.
    QTest::newRow("real below its range")
            << QVariant(-0.5) << QVariant::fromValue(std::pair<double, double>(0, 1)) << QStringLiteral("-0.5")
            << QVariant(-0.5) << QVariant(1.0) << QStringLiteral("0.75");
}

// The editor shows the stored value exactly, and ending the edit without a change commits nothing.
void tst_ValueEditors::spinBoxShowsStoredValue()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, range);
    QFETCH(QString, text);
    QFETCH(QVariant, minimum);
    QFETCH(QVariant, maximum);
    QFETCH(QString, typed);

    // The value doubles as the edit value, so its own type selects the int or the double spin box.
    ValueModel model(QStringLiteral("prop"), value, value, range);
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    auto spinBox = qobject_cast<QAbstractSpinBox *>(editor.get());
    QVERIFY(spinBox);
    m_delegate.setEditorData(spinBox, model.valueCell());
    QCOMPARE(spinBox->text(), text);
    // Read as a property because QAbstractSpinBox, the common base of both classes, has no value()
    // of its own.
    const QVariant shown = spinBox->property("value");
    QCOMPARE(shown, value);
    if (minimum.isValid()) {
        QCOMPARE(spinBox->property("minimum"), minimum);
        QCOMPARE(spinBox->property("maximum"), maximum);
    }

    // Focus loss ends editing whether or not anything changed.
    Q_EMIT spinBox->editingFinished();
    m_delegate.setModelData(spinBox, &model, model.valueCell());
    // An empty list shows that the unchanged value was not even offered, which is stricter than
    // comparing the stored value afterwards.
    QCOMPARE(model.offered, QList<QVariant>());
    QCOMPARE(model.data(model.valueCell(), PropertiesListModel::PropertyDataRole), value);

    // A typed change is committed as typed.
    spinBox->selectAll();
    // The keys replace the selected text. No Return follows, so setModelData has to pick up the
    // typed text without editingFinished.
    QTest::keyClicks(spinBox, typed);
    m_delegate.setModelData(spinBox, &model, model.valueCell());
    QCOMPARE(model.offered.size(), 1);
    // Compared as doubles, so that one line serves the int and the real rows.
    QCOMPARE(model.offered.at(0).toDouble(), typed.toDouble());
}

// entries is the expected number of items with two choices given, and current the expected index.
// "Weekly" is added as a third item at index 2, and so is "cyclic", because case counts. An empty
// value adds nothing and leaves no current item (-1).
void tst_ValueEditors::choiceShowsStoredValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("current");

    QTest::newRow("listed") << QStringLiteral("Sporadic") << 2 << 1;
    QTest::newRow("not listed") << QStringLiteral("Weekly") << 3 << 2;
    QTest::newRow("listed in another case") << QStringLiteral("cyclic") << 3 << 2;
    QTest::newRow("empty") << QString() << 2 << -1;
}

// A stored value that is not an entry is shown as it is; choosing any listed entry commits it.
void tst_ValueEditors::choiceShowsStoredValue()
{
    QFETCH(QString, value);
    QFETCH(int, entries);
    QFETCH(int, current);

    const QStringList choices { QStringLiteral("Cyclic"), QStringLiteral("Sporadic") };
    ValueModel model(QStringLiteral("kind"), value, choices);
    QSignalSpy commits(&m_delegate, &QAbstractItemDelegate::commitData);
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    auto comboBox = qobject_cast<QComboBox *>(editor.get());
    m_delegate.setEditorData(comboBox, model.valueCell());
    QCOMPARE(commits.size(), 0);
    QCOMPARE(comboBox->count(), entries);
    QCOMPARE(comboBox->currentIndex(), current);
    QCOMPARE(comboBox->currentText(), value);
    // Only rows with an added item get here; its italic font sets it apart from the regular
    // choices.
    if (entries > choices.size()) {
        QVERIFY(comboBox->itemData(current, Qt::FontRole).value<QFont>().italic());
    }

    for (const QString &choice : choices) {
        // The combo box already shows this entry, and choosing it again would change nothing and
        // so commit nothing.
        if (choice == value) {
            continue;
        }
        // Both records are cleared so that each choice is judged on its own.
        commits.clear();
        model.offered.clear();
        // findText matches exactly and with case by default, so "Cyclic" finds index 0 and not the
        // added "cyclic" at index 2.
        comboBox->setCurrentIndex(comboBox->findText(choice));
        QCOMPARE(commits.size(), 1);
        m_delegate.setModelData(comboBox, &model, model.valueCell());
        QCOMPARE(model.offered, QList<QVariant> { choice });
    }

    // The choice delegate shows a text that is not among its choices the same way.
    shared::ComboBoxDelegate delegate(choices);
    QStandardItemModel texts(1, 1);
    // Written without a role, so the text lands in the ordinary edit role, which a
    // QStandardItemModel shares with the display role. No property role is set in this model.
    texts.setData(texts.index(0, 0), value);
    std::unique_ptr<QWidget> choiceEditor(delegate.createEditor(&m_parent, QStyleOptionViewItem(), texts.index(0, 0)));
    delegate.setEditorData(choiceEditor.get(), texts.index(0, 0));
    QCOMPARE(qobject_cast<QComboBox *>(choiceEditor.get())->currentText(), value);
    QCOMPARE(qobject_cast<QComboBox *>(choiceEditor.get())->count(), entries);
}

void tst_ValueEditors::lineEditPattern()
{
    // The text in the validator role is the pattern the whole input has to match.
    ValueModel model(QStringLiteral("prop"), QStringLiteral("ab"), QString(), QStringLiteral("[a-zA-Z0-9_]+"));
    QSignalSpy commits(&m_delegate, &QAbstractItemDelegate::commitData);
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    auto lineEdit = qobject_cast<ErrorIndicatingLineEdit *>(editor.get());
    m_delegate.setEditorData(lineEdit, model.valueCell());
    const QColor normal = baseColor(lineEdit);

    lineEdit->setCursorPosition(2);
    // The space is outside the pattern and is dropped, while the c is taken, so "ab" becomes
    // "abc".
    QTest::keyClicks(lineEdit, QStringLiteral(" c"));
    QCOMPARE(lineEdit->text(), QStringLiteral("abc"));

    lineEdit->selectAll();
    // The pattern needs at least one character, but an empty text could still grow into a match,
    // so the validator lets the deletion through. The text is merely not acceptable, which the
    // error colour shows.
    QTest::keyClick(lineEdit, Qt::Key_Backspace);
    QCOMPARE(lineEdit->text(), QString());
    QCOMPARE(baseColor(lineEdit), shared::ERROR_BACKGROUND_COLOR);
    // A QLineEdit does not emit editingFinished on Return while its validator finds the text
    // unacceptable, so no commit may follow.
    QTest::keyClick(lineEdit, Qt::Key_Return);
    QCOMPARE(commits.size(), 0);

    QTest::keyClicks(lineEdit, QStringLiteral("x"));
    QCOMPARE(baseColor(lineEdit), normal);
    QTest::keyClick(lineEdit, Qt::Key_Return);
    QCOMPARE(commits.size(), 1);
}

// A value the text shows only in part (a list of several texts reads as an empty text) stays as
// it is when editing ends without a change.
void tst_ValueEditors::lineEditUnchangedCommitsNothing()
{
    // The edit value is a text, so the list is given a line edit although the text cannot
    // represent it.
    ValueModel model(QStringLiteral("prop"), QStringList { QStringLiteral("a"), QStringLiteral("b") }, QString());
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    auto lineEdit = qobject_cast<QLineEdit *>(editor.get());
    m_delegate.setEditorData(lineEdit, model.valueCell());
    Q_EMIT lineEdit->editingFinished();
    m_delegate.setModelData(lineEdit, &model, model.valueCell());
    // Writing here would replace the two stored texts with an empty one.
    QCOMPARE(model.offered, QList<QVariant>());

    lineEdit->setText(QStringLiteral("a, b"));
    m_delegate.setModelData(lineEdit, &model, model.valueCell());
    // Once the text differs it is written as one plain text and not split into a list.
    QCOMPARE(model.offered, QList<QVariant> { QStringLiteral("a, b") });
}

void tst_ValueEditors::refusedCommitReloads()
{
    ValueModel model(QStringLiteral("prop"), QStringLiteral("stored"), QString());
    model.refuse = true;
    QSignalSpy commits(&m_delegate, &QAbstractItemDelegate::commitData);
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    auto lineEdit = qobject_cast<QLineEdit *>(editor.get());
    // The text is set after creation and without loading, so the "stored" checked below can only
    // come from a reload inside setModelData.
    lineEdit->setText(QStringLiteral("typed"));

    m_delegate.setModelData(lineEdit, &model, model.valueCell());
    QCOMPARE(model.offered, QList<QVariant> { QStringLiteral("typed") });
    QCOMPARE(lineEdit->text(), QStringLiteral("stored"));
    // Putting the stored text back must not commit, or a refused value could set off another
    // write.
    QCOMPARE(commits.size(), 0);
}

// The text in column 0 decides: "name" in either spelling keeps the selection, and "label" loses
// it.
void tst_ValueEditors::selectionKeptOnlyForName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("selected");

    QTest::newRow("name") << QStringLiteral("name") << true;
    QTest::newRow("Name") << QStringLiteral("Name") << true;
    QTest::newRow("other") << QStringLiteral("label") << false;
}

void tst_ValueEditors::selectionKeptOnlyForName()
{
    QFETCH(QString, name);
    QFETCH(bool, selected);

    ValueModel model(name, QStringLiteral("Alpha"), QString());
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    auto lineEdit = qobject_cast<QLineEdit *>(editor.get());
    m_delegate.setEditorData(lineEdit, model.valueCell());
    // As focusing the editor does.
    lineEdit->selectAll();
    // Polls for up to 200 ms, as the selection may be dropped only after control returns to the
    // event loop.
    QTRY_COMPARE_WITH_TIMEOUT(lineEdit->hasSelectedText(), selected, 200);
    // For the name rows the wait above succeeds at once. Passing the barrier and checking again
    // catches a selection that is dropped late.
    QVERIFY(testsupport::passTimerBarrier());
    QCOMPARE(lineEdit->hasSelectedText(), selected);
}

void tst_ValueEditors::errorIndication()
{
    ErrorIndicatingLineEdit lineEdit(QStringLiteral("bad text"), &m_parent);
    const QColor normal = baseColor(&lineEdit);
    // A line edit does not own its validator, so the validator gets the line edit as its parent to
    // be deleted with it.
    lineEdit.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-z]+")), &lineEdit));
    // Not computed before the first change.
    QCOMPARE(baseColor(&lineEdit), normal);

    // setText stores a text even if the validator rejects it, while typed keys would be filtered.
    // That is how an unacceptable text gets in here.
    lineEdit.setText(QStringLiteral("still bad"));
    // All three groups are checked so that the colour also shows in an inactive window and on a
    // disabled editor.
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        QCOMPARE(lineEdit.palette().color(group, QPalette::Base), shared::ERROR_BACKGROUND_COLOR);
    }
    lineEdit.setText(QStringLiteral("good"));
    QCOMPARE(baseColor(&lineEdit), normal);
    QCOMPARE(shared::ERROR_BACKGROUND_COLOR, QColor(255, 128, 128, 255));

    // Without a validator every text is acceptable.
    ErrorIndicatingLineEdit free;
    free.setText(QStringLiteral("anything at all"));
    // lineEdit holds an acceptable text by now, so its colour serves as the normal one.
    QCOMPARE(baseColor(&free), baseColor(&lineEdit));
}

// Runs the choice delegate through the same steps, with the text in the ordinary edit role of a
// plain model.
void tst_ValueEditors::comboBoxDelegate()
{
    const QStringList choices { QStringLiteral("Ada"), QStringLiteral("SDL"), QStringLiteral("C") };
    shared::ComboBoxDelegate delegate(choices);
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("SDL"));
    QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);

    std::unique_ptr<QWidget> editor(delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.index(0, 0)));
    auto comboBox = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(comboBox);
    QCOMPARE(comboBox->count(), 3);
    QCOMPARE(comboBox->focusPolicy(), Qt::StrongFocus);
    delegate.setEditorData(comboBox, model.index(0, 0));
    QCOMPARE(comboBox->currentText(), QStringLiteral("SDL"));

    comboBox->setCurrentText(QStringLiteral("C"));
    // At least one commit is required; the exact number is left open here.
    QVERIFY(commits.size() >= 1);
    delegate.setModelData(comboBox, &model, model.index(0, 0));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("C"));

    // The flag is read when an editor is created, so a second one is made to see its effect.
    model.item(0, 0)->setEnabled(false);
    editor.reset(delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.index(0, 0)));
    QVERIFY(!editor->isEnabled());
}

// A text longer than a line edit's default maximum (32,767 characters) is shown and stored whole.
void tst_ValueEditors::longTextKeptWhole()
{
    // 40,000 characters are 7,233 more than the default maximum, so an editor that kept the
    // default would cut the text.
    const QString text(40000, QLatin1Char('a'));
    ValueModel model(QStringLiteral("prop"), text, QString());
    QSignalSpy commits(&m_delegate, &QAbstractItemDelegate::commitData);
    std::unique_ptr<QWidget> editor(m_delegate.createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    auto lineEdit = qobject_cast<QLineEdit *>(editor.get());
    m_delegate.setEditorData(lineEdit, model.valueCell());
    QCOMPARE(lineEdit->text(), text);

    // Moves the cursor to the end, so that the typed "bc" is appended and 40,002 characters are
    // expected.
    QTest::keyClick(lineEdit, Qt::Key_End);
    QTest::keyClicks(lineEdit, QStringLiteral("bc"));
    QTest::keyClick(lineEdit, Qt::Key_Return);
    QCOMPARE(commits.size(), 1);
    m_delegate.setModelData(lineEdit, &model, model.valueCell());
    QCOMPARE(model.offered, QList<QVariant> { QVariant(text + QStringLiteral("bc")) });

    // The constructor that takes a text must not cut it either, which would happen if the limit
    // were raised only after the text was set.
    QCOMPARE(ErrorIndicatingLineEdit(text).text(), text);
}

void tst_ValueEditors::wheelWithoutFocus_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("editValue");
    QTest::addColumn<bool>("choiceDelegate");

    // "Sporadic" is the middle of three entries, so a wheel step in either direction could change
    // it.
    const QStringList choices { QStringLiteral("Cyclic"), QStringLiteral("Sporadic"), QStringLiteral("Weekly") };
    QTest::newRow("int") << QVariant(5) << QVariant(0) << false;
    QTest::newRow("double") << QVariant(1.5) << QVariant(0.0) << false;
    QTest::newRow("text list") << QVariant(QStringLiteral("Sporadic")) << QVariant(choices) << false;
    QTest::newRow("choice delegate") << QVariant(QStringLiteral("Sporadic")) << QVariant(choices) << true;
}

// An editor without the focus leaves the wheel to its parents: its value stays, nothing commits.
void tst_ValueEditors::wheelWithoutFocus()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, editValue);
    QFETCH(bool, choiceDelegate);

    ValueModel model(QStringLiteral("prop"), value, editValue);
    // Gives the choice delegate a text in the ordinary role. It is not recorded in offered, as the
    // role differs.
    model.setData(model.valueCell(), value.toString(), Qt::DisplayRole);
    shared::ComboBoxDelegate choices(editValue.toStringList());
    // The cast gives both branches of the conditional a common pointer type.
    QAbstractItemDelegate *delegate = choiceDelegate ? static_cast<QAbstractItemDelegate *>(&choices) : &m_delegate;
    QSignalSpy commits(delegate, &QAbstractItemDelegate::commitData);
    std::unique_ptr<QWidget> editor(delegate->createEditor(&m_parent, QStyleOptionViewItem(), model.valueCell()));
    delegate->setEditorData(editor.get(), model.valueCell());
    // Reads the text through whichever class the editor has, a combo box or else a spin box.
    const auto shown = [&editor] {
        auto comboBox = qobject_cast<QComboBox *>(editor.get());
        return comboBox ? comboBox->currentText() : qobject_cast<QAbstractSpinBox *>(editor.get())->text();
    };
    const QString before = shown();
    commits.clear();

    // One notch up and two down. The steps do not cancel out: if they were taken, 5 would go to 6,
    // 5 and 4, and "Sporadic" would end on "Weekly".
    for (int delta : { 120, -120, -120 }) {
        testsupport::turnWheel(editor.get(), delta);
    }
    QCOMPARE(shown(), before);
    // Would also notice a value that changed and came back in between.
    QCOMPARE(commits.size(), 0);
}

// The macro creates the application object before the test object, which the QWidget member
// m_parent needs.
QTEST_MAIN(tst_ValueEditors)

#include "tst_valueeditors.moc"
