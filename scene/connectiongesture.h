#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>

namespace shared {
namespace ui {

class GripPoint;
class VEConnectionEndPointGraphicsItem;
class VEConnectionGraphicsItem;

/*!
 * What a drag of a grip does to a connection's route from the press to the release, for the
 * connection whose gesture hooks hand it on: Ctrl+press pulls a new point out, a drag moves a
 * point (the first and last carry their end points along), the release aligns the point and
 * commits, or takes back a drag that came back to its press point. Meanwhile it keeps one grip
 * per point of the route, the held one at the point it stands for. Lives as long as its
 * connection, whose private record owns it and the route it works on.
 */
class ConnectionGesture
{
public:
    // route: the connection's points in scene coordinates, owned with this by its record.
    ConnectionGesture(VEConnectionGraphicsItem *connection, QList<QPointF> *route);

    void start(GripPoint *grip, const QPointF &at);
    void moveStep(GripPoint *grip, const QPointF &from, const QPointF &to);
    void finish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt);

    // Set from a grip's first move to its release while the press lasts: each grip stands for a
    // point of the route, so a layout asked for meanwhile moves the ends only.
    bool gripHeld() const;
    // Places one grip on each point of the route; false when there is nothing to place them on
    // (no grips shown, nothing drawn).
    bool placeGrips();
    // The first grip whose scene rectangle holds pos.
    GripPoint *gripPointByPos(const QList<GripPoint *> &grips, const QPointF &pos) const;
    // Drops the loop between the grip and the first other grip it touches; true when it did.
    bool removeCollidedGrips(GripPoint *grip);
    // While a release commits: the end point carried along, whose other connections were
    // re-routed with it and go into the same command. Null otherwise.
    VEConnectionEndPointGraphicsItem *carriedWhileCommitting() const;
    // For a connection removed mid-drag: no release will put the carried end point back, nor the
    // routes that followed it, and the model must not take them from where the mouse left them.
    void takeBackDraggedEnd();

private:
    // The grip that a drag works on and its index in the route; -1 when there is none.
    int gripIndex(GripPoint **grip, const QPointF &pos) const;
    // Rebuilt for a route of another number of points, the grips keep the held one at the
    // point it stands for.
    void keepHeldGrip(int pointCount);
    // A drag that came back to its press point: the scene shows again what the model stores.
    void restoreFromEntity();

    VEConnectionGraphicsItem *const m_connection; // not owned: the connection owns this gesture
    QList<QPointF> *const m_route; // not owned: the connection's record holds it
    // Set while a release commits (see carriedWhileCommitting()).
    QPointer<VEConnectionEndPointGraphicsItem> m_carried;
    // Set while an end grip's drag carries the end point along, until the release.
    QPointer<VEConnectionEndPointGraphicsItem> m_dragged;
    // Set from a grip's first move to its release. The release routes anew.
    bool m_gripDragged = false;
    // The grip held since its first move and the point of the route it stands for: another
    // editor may give the route more points or fewer meanwhile, and the grips are rebuilt round
    // it, so that an end grip still carries its end. Not owned (the handler owns its grips):
    // looked up among the handler's grips before use.
    GripPoint *m_heldGrip = nullptr;
    enum HeldPoint
    {
        HeldStart,
        HeldEnd,
        HeldBend,
    } m_heldPoint = HeldBend;
};

} // namespace ui
} // namespace shared
