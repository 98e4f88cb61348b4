#pragma once

#include "entitycore/common.h"

#include <QGraphicsView>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace shared {
namespace ui {

class GraphicsViewBasePrivate;

/*!
 * The view of the diagram editors: zoom in percent, Ctrl+wheel and Ctrl+plus/minus zooming,
 * middle-button panning, a grid background, grid snapping driven by the settings, a coordinate
 * text for a status bar, cut/copy/paste keys as signals and drops from the component library.
 */
class GraphicsViewBase : public QGraphicsView
{
    Q_OBJECT
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(double minZoomPercent READ minZoomPercent WRITE setMinZoomPercent NOTIFY minZoomPercentChanged)
    Q_PROPERTY(double maxZoomPercent READ maxZoomPercent WRITE setMaxZoomPercent NOTIFY maxZoomPercentChanged)
    Q_PROPERTY(double zoomStepPercent READ zoomStepPercent WRITE setZoomStepPercent NOTIFY zoomStepPercentChanged)

public:
    explicit GraphicsViewBase(QWidget *parent = nullptr);
    explicit GraphicsViewBase(QGraphicsScene *scene, QWidget *parent = nullptr);
    ~GraphicsViewBase() override;

    double zoom() const;
    double minZoomPercent() const;
    double maxZoomPercent() const;
    double zoomStepPercent() const;

    // The view's own switch: a view that is not interactive still pans and reports the cursor's
    // coordinates, but passes no other input on. QGraphicsView's own state is left alone.
    void setInteractive(bool interactive);

    // Rounded to the grid of the settings, unless snapping is off or not supported.
    QPointF snappedPoint(const QPointF &point) const;
    QRectF snappedRect(const QRectF &rect) const;

    // Extra labelled points for the coordinate text.
    virtual QList<std::pair<QPointF, QString>> mouseMoveCoordinates(
            QGraphicsScene *scene, const QPoint &screenPos, const QPointF &scenePos) const;
    virtual bool gridSnapSupported() const;

public Q_SLOTS:
    void setZoom(double percent);
    void setMinZoomPercent(double percent);
    void setMaxZoomPercent(double percent);
    void setZoomStepPercent(double percent);

Q_SIGNALS:
    void mouseMoved(const QString &coordsInfo);
    void zoomChanged(double percent);
    void minZoomPercentChanged(double percent);
    void maxZoomPercentChanged(double percent);
    void zoomStepPercentChanged(double percent);
    void cutItems();
    void copyItems();
    void pasteItems();
    void importEntity(const shared::Id &id, const QPointF &scenePos);
    void instantiateEntity(const shared::Id &id, const QPointF &scenePos);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // A gesture runs from the press (or double click) of a button to the release of that button;
    // other buttons meanwhile do nothing, and no context menu opens.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    friend class GraphicsViewBasePrivate;
    void translateView(const QPointF &delta);
    // A press or the second press of a double click; passOn hands it to the graphics view.
    void beginPress(QMouseEvent *event, const std::function<void(QMouseEvent *)> &passOn);

    std::unique_ptr<GraphicsViewBasePrivate> const d;
};

} // namespace ui
} // namespace shared
