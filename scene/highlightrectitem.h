#pragma once

#include <QGraphicsObject>

#include <memory>

class QPainterPath;

namespace shared {
namespace ui {

class HighlightRectItemPrivate;

// A translucent overlay that fades out and then announces highlighted(); its owner deletes it.
class HighlightRectItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit HighlightRectItem(QGraphicsItem *parent = nullptr);
    ~HighlightRectItem() override;

    void setPath(const QPainterPath &path);
    void setRect(const QRectF &rect);
    void setPen(const QPen &pen);
    void setBrush(const QBrush &brush);

    // Fades from full opacity to none over duration milliseconds, then hides.
    void highlight(int duration);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

Q_SIGNALS:
    void highlighted();

private:
    std::unique_ptr<HighlightRectItemPrivate> const d;
};

} // namespace ui
} // namespace shared
