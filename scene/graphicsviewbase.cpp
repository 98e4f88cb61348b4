#include "scene/graphicsviewbase.h"

#include "scene/dropdata.h"
#include "scene/gesturestate.h"
#include "scene/graphicsscenebase.h"
#include "scene/scenesettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QtMath>

#include <cmath>
#include <utility>

namespace shared {
namespace ui {

namespace {

const QColor kBackgroundColor(231, 234, 237);
const QColor kGridColor(238, 241, 241);

// Often enough to end a gesture about when the user sees the mouse go, rarely enough to cost
// nothing.
constexpr int kMouseLossPollMs = 30;

// Halves away from zero, whatever the sign.
double roundHalfAway(double value)
{
    return std::round(value);
}

} // namespace

// Also watches, while a gesture is underway, for anything else taking the mouse: a popup, a modal
// window or another widget's grab delivers no release here, and on some platforms no event at
// all reaches the view.
class GraphicsViewBasePrivate : public QObject
{
public:
    explicit GraphicsViewBasePrivate(GraphicsViewBase *view)
        : q(view)
    {
    }

    // Starts the gesture of a press or double click of the button that the view passes on.
    void beginGesture(Qt::MouseButton button)
    {
        gestureButton = button;
        popupAtPress = QApplication::activePopupWidget();
        modalAtPress = QApplication::activeModalWidget();
        qApp->installEventFilter(this);
        // Another widget's grabMouse() sends nothing: the timer makes sure some event comes.
        pollTimer = startTimer(kMouseLossPollMs);
    }

    void stopWatching()
    {
        qApp->removeEventFilter(this);
        if (pollTimer != 0) {
            killTimer(pollTimer);
            pollTimer = 0;
        }
    }

    // Whether something other than this view holds the mouse now, or takes it with the event.
    bool mouseTaken(const QObject *watched, const QEvent *event) const
    {
        if (!q->isVisible()) {
            return true;
        }
        if (event && event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *widget = static_cast<const QWidget *>(watched);
            if (widget->isWindow() && widget != q->window()
                    && (widget->windowType() == Qt::Popup || widget->isModal())) {
                return true;
            }
        }
        const QWidget *grabber = QWidget::mouseGrabber();
        if (grabber && grabber != q && grabber != q->viewport()) {
            return true;
        }
        const QWidget *popup = QApplication::activePopupWidget();
        const QWidget *modal = QApplication::activeModalWidget();
        return (popup && popup != popupAtPress) || (modal && modal != modalAtPress && modal != q->window());
    }

    // The mouse went elsewhere: the gesture ends as a release at the last point would end it,
    // once the press that may have caused it (a double click opening a dialog) is handled.
    void mouseLost()
    {
        if (gestureButton == Qt::NoButton || ending) {
            return;
        }
        if (passingPress) {
            lostDuringPress = true;
            return;
        }
        ending = true;
        stopWatching();
        const QPoint global = q->viewport()->mapToGlobal(lastMousePosition.toPoint());
        QMouseEvent release(QEvent::MouseButtonRelease, lastMousePosition, QPointF(global), gestureButton, Qt::NoButton,
                QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(q->viewport(), &release);
        // Whatever took the release on its way, nothing of the gesture is left.
        gestureButton = Qt::NoButton;
        ignoredButtons = Qt::NoButton;
        if (auto *sceneBase = qobject_cast<GraphicsSceneBase *>(q->scene())) {
            sceneBase->setMousePressed(false);
        }
        ending = false;
    }

    // The event as the scene is to see it: without the buttons whose press it did not see.
    QMouseEvent withoutIgnored(const QMouseEvent *event) const
    {
        QMouseEvent copy(event->type(), event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                event->buttons() & ~ignoredButtons, event->modifiers(), event->source());
        copy.setTimestamp(event->timestamp());
        return copy;
    }

    // Hands the event to the graphics view as the scene is to see it; the event keeps the verdict.
    void passOn(QMouseEvent *event, const std::function<void(QMouseEvent *)> &handler) const
    {
        if (ignoredButtons == Qt::NoButton) {
            handler(event);
            return;
        }
        QMouseEvent passed = withoutIgnored(event);
        handler(&passed);
        event->setAccepted(passed.isAccepted());
    }

    // Its popup would take the mouse and so end the gesture. A right press asks for its own
    // menu: that menu ends the press's gesture as a release there would.
    bool swallowsContextMenu(const QEvent *event) const
    {
        return event->type() == QEvent::ContextMenu && gestureButton != Qt::NoButton
                && gestureButton != Qt::RightButton;
    }

    GraphicsViewBase *const q; // not owned: owns this record

    double zoom = 100.0;
    double minZoom = 5.0;
    double zoomStep = 25.0;
    double maxZoom = 400.0;
    bool panning = false;
    QPointF lastPanPosition;
    bool interactive = true;
    // Where the last press or move was, for the release that a lost mouse stands for.
    QPointF lastMousePosition;

    // The button whose press began the gesture that the view passed on; none between gestures.
    Qt::MouseButton gestureButton = Qt::NoButton;
    // Pressed during a gesture and not released since: none of their events goes on.
    Qt::MouseButtons ignoredButtons;
    bool passingPress = false;
    bool lostDuringPress = false;
    bool ending = false;
    // What held the mouse before the gesture began; the gesture is not taken from it again.
    QPointer<QWidget> popupAtPress;
    QPointer<QWidget> modalAtPress;
    int pollTimer = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (gestureButton != Qt::NoButton && !ending && mouseTaken(watched, event)) {
            mouseLost();
        }
        return false;
    }
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == pollTimer && gestureButton != Qt::NoButton && !ending && mouseTaken(this, nullptr)) {
            mouseLost();
        }
    }
};

GraphicsViewBase::GraphicsViewBase(QWidget *parent)
    : GraphicsViewBase(nullptr, parent)
{
}

GraphicsViewBase::GraphicsViewBase(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
    , d(std::make_unique<GraphicsViewBasePrivate>(this))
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

bool GraphicsViewBase::event(QEvent *event)
{
    // The menu key's menu, which comes to the view rather than its viewport.
    if (d->swallowsContextMenu(event)) {
        event->accept();
        return true;
    }
    return QGraphicsView::event(event);
}

bool GraphicsViewBase::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::UngrabMouse) {
        d->mouseLost();
    } else if (d->swallowsContextMenu(event)) {
        event->accept();
        return true;
    }
    return QGraphicsView::viewportEvent(event);
}

void GraphicsViewBase::mousePressEvent(QMouseEvent *event)
{
    beginPress(event, [this](QMouseEvent *passed) { QGraphicsView::mousePressEvent(passed); });
}

void GraphicsViewBase::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click comes only as this event: it may begin a gesture too.
    beginPress(event, [this](QMouseEvent *passed) { QGraphicsView::mouseDoubleClickEvent(passed); });
}

void GraphicsViewBase::beginPress(QMouseEvent *event, const std::function<void(QMouseEvent *)> &passOn)
{
    // A press of the gesture's own button: its release went elsewhere unseen.
    if (event->button() == d->gestureButton) {
        d->mouseLost();
    }
    d->lastMousePosition = event->localPos();
    if (d->gestureButton != Qt::NoButton) {
        d->ignoredButtons |= event->button();
        event->accept();
        return;
    }
    if (event->buttons() == Qt::MiddleButton) {
        d->panning = true;
        d->lastPanPosition = event->localPos();
        event->accept();
        return;
    }
    if (!d->interactive) {
        return;
    }
    d->beginGesture(event->button());
    d->passingPress = true;
    d->passOn(event, passOn);
    d->passingPress = false;
    if (std::exchange(d->lostDuringPress, false)) {
        d->mouseLost();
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

    if (!d->interactive) {
        return;
    }
    d->passOn(event, [this](QMouseEvent *passed) { QGraphicsView::mouseMoveEvent(passed); });
}

void GraphicsViewBase::mouseReleaseEvent(QMouseEvent *event)
{
    d->panning = false;
    if (d->ignoredButtons.testFlag(event->button())) {
        d->ignoredButtons &= ~event->button();
        event->accept();
        return;
    }
    const bool endsGesture = d->gestureButton != Qt::NoButton && event->button() == d->gestureButton;
    if (d->gestureButton != Qt::NoButton && !endsGesture) {
        event->accept();
        return;
    }
    if (endsGesture) {
        d->gestureButton = Qt::NoButton;
        d->stopWatching();
    }
    // A gesture begun ends, even where the view stopped passing input on meanwhile.
    if (!d->interactive && !endsGesture) {
        return;
    }
    d->passOn(event, [this](QMouseEvent *passed) { QGraphicsView::mouseReleaseEvent(passed); });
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
    // A cut or paste under a gesture would change what the gesture is about to commit (the
    // dragged box deleted with the selection): dropped, as held undo and redo drop theirs.
    if (GestureState::instance()->isUnderway()
            && (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste))) {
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
