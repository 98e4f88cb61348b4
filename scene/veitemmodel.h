#pragma once

#include "entitycore/common.h"

#include <QList>
#include <QObject>

#include <memory>

class QGraphicsItem;
class QGraphicsScene;

namespace shared {
class VEModel;

namespace cmd {
class CommandsStackBase;
}

namespace ui {

class VEInteractiveObject;
class VEItemModelPrivate;

/*!
 * Keeps a diagram scene in step with a document model: one item per object in a scene that
 * this model owns, a scene rectangle that grows with the items, and clicks, double-clicks and
 * the selection reported as object ids. The concrete editor builds the items (createItem).
 */
class VEItemModel : public QObject
{
    Q_OBJECT

public:
    // Both are guarded, not owned.
    VEItemModel(shared::VEModel *model, shared::cmd::CommandsStackBase *commandsStack, QObject *parent = nullptr);
    ~VEItemModel() override;

    QGraphicsScene *scene() const;
    // Null for a null id, an id without item, or an item that is gone.
    QGraphicsItem *getItem(const shared::Id &id) const;

    virtual shared::VEModel *objectsModel() const;

    VEInteractiveObject *createItemForObject(const shared::Id &id);
    void updateItem(VEInteractiveObject *item);
    void removeItemForObject(const shared::Id &id);
    void clearScene();
    void updateSceneRect();
    // Fits the scene rectangle tightly around the diagram items, with the margin.
    void shrinkScene();
    // Grip points keep their screen size: selected items lay them out again.
    void zoomChanged();

    void onObjectsAdded(const QList<shared::Id> &objectsIds);
    void onSceneSelectionChanged();

Q_SIGNALS:
    void itemClicked(shared::Id id);
    void itemDoubleClicked(shared::Id id);
    void itemsSelected(QList<shared::Id> ids);

protected:
    // Builds the item of an object, its parent item already set, without initialising it; null
    // when the object gets no item.
    virtual VEInteractiveObject *createItem(const shared::Id &id) = 0;
    virtual void initItem(VEInteractiveObject *item);
    virtual void onObjectAdded(const shared::Id &id);
    virtual void onObjectRemoved(const shared::Id &id);
    virtual void onObjectAttributeChanged(const QString &name);

private:
    // Makes the items of a batch of new objects, the boxes placed together; what they write into
    // their objects meanwhile the scene shows already. Gives the boxes that stood before and
    // grew or moved to hold the new ones.
    QList<VEInteractiveObject *> addItemsOf(const QList<shared::Id> &objectsIds);
    // Shows a new item (not a box of a batch) where its object stores it.
    void showNewItem(VEInteractiveObject *item);
    // How far an item of an opened file moves with its box placed away from its stored place.
    QPointF newItemShift(VEInteractiveObject *item) const;
    // The changes held back while a geometry command wrote its coordinates, shown together.
    void showHeldItems();
    // Writes into the objects what the scene shows of the items, of everything nested in them
    // and of the connections of their interfaces, directly: a layout made outside commands is
    // what the model holds. The objects in kept show what a command has just set: they are
    // left alone.
    void storeShownLayout(const QList<VEInteractiveObject *> &items, const QList<shared::Id> &kept = {});
    // The same for a change made outside commands or around an undo or redo, put off to the end
    // of a gesture underway.
    void storeLayoutOutsideCommands(const QList<VEInteractiveObject *> &items, const QList<shared::Id> &kept = {});
    void storeLayoutAfterGesture();

    std::unique_ptr<VEItemModelPrivate> const d;
};

} // namespace ui
} // namespace shared
