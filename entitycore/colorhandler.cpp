/*
 * Holds a drawing style in a record shared between copies, hands it out as Qt pens, brushes and
 * fonts, and converts it to and from two JSON forms. The major version picks the form: 1 is a flat
 * object handled in toJson() and fromJson() themselves, 2 is nested by section and goes through
 * storeToJson() and loadFromJson(). Conversion reaches the record through the getters and setters,
 * so loading into an existing handler changes every copy that shares its record.
 */
#include "entitycore/colorhandler.h"

#include "entitycore/common.h"

#include <QGuiApplication>
#include <QJsonValue>
#include <QLinearGradient>
#include <QSharedData>
#include <QtDebug>

namespace shared {

// These initial values stay where a form-2 entry lacks a whole section. A section that is present
// but lacks a member uses the fallbacks in loadFromJson() instead, and some differ: brushColor0 is
// black here but light gray there, textAlignment is Default here but Center there.
class ColorHandlerData : public QSharedData
{
public:
    ColorHandler::FillType fillType = ColorHandler::Color;
    QPen pen = QPen(QBrush(Qt::black), 1.0, Qt::SolidLine);
    // The application font, read without needing a widget application.
    QFont font = QGuiApplication::font();
    QColor brushColor0 = QColor(Qt::black);
    QColor brushColor1 = QColor(Qt::white);
    QColor textColor = QColor(Qt::black);
    ColorHandler::Alignment textAlignment = ColorHandler::Default;
    QString group = QStringLiteral("ZAZ");
};

namespace {

// Form-1 keys.
const QString kFillTypeKey = QStringLiteral("fill_type");
const QString kGroupKey = QStringLiteral("group");
const QString kPenWidthKey = QStringLiteral("pen_width");
const QString kPenColorKey = QStringLiteral("pen_color");
const QString kBrushColor0Key = QStringLiteral("brush_color0");
const QString kBrushColor1Key = QStringLiteral("brush_color1");

// Form 2 is keyed by the second and third parts of the style attribute names.
QString sectionOf(const QString &styleKey)
{
    // Parts count from 0: "Style::Pen::width" splits into Style, Pen and width, so this gives Pen
    // and memberOf() gives width.
    return styleKey.section(kStringDelemiter, 1, 1);
}

QString memberOf(const QString &styleKey)
{
    return styleKey.section(kStringDelemiter, 2, 2);
}

QString colorText(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// Form 1: a text that names no colour stays an invalid colour.
QColor form1Color(const QJsonObject &entry, const QString &key, const QString &fallback)
{
    const QJsonValue value = entry.value(key);
    return QColor(value.isString() ? value.toString() : fallback);
}

// Form 2: a text that names no colour gives the fallback.
QColor form2Color(const QJsonObject &section, const QString &styleKey, const QColor &fallback)
{
    const QJsonValue value = section.value(memberOf(styleKey));
    if (value.isString()) {
        const QColor color(value.toString());
        if (color.isValid()) {
            return color;
        }
    }
    return fallback;
}

double number(const QJsonObject &object, const QString &key, double fallback)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

// The fallback key serves only a member that is absent or no text; a text that matches no key gets
// what typeFromName() returns for it. Keys are matched exactly, so a fallback must be spelled as
// its enumerator is.
template<typename T>
T enumValue(const QJsonObject &section, const QString &styleKey, const QString &fallbackKey)
{
    const QJsonValue value = section.value(memberOf(styleKey));
    return typeFromName<T>(value.isString() ? value.toString() : fallbackKey);
}

// An absent section, one that is no object and an empty one all leave the handler alone.
QJsonObject sectionObject(const QJsonObject &entry, const QString &styleKey)
{
    const QJsonValue value = entry.value(sectionOf(styleKey));
    return value.isObject() ? value.toObject() : QJsonObject();
}

bool isDeclaredPenStyle(Qt::PenStyle style)
{
    return !typeName(style).isEmpty();
}

} // namespace

ColorHandler::ColorHandler()
    : d(new ColorHandlerData)
{
}

// Defaulted here and not in the header, where ColorHandlerData is only declared: the shared
// pointer needs the complete type to count references and to delete the record with its last
// handler.
ColorHandler::ColorHandler(const ColorHandler &other) = default;
ColorHandler &ColorHandler::operator=(const ColorHandler &other) = default;
ColorHandler::~ColorHandler() = default;

void ColorHandler::detach()
{
    // Copies the record only if another handler refers to it; the others stay with the old one.
    // The setters write through d without this step, as an explicitly shared pointer does not
    // detach by itself.
    d.detach();
}

QVersionNumber ColorHandler::currentVersion()
{
    return QVersionNumber(2, 0);
}

QPen ColorHandler::pen() const
{
    QPen result = d->pen;
    if (!isDeclaredPenStyle(result.style())) {
        // Changes the copy alone, so d->pen keeps the unnamed style and storeToJson() writes an
        // empty text for it, which loads as an unnamed style again.
        result.setStyle(Qt::SolidLine);
    }
    return result;
}

double ColorHandler::penWidth() const
{
    return d->pen.widthF();
}

void ColorHandler::setPenWidth(double width)
{
    d->pen.setWidthF(width);
}

QColor ColorHandler::penColor() const
{
    return d->pen.color();
}

void ColorHandler::setPenColor(const QColor &color)
{
    d->pen.setColor(color);
}

Qt::PenStyle ColorHandler::penStyle() const
{
    return d->pen.style();
}

void ColorHandler::setPenStyle(Qt::PenStyle style)
{
    d->pen.setStyle(style);
}

ColorHandler::FillType ColorHandler::fillType() const
{
    return d->fillType;
}

void ColorHandler::setFillType(FillType type)
{
    d->fillType = type;
}

QColor ColorHandler::brushColor0() const
{
    return d->brushColor0;
}

void ColorHandler::setBrushColor0(const QColor &color)
{
    d->brushColor0 = color;
}

QColor ColorHandler::brushColor1() const
{
    return d->brushColor1;
}

void ColorHandler::setBrushColor1(const QColor &color)
{
    d->brushColor1 = color;
}

QBrush ColorHandler::brush() const
{
    QPointF end;
    switch (d->fillType) {
    case None:
        return QBrush(Qt::NoBrush);
    case GradientVertical:
        end = QPointF(0, 1);
        break;
    case GradientHorizontal:
        end = QPointF(1, 0);
        break;
    // Color lands here, and so does a number without an enumerator, such as a 7 that fromJson()
    // took from a form-1 entry.
    default:
        return QBrush(d->brushColor0);
    }
    QLinearGradient gradient(QPointF(0, 0), end);
    // In bounding-box coordinates 1 is the full width or height: on a shape 200 wide and 100 high,
    // (0, 1) ends 100 below the top edge and (1, 0) ends 200 right of the left edge.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.0, d->brushColor0);
    gradient.setColorAt(1.0, d->brushColor1);
    return QBrush(gradient);
}

QFont ColorHandler::font() const
{
    return d->font;
}

void ColorHandler::setFont(const QFont &font)
{
    d->font = font;
}

QColor ColorHandler::textColor() const
{
    return d->textColor;
}

void ColorHandler::setTextColor(const QColor &color)
{
    d->textColor = color;
}

ColorHandler::Alignment ColorHandler::textAlignment() const
{
    return d->textAlignment;
}

void ColorHandler::setTextAlignment(Alignment alignment)
{
    d->textAlignment = alignment;
}

QString ColorHandler::group() const
{
    return d->group;
}

void ColorHandler::setGroup(const QString &group)
{
    d->group = group;
}

QJsonObject ColorHandler::toJson(const QVersionNumber &version) const
{
    switch (version.majorVersion()) {
    case 1: {
        // Form 1 has no place for pen style, font, text colour or alignment, so a round trip
        // through it loses them. The fill type goes out as its number, not as a key name.
        QJsonObject entry;
        entry.insert(kFillTypeKey, int(fillType()));
        entry.insert(kGroupKey, group());
        entry.insert(kPenWidthKey, penWidth());
        entry.insert(kPenColorKey, colorText(penColor()));
        entry.insert(kBrushColor0Key, colorText(brushColor0()));
        entry.insert(kBrushColor1Key, colorText(brushColor1()));
        return entry;
    }
    case 2:
        return storeToJson(this);
    default:
        return {};
    }
}

ColorHandler ColorHandler::fromJson(const QVersionNumber &version, const QJsonObject &entry)
{
    ColorHandler handler;
    switch (version.majorVersion()) {
    case 1: {
        const QJsonValue fill = entry.value(kFillTypeKey);
        // toInt() returns its argument when the number is not whole, so 1.5 becomes Color; a whole
        // number that fits an int is kept even if no enumerator has it.
        handler.setFillType(FillType(fill.isDouble() ? fill.toInt(int(Color)) : int(Color)));
        // Tested with contains() so that an entry without a group keeps the initial one; a group
        // that is no text becomes empty.
        if (entry.contains(kGroupKey)) {
            handler.setGroup(entry.value(kGroupKey).toString());
        }
        handler.setPenWidth(number(entry, kPenWidthKey, 1.0));
        handler.setPenColor(form1Color(entry, kPenColorKey, QStringLiteral("black")));
        handler.setBrushColor0(form1Color(entry, kBrushColor0Key, QStringLiteral("lightGray")));
        handler.setBrushColor1(form1Color(entry, kBrushColor1Key, QStringLiteral("white")));
        break;
    }
    case 2:
        loadFromJson(&handler, entry);
        break;
    default:
        break;
    }
    return handler;
}

QJsonObject ColorHandler::storeToJson(const ColorHandler *handler)
{
    if (!handler) {
        qWarning("shared::ColorHandler::storeToJson(): no handler");
        return {};
    }

    QJsonObject pen;
    pen.insert(memberOf(StyleAttribute::kPenColor), colorText(handler->penColor()));
    pen.insert(memberOf(StyleAttribute::kPenWidth), handler->penWidth());
    pen.insert(memberOf(StyleAttribute::kPenStyle), typeName(handler->penStyle()));

    const QFont font = handler->font();
    QJsonObject fontSection;
    fontSection.insert(memberOf(StyleAttribute::kFontFamily), font.family());
    // This is -1 for a font sized in pixels; loadFromJson() does not apply such a size.
    fontSection.insert(memberOf(StyleAttribute::kFontPointSize), font.pointSizeF());
    fontSection.insert(memberOf(StyleAttribute::kFontWeight), typeName(QFont::Weight(font.weight())));

    QJsonObject brush;
    brush.insert(memberOf(StyleAttribute::kBrushFillType), typeName(handler->fillType()));
    brush.insert(memberOf(StyleAttribute::kBrushColor0), colorText(handler->brushColor0()));
    brush.insert(memberOf(StyleAttribute::kBrushColor1), colorText(handler->brushColor1()));

    QJsonObject text;
    text.insert(memberOf(StyleAttribute::kTextColor), colorText(handler->textColor()));
    text.insert(memberOf(StyleAttribute::kTextAlignment), typeName(handler->textAlignment()));

    // All keys of a section share its name, so any one of them can supply it. The entry holds
    // "group" beside the objects "Pen", "Font", "Brush" and "Text".
    QJsonObject entry;
    entry.insert(kGroupKey, handler->group());
    entry.insert(sectionOf(StyleAttribute::kPenColor), pen);
    entry.insert(sectionOf(StyleAttribute::kFontFamily), fontSection);
    entry.insert(sectionOf(StyleAttribute::kBrushColor0), brush);
    entry.insert(sectionOf(StyleAttribute::kTextColor), text);
    return entry;
}

// Works by whole sections: an absent one leaves the handler as it was, a present one sets all its
// members, with fallbacks for those it lacks. So {"Pen": {"width": 3}} gives width 3 but also
// resets the colour to black and the style to SolidLine, and touches no font, brush or text
// setting. Call detach() first when other copies must not change.
void ColorHandler::loadFromJson(ColorHandler *handler, const QJsonObject &entry)
{
    if (!handler) {
        qWarning("shared::ColorHandler::loadFromJson(): no handler");
        return;
    }

    if (entry.contains(kGroupKey)) {
        handler->setGroup(entry.value(kGroupKey).toString());
    }

    const QJsonObject pen = sectionObject(entry, StyleAttribute::kPenColor);
    if (!pen.isEmpty()) {
        handler->setPenColor(form2Color(pen, StyleAttribute::kPenColor, QColor(Qt::black)));
        handler->setPenWidth(number(pen, memberOf(StyleAttribute::kPenWidth), 1.0));
        handler->setPenStyle(enumValue<Qt::PenStyle>(pen, StyleAttribute::kPenStyle, QStringLiteral("SolidLine")));
    }

    const QJsonObject fontSection = sectionObject(entry, StyleAttribute::kFontFamily);
    if (!fontSection.isEmpty()) {
        const QFont appFont = QGuiApplication::font();
        // Starts from the application font, not the handler's, so traits that the entry does not
        // carry, such as italic, go back to the application's.
        QFont font = appFont;
        const QJsonValue family = fontSection.value(memberOf(StyleAttribute::kFontFamily));
        font.setFamily(family.isString() ? family.toString() : appFont.defaultFamily());
        const double pointSize = number(fontSection, memberOf(StyleAttribute::kFontPointSize), appFont.pointSizeF());
        // A font sized in pixels has no point size (-1), which QFont refuses to set.
        if (pointSize > 0) {
            font.setPointSizeF(pointSize);
        }
        font.setWeight(enumValue<QFont::Weight>(
                fontSection, StyleAttribute::kFontWeight, typeName(QFont::Weight(appFont.weight()))));
        handler->setFont(font);
    }

    const QJsonObject brush = sectionObject(entry, StyleAttribute::kBrushColor0);
    if (!brush.isEmpty()) {
        // A text without a matching key gives -1 here, which is None: "color" in lower case ends
        // as no fill, while a missing member ends as Color.
        handler->setFillType(enumValue<FillType>(brush, StyleAttribute::kBrushFillType, QStringLiteral("Color")));
        handler->setBrushColor0(form2Color(brush, StyleAttribute::kBrushColor0, QColor(Qt::lightGray)));
        handler->setBrushColor1(form2Color(brush, StyleAttribute::kBrushColor1, QColor(Qt::white)));
    }

    const QJsonObject text = sectionObject(entry, StyleAttribute::kTextColor);
    if (!text.isEmpty()) {
        handler->setTextAlignment(enumValue<Alignment>(text, StyleAttribute::kTextAlignment, QStringLiteral("Center")));
        handler->setTextColor(form2Color(text, StyleAttribute::kTextColor, QColor(Qt::black)));
    }
}

} // namespace shared
