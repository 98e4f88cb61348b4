#include "scene/minimap.h"

#include "entitycore/settingsmanager.h"
#include "scene/grippoint.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsOpacityEffect>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <array>
#include <optional>
#include <utility>

namespace shared {
namespace ui {

namespace {
const QPoint kNoPosition(-1, -1);
constexpr double kIdleOpacity = 0.5;
constexpr double kAnchoredWhileMovingOpacity = 0.75;
constexpr double kHoverOpacity = 0.95;
} // namespace

class MiniMapPrivate
{
public:
    QPointer<QGraphicsView> sourceView;
    // Compared without going through sourceView, which must not be read while the view is
    // being destroyed (its children, this map among them, go last).
    QPointer<QWidget> sourceViewport;
    QPointer<QGraphicsScene> boundScene; // the source view's scene when it was bound
    QColor dimColor { 0, 0, 0, 136 };
    QPoint pressPos = kNoPosition;
    QPoint currentPos = kNoPosition;
    // The mouse went as far as a drag since the press: the release that ends it is no click.
    bool dragged = false;
    // Where the last drag step centred the source view, exactly: the view scrolls by whole pixels,
    // and reading its centre back each step would add up their rounding.
    std::optional<QPointF> dragCentre;
    MiniMap::Location location = MiniMap::Location::NorthEast;
    bool movingMap = false;
    QGraphicsOpacityEffect *opacityEffect = nullptr; // owned by the map as its graphics effect
};

MiniMap::MiniMap(QWidget *parent)
    : QGraphicsView(parent)
    , d(std::make_unique<MiniMapPrivate>())
{
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
    // drawItems() is only called in this mode; it keeps the grip points out of the overview.
    setOptimizationFlag(QGraphicsView::IndirectPainting);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setMouseTracking(true);

    const int stored = SettingsManager::load<int>(SettingsManager::Common::MinimapLocation, int(Location::NorthEast));
    setLocation(static_cast<Location>(stored));

    d->opacityEffect = new QGraphicsOpacityEffect(this);
    d->opacityEffect->setOpacity(kIdleOpacity);
    setGraphicsEffect(d->opacityEffect); // the widget takes ownership
}

MiniMap::~MiniMap()
{
    setMovingMap(false);
}

void MiniMap::setupSourceView(QGraphicsView *view)
{
    if (d->sourceView) {
        d->sourceView->viewport()->removeEventFilter(this);
        for (QScrollBar *bar : { d->sourceView->verticalScrollBar(), d->sourceView->horizontalScrollBar() }) {
            disconnect(bar, &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
            disconnect(bar, &QScrollBar::rangeChanged, viewport(), qOverload<>(&QWidget::update));
        }
        if (d->boundScene) {
            disconnect(d->boundScene, &QGraphicsScene::sceneRectChanged, this, &MiniMap::adjustGeometry);
        }
        d->sourceView.clear();
        d->sourceViewport.clear();
        d->boundScene.clear();
    }

    d->sourceView = view;
    setParent(view);
    if (!view) {
        return;
    }

    d->sourceViewport = view->viewport();
    d->sourceViewport->installEventFilter(this);
    // The dimmed area follows scrolling.
    for (QScrollBar *bar : { view->verticalScrollBar(), view->horizontalScrollBar() }) {
        connect(bar, &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::rangeChanged, viewport(), qOverload<>(&QWidget::update));
    }

    setScene(view->scene());
    adjustGeometry();
    d->boundScene = view->scene();
    if (d->boundScene) {
        connect(d->boundScene, &QGraphicsScene::sceneRectChanged, this, &MiniMap::adjustGeometry);
    }
}

MiniMap::Location MiniMap::location() const
{
    return d->location;
}

void MiniMap::setLocation(Location location)
{
    if (location == d->location) {
        return;
    }
    d->location = location;
    SettingsManager::store(SettingsManager::Common::MinimapLocation, int(location));
}

QColor MiniMap::dimColor() const
{
    return d->dimColor;
}

void MiniMap::setDimColor(const QColor &color)
{
    if (color == d->dimColor) {
        return;
    }
    d->dimColor = color;
    viewport()->update();
}

void MiniMap::setOpacity(double opacity)
{
    if (d->opacityEffect->opacity() != opacity) {
        d->opacityEffect->setOpacity(opacity);
    }
}

QRect MiniMap::stickToEdge(Location location, const QRect &rect, Stickiness stickiness) const
{
    if (!d->sourceView) {
        return rect;
    }
    const QWidget *sourceViewport = d->sourceView->viewport();
    const int w = sourceViewport->width();
    const int h = sourceViewport->height();
    const int cx = qRound(w / 2.0);
    const int cy = qRound(h / 2.0);

    QRect result = rect;
    QPoint center;
    switch (location) {
    case Location::North:
        result.moveTop(0);
        center = QPoint(cx, result.center().y());
        break;
    case Location::NorthEast:
        result.moveTop(0);
        result.moveRight(w);
        break;
    case Location::East:
        result.moveRight(w);
        center = QPoint(result.center().x(), cy);
        break;
    case Location::SouthEast:
        result.moveBottom(h);
        result.moveRight(w);
        break;
    case Location::South:
        result.moveBottom(h);
        center = QPoint(cx, result.center().y());
        break;
    case Location::SouthWest:
        result.moveLeft(0);
        result.moveBottom(h);
        break;
    case Location::West:
        result.moveLeft(0);
        center = QPoint(result.center().x(), cy);
        break;
    case Location::NorthWest:
        result.moveLeft(0);
        result.moveTop(0);
        break;
    default:
        break; // a stored value outside the enumeration leaves the map where it is
    }

    if (stickiness == Stickiness::Full && !center.isNull()) {
        result.moveCenter(center);
    }
    return result;
}

MiniMap::Location MiniMap::posToLocation(const QPointF &point, const QRectF &area) const
{
    const std::array<std::pair<Location, QPointF>, 8> anchors { {
            { Location::North, QPointF(area.center().x(), area.top()) },
            { Location::NorthEast, area.topRight() },
            { Location::East, QPointF(area.right(), area.center().y()) },
            { Location::SouthEast, area.bottomRight() },
            { Location::South, QPointF(area.center().x(), area.bottom()) },
            { Location::SouthWest, area.bottomLeft() },
            { Location::West, QPointF(area.left(), area.center().y()) },
            { Location::NorthWest, area.topLeft() },
    } };

    Location nearest = anchors.front().first;
    double nearestDistance = QLineF(point, anchors.front().second).length();
    for (const auto &[location, anchor] : anchors) {
        const double distance = QLineF(point, anchor).length();
        if (distance < nearestDistance) {
            nearest = location;
            nearestDistance = distance;
        }
    }
    return nearest;
}

QRectF MiniMap::mappedViewportOnScene() const
{
    if (!d->sourceView) {
        return {};
    }
    return d->sourceView->mapToScene(d->sourceView->viewport()->rect()).boundingRect();
}

void MiniMap::adjustGeometry()
{
    if (!d->sourceView) {
        return;
    }
    const QSize limit(qRound(d->sourceView->width() / 6.0), qRound(d->sourceView->height() / 6.0));
    const QSize size = sceneRect().size().toSize().scaled(limit, Qt::KeepAspectRatio);
    setGeometry(stickToEdge(d->location, QRect(QPoint(0, 0), size), Stickiness::Full));
}

void MiniMap::updateScaling()
{
    fitInView(sceneRect(), Qt::IgnoreAspectRatio);
    viewport()->update();
}

void MiniMap::drawForeground(QPainter *painter, const QRectF &rect)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(rect);
    path.addRect(mappedViewportOnScene());

    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(d->dimColor, Qt::SolidPattern));
    painter->drawPath(path);
    painter->restore();
}

void MiniMap::drawItems(
        QPainter *painter, int numItems, QGraphicsItem *items[], const QStyleOptionGraphicsItem options[])
{
    for (int i = 0; i < numItems; ++i) {
        QGraphicsItem *item = items[i];
        if (!item->isVisible() || item->type() == GripPoint::Type) {
            continue;
        }
        painter->save();
        painter->setTransform(item->sceneTransform(), true);
        item->paint(painter, &options[i], viewport());
        painter->restore();
    }
}

void MiniMap::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    updateScaling();
}

bool MiniMap::checkMouseEvent(
        QMouseEvent *event, Qt::MouseButton button, Qt::MouseButton buttons, Qt::KeyboardModifier modifiers) const
{
    return event->button() == button && event->buttons() == Qt::MouseButtons(buttons)
            && event->modifiers() == Qt::KeyboardModifiers(modifiers);
}

void MiniMap::mousePressEvent(QMouseEvent *event)
{
    // The plain widget handlers: the scene's items never get input through the map.
    QWidget::mousePressEvent(event);

    setMovingMap(checkMouseEvent(event, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier));
    d->dragged = false;
    d->dragCentre.reset();
    if (checkMouseEvent(event, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier)) {
        updateCursorInMappedViewport(event->pos(), Qt::ClosedHandCursor);
        d->pressPos = event->pos();
    }
    event->accept(); // not for the source view behind the map
}

void MiniMap::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);

    if (checkMouseEvent(event, Qt::NoButton, Qt::NoButton, Qt::NoModifier)) {
        updateCursorInMappedViewport(event->pos(), Qt::OpenHandCursor);
    } else if (d->movingMap) {
        // Also once Shift is let go before the button: the map is moved until the release.
        followMouse(event->globalPos());
    } else if (checkMouseEvent(event, Qt::NoButton, Qt::LeftButton, Qt::NoModifier) && event->pos() != d->pressPos) {
        d->currentPos = event->pos();
        processMouseInput(false);
    }
    event->accept();
}

void MiniMap::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);

    if (checkMouseEvent(event, Qt::LeftButton, Qt::NoButton, Qt::NoModifier)) {
        d->currentPos = event->pos();
        if (!d->movingMap) {
            processMouseInput(true);
        }
    }

    updateCursorInMappedViewport(event->pos(), Qt::OpenHandCursor);
    d->pressPos = kNoPosition;
    d->currentPos = kNoPosition;
    d->dragged = false;
    d->dragCentre.reset();
    adjustGeometry();
    if (d->movingMap) {
        setMovingMap(false);
        setOpacity(kIdleOpacity);
    }
    event->accept();
}

void MiniMap::setMovingMap(bool moving)
{
    if (moving == d->movingMap) {
        return;
    }
    d->movingMap = moving;
    // Paired with the flag, so that no override cursor stays behind whatever ends the move.
    if (moving) {
        QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void MiniMap::processMouseInput(bool release)
{
    // Without a press position (the button went down with a modifier) there is nothing to
    // measure from: the first step only sets it, and the mouse has moved: no click any more.
    if (d->currentPos == kNoPosition || !d->sourceView) {
        return;
    }
    if (d->pressPos == kNoPosition) {
        d->pressPos = d->currentPos;
        d->dragged = true;
        return;
    }

    if (!d->dragged) {
        // A hand trembles while it clicks: only a move as far as a drag takes makes one.
        if ((d->currentPos - d->pressPos).manhattanLength() < QApplication::startDragDistance()) {
            if (release) {
                d->sourceView->centerOn(mapToScene(d->pressPos));
            }
            return;
        }
        d->dragged = true;
    }
    if (d->currentPos == d->pressPos) {
        return;
    }
    // Each drag step moves the source view by the distance since the previous step.
    const QPointF delta = mapToScene(d->currentPos) - mapToScene(d->pressPos);
    // The exact centre: QRect::center() of an even-sized viewport is half a pixel off, which every
    // step would add to the view's position.
    QGraphicsView *view = d->sourceView;
    const QTransform toView = view->viewportTransform();
    const QPointF viewCentre = QRectF(view->viewport()->rect()).center();
    QPointF centre = toView.inverted().map(viewCentre);
    // Unless something else scrolled the view since the last step, go on from where it ended. The
    // view scrolls each axis by whole pixels on its own: each axis may be up to a pixel short, so
    // a diagonal step may be further off than a pixel.
    if (d->dragCentre) {
        const QPointF offset = toView.map(*d->dragCentre) - viewCentre;
        if (qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1) {
            centre = *d->dragCentre;
        }
    }
    d->dragCentre = centre + delta;
    view->centerOn(*d->dragCentre);
    d->pressPos = d->currentPos;
}

void MiniMap::updateCursorInMappedViewport(const QPoint &pos, Qt::CursorShape shape)
{
    if (!d->sourceView) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const QPolygonF onScene = d->sourceView->mapToScene(d->sourceView->viewport()->rect());
    const QPolygon onMap = mapFromScene(onScene);
    setCursor(onMap.boundingRect().contains(pos) ? shape : Qt::ArrowCursor);
}

void MiniMap::followMouse(const QPointF &globalPos)
{
    if (!d->sourceView) {
        return;
    }
    const QPoint mouse = d->sourceView->mapFromGlobal(globalPos.toPoint());
    const QWidget *sourceViewport = d->sourceView->viewport();
    const Location location = posToLocation(mouse, QRectF(0, 0, sourceViewport->width(), sourceViewport->height()));
    setLocation(location);

    QRect rect = stickToEdge(location, geometry(), Stickiness::Partial);
    switch (location) {
    case Location::North:
    case Location::South:
        rect.moveCenter(QPoint(mouse.x(), rect.center().y()));
        break;
    case Location::East:
    case Location::West:
        rect.moveCenter(QPoint(rect.center().x(), mouse.y()));
        break;
    default:
        break;
    }
    setGeometry(rect);

    const QRect anchored = stickToEdge(location, rect, Stickiness::Full).adjusted(-5, -5, 5, 5);
    setOpacity(anchored.contains(rect) ? kAnchoredWhileMovingOpacity : kIdleOpacity);
}

bool MiniMap::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && d->sourceViewport && watched == d->sourceViewport) {
        // After the view has laid itself out.
        QTimer::singleShot(0, this, &MiniMap::adjustGeometry);
    }
    return QGraphicsView::eventFilter(watched, event);
}

void MiniMap::enterEvent(QEvent *event)
{
    QGraphicsView::enterEvent(event);
    setOpacity(kHoverOpacity);
}

void MiniMap::leaveEvent(QEvent *event)
{
    QGraphicsView::leaveEvent(event);
    setOpacity(kIdleOpacity);
}

} // namespace ui
} // namespace shared
