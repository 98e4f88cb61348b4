#pragma once

#include "scene/grippoint.h"

#include <QGraphicsObject>
#include <QList>
#include <QSet>

#include <memory>

namespace shared {
namespace ui {

class GripPointsHandlerPrivate;

/*!
 * The invisible item that holds the grip points of one interactive item (its parent item, the
 * target): lays them out on the target's rectangle, fades them in and out as a whole, and
 * carries their drags to the target through its three signals (scene coordinates).
 */
class GripPointsHandler : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit GripPointsHandler(QGraphicsItem *parent = nullptr);
    ~GripPointsHandler() override;

    QList<GripPoint *> gripPoints() const;
    // The first grip at the location, or null.
    GripPoint *gripPoint(GripPoint::Location location) const;

    // The new grip is a child item of the handler, inserted at index (appended when negative),
    // and its location becomes used. It is not placed.
    GripPoint *createGripPoint(GripPoint::Location location, int index = -1);
    // Deletes the grip; its location stays used.
    void removeGripPoint(GripPoint *point);
    // Centres the grip on a scene position.
    void setGripPointPos(GripPoint *point, const QPointF &scenePos);
    void setGripPointPos(GripPoint::Location location, const QPointF &scenePos);

    QSet<GripPoint::Location> usedPoints() const;
    // Adds a grip for every location of a new set, in ascending order of location; grips that
    // exist stay. Meant for a handler without grips.
    void setUsedPoints(const QSet<GripPoint::Location> &points);

    void updateLayout();
    // The target's bounding rectangle in its own coordinates; empty without a target.
    QRectF targetBoundingRect() const;
    // The smallest item that still shows its grips apart: a square of 4 + 3 grip sides.
    QSizeF minSize() const;

    // From hideAnimated() until the next showAnimated(): the grips still fade out, but a press
    // on them goes to what lies beneath.
    bool isHiding() const;

    void setSupportHelpLines(bool supported);
    bool helpLinesSupported() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public Q_SLOTS:
    void showAnimated();
    void hideAnimated();

Q_SIGNALS:
    void manualGeometryChangeStart(shared::ui::GripPoint *gripPoint, const QPointF &at);
    void manualGeometryChangeProgress(shared::ui::GripPoint *gripPoint, const QPointF &from, const QPointF &to);
    void manualGeometryChangeFinish(
            shared::ui::GripPoint *gripPoint, const QPointF &startedAt, const QPointF &releasedAt);

protected Q_SLOTS:
    void opacityAnimationFinished();

private:
    void changeVisibilityAnimated(bool shown);

    std::unique_ptr<GripPointsHandlerPrivate> const d;
};

} // namespace ui
} // namespace shared
