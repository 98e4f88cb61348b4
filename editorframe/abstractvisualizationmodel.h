#pragma once

#include "entitycore/common.h"

#include <QList>
#include <QStandardItemModel>

#include <memory>

namespace shared {

class VEModel;
class VEObject;
namespace cmd {
class CommandsStackBase;
}

class AbstractVisualizationModelPrivate;

/*!
 * A document as a tree of rows, one per object under the row of its parent object, following the
 * document's additions, removals and resets. Objects the document holds at construction get rows
 * only when they are added again. Subclasses choose what a row shows and sort siblings by the
 * role-258 key.
 */
class AbstractVisualizationModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Roles
    {
        IdRole = Qt::UserRole + 1, // the object's shared::Id
        SortRole = Qt::UserRole + 2, // the sort key among siblings, set by subclasses
    };

    // Neither the document nor the stack is owned; both may be destroyed first.
    AbstractVisualizationModel(
            shared::VEModel *model, shared::cmd::CommandsStackBase *commandsStack, QObject *parent = nullptr);
    ~AbstractVisualizationModel() override;

    // Null for a null id and for an object without a row.
    QStandardItem *getItem(const shared::Id &id) const;
    QStandardItem *getItem(shared::VEObject *obj) const;
    // The row of the parent object (null when it has none), or the root for a top-level object.
    QStandardItem *getParentItem(shared::VEObject *obj) const;
    shared::VEObject *qStandardItemToIVObject(const QStandardItem *item) const;
    // Refreshes every row below item, parents before their children.
    void updateChildItems(QStandardItem *item);

protected Q_SLOTS:
    // Refreshes the row of the object that sent the signal.
    void updateItem();

protected:
    virtual void updateItemData(QStandardItem *item, shared::VEObject *obj);
    // The items of a new row; the first carries the object's id. The model takes them.
    virtual QList<QStandardItem *> createItems(shared::VEObject *obj);

    shared::cmd::CommandsStackBase *commandsStack() const;

private Q_SLOTS:
    void addItem(shared::VEObject *obj);
    void addItems(QList<shared::Id> objectsIds);
    void removeItem(shared::Id objId);
    void clearItems();

private:
    std::unique_ptr<AbstractVisualizationModelPrivate> const d;
};

} // namespace shared
