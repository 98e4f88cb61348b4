#include "scene/graphicsscenebase.h"

#include "scene/gesturestate.h"
#include "scene/veinteractiveobject.h"

#include <QGraphicsItem>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QToolTip>

namespace shared {
namespace ui {

class GraphicsSceneBasePrivate
{
public:
    bool mousePressed = false;
    Qt::MouseButton button = Qt::NoButton; // the one whose press began the gesture
    Qt::MouseButtons others; // pressed during the gesture, so left out of what the items see
    int indexDepth = 0; // 0 while the graphics library chooses

    // A press or release of a button other than the gesture's, during the gesture.
    bool isOthers(const QGraphicsSceneMouseEvent *event) const
    {
        return mousePressed && button != Qt::NoButton && event->button() != button;
    }
};

GraphicsSceneBase::GraphicsSceneBase(QObject *parent)
    : QGraphicsScene(parent)
    , d(std::make_unique<GraphicsSceneBasePrivate>())
{
}

GraphicsSceneBase::~GraphicsSceneBase()
{
    GestureState::instance()->setUnderway(this, false);
}

bool GraphicsSceneBase::mousePressed() const
{
    return d->mousePressed;
}

void GraphicsSceneBase::setMousePressed(bool mousePressed)
{
    if (d->mousePressed == mousePressed) {
        return;
    }
    d->mousePressed = mousePressed;
    if (!mousePressed) {
        d->button = Qt::NoButton;
        d->others = Qt::NoButton;
    }
    GestureState::instance()->setUnderway(this, mousePressed);
    Q_EMIT mousePressedChanged(d->mousePressed);
}

// The graphics library's own choice gives a cell of its index to each item, so an item as wide
// as a connection across the diagram is filed in thousands of cells and building the index grows
// with the square of the diagram. One to four objects a cell keep that near linear and finding
// the items at a point as quick. The depth changes only when the count has doubled or fallen to a
// quarter, so that objects coming and going about one size do not rebuild the index each time.
void GraphicsSceneBase::fitIndexTo(int objects)
{
    int depth = 0;
    while (depth < 30 && (4 << depth) < objects) {
        ++depth;
    }
    depth = qMax(depth, 4);
    if (d->indexDepth != 0 && depth <= d->indexDepth && depth >= d->indexDepth - 1) {
        return;
    }
    d->indexDepth = depth;
    setBspTreeDepth(depth);
}

void GraphicsSceneBase::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // The grabbing item would take another button's press for a new gesture of its own.
    if (d->isOthers(event)) {
        d->others |= event->button();
        event->accept();
        return;
    }
    QGraphicsScene::mousePressEvent(event);
    d->button = event->button();
    setMousePressed(true);
}

void GraphicsSceneBase::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The second press of a double click comes only as this event, and the items take it for a
    // press that may begin a drag.
    if (d->isOthers(event)) {
        d->others |= event->button();
        event->accept();
        return;
    }
    QGraphicsScene::mouseDoubleClickEvent(event);
    d->button = event->button();
    setMousePressed(true);
}

void GraphicsSceneBase::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The grabbing item would take another button's release for the gesture's end.
    if (d->isOthers(event)) {
        d->others &= ~event->button();
        event->accept();
        return;
    }
    // Buttons still held that the items never saw pressed would keep the mouse grabbed.
    event->setButtons(event->buttons() & ~d->others);
    setMousePressed(false);
    QGraphicsScene::mouseReleaseEvent(event);
}

void GraphicsSceneBase::helpEvent(QGraphicsSceneHelpEvent *event)
{
    const QList<QGraphicsItem *> candidates = items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : candidates) {
        if (item->type() < QGraphicsItem::UserType) {
            continue;
        }
        const auto *object = qobject_cast<const VEInteractiveObject *>(item->toGraphicsObject());
        if (!object) {
            continue;
        }
        const QString tip = object->prepareTooltip();
        if (!tip.isEmpty()) {
            QToolTip::showText(event->screenPos(), tip, event->widget());
            event->accept();
            return;
        }
    }
    QGraphicsScene::helpEvent(event);
}

} // namespace ui
} // namespace shared
