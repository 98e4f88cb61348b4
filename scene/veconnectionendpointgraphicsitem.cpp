/*
 * Keeps an end point of connections on the border of the box that is its parent item, and keeps
 * the attached connections in step with it. Positions come either from the entity's stored
 * coordinates or from a drag; doLayout settles them, with adjustItem moving the point off its
 * neighbours, and updateEntity follows once a drag has ended and the layout is done. Stored and
 * dragged positions are scene coordinates while pos() is in the box's, so they are mapped on the
 * way in. Without a parent box the layout and move methods do nothing.
 */
#include "scene/veconnectionendpointgraphicsitem.h"

#include "commands/geometrychangenotifier.h"
#include "entitycore/veobject.h"
#include "geometry/geometry.h"
#include "scene/fuzzycompare.h"
#include "scene/graphicsviewutils.h"
#include "scene/positionlookuphelper.h"
#include "scene/textitem.h"
#include "scene/veconnectiongraphicsitem.h"
#include "scene/verectgraphicsitem.h"

#include <QGraphicsLineItem>

namespace shared {
namespace ui {

namespace {
// How far end points keep apart on their box's border.
constexpr qreal kEndPointGap = 4.0;
} // namespace

class VEConnectionEndPointGraphicsItemPrivate
{
public:
    // Not owned: an entry turns null when its connection is destroyed and stays in the list, so
    // loops must test it before use.
    QList<QPointer<VEConnectionGraphicsItem>> connections;
    Qt::Alignment alignment;
    // Both are null while hidden. As children they are deleted along with the end point, so no
    // destructor has to free them.
    QGraphicsLineItem *horizontalHelper = nullptr; // child item
    QGraphicsLineItem *verticalHelper = nullptr; // child item
};

VEConnectionEndPointGraphicsItem::VEConnectionEndPointGraphicsItem(VEObject *entity, QGraphicsItem *parent)
    : VEInteractiveObject(entity, parent)
    , d(std::make_unique<VEConnectionEndPointGraphicsItemPrivate>())
{
}

// Defaulted here because the private class must be complete where it is deleted.
VEConnectionEndPointGraphicsItem::~VEConnectionEndPointGraphicsItem() = default;

// Null without a parent and also when the parent is some other kind of item, so callers must check
// the result.
VERectGraphicsItem *VEConnectionEndPointGraphicsItem::targetItem() const
{
    QGraphicsItem *parent = parentItem();
    return parent ? qobject_cast<VERectGraphicsItem *>(parent->toGraphicsObject()) : nullptr;
}

Qt::Alignment VEConnectionEndPointGraphicsItem::alignment() const
{
    return d->alignment;
}

void VEConnectionEndPointGraphicsItem::setAlignment(Qt::Alignment alignment)
{
    d->alignment = alignment;
}

QList<QPointer<VEConnectionGraphicsItem>> VEConnectionEndPointGraphicsItem::connectionItems() const
{
    return d->connections;
}

void VEConnectionEndPointGraphicsItem::addConnection(VEConnectionGraphicsItem *connection)
{
    // A second entry for the same connection would have it laid out and committed twice.
    if (!connection || d->connections.contains(connection)) {
        return;
    }
    d->connections.append(connection);
}

void VEConnectionEndPointGraphicsItem::removeConnection(VEConnectionGraphicsItem *connection)
{
    // Null would compare equal to the entries of destroyed connections and remove those.
    if (!connection) {
        return;
    }
    d->connections.removeAll(connection);
}

QPointF VEConnectionEndPointGraphicsItem::connectionEndPoint(bool innerConnection) const
{
    Q_UNUSED(innerConnection)
    return scenePos();
}

QPointF VEConnectionEndPointGraphicsItem::connectionEndPoint(VEConnectionGraphicsItem *connection) const
{
    Q_UNUSED(connection)
    return scenePos();
}

// In scene coordinates, unlike shape(); adjustItem maps it back before comparing.
QPainterPath VEConnectionEndPointGraphicsItem::ifaceShape() const
{
    return mapToScene(shape());
}

void VEConnectionEndPointGraphicsItem::updateInternalItems(Qt::Alignment side)
{
    Q_UNUSED(side)
}

QPainterPath VEConnectionEndPointGraphicsItem::itemPath(Qt::Alignment side) const
{
    Q_UNUSED(side)
    return shape();
}

QList<std::pair<Qt::Alignment, QPainterPath>> VEConnectionEndPointGraphicsItem::sidePaths() const
{
    QList<std::pair<Qt::Alignment, QPainterPath>> paths;
    for (const Qt::Alignment side : topohelp::kRectSides) {
        paths.append({ side, itemPath(side) });
    }
    return paths;
}

int VEConnectionEndPointGraphicsItem::lookupType() const
{
    // adjustItem casts this back to LookupDirection, so an override has to return one of that
    // enum's values.
    return int(topohelp::LookupDirection::Bidirectional);
}

// Side and position are worked out in scene coordinates, and only the result is mapped into the
// box's frame, which setPos expects.
void VEConnectionEndPointGraphicsItem::rebuildLayout()
{
    VERectGraphicsItem *box = targetItem();
    if (!box) {
        return;
    }
    const QPointF p = scenePos();
    const QRectF r = box->sceneBoundingRect();
    d->alignment = topohelp::geom::getNearestSide(r, p);
    const QPointF onSide = topohelp::geom::getSidePosition(r, p, d->alignment);
    updateInternalItems(d->alignment);
    setPos(box->mapFromScene(onSide));
}

void VEConnectionEndPointGraphicsItem::adjustItem()
{
    VERectGraphicsItem *box = targetItem();
    if (!box) {
        return;
    }
    const QMarginsF gap(kEndPointGap, kEndPointGap, kEndPointGap, kEndPointGap);
    QList<QRectF> obstacles;
    const QList<QGraphicsItem *> siblings = box->childItems();
    for (QGraphicsItem *sibling : siblings) {
        auto *other = qobject_cast<VEConnectionEndPointGraphicsItem *>(sibling->toGraphicsObject());
        if (!other || other == this) {
            continue;
        }
        obstacles.append(box->mapRectFromScene(other->ifaceShape().boundingRect().marginsAdded(gap)));
    }
    // This rectangle is grown as well as the obstacles, so in an unscaled box shapes spanning 0 to
    // 10 and 16 to 26 become -4 to 14 and 12 to 30 and overlap, although 6 units lie between them.
    const QRectF own = mapRectToParent(mapRectFromScene(ifaceShape().boundingRect()).marginsAdded(gap));
    const QRectF boxRect = box->boundingRect();

    // A position of exactly (0, 0) in the box starts the search even without a collision.
    const bool wanted = pos().isNull() || topohelp::geom::isCollided(obstacles, own);
    if (!wanted || boxRect.width() <= 0 || boxRect.height() <= 0) {
        return;
    }
    PositionLookupHelper helper(sidePaths(), boxRect, obstacles, pos(), topohelp::LookupDirection(lookupType()));
    // When no place is found the point stays where it is, even on top of a neighbour.
    if (!helper.lookup()) {
        return;
    }
    setPos(helper.mappedOriginPoint());
    if (helper.isSideChanged()) {
        updateInternalItems(helper.side());
    }
    // Reached only after a new place was set; the early returns above leave the connections as
    // they are.
    for (const QPointer<VEConnectionGraphicsItem> &connection : qAsConst(d->connections)) {
        if (connection) {
            connection->doLayout();
        }
    }
}

// Returns whether the scene position really changed, rounding noise aside. adjustItem has to run
// second, as it starts from the position the layout update leaves.
bool VEConnectionEndPointGraphicsItem::doLayout()
{
    if (!targetItem()) {
        return false;
    }
    const QPointF before = scenePos();
    instantLayoutUpdate();
    adjustItem();
    const QPointF after = scenePos();
    return !(fuzzyEqual(before.x(), after.x()) && fuzzyEqual(before.y(), after.y()));
}

void VEConnectionEndPointGraphicsItem::updateFromEntity()
{
    updateFromEntityMovedBy(QPointF());
}

void VEConnectionEndPointGraphicsItem::updateFromEntityMovedBy(const QPointF &shift)
{
    // Undo and redo show what the step holds.
    takeStoredPosition(!cmd::GeometryChangeNotifier::instance()->isApplying(), shift);
}

void VEConnectionEndPointGraphicsItem::showStoredPosition(const QPointF &shift)
{
    takeStoredPosition(false, shift);
}

// With pushOffNeighbours the point may end up away from its stored position and its connections
// may be laid out again; without it adjustItem is not called.
void VEConnectionEndPointGraphicsItem::takeStoredPosition(bool pushOffNeighbours, const QPointF &shift)
{
    VEObject *object = entity();
    VERectGraphicsItem *box = targetItem();
    if (!object || !box) {
        return;
    }
    const QPointF stored = topohelp::geom::pos(object->coordinates());
    // A stored (0, 0) counts as no position: the item stays put and the shift is not applied.
    if (!stored.isNull()) {
        // The shift is added in scene coordinates: stored (100, 40) with shift (10, 0) gives (110,
        // 40), which is (50, 20) in an unrotated, unscaled box at (60, 20).
        setPos(box->mapFromScene(stored + shift));
    }
    if (pushOffNeighbours) {
        doLayout();
    } else {
        instantLayoutUpdate();
    }
    box->update();
}

QList<std::pair<VEObject *, QList<QPointF>>>
VEConnectionEndPointGraphicsItem::prepareChangeCoordinatesCommandParams() const
{
    QList<std::pair<VEObject *, QList<QPointF>>> params;
    // The end point's own entity comes first with its single point, then the live connections with
    // their whole routes, since these change when the end moves.
    params.append({ entity(), { scenePos() } });
    for (const QPointer<VEConnectionGraphicsItem> &connection : qAsConst(d->connections)) {
        if (connection) {
            params.append({ connection->entity(), connection->graphicsPoints() });
        }
    }
    return params;
}

void VEConnectionEndPointGraphicsItem::onManualMoveProgress(GripPoint *grip, const QPointF &from, const QPointF &to)
{
    Q_UNUSED(grip)
    VERectGraphicsItem *box = targetItem();
    if (!scene() || !box || from == to) {
        return;
    }
    const QPointF newPos = box->mapFromScene(to);
    updateInternalItems(topohelp::geom::getNearestSide(box->boundingRect(), newPos));
    // During the drag the point is set right where the mouse is, without the push off neighbours;
    // onManualMoveFinish settles it.
    setPos(newPos);
    updateGripPoints();
    VEConnectionGraphicsItem::layoutInterfaceConnections(
            this, VEConnectionGraphicsItem::Default, VEConnectionGraphicsItem::Ignore, true);
}

void VEConnectionEndPointGraphicsItem::onManualMoveFinish(
        GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt)
{
    Q_UNUSED(grip)
    VERectGraphicsItem *box = targetItem();
    if (!box) {
        return;
    }
    if (releasedAt == pressedAt) {
        // Nothing to commit; a drag that came back must not leave the scene unlike the model.
        if (entity() && entity()->coordinates() != topohelp::geom::coordinates(scenePos())) {
            // This path skips the push off neighbours, which could carry the point away from its
            // stored position again. The connections follow once their end is back.
            showStoredPosition();
            for (const QPointer<VEConnectionGraphicsItem> &connection : qAsConst(d->connections)) {
                if (connection) {
                    connection->updateFromEntity();
                }
            }
        }
        return;
    }
    // The order matters: the point settles first, the connections are laid out to it, and only
    // then is the entity updated, so that it gets final positions.
    doLayout();
    VEConnectionGraphicsItem::layoutInterfaceConnections(
            this, VEConnectionGraphicsItem::Default, VEConnectionGraphicsItem::Rebuild, true);
    updateEntity();
    box->update();
}

void VEConnectionEndPointGraphicsItem::showHelperLines(bool show)
{
    // Resetting the pointers lets a later call create the lines anew; showing twice keeps the
    // existing ones.
    if (!show || !helpLinesSupported()) {
        delete d->horizontalHelper;
        d->horizontalHelper = nullptr;
        delete d->verticalHelper;
        d->verticalHelper = nullptr;
        return;
    }
    // A nullptr argument selects the overload taking a connection, as it does not convert
    // implicitly to bool.
    const QPointF at = mapFromScene(connectionEndPoint(nullptr));
    if (!d->horizontalHelper) {
        d->horizontalHelper = graphicsviewutils::horizontalHelper(at.y(), this);
    }
    if (!d->verticalHelper) {
        d->verticalHelper = graphicsviewutils::verticalHelper(at.x(), this);
    }
}

void VEConnectionEndPointGraphicsItem::updateTextPosition()
{
    if (TextItem *text = textItem()) {
        text->setPos(0, 0);
    }
}

QVariant VEConnectionEndPointGraphicsItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == QGraphicsItem::ItemVisibleHasChanged) {
        for (const QPointer<VEConnectionGraphicsItem> &connection : qAsConst(d->connections)) {
            if (!connection) {
                continue;
            }
            VEConnectionEndPointGraphicsItem *start = connection->startItem();
            VEConnectionEndPointGraphicsItem *end = connection->endItem();
            // Both ends must be visible, so showing one end again does not bring back a connection
            // whose other end is still hidden. The change has already taken effect here, so
            // isVisible() gives the new state.
            connection->setVisible(start && end && start->isVisible() && end->isVisible());
        }
    }
    return VEInteractiveObject::itemChange(change, value);
}

} // namespace ui
} // namespace shared
