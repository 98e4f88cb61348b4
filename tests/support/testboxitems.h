/*
 * Makes the scene's box, end point and connection items usable in tests: each supplies a type
 * number, a colour key and a stacking value. The layout overrides of box and connection count the
 * call and then let the base do the work, so a test can compare the counters before and after an
 * action. Box and end point draw a plain rectangle with their current pen and brush, while the
 * connection leaves painting to its base.
 */
#pragma once

// Concrete boxes, end points and connections for tests: plain looks, counters for what the
// bases call, and the protected switches a gesture would use.

#include "scene/veconnectionendpointgraphicsitem.h"
#include "scene/veconnectiongraphicsitem.h"
#include "scene/verectgraphicsitem.h"

#include <QPainter>

namespace testsupport {

class TestRect : public shared::ui::VERectGraphicsItem
{
    Q_OBJECT

public:
    enum
    {
        // qgraphicsitem_cast compares this number with type(), so it must differ from those of the
        // other item classes, here +12 and +14.
        Type = QGraphicsItem::UserType + 20
    };

    using VERectGraphicsItem::VERectGraphicsItem;

    int type() const override { return Type; }
    shared::ColorManager::HandledColors handledColorType() const override
    {
        return shared::ColorManager::FunctionRegular;
    }
    // The values interleave by kind: connection 1 or 2, box 3 or 4, end point 5 or 6. A selected
    // box (4) thus still ranks below an unselected end point (5).
    int selectionZValue(bool selected) const override { return selected ? 4 : 3; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        painter->setPen(pen());
        painter->setBrush(brush());
        painter->drawRect(boundingRect());
        // The base paints last, so whatever it draws lies on top of the plain rectangle.
        VERectGraphicsItem::paint(painter, option, widget);
    }

    void setMode(UserInteraction mode) { setInteractionMode(mode); }
    int rebuilds = 0;

protected:
    void rebuildLayout() override
    {
        ++rebuilds;
        VERectGraphicsItem::rebuildLayout();
    }
};

class TestEndPoint : public shared::ui::VEConnectionEndPointGraphicsItem
{
    Q_OBJECT

public:
    enum
    {
        Type = QGraphicsItem::UserType + 12
    };

    TestEndPoint(shared::VEObject *entity, QGraphicsItem *parent)
        : VEConnectionEndPointGraphicsItem(entity, parent)
    {
        // Centred on the item's origin, so the item's position is the middle of the 10 by 10
        // square.
        setBoundingRect(QRectF(-5, -5, 10, 10));
    }

    int type() const override { return Type; }
    shared::ColorManager::HandledColors handledColorType() const override { return shared::ColorManager::Iface; }
    int selectionZValue(bool selected) const override { return selected ? 6 : 5; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setPen(pen());
        painter->setBrush(brush());
        painter->drawRect(boundingRect());
    }
};

class TestConnection : public shared::ui::VEConnectionGraphicsItem
{
    Q_OBJECT

public:
    enum
    {
        Type = QGraphicsItem::UserType + 14
    };

    using VEConnectionGraphicsItem::VEConnectionGraphicsItem;

    int type() const override { return Type; }
    shared::ColorManager::HandledColors handledColorType() const override { return shared::ColorManager::Connection; }
    int selectionZValue(bool selected) const override { return selected ? 2 : 1; }

    // Counts each call but refreshes routed only when the base reports a change; after an
    // unchanged layout routed still holds the earlier polyline, or nothing if there was none.
    bool doLayout() override
    {
        ++layouts;
        const bool changed = VEConnectionGraphicsItem::doLayout();
        // Unchanged is also what a route kept as stored gives.
        if (changed) {
            routed = points();
        }
        return changed;
    }
    // Takes the pen of the first direct child that is a path item, or a default QPen when there is
    // none.
    QPen pathPen() const
    {
        const QList<QGraphicsItem *> children = childItems();
        for (QGraphicsItem *child : children) {
            if (auto *path = dynamic_cast<QGraphicsPathItem *>(child)) {
                return path->pen();
            }
        }
        return QPen();
    }

    int layouts = 0;
    // The polyline of the last full route: what the router gave, in scene coordinates.
    QList<QPointF> routed;
};

} // namespace testsupport
