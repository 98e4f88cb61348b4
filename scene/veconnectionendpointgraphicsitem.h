#pragma once

#include "scene/veinteractiveobject.h"

#include <QList>
#include <QPainterPath>
#include <QPointer>

#include <memory>
#include <utility>

namespace shared {
namespace ui {

class VEConnectionGraphicsItem;
class VEConnectionEndPointGraphicsItem;
class VERectGraphicsItem;
class VEConnectionEndPointGraphicsItemPrivate;

/*!
 * The item of an interface: sits on the border of its box (its parent item) and carries the
 * connections attached to it. Laid out on the nearest side, moved along the border off other end
 * points. A concrete end point kind gives its look, colour kind and stacking level.
 */
class VEConnectionEndPointGraphicsItem : public VEInteractiveObject
{
    Q_OBJECT

public:
    VEConnectionEndPointGraphicsItem(shared::VEObject *entity, QGraphicsItem *parent = nullptr);
    ~VEConnectionEndPointGraphicsItem() override;

    // The parent item as a box, or null.
    VERectGraphicsItem *targetItem() const;
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);

    // In order of attachment; entries of destroyed connections read as null.
    QList<QPointer<VEConnectionGraphicsItem>> connectionItems() const;
    void addConnection(VEConnectionGraphicsItem *connection);
    void removeConnection(VEConnectionGraphicsItem *connection);

    // Where connections attach, in scene coordinates; innerConnection marks a connection that runs
    // into this end point's own box.
    virtual QPointF connectionEndPoint(bool innerConnection = false) const;
    virtual QPointF connectionEndPoint(VEConnectionGraphicsItem *connection) const;
    // The item's shape in scene coordinates.
    virtual QPainterPath ifaceShape() const;
    virtual void updateInternalItems(Qt::Alignment side);
    virtual QPainterPath itemPath(Qt::Alignment side) const;
    // Left, Top, Right, Bottom.
    virtual QList<std::pair<Qt::Alignment, QPainterPath>> sidePaths() const;
    // A topohelp::LookupDirection value.
    virtual int lookupType() const;

    // Moves the item along the border off the other end points of its box.
    void adjustItem();
    bool doLayout() override;
    void updateFromEntity() override;
    // As updateFromEntity(), with the stored place moved by the shift.
    void updateFromEntityMovedBy(const QPointF &shift);
    // Puts the item where its entity stores it, on its side, without the push off the other end
    // points: what undo and a taken-back gesture show. The stored places were free when they
    // were committed; a neighbour may stand anywhere meanwhile.
    void showStoredPosition(const QPointF &shift = QPointF());
    QList<std::pair<shared::VEObject *, QList<QPointF>>> prepareChangeCoordinatesCommandParams() const override;
    void showHelperLines(bool show) override;

protected:
    // A drag follows the mouse freely and re-routes the connections; the release lands on the
    // border and commits.
    void onManualMoveProgress(GripPoint *grip, const QPointF &from, const QPointF &to) override;
    void onManualMoveFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt) override;
    void rebuildLayout() override;
    void updateTextPosition() override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void takeStoredPosition(bool pushOffNeighbours, const QPointF &shift = QPointF());

    std::unique_ptr<VEConnectionEndPointGraphicsItemPrivate> const d;
};

} // namespace ui
} // namespace shared
