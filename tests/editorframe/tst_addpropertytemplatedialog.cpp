/*
 * Drives the dialog for defining a new property template through the widgets a user would touch,
 * and compares what it shows, refuses and hands back. Each test function builds its own dialog
 * from one shared configuration and one list of taken names, and reaches the widgets by object
 * name. The name check, the type switch and the splitting of values are tried separately first;
 * refusal and acceptance then run the whole way through to the closing of the dialog. A message
 * box holds up the call that raises it, so its closer has to be armed before that call.
 */
#include "editorframe/addpropertytemplatedialog.h"
#include "modalanswer.h"
#include "testdefinitions.h"
#include "wheelevents.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using shared::AddPropertyTemplateDialog;
using shared::PropertyTemplate;
using testsupport::TestTemplate;

namespace {

// Searches the whole widget tree below the parent, so the nesting of layouts and group boxes does
// not matter, but the object name has to match exactly. The parent keeps ownership of what is
// found. With assertions on, a renamed widget stops the run here instead of at a later null
// dereference.
template<typename T>
T *child(const QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    Q_ASSERT(found);
    return found;
}

// Scope boxes are found by their visible text within gbScope. No match gives null, which
// scopeBoxes relies on to show that None has no box; the callers that tick a box dereference the
// result at once, so they have to pass a text that exists.
QCheckBox *scopeBox(const QWidget *dialog, const QString &name)
{
    const QList<QCheckBox *> boxes = child<QGroupBox>(dialog, "gbScope")->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes) {
        if (box->text() == name) {
            return box;
        }
    }
    return nullptr;
}

// The verdict on a name shows as the text colour in the palette of the field. Tests take this
// colour from a fresh dialog first, so they don't depend on what the platform style calls normal.
QColor nameColor(const QWidget *dialog)
{
    return child<QLineEdit>(dialog, "leName")->palette().color(QPalette::Text);
}

// Selects an entry the way a user does. QComboBox emits activated only on user interaction, not on
// setCurrentIndex, so the signal is sent by hand; without it a slot connected to activated would
// not run.
void chooseType(QWidget *dialog, int index)
{
    auto combo = child<QComboBox>(dialog, "comboTypes");
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

} // namespace

// QTest runs the private slots in the order of declaration, and a slot ending in _data supplies
// the rows for the one it is named after.
class tst_AddPropertyTemplateDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void form();
    void scopeBoxes();
    void validateName_data();
    void validateName();
    void typingOnlyColours();
    void valuesFieldFollowsType();
    void wheelWithoutFocusKeepsType();
    void listValues_data();
    void listValues();
    void refused_data();
    void refused();
    void acceptedDefinition_data();
    void acceptedDefinition();

private:
    // The dialogs get a plain pointer to this object, so it has to outlive them. They are locals
    // of the test functions, while this lives as long as the test object.
    std::unique_ptr<testsupport::TestConfig> m_config;
    // Names the dialog has to treat as taken. Both are lower case on purpose of the rows: "Period"
    // and "Layer" differ from them by case alone and have to be accepted.
    const QStringList m_existing { QStringLiteral("period"), QStringLiteral("layer") };
};

// Runs once before the other tests, which all pass m_config to their dialogs.
void tst_AddPropertyTemplateDialog::initTestCase()
{
    m_config = std::make_unique<testsupport::TestConfig>(
            QFINDTESTDATA("data/system_attributes.xml"), QFINDTESTDATA("data/custom_attributes.xml"));
}

// Fixes the starting state that the other tests build on: the object names, the preselected
// Property button, the order of the types and the hidden values field.
void tst_AddPropertyTemplateDialog::form()
{
    AddPropertyTemplateDialog dialog(m_config.get(), m_existing);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Common Property"));
    QCOMPARE(dialog.size(), QSize(371, 495));
    QCOMPARE(child<QLabel>(&dialog, "label")->text(), QStringLiteral("Name:"));
    QCOMPARE(child<QLabel>(&dialog, "label_3")->text(), QStringLiteral("Validation pattern:"));
    QCOMPARE(child<QLabel>(&dialog, "label_2")->text(), QStringLiteral("Type:"));
    QCOMPARE(child<QGroupBox>(&dialog, "gbScope")->title(), QStringLiteral("Scope"));
    QCOMPARE(child<QGroupBox>(&dialog, "groupBox")->title(), QStringLiteral("Serialization type"));
    QVERIFY(child<QRadioButton>(&dialog, "rbProperty")->isChecked());
    QVERIFY(!child<QRadioButton>(&dialog, "rbAttribute")->isChecked());
    QVERIFY(child<QLineEdit>(&dialog, "leValidationPattern"));
    auto values = child<QPlainTextEdit>(&dialog, "teValues");
    QCOMPARE(values->placeholderText(), QStringLiteral("Comma separated values"));
    // isHidden tells whether the widget itself was hidden, which works though the dialog is not
    // shown here. isVisible would be false for every child of an unshown dialog.
    QVERIFY(values->isHidden());
    // The hidden field keeps its place in the layout, so the other widgets don't move when it
    // appears.
    QVERIFY(values->sizePolicy().retainSizeWhenHidden());
    QCOMPARE(child<QDialogButtonBox>(&dialog, "buttonBox")->standardButtons(),
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto types = child<QComboBox>(&dialog, "comboTypes");
    QCOMPARE(types->currentIndex(), 0);
    QStringList texts;
    QList<int> typeValues;
    for (int i = 0; i < types->count(); ++i) {
        texts << types->itemText(i);
        typeValues << types->itemData(i).toInt();
    }
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(texts,
            (QStringList { QStringLiteral("Integer"), QStringLiteral("Real"), QStringLiteral("Boolean"),
                    QStringLiteral("String"), QStringLiteral("Enumeration") }));
    // The position in the list is not the number of the type: Integer stands at index 0 and
    // carries 2, Boolean stands at index 2 and carries 1. Code that needs the type has to read the
    // item data.
    QCOMPARE(typeValues, (QList<int> { 2, 3, 1, 4, 5 }));

    // A fresh definition of the configuration's kind, owned by the dialog.
    QVERIFY(dynamic_cast<TestTemplate *>(dialog.attribute()));
}

// Five scopes besides None: two columns.
void tst_AddPropertyTemplateDialog::scopeBoxes()
{
    AddPropertyTemplateDialog dialog(m_config.get(), m_existing);
    auto grid = child<QGridLayout>(&dialog, "gridLayout");
    QCOMPARE(child<QGroupBox>(&dialog, "gbScope")->findChildren<QCheckBox *>().size(), 5);
    QVERIFY(!scopeBox(&dialog, QStringLiteral("None")));

    const QStringList expected { QStringLiteral("Function"), QStringLiteral("Required_Interface"),
        QStringLiteral("Provided_Interface"), QStringLiteral("Comment"), QStringLiteral("Connection") };
    // The boxes fill the grid row by row. Comment, with i = 3, sits in row 1, column 1, and
    // Connection, with i = 4, starts row 2 in column 0.
    for (int i = 0; i < expected.size(); ++i) {
        QLayoutItem *item = grid->itemAtPosition(i / 2, i % 2);
        QVERIFY(item);
        QCOMPARE(qobject_cast<QCheckBox *>(item->widget())->text(), expected.at(i));
        QVERIFY(!qobject_cast<QCheckBox *>(item->widget())->isChecked());
    }
}

// An empty error marks a name that has to be accepted.
void tst_AddPropertyTemplateDialog::validateName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << QString() << QStringLiteral("The name of new property can't be empty.");
    QTest::newRow("only spaces") << QStringLiteral("   ") << QStringLiteral("The name of new property can't be empty.");
    QTest::newRow("existing") << QStringLiteral("period") << QStringLiteral("The name of new property must be unique.");
    // Spaces around a name don't make it new: " layer " is compared as "layer".
    QTest::newRow("existing within spaces")
            << QStringLiteral(" layer ") << QStringLiteral("The name of new property must be unique.");
    QTest::newRow("existing in another case") << QStringLiteral("Period") << QString();
    QTest::newRow("new") << QStringLiteral("deadline") << QString();
}

// Checks both modes of validateName: with false it only colours the field, with true it also
// reports the error in a message box.
void tst_AddPropertyTemplateDialog::validateName()
{
    QFETCH(QString, name);
    QFETCH(QString, error);

    AddPropertyTemplateDialog dialog(m_config.get(), m_existing);
    const QColor normal = nameColor(&dialog);
    child<QLineEdit>(&dialog, "leName")->setText(name);

    // No closer is armed yet, so a box raised by the silent mode would block the test here.
    QCOMPARE(dialog.validateName(false), error.isEmpty());
    QCOMPARE(nameColor(&dialog), error.isEmpty() ? normal : QColor(Qt::red));

    QStringList seen;
    if (!error.isEmpty()) {
        // Armed for bad names only, as a good name must not raise a box. The list stays empty in
        // that case, and the last comparison expects just that.
        testsupport::closeNextMessageBox(&dialog, &seen);
    }
    QCOMPARE(dialog.validateName(true), error.isEmpty());
    QCOMPARE(seen, error.isEmpty() ? QStringList() : QStringList { QStringLiteral("Property name: ") + error });
}

void tst_AddPropertyTemplateDialog::typingOnlyColours()
{
    AddPropertyTemplateDialog dialog(m_config.get(), m_existing);
    const QColor normal = nameColor(&dialog);
    auto name = child<QLineEdit>(&dialog, "leName");

    // No message box may come up while typing: one would block here.
    QTest::keyClicks(name, QStringLiteral("layer"));
    // The verdict follows each key: "layer" is taken and turns red, one more letter makes it
    // "layers" and brings the normal colour back, and the emptied field is red again.
    QCOMPARE(nameColor(&dialog), QColor(Qt::red));
    QTest::keyClicks(name, QStringLiteral("s"));
    QCOMPARE(nameColor(&dialog), normal);
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    QCOMPARE(nameColor(&dialog), QColor(Qt::red));
}

void tst_AddPropertyTemplateDialog::valuesFieldFollowsType()
{
    AddPropertyTemplateDialog dialog(m_config.get(), m_existing);
    auto values = child<QPlainTextEdit>(&dialog, "teValues");
    for (int index = 0; index < 5; ++index) {
        chooseType(&dialog, index);
        // Holds for Enumeration too, though no values have been entered: a missing list is not the
        // concern of this check and comes up on accept, as a row of refused_data shows.
        QVERIFY(dialog.validateType());
        QCOMPARE(values->isHidden(), index != 4);
    }
}

// The type changes with the wheel only once its list has the focus.
void tst_AddPropertyTemplateDialog::wheelWithoutFocusKeepsType()
{
    AddPropertyTemplateDialog dialog(m_config.get(), m_existing);
    dialog.show();
    // A widget gets the keyboard focus only in an active window, so the test waits for that before
    // it sets any focus.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto name = child<QLineEdit>(&dialog, "leName");
    name->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(name->hasFocus());
    auto types = child<QComboBox>(&dialog, "comboTypes");

    testsupport::turnWheel(types, -120);
    QCOMPARE(types->currentIndex(), 0);
    // A combo box takes the focus on a wheel turn by default, which would let the next turn change
    // the type; the focus therefore has to stay in the name field.
    QVERIFY(name->hasFocus());

    types->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(types->hasFocus());
    // The same turn now moves the list from index 0 to 1, which shows that the first one was
    // ignored and not merely without effect.
    testsupport::turnWheel(types, -120);
    QCOMPARE(types->currentIndex(), 1);
}

void tst_AddPropertyTemplateDialog::listValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("empty part dropped") << QStringLiteral("a,,b")
                                        << QStringList { QStringLiteral("a"), QStringLiteral("b") };
    // The text is trimmed as a whole, then split at the commas, and empty parts are dropped. " a ,
    // ,b\n" becomes "a , ,b" and gives "a ", " " and "b"; the single space is not empty, so it
    // stays.
    QTest::newRow("parts keep their spaces") << QStringLiteral(
            " a , ,b\n") << QStringList { QStringLiteral("a "), QStringLiteral(" "), QStringLiteral("b") };
    QTest::newRow("only commas") << QStringLiteral(",,") << QStringList();
}

void tst_AddPropertyTemplateDialog::listValues()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    AddPropertyTemplateDialog dialog(m_config.get(), m_existing);
    child<QPlainTextEdit>(&dialog, "teValues")->setPlainText(text);
    // The type is still Integer here: the list is read from the field whatever type is chosen.
    QCOMPARE(dialog.listValues(), expected);
}

// The type column holds the index in the combo box, so 4 is Enumeration and 3 is String.
void tst_AddPropertyTemplateDialog::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("scopeChecked");
    QTest::addColumn<QString>("message");

    QTest::newRow("no name") << QString() << 0 << QString() << true
                             << QStringLiteral("Property name: The name of new property can't be empty.");
    QTest::newRow("taken name") << QStringLiteral("period") << 0 << QString() << true
                                << QStringLiteral("Property name: The name of new property must be unique.");
    // " , " is trimmed to a single comma, both parts of it are empty, and so no value is left.
    QTest::newRow("enumeration without values")
            << QStringLiteral("mode") << 4 << QStringLiteral(" , ") << true
            << QStringLiteral("Enumeration: Please specify at least one Enum value.");
    QTest::newRow("no scope") << QStringLiteral("mode") << 3 << QString() << false
                              << QStringLiteral("Scope: Please select the property's scope");
    // The name is checked first.
    QTest::newRow("everything missing") << QString() << 4 << QString() << false
                                        << QStringLiteral("Property name: The name of new property can't be empty.");
}

void tst_AddPropertyTemplateDialog::refused()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, values);
    QFETCH(bool, scopeChecked);
    QFETCH(QString, message);

    AddPropertyTemplateDialog dialog(m_config.get(), m_existing);
    // The dialog has to be on screen, or the later check that it stayed open would prove nothing.
    dialog.show();
    child<QLineEdit>(&dialog, "leName")->setText(name);
    chooseType(&dialog, type);
    child<QPlainTextEdit>(&dialog, "teValues")->setPlainText(values);
    scopeBox(&dialog, QStringLiteral("Comment"))->setChecked(scopeChecked);

    QStringList seen;
    testsupport::closeNextMessageBox(&dialog, &seen);
    dialog.accept();
    // Exactly one message is expected, even where name, values and scope are all missing: the
    // first failed check ends the attempt.
    QCOMPARE(seen, QStringList { message });
    QVERIFY(dialog.isVisible());
    // Rejected is also the result of a dialog that has not finished, so it is the visibility above
    // that shows the dialog stayed open.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The definition is still without a name, even in the rows where the name itself was good, so
    // a refused attempt leaves no name behind.
    QCOMPARE(dialog.attribute()->name(), QString());
}

void tst_AddPropertyTemplateDialog::acceptedDefinition_data()
{
    QTest::addColumn<bool>("attribute");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("scopes");
    QTest::addColumn<PropertyTemplate::Type>("type");
    QTest::addColumn<QVariantList>("value");
    QTest::addColumn<int>("scopeBits");

    // Text in the values field counts for an enumeration only; here "ignored" has to leave the
    // value empty.
    QTest::newRow("integer property") << false << 0 << QStringLiteral("ignored")
                                      << QStringList { QStringLiteral("Function") } << PropertyTemplate::Type::Integer
                                      << QVariantList() << 0x1;
    // Each part is trimmed when stored, unlike in listValues: "a ", " " and "b" become "a", an
    // empty string and "b", and the empty one is kept. Each scope is one bit in the order of the
    // boxes, so Comment (0x8) and Connection (0x10) give 0x18.
    QTest::newRow("enumeration attribute of two scopes")
            << true << 4 << QStringLiteral(" a , ,b ")
            << QStringList { QStringLiteral("Comment"), QStringLiteral("Connection") }
            << PropertyTemplate::Type::Enumeration
            << QVariantList { QStringLiteral("a"), QString(), QStringLiteral("b") } << 0x18;
    QTest::newRow("boolean") << true << 2 << QString() << QStringList { QStringLiteral("Required_Interface") }
                             << PropertyTemplate::Type::Boolean << QVariantList() << 0x2;
}

// Fills in the whole form, confirms it and compares the resulting definition field by field.
void tst_AddPropertyTemplateDialog::acceptedDefinition()
{
    QFETCH(bool, attribute);
    QFETCH(int, typeIndex);
    QFETCH(QString, values);
    QFETCH(QStringList, scopes);
    QFETCH(PropertyTemplate::Type, type);
    QFETCH(QVariantList, value);
    QFETCH(int, scopeBits);

    AddPropertyTemplateDialog dialog(m_config.get(), m_existing);
    dialog.show();
    // The name is stored without the outer spaces, and it passes as new because "Layer" differs
    // from the taken "layer" by case.
    child<QLineEdit>(&dialog, "leName")->setText(QStringLiteral("  Layer "));
    child<QLineEdit>(&dialog, "leValidationPattern")->setText(QStringLiteral(" [a-z]+ "));
    child<QRadioButton>(&dialog, attribute ? "rbAttribute" : "rbProperty")->setChecked(true);
    chooseType(&dialog, typeIndex);
    child<QPlainTextEdit>(&dialog, "teValues")->setPlainText(values);
    for (const QString &scope : qAsConst(scopes)) {
        scopeBox(&dialog, scope)->setChecked(true);
    }

    // Clicks the real button, so the connection from the button box to accept is tested as well;
    // refused calls accept directly.
    child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());

    // The definition belongs to the dialog, which is closed but still alive, so the pointer is
    // good until the end of this function.
    const PropertyTemplate *definition = dialog.attribute();
    QCOMPARE(definition->name(), QStringLiteral("Layer"));
    QCOMPARE(definition->info(), attribute ? PropertyTemplate::Info::Attribute : PropertyTemplate::Info::Property);
    QCOMPARE(definition->type(), type);
    // A QVariant that holds no value also converts to an empty list, so the rows without values
    // don't tell an unset value from an empty one.
    QCOMPARE(definition->value().toList(), value);
    QCOMPARE(definition->scopes(), scopeBits);
    QCOMPARE(definition->valueValidatorPattern(), QStringLiteral("[a-z]+"));
}

// Supplies the application object that widgets need. The moc include after it is required because
// the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_AddPropertyTemplateDialog)

#include "tst_addpropertytemplatedialog.moc"
