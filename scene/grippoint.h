#pragma once

#include <QGraphicsItem>
#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QSizeF>

class QGraphicsLineItem;

namespace shared {
namespace ui {

class GripPointsHandler;

/*!
 * A small square handle of an interactive item. Its drags are reported through its handler's
 * signals and never move the grip itself. All grips share one look.
 */
class GripPoint : public QGraphicsItem
{
    Q_GADGET

public:
    enum Location
    {
        Top = 0,
        Left,
        Bottom,
        Right,
        Center,
        TopLeft,
        BottomLeft,
        TopRight,
        BottomRight,
        Absolute,
    };
    Q_ENUM(Location)

    static constexpr int Type = QGraphicsItem::UserType + 255;

    // A child item of the handler when one is given; the handler's createGripPoint() is the
    // one creator.
    GripPoint(Location location, GripPointsHandler *handler);
    ~GripPoint() override;

    // The shared look. Changing the size leaves the grips that exist as they are.
    static void setSideSize(double side);
    static QSizeF sideSize();
    static void setBorderWidth(double width);
    static double borderWidth();
    static void setBorderColor(const QColor &color);
    static QColor borderColor();
    static void setBodyColor(const QColor &color);
    static QColor bodyColor();

    Location location() const;
    // 0 for the movers (Center, Absolute), 1 for the resizers.
    int gripType() const;
    bool isMover() const;

    bool isUsed() const;
    // Not used hides the grip; used again only stores the flag: the handler shows its grips.
    void setIsUsed(bool used);

    // Centres the grip on its anchor on the handler's target rectangle and sets the cursor;
    // an Absolute grip only gets its cursor.
    void updateLayout();
    void showHelperLines(bool show);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    GripPointsHandler *m_handler = nullptr; // not owned: the handler owns this grip
    const Location m_location;
    const QRectF m_boundingRect;
    bool m_used = true;
    QGraphicsLineItem *m_horizontalHelper = nullptr; // child item
    QGraphicsLineItem *m_verticalHelper = nullptr; // child item
    // Set by a release, cleared by a press: a view that scrolls while the release commits
    // replays the last move to the grip that still holds the mouse.
    bool m_released = false;
};

} // namespace ui
} // namespace shared

Q_DECLARE_METATYPE(shared::ui::GripPoint *)
