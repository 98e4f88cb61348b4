#pragma once

#include "scene/interactiveobjectbase.h"

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>

#include <memory>
#include <utility>

class QDebug;

namespace shared {
class VEObject;

namespace cmd {
class CommandsStackBase;
}

namespace ui {

class TextItem;
class VEInteractiveObjectPrivate;

/*!
 * The base of the diagram items that show one model object (the entity, guarded, not owned):
 * style from the colour scheme overridden by the entity's own style values, the entity's title
 * in a child text item, body drags as manual moves with snapped points, and every geometry
 * change of the item and its nested items committed as one undo command.
 */
class VEInteractiveObject : public InteractiveObjectBase
{
    Q_OBJECT

public:
    // Set by a release on any item, cleared by a press on any item; moves are ignored while set.
    static bool s_mouseReleased;

    VEInteractiveObject(shared::VEObject *entity, QGraphicsItem *parent = nullptr);
    ~VEInteractiveObject() override;

    // Guarded; the item pushes its geometry commands there.
    void setCommandsStack(shared::cmd::CommandsStackBase *stack);
    shared::cmd::CommandsStackBase *commandsStack() const;

    bool helpLinesSupported() const override;
    ColorHandler colorHandler() const override;

    virtual int selectionZValue(bool selected) const = 0;
    virtual shared::VEObject *entity() const;
    virtual void init();
    virtual void updateEntity();
    virtual void updateFromEntity() = 0;
    // Places the item; true when it moved.
    virtual bool doLayout() = 0;
    // Scene points of the nested items, in type order, consecutive repeats dropped.
    virtual QList<std::pair<shared::VEObject *, QList<QPointF>>> prepareChangeCoordinatesCommandParams() const;
    virtual QString prepareTooltip() const;
    virtual void enableEditMode();
    // How far another editor moved the parent of the item's object while a gesture of the item
    // ran, which the model does not show yet; null outside a gesture's commit.
    virtual QPointF parentMovedDuringGesture() const;
    virtual void childBoundingBoxChanged();

    void updateText();
    void updateVisibility();
    TextItem *textItem() const;

    QFont font() const;
    void setFont(const QFont &font);
    QBrush brush() const;
    void setBrush(const QBrush &brush);
    QPen pen() const;
    void setPen(const QPen &pen);

    QString toString() const;

Q_SIGNALS:
    void clicked(const QPointF &scenePos);
    void doubleClicked();

public Q_SLOTS:
    virtual void applyColorScheme();

protected:
    virtual TextItem *initTextItem();
    virtual void updateTextPosition() = 0;
    virtual bool isItemVisible() const;

    void onSelectionChanged(bool isSelected) override;
    void rebuildLayout() override;

    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    std::unique_ptr<VEInteractiveObjectPrivate> const d;
};

QDebug operator<<(QDebug debug, const VEInteractiveObject &item);

} // namespace ui
} // namespace shared
