/*
 * Draws the square handles of an interactive item and turns mouse drags on them into reports for
 * the handler that holds them. A press, each move and the release emit one of the handler's
 * signals with scene positions; whoever receives them changes the target, and a later
 * updateLayout() puts an anchored grip back in its place. Size, border and colours sit in one
 * process-wide look, of which the size is read when a grip is built and the rest when it is
 * painted.
 */
#include "scene/grippoint.h"

#include "scene/drawrectinfo.h"
#include "scene/graphicsviewutils.h"
#include "scene/grippointshandler.h"
#include "scene/scenesettings.h"

#include <QCursor>
#include <QGraphicsLineItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace shared {
namespace ui {

namespace {

// The look of every grip point, for the whole process.
DrawRectInfo &uiDescr()
{
    // Built on the first call, so it does not depend on the order of static initialisation. The
    // setters below ask no grip to repaint: grips on screen take a new border or colour the next
    // time they are painted.
    static DrawRectInfo look;
    return look;
}

// Puts the local origin in the middle, so that setPos() places the centre of a grip: a size of 8 x
// 8 gives the rectangle from (-4, -4) to (4, 4).
QRectF centredRect(const QSizeF &size)
{
    return QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
}

} // namespace

GripPoint::GripPoint(Location location, GripPointsHandler *handler)
    : QGraphicsItem(handler)
    , m_handler(handler)
    , m_location(location)
    , m_boundingRect(centredRect(uiDescr().rectSize()))
{
    // Keeps the grip the same size on screen at any zoom of the view, while its position still
    // follows the target.
    setFlags(QGraphicsItem::ItemIgnoresTransformations);
    setAcceptHoverEvents(true);
    setVisible(true);
}

GripPoint::~GripPoint() = default;

void GripPoint::setSideSize(double side)
{
    uiDescr().setRectSize(QSizeF(side, side));
}

QSizeF GripPoint::sideSize()
{
    return uiDescr().rectSize();
}

void GripPoint::setBorderWidth(double width)
{
    uiDescr().setBorderWidth(width);
}

double GripPoint::borderWidth()
{
    return uiDescr().borderWidth();
}

void GripPoint::setBorderColor(const QColor &color)
{
    uiDescr().setBorderColor(color);
}

QColor GripPoint::borderColor()
{
    return uiDescr().borderColor();
}

void GripPoint::setBodyColor(const QColor &color)
{
    uiDescr().setBodyColor(color);
}

QColor GripPoint::bodyColor()
{
    return uiDescr().bodyColor();
}

GripPoint::Location GripPoint::location() const
{
    return m_location;
}

int GripPoint::gripType() const
{
    return (m_location == Center || m_location == Absolute) ? 0 : 1;
}

bool GripPoint::isMover() const
{
    return gripType() == 0;
}

bool GripPoint::isUsed() const
{
    return m_used;
}

void GripPoint::setIsUsed(bool used)
{
    if (m_used == used) {
        return;
    }
    m_used = used;
    if (!m_used) {
        setVisible(false);
    }
}

// The rectangle comes in the target's coordinates but setPos() takes the handler's, so the anchors
// are right only while the handler stays at the target's origin without a transformation of its
// own. For a target rectangle of 100 x 50 at (0, 0), Right lands on (100, 25) and Bottom on (50,
// 50). Without a handler the rectangle is empty and an anchored grip goes to (0, 0).
void GripPoint::updateLayout()
{
    const QRectF r = m_handler ? m_handler->targetBoundingRect() : QRectF();
    const qreal centerX = r.left() + r.width() / 2;
    const qreal centerY = r.top() + r.height() / 2;
    const qreal right = r.left() + r.width();
    const qreal bottom = r.top() + r.height();

    switch (m_location) {
    case Top:
        setPos(centerX, r.top());
        setCursor(Qt::SizeVerCursor);
        break;
    case Left:
        setPos(r.left(), centerY);
        setCursor(Qt::SizeHorCursor);
        break;
    case Bottom:
        setPos(centerX, bottom);
        setCursor(Qt::SizeVerCursor);
        break;
    case Right:
        setPos(right, centerY);
        setCursor(Qt::SizeHorCursor);
        break;
    case Center:
        setPos(centerX, centerY);
        setCursor(Qt::SizeAllCursor);
        break;
    case TopLeft:
        setPos(r.left(), r.top());
        setCursor(Qt::SizeFDiagCursor);
        break;
    case BottomLeft:
        setPos(r.left(), bottom);
        setCursor(Qt::SizeBDiagCursor);
        break;
    case TopRight:
        setPos(right, r.top());
        setCursor(Qt::SizeBDiagCursor);
        break;
    case BottomRight:
        setPos(right, bottom);
        setCursor(Qt::SizeFDiagCursor);
        break;
    // Keeps the position given through GripPointsHandler::setGripPointPos(), which a new layout
    // must not undo.
    case Absolute:
        setCursor(Qt::SizeAllCursor);
        break;
    }
}

// The lines are children of the grip and cross at its centre. Showing twice creates nothing new;
// hiding deletes them and resets the pointers, so that the next drag can create them again.
void GripPoint::showHelperLines(bool show)
{
    if (show) {
        const QPointF center = boundingRect().center();
        if (!m_horizontalHelper) {
            m_horizontalHelper = graphicsviewutils::horizontalHelper(center.y(), this);
        }
        if (!m_verticalHelper) {
            m_verticalHelper = graphicsviewutils::verticalHelper(center.x(), this);
        }
    } else {
        delete m_horizontalHelper;
        m_horizontalHelper = nullptr;
        delete m_verticalHelper;
        m_verticalHelper = nullptr;
    }
}

QRectF GripPoint::boundingRect() const
{
    return m_boundingRect;
}

QPainterPath GripPoint::shape() const
{
    const qreal grow = uiDescr().borderWidth() / 2;
    QPainterPath path;
    path.addRect(m_boundingRect.adjusted(-grow, -grow, grow, grow));
    return path;
}

void GripPoint::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option)
    Q_UNUSED(widget)
    painter->save();
    painter->setPen(uiDescr().border());
    painter->setBrush(uiDescr().body());
    painter->drawRect(m_boundingRect);
    painter->restore();
}

int GripPoint::type() const
{
    return Type;
}

void GripPoint::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Grips of a deselected item fade out for a while; a quick press there is meant for what
    // lies beneath, not for a resize of the item just left.
    if (event->button() != Qt::LeftButton || (m_handler && m_handler->isHiding())) {
        // An ignored press goes on to the next item under the cursor, and this grip does not grab
        // the mouse.
        event->ignore();
        return;
    }
    // Cleared before the start signal, so that the moves of the new drag are reported.
    m_released = false;
    if (m_handler) {
        Q_EMIT m_handler->manualGeometryChangeStart(this, graphicsviewutils::snappedPoint(scene(), event->scenePos()));
        if (m_handler->helpLinesSupported() && isShowHelpLinesEnabled()) {
            showHelperLines(true);
        }
    }
    event->accept();
}

void GripPoint::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_handler || m_released) {
        return;
    }
    Q_EMIT m_handler->manualGeometryChangeProgress(this,
            graphicsviewutils::snappedPoint(scene(), event->lastScenePos()),
            graphicsviewutils::snappedPoint(scene(), event->scenePos()));
    event->accept();
}

void GripPoint::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The drag is closed before the finish signal goes out: a move replayed while its slots run
    // then meets m_released and is dropped.
    showHelperLines(false);
    m_released = true;
    if (!m_handler) {
        return;
    }
    // The press position is passed as it was, only the release position is snapped.
    Q_EMIT m_handler->manualGeometryChangeFinish(this, event->buttonDownScenePos(event->button()),
            graphicsviewutils::snappedPoint(scene(), event->scenePos()));
    event->accept();
}

} // namespace ui
} // namespace shared
