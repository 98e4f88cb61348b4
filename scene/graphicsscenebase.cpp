#include "scene/graphicsscenebase.h"

#include "scene/gesturestate.h"
#include "scene/veinteractiveobject.h"

#include <QGraphicsItem>
#include <QGraphicsSceneHelpEvent>
#include <QToolTip>

namespace shared {
namespace ui {

class GraphicsSceneBasePrivate
{
public:
    bool mousePressed = false;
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
    GestureState::instance()->setUnderway(this, mousePressed);
    Q_EMIT mousePressedChanged(d->mousePressed);
}

void GraphicsSceneBase::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsScene::mousePressEvent(event);
    setMousePressed(true);
}

void GraphicsSceneBase::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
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
