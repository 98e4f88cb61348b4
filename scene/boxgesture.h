#pragma once

#include "scene/resizelimits.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <utility>

namespace shared {
class VEObject;

namespace ui {

class GripPoint;
class VERectGraphicsItem;

/*!
 * What a move or resize drag does to a box from the press to the release, for the box whose
 * gesture hooks hand it on: the steps change only the scene, and the end either commits the new
 * rectangle with one command or takes the gesture back to what the model stores. The box keeps
 * its item's own work (its rectangle, layout, end points and connections); this asks it for that.
 * Lives as long as its box, which owns it.
 */
class BoxGesture
{
public:
    explicit BoxGesture(VERectGraphicsItem *box);

    // Remembers what a gesture taken back must know of the press.
    void start();
    void moveStep(const QPointF &from, const QPointF &to);
    void finishMove(const QPointF &pressedAt, const QPointF &releasedAt);
    void resizeStep(GripPoint *grip, const QPointF &from, const QPointF &to);
    void finishResize(const QPointF &pressedAt, const QPointF &releasedAt);

    // The box's scene rectangle moved by to - from.
    QRectF movedRect(const QPointF &from, const QPointF &to) const;
    // The box's own answer to the rectangle a resize step asks for; a concrete box may give
    // another through its resizedRect().
    QRectF resizedRect(const ResizeLimits &limits) const;
    // A shrinking edge stops at the outermost end point on the sides across it.
    ResizeLimits resizeRectForConnectionEndpoints(ResizeLimits limits) const;
    // While the end of a gesture commits it: how far another editor moved the parent since the
    // press. Null otherwise.
    QPointF parentMovedWhileCommitting() const;

private:
    // The end of a gesture that did not move: true when the end hook has nothing more to do.
    bool endsWhereItBegan(const QPointF &pressedAt, const QPointF &releasedAt);
    // Neither too close to a sibling nor outside its bounds.
    bool fitsWhereItIs() const;
    // Where a gesture ends: breaks no placement rule that the stored place kept.
    bool keepsRulesOfStoredPlace() const;
    // Pushes the gesture's command.
    void commit();
    // How far another editor moved the box's parent since the press.
    QPointF parentShift() const;
    // Whether the scene shows the box elsewhere than its entity stores it.
    bool differsFromEntity() const;
    void restoreFromEntity();
    // Puts the connections of the box's end points back on their stored routes.
    void restoreConnectionsFromEntities(bool fitToEnds = true);
    // Nested boxes that another editor gave a new rectangle since the press may have brought
    // interfaces onto one spot of their border: those move apart within the command.
    void layoutInterfacesOfNestedBoxesMoved();
    // Routes that another editor's change during the gesture left off their interfaces are
    // routed anew before the gesture's command takes them.
    void layoutDetachedConnections();

    VERectGraphicsItem *const m_box; // not owned: the box owns this gesture
    // Where the parent box stood when the gesture began: a box whose gesture is taken back goes
    // where another editor moved its parent meanwhile.
    QPointF m_parentAtPress;
    bool m_committing = false;
    // The nested boxes' objects (at any depth) with their coordinates at the press.
    QList<std::pair<QPointer<VEObject>, QList<int>>> m_nestedAtPress;
};

} // namespace ui
} // namespace shared
