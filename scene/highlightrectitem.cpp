/*
 * Shows a coloured overlay that fades away and reports its end. The drawing is left to a child
 * path item, from which the bounds and shape are taken as well, while the fade runs on the opacity
 * of the parent and so covers the child. Path, pen and brush are set first, then highlight()
 * starts the fade.
 */
#include "scene/highlightrectitem.h"

#include "scene/animation.h"

#include <QBrush>
#include <QGraphicsPathItem>
#include <QPen>
#include <QPointer>
#include <QPropertyAnimation>

namespace shared {
namespace ui {

class HighlightRectItemPrivate
{
public:
    QGraphicsPathItem *pathItem = nullptr; // child item: draws the overlay
    QPointer<QPropertyAnimation> animation; // deletes itself when stopped
};

HighlightRectItem::HighlightRectItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , d(std::make_unique<HighlightRectItemPrivate>())
{
    d->pathItem = new QGraphicsPathItem(this);
}

HighlightRectItem::~HighlightRectItem()
{
    delete d->animation;
}

void HighlightRectItem::setPath(const QPainterPath &path)
{
    // Needed because boundingRect() is read from the path item: the scene must hear of the change
    // before the path is replaced.
    prepareGeometryChange();
    d->pathItem->setPath(path);
}

void HighlightRectItem::setRect(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    setPath(path);
}

void HighlightRectItem::setPen(const QPen &pen)
{
    d->pathItem->setPen(pen);
}

void HighlightRectItem::setBrush(const QBrush &brush)
{
    d->pathItem->setBrush(brush);
}

void HighlightRectItem::highlight(int duration)
{
    setVisible(true);
    delete d->animation; // stops the earlier fade without finishing it

    QPropertyAnimation *animation =
            Animation::createLinearAnimation(this, QStringLiteral("opacity"), 1.0, 0.0, duration);
    d->animation = animation;
    // Hidden first, then announced, so slots of highlighted() find the overlay invisible and may
    // schedule its deletion. A fade replaced by a newer highlight() never gets here.
    connect(animation, &QPropertyAnimation::finished, this, [this]() {
        setVisible(false);
        Q_EMIT highlighted();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRectF HighlightRectItem::boundingRect() const
{
    return d->pathItem->boundingRect();
}

QPainterPath HighlightRectItem::shape() const
{
    return d->pathItem->shape();
}

void HighlightRectItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(painter)
    Q_UNUSED(option)
    Q_UNUSED(widget)
}

} // namespace ui
} // namespace shared
