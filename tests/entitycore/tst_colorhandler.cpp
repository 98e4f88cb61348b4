/*
 * Checks how colour handlers share their data, what brush and pen they give, and how they are
 * written to and read from two JSON forms. In the table-driven cases a _data slot fills rows, and
 * Qt Test runs the slot of the same name once per row. Major version 1 selects a flat form and 2 a
 * nested one; the other tested versions write no members and read nothing. Reading goes through
 * fromJson, which returns a handler, or through loadFromJson, which changes an existing one and so
 * shows what an entry leaves alone.
 */
#include "entitycore/colorhandler.h"
#include "entitycore/common.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QTest>

using shared::ColorHandler;

class tst_ColorHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesShareUntilDetached();
    void brushPerFillType_data();
    void brushPerFillType();
    void toJsonForms_data();
    void toJsonForms();
    void readForm1_data();
    void readForm1();
    void readForm2_data();
    void readForm2();
    void form2Font_data();
    void form2Font();
    void form2LeavesOtherHandlersAlone();
    void defaultRoundTripsThroughForm2();
    void undeclaredPenStyleDrawsSolid();
    void travelsInVariant();
};

// Text that does not parse, or whose top level is no object, gives an empty object without an
// error. A slip in a row's JSON would therefore look like an entry without members.
static QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Copies point at one shared record and do not split on write: a setter called on one shows in the
// other until detach() gives the caller a record of its own.
void tst_ColorHandler::copiesShareUntilDetached()
{
    ColorHandler original;
    ColorHandler copy = original;
    copy.setPenColor(Qt::red);
    copy.setGroup(QStringLiteral("MSC"));
    QCOMPARE(original.penColor(), QColor(Qt::red));
    QCOMPARE(original.group(), QStringLiteral("MSC"));

    // The new record starts as a copy of the shared one. The group "MSC", set before the split, is
    // still there afterwards, while blue and None stay with the copy.
    copy.detach();
    copy.setPenColor(Qt::blue);
    copy.setFillType(ColorHandler::None);
    QCOMPARE(original.penColor(), QColor(Qt::red));
    QCOMPARE(original.fillType(), ColorHandler::Color);
    QCOMPARE(copy.penColor(), QColor(Qt::blue));
    QCOMPARE(copy.group(), QStringLiteral("MSC"));

    // A handler that shares nothing keeps its record.
    ColorHandler alone;
    alone.setTextColor(Qt::green);
    alone.detach();
    QCOMPARE(alone.textColor(), QColor(Qt::green));
}

void tst_ColorHandler::brushPerFillType_data()
{
    // Fill type and brush style are held as int, so that a row can carry 5, a number no fill type
    // declares.
    QTest::addColumn<int>("fillType");
    QTest::addColumn<int>("style");
    // Compared for gradient rows alone; the other rows fill the column with an empty point.
    QTest::addColumn<QPointF>("finalStop");

    QTest::newRow("none") << int(ColorHandler::None) << int(Qt::NoBrush) << QPointF();
    QTest::newRow("colour") << int(ColorHandler::Color) << int(Qt::SolidPattern) << QPointF();
    // The gradient starts at (0, 0) of the painted shape's box, so an end at (0, 1) runs downwards
    // and one at (1, 0) runs to the right.
    QTest::newRow("vertical") << int(ColorHandler::GradientVertical) << int(Qt::LinearGradientPattern) << QPointF(0, 1);
    QTest::newRow("horizontal") << int(ColorHandler::GradientHorizontal) << int(Qt::LinearGradientPattern)
                                << QPointF(1, 0);
    QTest::newRow("undeclared 5") << 5 << int(Qt::SolidPattern) << QPointF();
}

void tst_ColorHandler::brushPerFillType()
{
    QFETCH(int, fillType);
    QFETCH(int, style);
    QFETCH(QPointF, finalStop);

    // Read from form 1, as a file would give an undeclared value.
    const ColorHandler handler = ColorHandler::fromJson(QVersionNumber(1, 0),
            QJsonObject {
                    { "fill_type", fillType }, { "brush_color0", "#ff102030" }, { "brush_color1", "#ff405060" } });
    // The undeclared 5 is kept as it was read; it is brush() that then treats it like a solid
    // fill.
    QCOMPARE(int(handler.fillType()), fillType);

    const QBrush brush = handler.brush();
    QCOMPARE(int(brush.style()), style);
    if (style == Qt::SolidPattern) {
        // The entry's "#ff102030" is alpha, red, green, blue: ff is full opacity, and 10, 20, 30
        // remain as the colour.
        QCOMPARE(brush.color(), QColor(0x10, 0x20, 0x30));
    }
    if (style == Qt::LinearGradientPattern) {
        // The downcast relies on the style test above. gradient() returns the base class, and null
        // for a brush that has no gradient.
        const auto *gradient = static_cast<const QLinearGradient *>(brush.gradient());
        // In this mode the coordinates 0 to 1 span the bounding box of whatever is painted, so one
        // brush fits shapes of any size.
        QCOMPARE(gradient->coordinateMode(), QGradient::ObjectBoundingMode);
        QCOMPARE(gradient->start(), QPointF(0, 0));
        QCOMPARE(gradient->finalStop(), finalStop);
        const QGradientStops stops = gradient->stops();
        QCOMPARE(stops.size(), 2);
        QCOMPARE(stops.at(0), QGradientStop(0.0, QColor(0x10, 0x20, 0x30)));
        QCOMPARE(stops.at(1), QGradientStop(1.0, QColor(0x40, 0x50, 0x60)));
    }
}

void tst_ColorHandler::toJsonForms_data()
{
    QTest::addColumn<QVersionNumber>("version");
    QTest::addColumn<QStringList>("keys");

    // Both lists are in the order QJsonObject::keys() returns, which is sorted. Capitals come
    // before small letters, hence "group" at the end of form 2.
    const QStringList form1 { "brush_color0", "brush_color1", "fill_type", "group", "pen_color", "pen_width" };
    const QStringList form2 { "Brush", "Font", "Pen", "Text", "group" };
    QTest::newRow("1.0") << QVersionNumber(1, 0) << form1;
    // The major number picks the form, so a minor number of 7 changes nothing.
    QTest::newRow("1.7 is form 1") << QVersionNumber(1, 7) << form1;
    QTest::newRow("2.0") << QVersionNumber(2, 0) << form2;
    QTest::newRow("3.0") << QVersionNumber(3, 0) << QStringList();
    // An empty version has the major number 0, which selects no form, just as 3 does.
    QTest::newRow("empty version") << QVersionNumber() << QStringList();
}

void tst_ColorHandler::toJsonForms()
{
    QFETCH(QVersionNumber, version);
    QFETCH(QStringList, keys);

    ColorHandler handler;
    handler.setFillType(ColorHandler::GradientHorizontal);
    handler.setPenWidth(2.5);
    handler.setPenColor(QColor(0x31, 0x57, 0xff));
    // Pen style, like the alignment set below, has no member in form 1, so it is lost there and
    // appears in form 2 alone.
    handler.setPenStyle(Qt::DashLine);
    // Alpha is the fourth argument here but comes first in the text, so 0x78 leads in "#78123456".
    // The second brush colour is left unset, and the white expected for it shows that untouched
    // values are written too.
    handler.setBrushColor0(QColor(0x12, 0x34, 0x56, 0x78));
    handler.setTextAlignment(ColorHandler::TopLeft);
    handler.setGroup(QStringLiteral("DVE"));

    const QJsonObject entry = handler.toJson(version);
    QCOMPARE(entry.keys(), keys);
    if (version.majorVersion() == 1) {
        // Form 1 stores the number behind the enum value, 2 for GradientHorizontal, where form 2
        // stores the name of the key.
        QCOMPARE(entry.value("fill_type"), QJsonValue(2));
        QCOMPARE(entry.value("pen_width"), QJsonValue(2.5));
        QCOMPARE(entry.value("pen_color"), QJsonValue("#ff3157ff"));
        QCOMPARE(entry.value("brush_color0"), QJsonValue("#78123456"));
        QCOMPARE(entry.value("brush_color1"), QJsonValue("#ffffffff"));
        QCOMPARE(entry.value("group"), QJsonValue("DVE"));
    } else if (version.majorVersion() == 2) {
        // storeToJson takes no version and must give the same entry as toJson does for major
        // version 2.
        QCOMPARE(entry, ColorHandler::storeToJson(&handler));
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(entry.value("Pen").toObject(),
                (QJsonObject { { "color", "#ff3157ff" }, { "width", 2.5 }, { "style", "DashLine" } }));
        QCOMPARE(entry.value("Brush").toObject(),
                (QJsonObject {
                        { "fillType", "GradientHorizontal" }, { "color0", "#78123456" }, { "color1", "#ffffffff" } }));
        QCOMPARE(
                entry.value("Text").toObject(), (QJsonObject { { "color", "#ff000000" }, { "alignment", "TopLeft" } }));
        QCOMPARE(entry.value("Font").toObject().keys(), (QStringList { "family", "pointSize", "weight" }));
        QCOMPARE(entry.value("group"), QJsonValue("DVE"));
    }
}

void tst_ColorHandler::readForm1_data()
{
    // The entry is raw JSON text, so that a row can leave members out or give them a wrong type.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("fillType");
    QTest::addColumn<QString>("group");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<QColor>("penColor");
    QTest::addColumn<QColor>("brushColor0");
    QTest::addColumn<QColor>("brushColor1");

    // The entry also has a member "color_type", which must not disturb the reading of the others.
    QTest::newRow("built-in entry") << QByteArray(
            R"({"brush_color0": "#fffeffbb", "brush_color1": "#ffe8e8aa", "color_type": 0,
                             "fill_type": 1, "group": "ZAZ", "pen_color": "#ff999999", "pen_width": 1})")
                                    << 1 << "ZAZ" << 1.0 << QColor(0x99, 0x99, 0x99) << QColor(0xfe, 0xff, 0xbb)
                                    << QColor(0xe8, 0xe8, 0xaa);
    // Without a brush colour, form 1 sets light grey. Form 2 differs: an entry without a Brush
    // object leaves the black of a new handler.
    QTest::newRow("empty entry takes the fallbacks") << QByteArray("{}") << 0 << "ZAZ" << 1.0 << QColor(Qt::black)
                                                     << QColor(QStringLiteral("lightGray")) << QColor(Qt::white);
    // A member of a wrong type counts as missing, so the text "3" gives the width 1.0. The group
    // is the exception: the number 7 reads as an empty text, not as "ZAZ".
    QTest::newRow("members of other types")
            << QByteArray(R"({"fill_type": "1", "group": 7, "pen_width": "3", "pen_color": 5,
                             "brush_color0": null, "brush_color1": []})")
            << 0 << "" << 1.0 << QColor(Qt::black) << QColor(QStringLiteral("lightGray")) << QColor(Qt::white);
    // A text that names no colour is still a text, so the fallback for missing members does not
    // step in and the colour is invalid. "#12" fails because no hash form has two digits.
    QTest::newRow("bad colour text stays invalid")
            << QByteArray(R"({"pen_color": "no such colour", "brush_color0": "#12"})") << 0 << "ZAZ" << 1.0 << QColor()
            << QColor() << QColor(Qt::white);
    // Colour names ignore case. "#f00" doubles each digit to ff0000, and "#000fff000" has three
    // digits per channel, with fff for green.
    QTest::newRow("colour names and short forms")
            << QByteArray(R"({"pen_color": "lightGray", "brush_color0": "#f00", "brush_color1": "#000fff000"})") << 0
            << "ZAZ" << 1.0 << QColor(QStringLiteral("lightgray")) << QColor(Qt::red) << QColor(Qt::green);
    // A fill type must be a whole number: 1.5 falls back to 0 and is not cut to 1. The width may
    // have a fraction.
    QTest::newRow("real width, fractional fill type")
            << QByteArray(R"({"pen_width": 2.5, "fill_type": 1.5})") << 0 << "ZAZ" << 2.5 << QColor(Qt::black)
            << QColor(QStringLiteral("lightGray")) << QColor(Qt::white);
}

void tst_ColorHandler::readForm1()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, fillType);
    QFETCH(QString, group);
    QFETCH(double, penWidth);
    QFETCH(QColor, penColor);
    QFETCH(QColor, brushColor0);
    QFETCH(QColor, brushColor1);

    const ColorHandler handler = ColorHandler::fromJson(QVersionNumber(1, 0), object(entry.constData()));
    QCOMPARE(int(handler.fillType()), fillType);
    QCOMPARE(handler.group(), group);
    QCOMPARE(handler.penWidth(), penWidth);
    QCOMPARE(handler.penColor(), penColor);
    QCOMPARE(handler.brushColor0(), brushColor0);
    QCOMPARE(handler.brushColor1(), brushColor1);
    // Form 1 carries none of these.
    const ColorHandler defaults;
    QCOMPARE(handler.penStyle(), Qt::SolidLine);
    // A new handler supplies the expected font, so no font name has to be fixed here.
    QCOMPARE(handler.font(), defaults.font());
    QCOMPARE(handler.textColor(), QColor(Qt::black));
    QCOMPARE(handler.textAlignment(), ColorHandler::Default);
}

void tst_ColorHandler::readForm2_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QColor>("penColor");
    QTest::addColumn<double>("penWidth");
    QTest::addColumn<int>("penStyle");
    QTest::addColumn<int>("fillType");
    QTest::addColumn<QColor>("brushColor0");
    QTest::addColumn<QColor>("brushColor1");
    QTest::addColumn<QColor>("textColor");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("group");

    const QColor black(Qt::black);
    const QColor white(Qt::white);
    const QColor lightGray(Qt::lightGray);
    const int solid = Qt::SolidLine;
    // Asks the converter what an unknown name gives, so that the row below follows it instead of
    // repeating its number.
    const int noKeyStyle = int(shared::typeFromName<Qt::PenStyle>(QStringLiteral("x")));

    // "#80ffffff" has its alpha in front, hence 0x80 as the fourth argument of the expected white.
    QTest::newRow("full entry") << QByteArray(R"({"group": "MSC",
                  "Pen": {"color": "#ff3157ff", "width": 2, "style": "DotLine"},
                  "Brush": {"fillType": "GradientVertical", "color0": "#ff36d4e2", "color1": "#80ffffff"},
                  "Text": {"color": "#ffff0000", "alignment": "BottomRight"}})")
                                << QColor(0x31, 0x57, 0xff) << 2.0 << int(Qt::DotLine)
                                << int(ColorHandler::GradientVertical) << QColor(0x36, 0xd4, 0xe2)
                                << QColor(255, 255, 255, 0x80) << QColor(Qt::red) << int(ColorHandler::BottomRight)
                                << "MSC";
    // Unlike form 1, a colour text that cannot be parsed gives the fallback here, not an invalid
    // colour. The alignment is Center because a Text object is present but names none; an entry
    // without Text keeps Default.
    QTest::newRow("bad colour texts fall back")
            << QByteArray(R"({"Pen": {"color": "nope"}, "Brush": {"color0": "nope", "color1": 3},
                             "Text": {"color": "#1"}})")
            << black << 1.0 << solid << int(ColorHandler::Color) << lightGray << white << black
            << int(ColorHandler::Center) << "ZAZ";
    // Keys are case sensitive, so the small g makes the name unknown, which this enum reads as
    // None. The Brush object without a color0 gives light grey.
    QTest::newRow("unknown fill type key is None")
            << QByteArray(R"({"Brush": {"fillType": "gradientVertical"}})") << black << 1.0 << solid
            << int(ColorHandler::None) << lightGray << white << black << int(ColorHandler::Default) << "ZAZ";
    // Neither name is a key: the alignment becomes -1, and the pen style the value fetched above.
    // With no Brush in the entry, the first brush colour stays black.
    QTest::newRow("unknown keys of pen style and alignment")
            << QByteArray(R"({"Pen": {"style": "Dotted"}, "Text": {"alignment": "Middle"}})") << black << 1.0
            << noKeyStyle << int(ColorHandler::Color) << black << white << black << -1 << "ZAZ";
    // An array in place of the Pen object leaves the pen as it was. A group of another type gives
    // an empty text, as in form 1.
    QTest::newRow("pen not an object") << QByteArray(R"({"Pen": [], "group": 3})") << black << 1.0 << solid
                                       << int(ColorHandler::Color) << black << white << black
                                       << int(ColorHandler::Default) << "";
    // The fallbacks of an empty Pen object equal the pen of a new handler, so this row differs
    // from the one above in the group alone.
    QTest::newRow("pen empty object") << QByteArray(R"({"Pen": {}})") << black << 1.0 << solid
                                      << int(ColorHandler::Color) << black << white << black
                                      << int(ColorHandler::Default) << "ZAZ";
}

void tst_ColorHandler::readForm2()
{
    QFETCH(QByteArray, entry);
    QFETCH(QColor, penColor);
    QFETCH(double, penWidth);
    QFETCH(int, penStyle);
    QFETCH(int, fillType);
    QFETCH(QColor, brushColor0);
    QFETCH(QColor, brushColor1);
    QFETCH(QColor, textColor);
    QFETCH(int, alignment);
    QFETCH(QString, group);

    const ColorHandler handler = ColorHandler::fromJson(QVersionNumber(2, 0), object(entry.constData()));
    QCOMPARE(handler.penColor(), penColor);
    QCOMPARE(handler.penWidth(), penWidth);
    QCOMPARE(int(handler.penStyle()), penStyle);
    QCOMPARE(int(handler.fillType()), fillType);
    QCOMPARE(handler.brushColor0(), brushColor0);
    QCOMPARE(handler.brushColor1(), brushColor1);
    QCOMPARE(handler.textColor(), textColor);
    // Compared as a number, since one row expects -1, which no alignment key has.
    QCOMPARE(int(handler.textAlignment()), alignment);
    QCOMPARE(handler.group(), group);
}

void tst_ColorHandler::form2Font_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QFont>("expected");

    // Each expected font starts as the application font and then takes what the entry gives. A
    // family missing from the entry becomes the font's defaultFamily(), not the application font's
    // own family.
    const QFont app = QGuiApplication::font();
    QFont twelve = app;
    twelve.setFamily(app.defaultFamily());
    twelve.setPointSizeF(12);
    QFont full = app;
    full.setFamily(QStringLiteral("DejaVu Serif"));
    full.setPointSizeF(7.5);
    full.setWeight(QFont::Bold);
    QFont unknownWeight = app;
    unknownWeight.setFamily(app.defaultFamily());
    // The weight is whatever the converter makes of the unknown name, so the row does not depend
    // on the number behind it.
    unknownWeight.setWeight(shared::typeFromName<QFont::Weight>(QStringLiteral("Heavy")));

    QTest::newRow("point size only") << QByteArray(R"({"Font": {"pointSize": 12}})") << twelve;
    QTest::newRow("every member") << QByteArray(
            R"({"Font": {"family": "DejaVu Serif", "pointSize": 7.5, "weight": "Bold"}})")
                                  << full;
    QTest::newRow("weight that is no key") << QByteArray(R"({"Font": {"weight": "Heavy"}})") << unknownWeight;
}

void tst_ColorHandler::form2Font()
{
    QFETCH(QByteArray, entry);
    QFETCH(QFont, expected);

    ColorHandler handler;
    QFont own(QStringLiteral("DejaVu Sans Mono"), 31);
    // Family, size 31 and italic mark the handler's own font, so that a trait left over after
    // loading can be seen.
    own.setItalic(true);
    handler.setFont(own);
    ColorHandler::loadFromJson(&handler, object(entry.constData()));

    // Built from the application font: nothing of the handler's own font stays.
    QCOMPARE(handler.font().family(), expected.family());
    QCOMPARE(handler.font().pointSizeF(), expected.pointSizeF());
    QCOMPARE(handler.font().weight(), expected.weight());
    // Form 2 has no member for italic. With an upright application font, this catches a font that
    // was edited in place instead of built anew.
    QCOMPARE(handler.font().italic(), expected.italic());
}

void tst_ColorHandler::form2LeavesOtherHandlersAlone()
{
    ColorHandler handler;
    QFont own(QStringLiteral("DejaVu Sans Mono"), 31);
    handler.setFont(own);
    handler.setPenColor(Qt::red);
    handler.setPenWidth(4);
    handler.setGroup(QStringLiteral("MSC"));

    // A group of values changes when its member is an object. Text is one; Font is an array and
    // Pen is missing, so font and pen stay. The missing group keeps "MSC" too.
    ColorHandler::loadFromJson(&handler, object(R"({"Text": {"color": "#ff00ff00"}, "Font": []})"));
    QCOMPARE(handler.font(), own);
    QCOMPARE(handler.penColor(), QColor(Qt::red));
    QCOMPARE(handler.penWidth(), 4.0);
    QCOMPARE(handler.group(), QStringLiteral("MSC"));
    QCOMPARE(handler.textColor(), QColor(Qt::green));
    // Center and not Default, because the Text object is there but names no alignment.
    QCOMPARE(handler.textAlignment(), ColorHandler::Center);

    // Any version but 1 and 2 reads nothing.
    const ColorHandler three = ColorHandler::fromJson(QVersionNumber(3, 0), ColorHandler::storeToJson(&handler));
    // The stored entry holds red and "MSC", so black and "ZAZ" show that nothing was taken from
    // it.
    QCOMPARE(three.penColor(), QColor(Qt::black));
    QCOMPARE(three.group(), QStringLiteral("ZAZ"));
    QCOMPARE(three.textAlignment(), ColorHandler::Default);
}

void tst_ColorHandler::defaultRoundTripsThroughForm2()
{
    const ColorHandler original;
    const QJsonObject entry = original.toJson(ColorHandler::currentVersion());
    // The read below names version 2.0 by hand, so this check fails first if the current version
    // moves on.
    QCOMPARE(ColorHandler::currentVersion(), QVersionNumber(2, 0));
    // The key has to be written out: a Text object without an alignment would read back as Center.
    QCOMPARE(entry.value("Text").toObject().value("alignment"), QJsonValue("Default"));

    const ColorHandler back = ColorHandler::fromJson(QVersionNumber(2, 0), entry);
    QCOMPARE(back.pen(), original.pen());
    QCOMPARE(back.fillType(), original.fillType());
    QCOMPARE(back.brushColor0(), original.brushColor0());
    QCOMPARE(back.brushColor1(), original.brushColor1());
    QCOMPARE(back.textColor(), original.textColor());
    QCOMPARE(back.textAlignment(), original.textAlignment());
    QCOMPARE(back.group(), original.group());
    // Family and size are compared singly, because form 2 does not store every trait of a font;
    // italic is one it lacks.
    QCOMPARE(back.font().family(), original.font().family());
    QCOMPARE(back.font().pointSizeF(), original.font().pointSizeF());
}

void tst_ColorHandler::undeclaredPenStyleDrawsSolid()
{
    const ColorHandler handler =
            ColorHandler::fromJson(QVersionNumber(2, 0), object(R"({"Pen": {"style": "Wavy", "width": 3}})"));
    // "Wavy" became a value that no key names, so its name is empty. pen() must still give a style
    // that can be drawn.
    QVERIFY(shared::typeName(handler.penStyle()).isEmpty());
    QCOMPARE(handler.pen().style(), Qt::SolidLine);
    QCOMPARE(handler.pen().widthF(), 3.0);
    // Written back as the empty text it was read as.
    QCOMPARE(ColorHandler::storeToJson(&handler).value("Pen").toObject().value("style"), QJsonValue(""));
}

void tst_ColorHandler::travelsInVariant()
{
    ColorHandler handler;
    handler.setGroup(QStringLiteral("DVE"));
    const QVariant value = QVariant::fromValue(handler);
    QVERIFY(value.canConvert<ColorHandler>());
    // "DVE" is not the group of a new handler, so a default handler coming out of the variant
    // would fail here.
    QCOMPARE(value.value<ColorHandler>().group(), QStringLiteral("DVE"));
}

// The font rows call QGuiApplication::font(), so this test needs a GUI application object and not
// the guiless main.
QTEST_MAIN(tst_ColorHandler)

#include "tst_colorhandler.moc"
