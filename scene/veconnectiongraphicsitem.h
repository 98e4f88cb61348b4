#pragma once

#include "scene/veinteractiveobject.h"

#include <QGraphicsPathItem>
#include <QList>
#include <QPointF>

#include <memory>

namespace shared {
namespace ui {

class VEConnectionEndPointGraphicsItem;
class VERectGraphicsItem;
class VEConnectionGraphicsItemPrivate;

/*!
 * The item of a connection: the orthogonal polyline (scene coordinates) between two end points,
 * kept in step with the model and with every move of boxes and end points. A route read from the
 * model is shown as stored and only fitted to the end points. A concrete connection kind gives
 * its colour kind and stacking level. What a drag of a grip does is its gesture's
 * (ConnectionGesture).
 */
class VEConnectionGraphicsItem : public VEInteractiveObject
{
    Q_OBJECT

public:
    // Draws the polyline; hit within 5 units of it.
    class GraphicsPathItem : public QGraphicsPathItem
    {
    public:
        explicit GraphicsPathItem(QGraphicsItem *parent = nullptr);
        QPainterPath shape() const override;
    };

    enum LayoutPolicy
    {
        Default = 0, // full re-route
        LastSegment = 1, // move only the ends of the polyline
        Scaling = 2, // fit the whole polyline to the moved end
    };
    Q_ENUM(LayoutPolicy)

    enum CollisionsPolicy
    {
        Ignore = 0,
        Rebuild = 1, // full re-route when the polyline crosses a box
        PartialRebuild = 2, // re-route only the crossing sections
    };
    Q_ENUM(CollisionsPolicy)

    enum ConnectionEndPointReference
    {
        AddReference = 0,
        RemoveReference = 1,
    };

    // Either end point may be null; both are guarded.
    VEConnectionGraphicsItem(shared::VEObject *entity, VEConnectionEndPointGraphicsItem *startItem,
            VEConnectionEndPointGraphicsItem *endItem, QGraphicsItem *parent = nullptr);
    ~VEConnectionGraphicsItem() override;

    // Registers the connection with both end points.
    void init() override;
    void updateInterfaceConnectionsReference(ConnectionEndPointReference reference);

    VEConnectionEndPointGraphicsItem *startItem() const;
    VEConnectionEndPointGraphicsItem *endItem() const;
    // The boxes of the two end points.
    VERectGraphicsItem *sourceItem() const;
    VERectGraphicsItem *targetItem() const;

    // A polyline equal after rounding to integers changes nothing.
    void setPoints(const QList<QPointF> &points);
    QList<QPointF> points() const;
    // The polyline as drawn, in scene coordinates: what is written to the model.
    QList<QPointF> graphicsPoints() const;

    QRectF boundingRect() const override;
    virtual QPainterPath shape() const override;
    virtual void updateBoundingRect();

    // Routes the polyline anew; true when it changed. While a grip of it is held, only its ends
    // follow their interfaces, and no new route is reported.
    bool doLayout() override;
    void updateFromEntity() override;
    // As updateFromEntity(), with the stored route moved by the shift.
    void updateFromEntityMovedBy(const QPointF &shift);
    void layoutConnection(
            VEConnectionEndPointGraphicsItem *endPoint, LayoutPolicy layoutPolicy, CollisionsPolicy collisionsPolicy);
    static void layoutInterfaceConnections(VEConnectionEndPointGraphicsItem *endPoint, LayoutPolicy layoutPolicy,
            CollisionsPolicy collisionsPolicy, bool includingNested);

    // Shows the route stored in the model moved by the offset: a connection carried along by a
    // box that moves both its ends. Routes anew when none is stored.
    void showStoredRouteMoved(const QPointF &offset);
    // Takes back what a gesture did to the routes of the end points' connections: first (when
    // given) and every other whose route differs from the stored one show their stored routes,
    // then each is fitted to its ends, or without fitToEnds keeps the stored points.
    static void restoreStoredRoutes(const QList<VEConnectionEndPointGraphicsItem *> &endPoints, bool fitToEnds,
            VEConnectionGraphicsItem *first = nullptr);
    // Moves the first and last points onto the end points.
    void updateEndPoint(const VEConnectionEndPointGraphicsItem *endPoint);
    // Stretches the stored route between the fixed end and the moved end point.
    void transformToEndPoint(const VEConnectionEndPointGraphicsItem *endPoint);
    // Replaces the sections that pass through boxes by detours; writes nothing to the model.
    void updateOverlappedSections();
    bool replaceInterface(VEConnectionEndPointGraphicsItem *oldEndPoint, VEConnectionEndPointGraphicsItem *newEndPoint);
    void simplify();

    void initGripPoints() override;
    void updateGripPoints() override;
    // The first grip whose scene rectangle holds pos.
    GripPoint *gripPointByPos(const QList<GripPoint *> &grips, const QPointF &pos) const;
    // Drops the loop between the grip and the first other grip it touches; true when it did.
    bool removeCollidedGrips(GripPoint *grip);
    QList<std::pair<shared::VEObject *, QList<QPointF>>> prepareChangeCoordinatesCommandParams() const override;

protected Q_SLOTS:
    void rebuildLayout() override;
    void onSelectionChanged(bool isSelected) override;
    void applyColorScheme() override;

protected:
    void updateTextPosition() override;
    bool isItemVisible() const override;

    // Bend-point editing, by the connection's ConnectionGesture.
    void onManualMoveStart(GripPoint *grip, const QPointF &at) override;
    void onManualMoveProgress(GripPoint *grip, const QPointF &from, const QPointF &to) override;
    void onManualMoveFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt) override;

private:
    // The boxes that share the connection's parent item, those that hold either end's box aside:
    // a route leaves and enters its ends' ancestors.
    QList<QRectF> obstacleRects() const;
    // Ends a drag whose grip went with a rebuilt route, as a release would.
    friend class ConnectionGesture;

    std::unique_ptr<VEConnectionGraphicsItemPrivate> const d;
};

// The boxes that the connection's polyline passes through (meets in two points or more), in
// descending stacking order.
QList<QGraphicsItem *> intersectedItems(VEConnectionGraphicsItem *connection);

} // namespace ui
} // namespace shared
