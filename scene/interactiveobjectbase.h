#pragma once

#include "entitycore/colorhandler.h"
#include "scene/colormanager.h"
#include "scene/grippoint.h"

#include <QGraphicsObject>
#include <QPen>

#include <memory>

namespace shared {
namespace ui {

class GripPointsHandler;
class HighlightRectItem;
class InteractiveObjectBasePrivate;

/*!
 * The base of every interactive diagram item: keeps its own bounding rectangle, owns the grip
 * points handler and turns its drags into move and resize hooks, merges layout rebuilds into
 * one per pass of the event loop, paints a selection frame and flashes highlights.
 */
class InteractiveObjectBase : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(UserInteraction interactionMode READ interactionMode NOTIFY interactionModeChanged)

public:
    enum UserInteraction
    {
        None = 0,
        Moving = 1,
        Resizing = 2,
    };
    Q_ENUM(UserInteraction)

    explicit InteractiveObjectBase(QGraphicsItem *parent = nullptr);
    ~InteractiveObjectBase() override;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QRectF boundingRect() const override;
    // Does nothing for a rectangle equal under the fuzzy rule, so repeated layouts do not cascade.
    void setBoundingRect(const QRectF &rect);

    virtual void postCreatePolishing();
    virtual void updateGripPoints();
    virtual void showHelperLines(bool show);
    virtual bool helpLinesSupported() const;

    UserInteraction interactionMode() const;

    // The handler while it exists; a hidden handler is deleted, and the next show builds anew.
    GripPointsHandler *gripPointsHandler() const;
    // Creates the grip points first when there is no handler.
    GripPoint *gripPointItem(GripPoint::Location location) const;
    virtual void initGripPoints();
    virtual void showGripPoints();
    virtual void hideGripPoints();

    // Under the mouse while the grip points show.
    bool isHovered() const;
    QPointF centerInScene() const;
    QPen selectedPen() const;

    bool isHighlightable() const;
    void setHighlightable(bool highlightable);
    bool isHighlighting() const;
    void enableHighlight();
    void disableHighlight();
    // A kept overlay (leave true) stays at full opacity until cleared or replaced.
    void doHighlighting(const QColor &color, bool leave, int duration);
    HighlightRectItem *createHighlighter();
    void clearHighlight();

    // A frame around the scene bounding rectangle, for debugging.
    void showBoundingBox();

    virtual ColorManager::HandledColors handledColorType() const = 0;
    virtual ColorHandler colorHandler() const;

Q_SIGNALS:
    void relocated(const QPointF &from, const QPointF &to);
    void moved(shared::ui::InteractiveObjectBase *item);
    void boundingBoxChanged();
    void needUpdateLayout();
    void interactionModeChanged();

public Q_SLOTS:
    void scheduleLayoutUpdate();
    void instantLayoutUpdate();

protected Q_SLOTS:
    virtual void rebuildLayout();
    void setInteractionMode(UserInteraction mode);

protected:
    virtual void onManualMoveStart(GripPoint *grip, const QPointF &at);
    virtual void onManualMoveProgress(GripPoint *grip, const QPointF &from, const QPointF &to);
    virtual void onManualMoveFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt);
    virtual void onManualGripPointAdd(GripPoint *grip);
    virtual void onManualGripPointRemove(GripPoint *grip);
    virtual void onManualResizeStart(GripPoint *grip, const QPointF &at);
    virtual void onManualResizeProgress(GripPoint *grip, const QPointF &from, const QPointF &to);
    virtual void onManualResizeFinish(GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt);
    virtual void onSelectionChanged(bool isSelected);

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private Q_SLOTS:
    virtual void gripPointPressed(shared::ui::GripPoint *grip, const QPointF &at);
    virtual void gripPointMoved(shared::ui::GripPoint *grip, const QPointF &from, const QPointF &to);
    virtual void gripPointReleased(shared::ui::GripPoint *grip, const QPointF &pressedAt, const QPointF &releasedAt);
    void updateBoundingBox();

private:
    std::unique_ptr<InteractiveObjectBasePrivate> const d;
};

} // namespace ui
} // namespace shared
