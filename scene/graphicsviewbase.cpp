#include "scene/graphicsviewbase.h"

#include "scene/dropdata.h"
#include "scene/graphicsscenebase.h"
#include "scene/scenesettings.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

#include <cmath>

namespace shared {
namespace ui {

namespace {

const QColor kBackgroundColor(231, 234, 237);
const QColor kGridColor(238, 241, 241);

// Halves away from zero, whatever the sign.
double roundHalfAway(double value)
{
    return std::round(value);
}

} // namespace

class GraphicsViewBasePrivate
{
public:
    double zoom = 100.0;
    double minZoom = 5.0;
    double zoomStep = 25.0;
    double maxZoom = 400.0;
    bool panning = false;
    QPointF lastPanPosition;
    bool interactive = true;
    // Where the last press or move was, for the release that a lost grab stands for.
    QPointF lastMousePosition;
    Qt::MouseButtons pressedButtons;
};

GraphicsViewBase::GraphicsViewBase(QWidget *parent)
    : GraphicsViewBase(nullptr, parent)
{
}

GraphicsViewBase::GraphicsViewBase(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
    , d(std::make_unique<GraphicsViewBasePrivate>())
{
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorUnderMouse);
    // Drops arrive at the viewport, which was set up before this switch.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    static const int idType = qRegisterMetaType<shared::Id>("shared::Id");
    Q_UNUSED(idType)
}

GraphicsViewBase::~GraphicsViewBase() = default;

double GraphicsViewBase::zoom() const
{
    return d->zoom;
}

double GraphicsViewBase::minZoomPercent() const
{
    return d->minZoom;
}

double GraphicsViewBase::maxZoomPercent() const
{
    return d->maxZoom;
}

double GraphicsViewBase::zoomStepPercent() const
{
    return d->zoomStep;
}

void GraphicsViewBase::setInteractive(bool interactive)
{
    d->interactive = interactive;
}

void GraphicsViewBase::setZoom(double percent)
{
    const double bounded = qMax(qMin(d->maxZoom, percent), d->minZoom);
    if (qFuzzyCompare(bounded, d->zoom)) {
        return;
    }
    d->zoom = bounded;
    resetTransform();
    scale(d->zoom / 100.0, d->zoom / 100.0);
    Q_EMIT zoomChanged(d->zoom);
}

void GraphicsViewBase::setMinZoomPercent(double percent)
{
    d->minZoom = percent;
    Q_EMIT minZoomPercentChanged(percent);
}

void GraphicsViewBase::setMaxZoomPercent(double percent)
{
    d->maxZoom = percent;
    Q_EMIT maxZoomPercentChanged(percent);
}

void GraphicsViewBase::setZoomStepPercent(double percent)
{
    d->zoomStep = percent;
    Q_EMIT zoomStepPercentChanged(percent);
}

QPointF GraphicsViewBase::snappedPoint(const QPointF &point) const
{
    if (!gridSnapSupported() || !isSnapToGridEnabled()) {
        return point;
    }
    const double size = viewGridSize();
    return QPointF(roundHalfAway(point.x() / size) * size, roundHalfAway(point.y() / size) * size);
}

QRectF GraphicsViewBase::snappedRect(const QRectF &rect) const
{
    return QRectF(snappedPoint(rect.topLeft()),
            snappedPoint(QPointF(rect.left() + rect.width(), rect.top() + rect.height())));
}

QList<std::pair<QPointF, QString>> GraphicsViewBase::mouseMoveCoordinates(
        QGraphicsScene *scene, const QPoint &screenPos, const QPointF &scenePos) const
{
    Q_UNUSED(scene)
    Q_UNUSED(screenPos)
    Q_UNUSED(scenePos)
    return {};
}

bool GraphicsViewBase::gridSnapSupported() const
{
    return true;
}

void GraphicsViewBase::translateView(const QPointF &delta)
{
    // Any other anchor re-centres the view after the transform changed and undoes the move.
    const ViewportAnchor anchor = transformationAnchor();
    setTransformationAnchor(QGraphicsView::NoAnchor);
    translate(delta.x(), delta.y());
    setTransformationAnchor(anchor);
}

bool GraphicsViewBase::viewportEvent(QEvent *event)
{
    // A popup or another window took the mouse mid-gesture: the release goes there, so the
    // gesture ends here as that release would have ended it, at once.
    auto *sceneBase = qobject_cast<GraphicsSceneBase *>(scene());
    if (event->type() == QEvent::UngrabMouse && sceneBase && sceneBase->mousePressed()) {
        const Qt::MouseButton button =
                d->pressedButtons.testFlag(Qt::LeftButton) ? Qt::LeftButton : Qt::MouseButton(int(d->pressedButtons));
        QMouseEvent release(QEvent::MouseButtonRelease, d->lastMousePosition,
                QPointF(viewport()->mapToGlobal(d->lastMousePosition.toPoint())),
                button == Qt::NoButton ? Qt::LeftButton : button, Qt::NoButton, QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(viewport(), &release);
        sceneBase->setMousePressed(false);
    }
    return QGraphicsView::viewportEvent(event);
}

void GraphicsViewBase::mousePressEvent(QMouseEvent *event)
{
    d->lastMousePosition = event->localPos();
    d->pressedButtons = event->buttons();
    if (event->buttons() == Qt::MiddleButton) {
        d->panning = true;
        d->lastPanPosition = event->localPos();
        event->accept();
        return;
    }
    if (d->interactive) {
        QGraphicsView::mousePressEvent(event);
    }
}

void GraphicsViewBase::mouseMoveEvent(QMouseEvent *event)
{
    d->lastMousePosition = event->localPos();
    if (d->panning) {
        translateView(event->localPos() - d->lastPanPosition);
        d->lastPanPosition = event->localPos();
        event->accept();
    }

    static const QString piece = QStringLiteral("%1: [%2;%3]; ");
    const auto number = [](double value) { return QString::number(value, 'g', 6); };
    const QPoint screenPos = event->localPos().toPoint();
    const QPointF scenePos = mapToScene(screenPos);
    QString info = piece.arg(tr("Screen"), number(screenPos.x()), number(screenPos.y()))
            + piece.arg(tr("Scene"), number(scenePos.x()), number(scenePos.y()));
    const QList<std::pair<QPointF, QString>> extra = mouseMoveCoordinates(scene(), screenPos, scenePos);
    for (const auto &entry : extra) {
        info += piece.arg(entry.second, number(entry.first.x()), number(entry.first.y()));
    }
    Q_EMIT mouseMoved(info);

    if (d->interactive) {
        QGraphicsView::mouseMoveEvent(event);
    }
}

void GraphicsViewBase::mouseReleaseEvent(QMouseEvent *event)
{
    d->panning = false;
    d->pressedButtons = event->buttons();
    if (d->interactive) {
        QGraphicsView::mouseReleaseEvent(event);
    }
}

void GraphicsViewBase::wheelEvent(QWheelEvent *event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const QPoint viewportPos = event->position().toPoint();
    const QPointF scenePos = mapToScene(viewportPos).toPoint();
    const double step = event->angleDelta().y() > 0 ? d->zoomStep : -d->zoomStep;
    setZoom(d->zoom + step);
    translateView(mapToScene(viewportPos) - scenePos);
    event->accept();
}

void GraphicsViewBase::keyPressEvent(QKeyEvent *event)
{
    if (!d->interactive) {
        event->ignore();
        return;
    }
    if (event->modifiers().testFlag(Qt::ControlModifier)
            && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        setZoom(d->zoom + (event->key() == Qt::Key_Plus ? d->zoomStep : -d->zoomStep));
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        Q_EMIT cutItems();
    } else if (event->matches(QKeySequence::Copy)) {
        Q_EMIT copyItems();
    } else if (event->matches(QKeySequence::Paste)) {
        Q_EMIT pasteItems();
    }
    QGraphicsView::keyPressEvent(event);
}

void GraphicsViewBase::dragEnterEvent(QDragEnterEvent *event)
{
    if (d->interactive) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void GraphicsViewBase::dragMoveEvent(QDragMoveEvent *event)
{
    if (d->interactive) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void GraphicsViewBase::dropEvent(QDropEvent *event)
{
    if (!d->interactive) {
        event->ignore();
        return;
    }
    const auto *payload = qobject_cast<const DropData *>(event->mimeData());
    if (!payload) {
        return;
    }
    const QPointF scenePos = mapToScene(event->posF().toPoint());
    switch (payload->type) {
    case DropData::Type::ImportableType:
        Q_EMIT importEntity(payload->entityId, scenePos);
        break;
    case DropData::Type::InstantiatableType:
        Q_EMIT instantiateEntity(payload->entityId, scenePos);
        break;
    default:
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void GraphicsViewBase::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, kBackgroundColor);
    painter->save();
    painter->setPen(kGridColor);

    const double factor = d->zoom / 100.0;
    const QRectF screenRect(rect.x() * factor, rect.y() * factor, rect.width() * factor, rect.height() * factor);
    painter->scale(1.0 / factor, 1.0 / factor);

    const int step = 2 * int(viewGridSize());
    const int left = int(screenRect.left());
    const int top = int(screenRect.top());
    const int right = int(screenRect.left() + screenRect.width() + 1);
    const int bottom = int(screenRect.top() + screenRect.height() + 1);
    const auto firstLine = [step](int from) { return int(std::floor(double(from) / step)) * step; };

    QVector<QLineF> lines;
    for (int x = firstLine(left); x <= right; x += step) {
        lines.append(QLineF(x, top, x, bottom));
    }
    for (int y = firstLine(top); y < bottom; y += step) {
        lines.append(QLineF(left, y, right, y));
    }
    painter->drawLines(lines);
    painter->restore();
}

} // namespace ui
} // namespace shared
