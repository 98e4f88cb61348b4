#pragma once

#include "scene/veconnectiongraphicsitem.h"
#include "scene/resizelimits.h"
#include "scene/veinteractiveobject.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <memory>

namespace shared {
namespace ui {

class VEConnectionEndPointGraphicsItem;
class VERectGraphicsItemPrivate;

/*!
 * A box: the diagram item of a model object drawn as a rectangle. Takes its rectangle from its
 * entity, keeps nested boxes in their scene place when it grows at its top or left, moves to a
 * free place when it is too close to a sibling or outside its parent, keeps its end points on
 * its border and re-lays out their connections. Still abstract: a concrete box gives its colour
 * kind and stacking level. What a move or resize drag does is its gesture's (BoxGesture).
 */
class VERectGraphicsItem : public VEInteractiveObject
{
    Q_OBJECT

public:
    VERectGraphicsItem(shared::VEObject *entity, QGraphicsItem *parent = nullptr);
    ~VERectGraphicsItem() override;

    // A scene rectangle; lays the box out at once when it changed anything.
    void setRect(const QRectF &geometry);
    // A scene rectangle; false when nothing changed.
    bool setGeometry(const QRectF &geometry);

    void updateFromEntity() override;
    // Moves the box to a free place when its rectangle is not acceptable; true when it moved.
    bool doLayout() override;
    bool layoutShouldBeChanged() const;

    // Puts the end points back on the border after a change of the rectangle.
    void updateChildrenGeometry();
    // Lets every end point find a free spot of its own.
    void layoutInterfaces();
    void layoutConnectionsOnMove(VEConnectionGraphicsItem::CollisionsPolicy collisionsPolicy);
    void layoutConnectionsOnResize(VEConnectionGraphicsItem::CollisionsPolicy collisionsPolicy);
    // A connection from a nested box to an item outside this one does not move with it: it is
    // laid out as the box's own ones are. One with both ends inside moves along unchanged.
    void layoutLeavingConnections(VEConnectionGraphicsItem::CollisionsPolicy collisionsPolicy);
    // The end points on the box's own border, then those on the boxes nested in it.
    QList<VEConnectionEndPointGraphicsItem *> endPointsOnAndIn() const;

    // Union of the nested boxes' valid scene rectangles; null without any.
    QRectF nestedItemsSceneBoundingRect() const;
    // Boxes at any level, this one and its parent aside, whose grown rectangle meets rect.
    QList<VERectGraphicsItem *> findCollidingVERectGraphicsItems(const QRectF &rect, const QMarginsF &margins) const;

    void showHelperLines(bool show) override;
    void updateHelperLines();

    void initGripPoints() override;
    QList<std::pair<shared::VEObject *, QList<QPointF>>> prepareChangeCoordinatesCommandParams() const override;
    virtual QSizeF minimumSize() const;

    // The scene rectangle moved by to - from.
    QRectF movedRect(const QPointF &from, const QPointF &to) const;
    // The rectangle a resize step asks for.
    virtual QRectF resizedRect(ResizeLimits limits);
    // A shrinking edge stops at the outermost end point on the sides across it.
    ResizeLimits resizeRectForConnectionEndpoints(ResizeLimits limits) const;

    // Whether this box has the forbidden cursor up, while a gesture brings it near a sibling.
    bool isCollisionCursorSet() const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void updateTextPosition() override;
    void onManualMoveStart(GripPoint *grip, const QPointF &at) override;
    void onManualResizeStart(GripPoint *grip, const QPointF &at) override;
    void onManualMoveProgress(GripPoint *grip, const QPointF &from, const QPointF &to) override;
    void onManualMoveFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt) override;
    void onManualResizeProgress(GripPoint *grip, const QPointF &from, const QPointF &to) override;
    void onManualResizeFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt) override;
    QPointF parentMovedDuringGesture() const override;

private Q_SLOTS:
    void onGeometryChanged();

private:
    // The connections whose two ends move with the box: on its border or on boxes nested in it.
    QList<VEConnectionGraphicsItem *> connectionsMovingAlong() const;
    void setCollisionCursor(bool set);

    std::unique_ptr<VERectGraphicsItemPrivate> const d;
};

} // namespace ui
} // namespace shared
