#include "scene/graphicsscenebase.h"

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

GraphicsSceneBase::~GraphicsSceneBase() = default;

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

} // namespace ui
} // namespace shared
