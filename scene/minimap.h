#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <memory>

class QGraphicsOpacityEffect;

namespace shared {
namespace ui {

class MiniMapPrivate;

/*!
 * A small overview of the whole diagram floating inside the editor's view (the source view). It
 * dims what the source view does not show, re-centres the source view on a click or drag, and
 * can be dragged with Shift to one of eight places along the view's border, which it keeps in
 * the settings.
 */
class MiniMap : public QGraphicsView
{
    Q_OBJECT

public:
    enum class Location
    {
        North = 0,
        NorthEast,
        East,
        SouthEast,
        South,
        SouthWest,
        West,
        NorthWest,
    };
    Q_ENUM(Location)

    enum class Stickiness
    {
        Full = 0, // at the anchor: a corner or the middle of an edge
        Partial, // against the edge, keeping the place along it
    };

    explicit MiniMap(QWidget *parent = nullptr);
    ~MiniMap() override;

    // The map becomes a child widget of the view; a null view unbinds it.
    void setupSourceView(QGraphicsView *view);

    Location location() const;
    // Stored in the settings at once; the map moves on its next geometry adjustment.
    void setLocation(Location location);

    QColor dimColor() const;
    void setDimColor(const QColor &color);

    void setOpacity(double opacity);

    // In the source view's coordinates.
    QRect stickToEdge(Location location, const QRect &rect, Stickiness stickiness) const;
    // The anchor of the area nearest to the point; ties go to the earlier location.
    Location posToLocation(const QPointF &point, const QRectF &area) const;
    // What the source view shows, in scene coordinates.
    QRectF mappedViewportOnScene() const;

Q_SIGNALS:
    void visibilityChanged(bool visible);

public Q_SLOTS:
    void adjustGeometry();

protected:
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void drawItems(
            QPainter *painter, int numItems, QGraphicsItem *items[], const QStyleOptionGraphicsItem options[]) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

    void updateScaling();
    // Takes a global screen position.
    void followMouse(const QPointF &globalPos);
    void processMouseInput(bool release);
    void updateCursorInMappedViewport(const QPoint &pos, Qt::CursorShape shape);
    // True when the event's button, held buttons and modifiers are exactly these.
    bool checkMouseEvent(
            QMouseEvent *event, Qt::MouseButton button, Qt::MouseButton buttons, Qt::KeyboardModifier modifiers) const;

private:
    void setMovingMap(bool moving);

    std::unique_ptr<MiniMapPrivate> const d;
};

} // namespace ui
} // namespace shared
