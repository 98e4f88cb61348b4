/*
 * Tests a form that shows and edits the pen, fill and text style of a colour handler, by finding
 * its controls by object name, changing them in code and reading back signals, stored JSON and the
 * style objects behind. The form works in two ways: given a handler, it writes edits straight into
 * the record it shares with the caller; given a scene item, it shows the item's style and reports
 * edits by signal, leaving item and scheme as they are. Loading must stay silent in both, so spies
 * are in place before the load wherever that is checked. Editors are built anew per test, but the
 * colour manager is shared by the whole run, so a test that changes a scheme has to put it back.
 */
#include "filecontent.h"
#include "testdefinitions.h"
#include "testentity.h"
#include "testitems.h"

#include "entitycore/colorhandler.h"
#include "testhome.h"
#include "entitycore/common.h"
#include "entitycore/entityattribute.h"
#include "scene/colorhandlereditor.h"
#include "scene/colormanager.h"
#include "scene/colorselectorbutton.h"

#include <QComboBox>
#include <QFile>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using shared::ColorHandler;
using shared::ColorHandlerEditor;
using shared::ColorManager;
using shared::ColorSelectorButton;
using testsupport::TestBox;
using testsupport::TestConfig;
using testsupport::TestEntity;
using testsupport::TestScopes;

namespace {

// Looks a control up by class and object name together: a child with the right name but another
// class gives null too, so the template argument also checks the widget's type.
template<typename T>
T *control(const ColorHandlerEditor &editor, const char *name)
{
    T *child = editor.findChild<T *>(QString::fromLatin1(name));
    if (!child) {
        // A null pointer alone would not tell which name failed, so the name goes to the test log.
        qWarning("no control %s", name);
    }
    return child;
}

// Gives the entries in list order, so that comparing with an expected list checks their order and
// number as well as their wording.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts.append(box->itemText(i));
    }
    return texts;
}

// The stored form of one style key, read from the handler's form-2 entry.
QVariant storedValue(const ColorHandler &handler, const QString &key)
{
    // The key must have at least three parts: the second names an object inside the stored JSON,
    // the third a value in that object, and the first is not used here. A name missing from the
    // JSON gives an invalid QVariant, which then fails the comparison.
    const QStringList parts = key.split(shared::kStringDelemiter);
    return ColorHandler::storeToJson(&handler).value(parts.at(1)).toObject().value(parts.at(2)).toVariant();
}

// A style that sets every property the form has a control for. The gradient makes the stop colour
// row appear, the pen colour has an alpha of 0x44 to show that transparency survives loading, and
// 3.5 and 13.25 fit the two decimals of the spin boxes, so they can be compared without rounding.
ColorHandler sampleHandler()
{
    ColorHandler h;
    h.setPenStyle(Qt::DashLine);
    h.setPenWidth(3.5);
    h.setPenColor(QColor(0x11, 0x22, 0x33, 0x44));
    h.setFillType(ColorHandler::GradientHorizontal);
    h.setBrushColor0(QColor(Qt::yellow));
    h.setBrushColor1(QColor(Qt::cyan));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(13.25);
    font.setWeight(QFont::Bold);
    h.setFont(font);
    h.setTextColor(QColor(Qt::darkGreen));
    h.setTextAlignment(ColorHandler::BottomRight);
    return h;
}

// The rows (label and control) of the form, by the style key they edit.
const QList<std::pair<QString, std::pair<const char *, const char *>>> kRows = {
    { shared::StyleAttribute::kPenStyle, { "labelPenStyle", "comboBoxPenStyle" } },
    { shared::StyleAttribute::kPenColor, { "labelPenColor", "btnColorStroke" } },
    { shared::StyleAttribute::kPenWidth, { "labelPenWidth", "sbWidth" } },
    { shared::StyleAttribute::kBrushFillType, { "labelFillType", "cbFillType" } },
    { shared::StyleAttribute::kBrushColor0, { "labelBrushColor0", "btnColor" } },
    { shared::StyleAttribute::kBrushColor1, { "labelBrushColor1", "btnColorStop" } },
    { shared::StyleAttribute::kFontFamily, { "labelFontFamily", "fontComboBox" } },
    { shared::StyleAttribute::kFontPointSize, { "labelFontPointSize", "doubleSpinBoxFontSize" } },
    { shared::StyleAttribute::kFontWeight, { "labelFontWeight", "comboBoxFontWeight" } },
    { shared::StyleAttribute::kTextColor, { "labelTextColor", "btnTextColor" } },
    { shared::StyleAttribute::kTextAlignment, { "labelTextAlignment", "comboBoxTextAlignment" } },
};

// The macro searches the places where test data may lie, relative to the build and to this source
// file, so the test does not depend on the directory it is started from.
QString styleDefinitions()
{
    return testsupport::readText(QFINDTESTDATA("data/style_definitions.xml"));
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills a
// table, and the slot of the same name without the ending runs once per row of it.
class tst_ColorHandlerEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void formAfterConstruction();
    void labelsAndTitles_data();
    void labelsAndTitles();
    void listContents();
    void loadingShowsWithoutChanging();
    void loadingKeepsWhatControlsCannotShow_data();
    void loadingKeepsWhatControlsCannotShow();
    void controlEdits_data();
    void controlEdits();
    void fillTypeShowsStopColorRow();
    void schemeModeChangesSchemeAtOnce();
    void emptyHandlerDisablesAndKeepsValues();
    void objectModeRows_data();
    void objectModeRows();
    void objectModeEditsOnlyReport();
    void objectModeWithoutItem_data();
    void objectModeWithoutItem();
    void resetObjectAttributes();

private:
    // Settings and colour files go to a home of the test's own, also when it is run by hand.
    testsupport::TemporaryHome m_home;
};

void tst_ColorHandlerEditor::initTestCase()
{
    // The spies keep signal arguments as QVariant and the tests read EntityAttribute back from
    // them, so the type is registered here, ahead of the first spy.
    qRegisterMetaType<EntityAttribute>();
}

void tst_ColorHandlerEditor::formAfterConstruction()
{
    ColorHandlerEditor editor;
    // Without a handler there is nothing to edit, so a new form starts disabled, yet its controls
    // already hold a consistent state: fill type "Color" with the stop colour row hidden.
    QVERIFY(!editor.isEnabled());
    QVERIFY(!editor.colorHandler().has_value());
    QCOMPARE(editor.objectName(), QStringLiteral("ColorHandlerEditor"));
    QCOMPARE(editor.size(), QSize(372, 496));
    QCOMPARE(control<QComboBox>(editor, "cbFillType")->currentText(), QStringLiteral("Color"));
    // The editor is not shown in these tests, so isVisible() would be false for every child.
    // isHidden() tells whether the widget itself was hidden explicitly, which is what the form
    // decides.
    QVERIFY(control<QLabel>(editor, "labelBrushColor1")->isHidden());
    QVERIFY(control<ColorSelectorButton>(editor, "btnColorStop")->isHidden());
    QVERIFY(!control<QLabel>(editor, "labelBrushColor0")->isHidden());

    auto width = control<QDoubleSpinBox>(editor, "sbWidth");
    QCOMPARE(width->minimum(), 0.01);
    QCOMPARE(width->maximum(), 10.0);
    // With wrapping, a step up from 10.0 goes on at 0.01, and a step down from 0.01 at 10.0.
    QVERIFY(width->wrapping());
    auto textColor = control<ColorSelectorButton>(editor, "btnTextColor");
    QCOMPARE(textColor->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(textColor->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QVERIFY(control<QFontComboBox>(editor, "fontComboBox"));
}

// Pins the wording of the form. The object names matter as much as the texts, since the other
// tests reach the controls through them.
void tst_ColorHandlerEditor::labelsAndTitles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    const std::pair<const char *, const char *> rows[] = {
        { "groupBox", "Stroke" },
        { "groupBox_2", "Fill" },
        { "groupBox_3", "Text" },
        { "labelPenWidth", "Width:" },
        { "labelPenColor", "Color:" },
        { "labelPenStyle", "Style:" },
        { "labelFillType", "Type:" },
        { "labelBrushColor0", "Color:" },
        { "labelBrushColor1", "Stop color:" },
        { "labelFontFamily", "Font:" },
        { "labelFontPointSize", "Point size:" },
        { "labelFontWeight", "Weight:" },
        { "labelTextColor", "Color:" },
        { "labelTextAlignment", "Alignment:" },
        { "btnColorStroke", "..." },
        { "btnColor", "..." },
        { "btnColorStop", "..." },
        { "btnTextColor", "..." },
    };
    for (const auto &[name, text] : rows) {
        // The widget name doubles as the row's tag, so a failure in the log points at the widget.
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text);
    }
}

void tst_ColorHandlerEditor::labelsAndTitles()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    ColorHandlerEditor editor;
    // The rows mix group boxes, labels and buttons, so the lookup asks for a plain QWidget, and
    // the casts below pick the getter that holds the text for that class.
    QWidget *widget = editor.findChild<QWidget *>(name);
    QVERIFY(widget);
    if (auto box = qobject_cast<QGroupBox *>(widget)) {
        QCOMPARE(box->title(), text);
    } else if (auto label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
    } else {
        QCOMPARE(qobject_cast<QAbstractButton *>(widget)->text(), text);
    }
}

// Checks texts and order of the lists and, by samples, the data behind the entries. The data has
// to be the enum's number, because other tests choose entries with findData() and an enum value.
void tst_ColorHandlerEditor::listContents()
{
    ColorHandlerEditor editor;

    auto fill = control<QComboBox>(editor, "cbFillType");
    QCOMPARE(itemTexts(fill),
            (QStringList { QStringLiteral("Color"), QStringLiteral("Gradient Vertical"),
                    QStringLiteral("Gradient Horizontal") }));
    // First and last entry stand for the list: position and stored number agree, 0 for "Color" and
    // 2 for "Gradient Horizontal".
    QCOMPARE(fill->itemData(0).toInt(), 0);
    QCOMPARE(fill->itemData(2).toInt(), 2);

    auto penStyle = control<QComboBox>(editor, "comboBoxPenStyle");
    // Compares the first six entries; whatever follows them in the list is left open.
    QCOMPARE(itemTexts(penStyle).mid(0, 6),
            (QStringList { QStringLiteral("NoPen"), QStringLiteral("SolidLine"), QStringLiteral("DashLine"),
                    QStringLiteral("DotLine"), QStringLiteral("DashDotLine"), QStringLiteral("DashDotDotLine") }));
    // Finds the entry by its text first, so this checks that text and enum value belong together,
    // whatever the position.
    QCOMPARE(penStyle->itemData(penStyle->findText(QStringLiteral("DotLine"))).toInt(), int(Qt::DotLine));

    auto weight = control<QComboBox>(editor, "comboBoxFontWeight");
    QCOMPARE(itemTexts(weight),
            (QStringList { QStringLiteral("Thin"), QStringLiteral("ExtraLight"), QStringLiteral("Light"),
                    QStringLiteral("Normal"), QStringLiteral("Medium"), QStringLiteral("DemiBold"),
                    QStringLiteral("Bold"), QStringLiteral("ExtraBold"), QStringLiteral("Black") }));
    // Index 6 is "Bold" in the list compared above, so the two checks depend on each other when
    // entries are added or moved.
    QCOMPARE(weight->itemData(6).toInt(), int(QFont::Bold));

    auto alignment = control<QComboBox>(editor, "comboBoxTextAlignment");
    QCOMPARE(itemTexts(alignment),
            (QStringList { QStringLiteral("Default"), QStringLiteral("Left"), QStringLiteral("TopLeft"),
                    QStringLiteral("Top"), QStringLiteral("TopRight"), QStringLiteral("Right"),
                    QStringLiteral("BottomRight"), QStringLiteral("Bottom"), QStringLiteral("BottomLeft"),
                    QStringLiteral("Center") }));
    QCOMPARE(alignment->itemData(9).toInt(), int(ColorHandler::Center));
}

// Filling the controls makes them emit their own change signals. If the form passed these on as
// edits, a load would write to the handler and report changes nobody made; the spies and the JSON
// snapshot would both show it.
void tst_ColorHandlerEditor::loadingShowsWithoutChanging()
{
    ColorHandlerEditor editor;
    QSignalSpy valueSpy(&editor, &ColorHandlerEditor::colorHandlerValueChanged);
    QSignalSpy attrSpy(&editor, &ColorHandlerEditor::entityAttributeChanged);
    const ColorHandler handler = sampleHandler();
    // Taken before the load as the reference. The stored form covers the whole style in one
    // comparison, including values for which no control is read below.
    const QJsonObject before = ColorHandler::storeToJson(&handler);

    editor.setColorHandler(handler);

    QVERIFY(editor.isEnabled());
    QCOMPARE(valueSpy.count(), 0);
    QCOMPARE(attrSpy.count(), 0);
    QCOMPARE(ColorHandler::storeToJson(&handler), before);

    QCOMPARE(control<QComboBox>(editor, "comboBoxPenStyle")->currentText(), QStringLiteral("DashLine"));
    QCOMPARE(control<QDoubleSpinBox>(editor, "sbWidth")->value(), 3.5);
    QCOMPARE(control<ColorSelectorButton>(editor, "btnColorStroke")->color(), QColor(0x11, 0x22, 0x33, 0x44));
    QCOMPARE(control<QComboBox>(editor, "cbFillType")->currentText(), QStringLiteral("Gradient Horizontal"));
    QCOMPARE(control<ColorSelectorButton>(editor, "btnColor")->color(), QColor(Qt::yellow));
    QCOMPARE(control<ColorSelectorButton>(editor, "btnColorStop")->color(), QColor(Qt::cyan));
    QCOMPARE(control<QFontComboBox>(editor, "fontComboBox")->currentFont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(control<QDoubleSpinBox>(editor, "doubleSpinBoxFontSize")->value(), 13.25);
    QCOMPARE(control<QComboBox>(editor, "comboBoxFontWeight")->currentText(), QStringLiteral("Bold"));
    QCOMPARE(control<ColorSelectorButton>(editor, "btnTextColor")->color(), QColor(Qt::darkGreen));
    QCOMPARE(control<QComboBox>(editor, "comboBoxTextAlignment")->currentText(), QStringLiteral("BottomRight"));
    QVERIFY(!control<QLabel>(editor, "labelBrushColor1")->isHidden());
    QVERIFY(!control<ColorSelectorButton>(editor, "btnColorStop")->isHidden());

    // The held handler is the one given, not a copy.
    editor.colorHandler()->setPenWidth(7);
    // The local handler is const and was loaded with 3.5. It reads 7 now because copies of a
    // handler share one record, and the write through the editor's copy went into it.
    QCOMPARE(handler.penWidth(), 7.0);

    // Loading a plain fill hides the stop colour row again.
    ColorHandler plain;
    // A default handler has a fill without a second colour, so it takes the form from the gradient
    // back to the plain state.
    editor.setColorHandler(plain);
    QVERIFY(control<QLabel>(editor, "labelBrushColor1")->isHidden());
    QVERIFY(control<ColorSelectorButton>(editor, "btnColorStop")->isHidden());
    // Still zero after the second load and after the direct setPenWidth(7): a write to the held
    // handler that goes round the controls is not reported either.
    QCOMPARE(valueSpy.count(), 0);
    QCOMPARE(attrSpy.count(), 0);
}

// Values outside what a control can hold, with what the control shows instead: 20 is cut to 10.0,
// 1.234 rounded to 1.23, 150 cut to 99.99. For a combo box, -1 means that no entry is selected.
void tst_ColorHandlerEditor::loadingKeepsWhatControlsCannotShow_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("pen width above the range") << shared::StyleAttribute::kPenWidth << "sbWidth" << QVariant(10.0);
    QTest::newRow("pen width with three decimals") << shared::StyleAttribute::kPenWidth << "sbWidth" << QVariant(1.23);
    QTest::newRow("fill type None") << shared::StyleAttribute::kBrushFillType << "cbFillType" << QVariant(-1);
    QTest::newRow("weight between the named ones")
            << shared::StyleAttribute::kFontWeight << "comboBoxFontWeight" << QVariant(-1);
    QTest::newRow("point size above the range")
            << shared::StyleAttribute::kFontPointSize << "doubleSpinBoxFontSize" << QVariant(99.99);
}

// Showing a value may lose part of it, but the loss must stay in the control. With a width of 20
// the spin box holds 10.0; if that were written back, merely opening the form would change the
// stored style to 10.
void tst_ColorHandlerEditor::loadingKeepsWhatControlsCannotShow()
{
    QFETCH(QString, key);
    QFETCH(QString, controlName);
    QFETCH(QVariant, shown);

    ColorHandler handler;
    QFont font = handler.font();
    if (key == shared::StyleAttribute::kPenWidth) {
        // Two rows share the pen width key, so the row's tag decides which of the two values is
        // set.
        handler.setPenWidth(QTest::currentDataTag() == QByteArray("pen width above the range") ? 20 : 1.234);
    } else if (key == shared::StyleAttribute::kBrushFillType) {
        handler.setFillType(ColorHandler::None);
    } else if (key == shared::StyleAttribute::kFontWeight) {
        font.setWeight(60);
    } else if (key == shared::StyleAttribute::kFontPointSize) {
        font.setPointSizeF(150);
    }
    // Done for every row. Where the font was not touched this sets the handler's own font again,
    // and the snapshot on the next line is taken after it, so it cannot count as a change by the
    // editor.
    handler.setFont(font);
    const QJsonObject before = ColorHandler::storeToJson(&handler);

    ColorHandlerEditor editor;
    QSignalSpy attrSpy(&editor, &ColorHandlerEditor::entityAttributeChanged);
    editor.setColorHandler(handler);

    QCOMPARE(attrSpy.count(), 0);
    QCOMPARE(ColorHandler::storeToJson(&handler), before);
    QWidget *widget = editor.findChild<QWidget *>(controlName);
    if (auto spin = qobject_cast<QDoubleSpinBox *>(widget)) {
        QCOMPARE(spin->value(), shown.toDouble());
    } else {
        // A fill type of None and a weight of 60 match the data of no entry, so the index is -1
        // rather than that of a near neighbour.
        QCOMPARE(qobject_cast<QComboBox *>(widget)->currentIndex(), shown.toInt());
    }
}

// Pairs what goes into a control with what must come out as property value: enum numbers go in and
// their names come out, while plain numbers stay numbers.
void tst_ColorHandlerEditor::controlEdits_data()
{
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QVariant>("newValue"); // a colour, a number or an entry's data
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    using namespace shared::StyleAttribute;
    QTest::newRow("pen width") << "sbWidth" << QVariant(2.5) << kPenWidth << QVariant(2.5);
    // Colours are stored as #AARRGGBB with the alpha first: red 1, green 2, blue 3 and alpha 4
    // become "#04010203".
    QTest::newRow("pen colour") << "btnColorStroke" << QVariant(QColor(1, 2, 3, 4)) << kPenColor
                                << QVariant(QStringLiteral("#04010203"));
    QTest::newRow("pen style") << "comboBoxPenStyle" << QVariant(int(Qt::DotLine)) << kPenStyle
                               << QVariant(QStringLiteral("DotLine"));
    QTest::newRow("fill type") << "cbFillType" << QVariant(int(ColorHandler::GradientHorizontal)) << kBrushFillType
                               << QVariant(QStringLiteral("GradientHorizontal"));
    QTest::newRow("brush colour 0") << "btnColor" << QVariant(QColor(Qt::red)) << kBrushColor0
                                    << QVariant(QStringLiteral("#ffff0000"));
    // Fully transparent blue: alpha 0 gives the leading 00, and the blue part ff must still be
    // stored, not dropped because nothing would be visible.
    QTest::newRow("brush colour 1") << "btnColorStop" << QVariant(QColor(0, 0, 255, 0)) << kBrushColor1
                                    << QVariant(QStringLiteral("#000000ff"));
    QTest::newRow("text colour") << "btnTextColor" << QVariant(QColor(Qt::red)) << kTextColor
                                 << QVariant(QStringLiteral("#ffff0000"));
    QTest::newRow("text alignment") << "comboBoxTextAlignment" << QVariant(int(ColorHandler::TopRight))
                                    << kTextAlignment << QVariant(QStringLiteral("TopRight"));
    QTest::newRow("font family") << "fontComboBox" << QVariant(QStringLiteral("DejaVu Sans Mono")) << kFontFamily
                                 << QVariant(QStringLiteral("DejaVu Sans Mono"));
    QTest::newRow("point size") << "doubleSpinBoxFontSize" << QVariant(17.5) << kFontPointSize << QVariant(17.5);
    QTest::newRow("font weight") << "comboBoxFontWeight" << QVariant(int(QFont::Light)) << kFontWeight
                                 << QVariant(QStringLiteral("Light"));
}

// Makes one edit through one control and follows it to both signals and, with a handler held, into
// the stored style.
void tst_ColorHandlerEditor::controlEdits()
{
    QFETCH(QString, controlName);
    QFETCH(QVariant, newValue);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    // Run with and without a held handler: the property is reported either way.
    for (const bool held : { true, false }) {
        ColorHandlerEditor editor;
        const ColorHandler handler; // shares its record with the editor's copy
        if (held) {
            editor.setColorHandler(handler);
        }
        // The spies come after the load here, so the counts below belong to the edit alone.
        QSignalSpy valueSpy(&editor, &ColorHandlerEditor::colorHandlerValueChanged);
        QSignalSpy attrSpy(&editor, &ColorHandlerEditor::entityAttributeChanged);

        QWidget *widget = editor.findChild<QWidget *>(controlName);
        QVERIFY(widget);
        if (auto button = qobject_cast<ColorSelectorButton *>(widget)) {
            // Goes through the button's setter, so no colour dialog has to be opened and answered.
            button->setColor(newValue.value<QColor>(), ColorSelectorButton::AcceptAny);
        } else if (auto fonts = qobject_cast<QFontComboBox *>(widget)) {
            // QFontComboBox is itself a QComboBox, so it has to be tried before the general case;
            // its entry is chosen by font, not by entry data.
            fonts->setCurrentFont(QFont(newValue.toString()));
        } else if (auto box = qobject_cast<QComboBox *>(widget)) {
            // A value missing from the list gives -1 from findData(), which clears the selection,
            // and the expected value further down is then not met.
            box->setCurrentIndex(box->findData(newValue));
        } else {
            qobject_cast<QDoubleSpinBox *>(widget)->setValue(newValue.toDouble());
        }

        // The value signal speaks of the held handler and stays out without one, whereas the
        // attribute signal is sent once in both cases.
        QCOMPARE(valueSpy.count(), held ? 1 : 0);
        QCOMPARE(attrSpy.count(), 1);
        const auto attr = attrSpy.at(0).at(0).value<EntityAttribute>();
        QCOMPARE(attr.name(), key);
        QCOMPARE(attr.value(), expected);
        QVERIFY(attr.isProperty());
        if (held) {
            // Reads the caller's own handler, not the editor's, so it also proves that the edit
            // went through the shared record.
            QCOMPARE(storedValue(handler, key), expected);
        }
    }
}

// The stop colour row must follow an edit of the fill type as well as a load. Going to a gradient
// and back checks both directions, as the row starts out hidden.
void tst_ColorHandlerEditor::fillTypeShowsStopColorRow()
{
    ColorHandlerEditor editor;
    editor.setColorHandler(ColorHandler());
    auto fill = control<QComboBox>(editor, "cbFillType");
    auto label = control<QLabel>(editor, "labelBrushColor1");
    auto button = control<ColorSelectorButton>(editor, "btnColorStop");

    fill->setCurrentIndex(fill->findData(int(ColorHandler::GradientVertical)));
    QVERIFY(!label->isHidden());
    QVERIFY(!button->isHidden());

    fill->setCurrentIndex(fill->findData(int(ColorHandler::Color)));
    QVERIFY(label->isHidden());
    QVERIFY(button->isHidden());
}

// A handler from the colour manager shares its record with the scheme, so an edit in the form is
// in force at once, with no step to apply it.
void tst_ColorHandlerEditor::schemeModeChangesSchemeAtOnce()
{
    ColorManager *manager = ColorManager::instance();
    const auto kind = ColorManager::Comment;
    const double original = manager->colorsForItem(kind).penWidth();
    // A spin box reports nothing when it is set to the value it already has, so the test needs a
    // scheme width other than 2.5 to see an edit at all.
    QVERIFY(original != 2.5);

    ColorHandlerEditor editor;
    editor.setColorHandler(manager->colorsForItem(kind));
    QSignalSpy valueSpy(&editor, &ColorHandlerEditor::colorHandlerValueChanged);
    QSignalSpy attrSpy(&editor, &ColorHandlerEditor::entityAttributeChanged);

    control<QDoubleSpinBox>(editor, "sbWidth")->setValue(2.5);

    // Asks the manager anew instead of reading the editor, which shows that the scheme itself
    // changed.
    QCOMPARE(manager->colorsForItem(kind).penWidth(), 2.5);
    QCOMPARE(valueSpy.count(), 1);
    QCOMPARE(attrSpy.count(), 1);
    QCOMPARE(attrSpy.at(0).at(0).value<EntityAttribute>(),
            EntityAttribute(shared::StyleAttribute::kPenWidth, 2.5, EntityAttribute::Type::Property));
    // The manager outlives this test, and a later one uses the Comment scheme again, so the old
    // width is put back.
    manager->colorsForItem(kind).setPenWidth(original);
}

// Taking the handler away must cut the link to it but leave the controls as they were: the form
// turns grey with the last style still readable.
void tst_ColorHandlerEditor::emptyHandlerDisablesAndKeepsValues()
{
    ColorHandlerEditor editor;
    const ColorHandler handler = sampleHandler();
    editor.setColorHandler(handler);

    editor.setColorHandler(std::nullopt);

    QVERIFY(!editor.isEnabled());
    QVERIFY(!editor.colorHandler().has_value());
    QCOMPARE(control<QDoubleSpinBox>(editor, "sbWidth")->value(), 3.5);
    QCOMPARE(control<QComboBox>(editor, "cbFillType")->currentText(), QStringLiteral("Gradient Horizontal"));

    // Without a handler an edit still reports the property but changes no handler.
    QSignalSpy valueSpy(&editor, &ColorHandlerEditor::colorHandlerValueChanged);
    // Disabling a widget blocks user input, not calls from code, so this still makes the spin box
    // report a change. The old handler has to keep its 3.5, which shows that the editor let go of
    // it.
    control<QDoubleSpinBox>(editor, "sbWidth")->setValue(4);
    QCOMPARE(valueSpy.count(), 0);
    QCOMPARE(handler.penWidth(), 3.5);
}

// Which rows the form offers depends on the kind of object, its is_type attribute and the fill in
// its colours. Keys in no list must be shown and enabled.
void tst_ColorHandlerEditor::objectModeRows_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("isType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("hidden"); // style keys whose rows are hidden
    QTest::addColumn<QStringList>("disabled"); // style keys whose controls are shown but disabled
    QTest::addColumn<QStringList>("hiddenGroups");

    using namespace shared::StyleAttribute;
    // The definitions used here offer no font rows for any of these objects, so every row below
    // hides the three.
    const QStringList fonts { kFontFamily, kFontPointSize, kFontWeight };
    // isHidden() gives a widget's own flag and does not look at its parent. The fill rows are
    // therefore listed one by one although their group box is hidden too.
    QTest::newRow("port") << int(TestScopes::Provided_Interface) << "NO" << int(ColorManager::Iface)
                          << (fonts + QStringList { kBrushFillType, kBrushColor0, kBrushColor1, kTextAlignment })
                          << QStringList() << QStringList { "groupBox_2" };
    QTest::newRow("box with a gradient") << int(TestScopes::Function) << "NO" << int(ColorManager::FunctionRegular)
                                         << fonts << QStringList() << QStringList();
    // Same scope as the row above but with colours that have a plain fill: the one difference is
    // the stop colour row, which follows the fill type and not the scope.
    QTest::newRow("box with a plain fill") << int(TestScopes::Function) << "NO" << int(ColorManager::Comment)
                                           << (fonts + QStringList { kBrushColor1 }) << QStringList() << QStringList();
    // For a type box the alignment row stays visible but its control is locked.
    QTest::newRow("type box") << int(TestScopes::Function) << "YES" << int(ColorManager::FunctionType) << fonts
                              << QStringList { kTextAlignment } << QStringList();
}

void tst_ColorHandlerEditor::objectModeRows()
{
    QFETCH(int, scope);
    QFETCH(QString, isType);
    QFETCH(int, kind);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, disabled);
    QFETCH(QStringList, hiddenGroups);

    TestConfig config(styleDefinitions());
    TestEntity entity { TestScopes::Scope(scope) };
    entity.setEntityAttribute(QStringLiteral("is_type"), isType);
    // The kind picks the scheme entry the item takes its colours from, and through its fill type
    // decides on the stop colour row.
    TestBox item(&entity, nullptr, ColorManager::HandledColors(kind));

    ColorHandlerEditor editor;
    editor.setInteractiveObject(&item, &config);

    QVERIFY(editor.isEnabled());
    QCOMPARE(editor.interactiveObject(), &item);
    for (const auto &[key, names] : kRows) {
        const QWidget *label = editor.findChild<QWidget *>(QString::fromLatin1(names.first));
        const QWidget *widget = editor.findChild<QWidget *>(QString::fromLatin1(names.second));
        // Comparing for equality checks both ways: a row that should be hidden but shows fails,
        // and so does one that is hidden without being listed.
        QVERIFY2(label->isHidden() == hidden.contains(key), qPrintable(key));
        QVERIFY2(widget->isHidden() == hidden.contains(key), qPrintable(key));
        QVERIFY2(widget->isEnabled() == !disabled.contains(key), qPrintable(key));
        // Even where the control is disabled, its label must stay enabled.
        QVERIFY2(label->isEnabled(), qPrintable(key));
    }
    for (const char *box : { "groupBox", "groupBox_2", "groupBox_3" }) {
        QVERIFY2(editor.findChild<QGroupBox *>(box)->isHidden() == hiddenGroups.contains(box), box);
    }
}

// With a scene item, the form works on a style of its own. An edit changes that style and sends
// the attribute; item, entity and scheme stay as they were until a receiver of the signal acts on
// it.
void tst_ColorHandlerEditor::objectModeEditsOnlyReport()
{
    ColorManager *manager = ColorManager::instance();
    TestConfig config(styleDefinitions());
    TestEntity entity;
    entity.setEntityProperty(shared::StyleAttribute::kPenWidth, 3.0);
    TestBox item(&entity);
    const QColor schemeText = manager->colorsForItem(ColorManager::FunctionRegular).textColor();
    // Red must not be the scheme's colour already, or the comparisons below could not tell an edit
    // from no edit.
    QVERIFY(schemeText != QColor(Qt::red));

    ColorHandlerEditor editor;
    QSignalSpy attrSpy(&editor, &ColorHandlerEditor::entityAttributeChanged);
    editor.setInteractiveObject(&item, &config);
    QCOMPARE(attrSpy.count(), 0);
    // The item's own style is shown over the scheme's.
    QCOMPARE(control<QDoubleSpinBox>(editor, "sbWidth")->value(), 3.0);

    control<ColorSelectorButton>(editor, "btnTextColor")->setColor(QColor(Qt::red), ColorSelectorButton::AcceptAny);

    QCOMPARE(attrSpy.count(), 1);
    QCOMPARE(attrSpy.at(0).at(0).value<EntityAttribute>(),
            EntityAttribute(
                    shared::StyleAttribute::kTextColor, QStringLiteral("#ffff0000"), EntityAttribute::Type::Property));
    // The form's own handler does take the edit, so it goes on showing what the user chose.
    QCOMPARE(editor.colorHandler()->textColor(), QColor(Qt::red));
    QCOMPARE(manager->colorsForItem(ColorManager::FunctionRegular).textColor(), schemeText);
    QCOMPARE(item.colorHandler().textColor(), schemeText);
    // The new style value is not stored in the entity either; the signal is its one way out of the
    // form.
    QVERIFY(!entity.hasEntityAttribute(shared::StyleAttribute::kTextColor));

    // Without own style values the item hands out the scheme's entry itself; that must not
    // change either.
    TestEntity plain;
    TestBox plainItem(&plain);
    ColorHandlerEditor plainEditor;
    plainEditor.setInteractiveObject(&plainItem, &config);
    control<QDoubleSpinBox>(plainEditor, "sbWidth")->setValue(9);
    // The item has no record of its own here, so an edit made in the handler it returned would
    // change the scheme's entry and, with it, the other items drawn from it.
    QVERIFY(manager->colorsForItem(ColorManager::FunctionRegular).penWidth() != 9);
    QVERIFY(plainItem.colorHandler().penWidth() != 9);
}

void tst_ColorHandlerEditor::objectModeWithoutItem_data()
{
    QTest::addColumn<bool>("withItem");
    QTest::addColumn<bool>("withEntity");
    QTest::addColumn<bool>("withDefinitions");

    QTest::newRow("no item") << false << false << true;
    QTest::newRow("item without object") << true << false << true;
    QTest::newRow("no definitions") << true << true << false;
}

// If item, entity or definitions are missing there is no style to edit, and the form must drop
// what it held before.
void tst_ColorHandlerEditor::objectModeWithoutItem()
{
    QFETCH(bool, withItem);
    QFETCH(bool, withEntity);
    QFETCH(bool, withDefinitions);

    TestConfig config(styleDefinitions());
    TestEntity entity;
    entity.setEntityProperty(shared::StyleAttribute::kPenColor, QStringLiteral("#ff00ff00"));
    TestBox item(withEntity ? &entity : nullptr);

    ColorHandlerEditor editor;
    // Loads a handler first, so that the form is enabled and holds something. Otherwise the checks
    // below would pass on a new editor without the call having done anything.
    editor.setColorHandler(ColorHandler());
    editor.setInteractiveObject(withItem ? &item : nullptr, withDefinitions ? &config : nullptr);

    QVERIFY(!editor.isEnabled());
    QVERIFY(!editor.colorHandler().has_value());
    // The item is remembered even when it cannot be edited, which is what lets the reset below
    // still reach it.
    QCOMPARE(editor.interactiveObject(), withItem ? &item : nullptr);

    editor.resetObjectAttributes();
    // The reset needs an item and its entity, but not the definitions. In the row "no definitions"
    // the pen colour is gone, so false is expected; in the other two the entity is not reached and
    // keeps it.
    QCOMPARE(entity.hasEntityAttribute(shared::StyleAttribute::kPenColor), !(withItem && withEntity));
}

// The reset takes the object's own style attributes away, so the scheme's colours apply again.
// Names are matched by their beginning and by case: "Styled" goes along with the real style keys,
// "style_note" and "name" stay.
void tst_ColorHandlerEditor::resetObjectAttributes()
{
    TestConfig config(styleDefinitions());
    TestEntity entity;
    entity.setEntityProperty(shared::StyleAttribute::kPenColor, QStringLiteral("#ff00ff00"));
    entity.setEntityProperty(shared::StyleAttribute::kFontFamily, QStringLiteral("DejaVu Serif"));
    entity.setEntityAttribute(QStringLiteral("Styled"), QStringLiteral("prefix only"));
    entity.setEntityAttribute(QStringLiteral("style_note"), QStringLiteral("lower case"));
    entity.setEntityAttribute(QStringLiteral("name"), QStringLiteral("Box"));
    // On the heap because the item is deleted before the test ends, to see what the editor does
    // then.
    auto item = new TestBox(&entity);
    item->init();
    // The entity's own "#ff00ff00" is opaque green, so the item starts with a pen that differs
    // from the scheme's, and the reset has something to undo.
    QCOMPARE(item->pen().color(), QColor(Qt::green));

    ColorHandlerEditor editor;
    editor.setInteractiveObject(item, &config);
    QSignalSpy valueSpy(&editor, &ColorHandlerEditor::colorHandlerValueChanged);
    QSignalSpy attrSpy(&editor, &ColorHandlerEditor::entityAttributeChanged);
    // Colouring may already have run during set-up, so the check below counts from here.
    const int runs = item->colourRuns;

    editor.resetObjectAttributes();

    QStringList names = entity.entityAttributes().keys();
    // Sorted so that the comparison does not depend on the order in which the attributes are kept.
    names.sort();
    QCOMPARE(names, (QStringList { QStringLiteral("name"), QStringLiteral("style_note") }));
    // Three attributes are removed, but the item is coloured once, after the removal, not once per
    // attribute.
    QCOMPARE(item->colourRuns, runs + 1);
    QCOMPARE(item->pen().color(), ColorManager::instance()->colorsForItem(ColorManager::FunctionRegular).penColor());
    // A reset is not reported as an edit: neither signal is sent for the removed attributes.
    QCOMPARE(valueSpy.count(), 0);
    QCOMPARE(attrSpy.count(), 0);
    // The controls are not loaded again by the reset; the button shows green while the item
    // already has the scheme's pen.
    QCOMPARE(control<ColorSelectorButton>(editor, "btnColorStroke")->color(), QColor(Qt::green));

    // The item is guarded: once it is gone, nothing is reset.
    entity.setEntityProperty(shared::StyleAttribute::kPenColor, QStringLiteral("#ff00ff00"));
    delete item;
    QCOMPARE(editor.interactiveObject(), nullptr);
    editor.resetObjectAttributes();
    // The pen colour was set again before the item was deleted, so there was something to remove.
    // It must survive, as the editor has no item left through which to reach the entity.
    QVERIFY(entity.hasEntityAttribute(shared::StyleAttribute::kPenColor));
}

// Supplies main() with an application object, which widgets need, and runs the slots. The moc
// include after it is required because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(tst_ColorHandlerEditor)

#include "tst_colorhandlereditor.moc"
