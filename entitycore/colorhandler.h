#pragma once

#include <QBrush>
#include <QColor>
#include <QExplicitlySharedDataPointer>
#include <QFont>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QPen>
#include <QString>
#include <QVersionNumber>

namespace shared {

class ColorHandlerData;

/*!
 * The drawing style of one kind of diagram element. Explicitly shared: copies share one record,
 * and a setter changes it for every copy until that copy calls detach(). The colour manager
 * hands out shared copies of its entries; whoever must not change the scheme detaches first.
 */
class ColorHandler
{
    Q_GADGET

public:
    enum FillType : int
    {
        None = -1,
        Color = 0,
        GradientVertical = 1,
        GradientHorizontal = 2,
    };
    Q_ENUM(FillType)

    // Combinations of Qt::AlignmentFlag values. A fixed type, so that -1 (no key) is a value.
    enum Alignment : int
    {
        Default = 0,
        Left = 129,
        TopLeft = 33,
        Top = 36,
        TopRight = 34,
        Right = 130,
        BottomRight = 66,
        Bottom = 68,
        BottomLeft = 65,
        Center = 132,
    };
    Q_ENUM(Alignment)

    ColorHandler();
    ColorHandler(const ColorHandler &other);
    ColorHandler &operator=(const ColorHandler &other);
    ~ColorHandler();

    // Gives this handler a record of its own when it shares one.
    void detach();

    // The entry form written by this build.
    static QVersionNumber currentVersion();

    // A pen style that is no key of Qt::PenStyle (read from a bad text) is kept by penStyle()
    // and written back, but draws as a solid line.
    QPen pen() const;

    double penWidth() const;
    void setPenWidth(double width);
    QColor penColor() const;
    void setPenColor(const QColor &color);
    Qt::PenStyle penStyle() const;
    void setPenStyle(Qt::PenStyle style);

    FillType fillType() const;
    void setFillType(FillType type);
    QColor brushColor0() const;
    void setBrushColor0(const QColor &color);
    QColor brushColor1() const;
    void setBrushColor1(const QColor &color);
    // Built on every call; gradients are relative to the painted shape's bounding box.
    QBrush brush() const;

    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const;
    void setTextColor(const QColor &color);
    Alignment textAlignment() const;
    void setTextAlignment(Alignment alignment);

    QString group() const;
    void setGroup(const QString &group);

    // Form 1 (flat) for major version 1, form 2 (nested) for 2, an empty object otherwise.
    QJsonObject toJson(const QVersionNumber &version) const;
    // Never fails: missing or unusable members take their defaults; other versions give a
    // default handler.
    static ColorHandler fromJson(const QVersionNumber &version, const QJsonObject &entry);

    static QJsonObject storeToJson(const ColorHandler *handler);
    // Changes only what the form-2 entry carries.
    static void loadFromJson(ColorHandler *handler, const QJsonObject &entry);

private:
    QExplicitlySharedDataPointer<ColorHandlerData> d;
};

} // namespace shared

Q_DECLARE_METATYPE(shared::ColorHandler)
