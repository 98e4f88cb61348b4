#include "scene/shownlayoutwriter.h"

#include "entitycore/veobject.h"
#include "geometry/geometry.h"
#include "scene/graphicsviewutils.h"
#include "scene/veconnectionendpointgraphicsitem.h"
#include "scene/veconnectiongraphicsitem.h"
#include "scene/veinteractiveobject.h"
#include "scene/verectgraphicsitem.h"

#include <QPointer>

#include <algorithm>

namespace shared {
namespace ui {

using graphicsviewutils::itemCast;

ShownLayoutWriter::ShownLayoutWriter(const QList<VEInteractiveObject *> &items, const QList<Id> &kept)
    // A set for look-ups only: the work goes in the order of the lists.
    : m_keptIds(kept.cbegin(), kept.cend())
{
    collectAffected(items);
}

void ShownLayoutWriter::layOut()
{
    moveCrowdedInterfacesApart();
    // Those that moved routed their connections anew.
    addConnectionsOfInterfaces();
    rerouteDetachedRoutes();
}

bool ShownLayoutWriter::isKept(const VEInteractiveObject *item) const
{
    return !m_keptIds.isEmpty() && item && item->entity() && m_keptIds.contains(item->entity()->id());
}

void ShownLayoutWriter::add(VEInteractiveObject *item)
{
    if (item && !m_collected.contains(item)) {
        m_collected.insert(item);
        m_all.append(item);
    }
}

void ShownLayoutWriter::addNested(VEInteractiveObject *item)
{
    add(item);
    const QList<QGraphicsItem *> children = item->childItems();
    for (QGraphicsItem *child : children) {
        if (auto *object = itemCast<VEInteractiveObject>(child)) {
            addNested(object);
        }
    }
}

void ShownLayoutWriter::addConnectionsOfInterfaces()
{
    for (int i = 0; i < m_all.size(); ++i) {
        if (auto *endPoint = qobject_cast<VEConnectionEndPointGraphicsItem *>(m_all.at(i))) {
            const QList<QPointer<VEConnectionGraphicsItem>> attached = endPoint->connectionItems();
            for (const QPointer<VEConnectionGraphicsItem> &connection : attached) {
                add(connection.data());
            }
        }
    }
}

void ShownLayoutWriter::collectAffected(const QList<VEInteractiveObject *> &items)
{
    for (VEInteractiveObject *item : items) {
        if (item) {
            addNested(item);
        }
    }
    m_given = m_collected;
    addConnectionsOfInterfaces();
    for (int i = 0; i < m_all.size(); ++i) {
        auto *connection = qobject_cast<VEConnectionGraphicsItem *>(m_all.at(i));
        if (!connection) {
            continue;
        }
        for (VEConnectionEndPointGraphicsItem *endPoint : { connection->startItem(), connection->endItem() }) {
            add(endPoint);
            if (VERectGraphicsItem *box = endPoint ? endPoint->targetItem() : nullptr) {
                const QList<QGraphicsItem *> children = box->childItems();
                for (QGraphicsItem *child : children) {
                    add(itemCast<VEConnectionEndPointGraphicsItem>(child));
                }
            }
        }
    }
}

bool ShownLayoutWriter::isPinned(VEConnectionEndPointGraphicsItem *endPoint) const
{
    if (isKept(endPoint)) {
        return true;
    }
    const QList<QPointer<VEConnectionGraphicsItem>> attached = endPoint->connectionItems();
    return std::any_of(attached.cbegin(), attached.cend(),
            [this](const QPointer<VEConnectionGraphicsItem> &connection) { return isKept(connection); });
}

void ShownLayoutWriter::moveCrowdedInterfacesApart()
{
    // Around a command's step only those that stand on another one move: the others stand
    // where the model had them before the step.
    const auto onAnother = [](VEConnectionEndPointGraphicsItem *endPoint) {
        const QRectF spot = endPoint->ifaceShape().boundingRect();
        const QList<QGraphicsItem *> siblings = endPoint->parentItem()->childItems();
        return std::any_of(siblings.cbegin(), siblings.cend(), [endPoint, &spot](QGraphicsItem *sibling) {
            auto *other = itemCast<VEConnectionEndPointGraphicsItem>(sibling);
            return other && other != endPoint && other->ifaceShape().boundingRect().intersects(spot);
        });
    };
    // Of two on one spot, the one the scene shows off its stored place (a newcomer that a box
    // changed since took there) moves, not the one standing where the model has it.
    QList<VEConnectionEndPointGraphicsItem *> standing;
    for (VEInteractiveObject *item : qAsConst(m_all)) {
        if (auto *endPoint = qobject_cast<VEConnectionEndPointGraphicsItem *>(item)) {
            // One that the scene could not show where the step put it (its box changed since)
            // stands where the step did not put it either: it may move off another one.
            // The interfaces of boxes reached only through a route's far end stand where the
            // model has them: they move only off another one.
            if (isPinned(endPoint) && !hasDrifted(endPoint)) {
                m_pinned.insert(endPoint);
            } else if (m_keptIds.isEmpty() && m_given.contains(endPoint)) {
                endPoint->adjustItem();
            } else if (endPoint->parentItem() && onAnother(endPoint)) {
                if (hasDrifted(endPoint)) {
                    endPoint->adjustItem();
                } else {
                    standing.append(endPoint);
                }
            }
        }
    }
    for (VEConnectionEndPointGraphicsItem *endPoint : qAsConst(standing)) {
        if (onAnother(endPoint)) {
            endPoint->adjustItem();
        }
    }
}

void ShownLayoutWriter::rerouteDetachedRoutes()
{
    // One that a step put back while an end of it has moved since (outside commands) is only
    // fitted to its ends, as a route read from the model is.
    for (VEInteractiveObject *item : qAsConst(m_all)) {
        auto *connection = qobject_cast<VEConnectionGraphicsItem *>(item);
        if (!connection) {
            continue;
        }
        const QList<QPointF> points = connection->graphicsPoints();
        VEConnectionEndPointGraphicsItem *start = connection->startItem();
        VEConnectionEndPointGraphicsItem *end = connection->endItem();
        if (points.size() < 2 || !start || !end) {
            continue;
        }
        const auto rounded = [](const QPointF &point) { return topohelp::geom::coordinates(point); };
        if (rounded(points.first()) == rounded(start->connectionEndPoint(connection))
                && rounded(points.last()) == rounded(end->connectionEndPoint(connection))) {
            continue;
        }
        if (!isKept(connection)) {
            connection->doLayout();
            continue;
        }
        // Kept by the step, while its ends went elsewhere: both carried one way (the box
        // holding them moved since the step) take the route along; otherwise (another editor
        // moved an end during the gesture) it is routed anew, never bent askew to its ends.
        const QPointF startShift = start->connectionEndPoint(connection) - points.first();
        const QPointF endShift = end->connectionEndPoint(connection) - points.last();
        if (rounded(startShift) == rounded(endShift)) {
            QList<QPointF> moved = points;
            for (QPointF &point : moved) {
                point += startShift;
            }
            connection->setPoints(moved);
        } else {
            connection->doLayout();
        }
        m_fitted.insert(connection);
    }
}

QList<int> ShownLayoutWriter::shownCoordinates(const VEInteractiveObject *item)
{
    if (auto *connection = qobject_cast<const VEConnectionGraphicsItem *>(item)) {
        const QList<QPointF> points = connection->graphicsPoints();
        if (points.size() < 2 || !connection->startItem() || !connection->endItem()) {
            return {};
        }
        return topohelp::geom::coordinates(points);
    }
    if (qobject_cast<const VEConnectionEndPointGraphicsItem *>(item)) {
        return topohelp::geom::coordinates(item->scenePos());
    }
    if (qobject_cast<const VERectGraphicsItem *>(item)) {
        const QRectF rect = item->sceneBoundingRect();
        return rect.isValid() ? topohelp::geom::coordinates(rect) : QList<int>();
    }
    return {};
}

bool ShownLayoutWriter::hasDrifted(const VEInteractiveObject *item)
{
    if (!item || !item->entity()) {
        return false;
    }
    const QList<int> shown = shownCoordinates(item);
    return !shown.isEmpty() && shown != item->entity()->coordinates();
}

void ShownLayoutWriter::writeShownCoordinates()
{
    for (VEInteractiveObject *item : qAsConst(m_all)) {
        VEObject *object = item->entity();
        if (!object) {
            continue;
        }
        // What a step set stays as it is, unless the scene could not show it: its box changed
        // outside commands since, or the layout placed it anew.
        if ((isKept(item) || m_pinned.contains(item)) && !m_fitted.contains(item) && !hasDrifted(item)) {
            continue;
        }
        const QList<int> shown = shownCoordinates(item);
        if (!shown.isEmpty() && object->coordinates() != shown) {
            object->setCoordinates(shown);
        }
    }
}

} // namespace ui
} // namespace shared
