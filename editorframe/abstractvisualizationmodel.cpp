/*
 * Mirrors a VEModel as a tree of standard items. Signals from the document drive addItem() and
 * removeItem(), and a hash from object id to first-column item finds rows without searching the
 * tree. The tree owns the items and the hash only points at them, so an entry must leave the hash
 * before its item is deleted.
 */
#include "editorframe/abstractvisualizationmodel.h"

#include "commands/commandsstackbase.h"
#include "entitycore/vemodel.h"
#include "entitycore/veobject.h"

#include <QHash>
#include <QPointer>
#include <QSet>

namespace shared {

namespace {

// Walks all columns, because a row may hold several items and each can have children of its own.
void collectItemsBelow(QStandardItem *item, QSet<QStandardItem *> &items)
{
    for (int row = 0; row < item->rowCount(); ++row) {
        for (int column = 0; column < item->columnCount(); ++column) {
            if (QStandardItem *child = item->child(row, column)) {
                items.insert(child);
                collectItemsBelow(child, items);
            }
        }
    }
}

} // namespace

class AbstractVisualizationModelPrivate
{
public:
    QPointer<VEModel> model;
    QPointer<cmd::CommandsStackBase> commandsStack;
    QHash<Id, QStandardItem *> items; // not owned: the model's tree owns them
};

AbstractVisualizationModel::AbstractVisualizationModel(
        VEModel *model, cmd::CommandsStackBase *commandsStack, QObject *parent)
    : QStandardItemModel(parent)
    , d(std::make_unique<AbstractVisualizationModelPrivate>())
{
    d->model = model;
    d->commandsStack = commandsStack;
    if (model) {
        connect(model, &VEModel::modelReset, this, &AbstractVisualizationModel::clearItems);
        connect(model, &VEModel::objectsAdded, this, &AbstractVisualizationModel::addItems);
        connect(model, &VEModel::objectRemoved, this, &AbstractVisualizationModel::removeItem);
    }
    // sortChildren() compares by this role; the default would be the display text.
    setSortRole(SortRole);
}

AbstractVisualizationModel::~AbstractVisualizationModel() = default;

QStandardItem *AbstractVisualizationModel::getItem(const Id &id) const
{
    return id.isNull() ? nullptr : d->items.value(id);
}

QStandardItem *AbstractVisualizationModel::getItem(VEObject *obj) const
{
    return obj ? getItem(obj->id()) : nullptr;
}

QStandardItem *AbstractVisualizationModel::getParentItem(VEObject *obj) const
{
    if (!obj) {
        return nullptr;
    }
    // A null result for an object with a parent tells addItem() that the parent has no row yet,
    // unlike the root returned for a top-level object.
    if (VEObject *parentObject = obj->parentObject()) {
        return getItem(parentObject);
    }
    return invisibleRootItem();
}

VEObject *AbstractVisualizationModel::qStandardItemToIVObject(const QStandardItem *item) const
{
    if (!item || !d->model) {
        return nullptr;
    }
    return d->model->getObject(item->data(IdRole).toUuid());
}

void AbstractVisualizationModel::updateChildItems(QStandardItem *item)
{
    if (!item) {
        return;
    }
    for (int row = 0; row < item->rowCount(); ++row) {
        QStandardItem *child = item->child(row);
        if (!child) {
            continue;
        }
        if (VEObject *obj = qStandardItemToIVObject(child)) {
            updateItemData(child, obj);
        }
        updateChildItems(child);
    }
}

void AbstractVisualizationModel::updateItem()
{
    // sender() is null unless a signal led here, and getItem() turns that into no row.
    auto obj = qobject_cast<VEObject *>(sender());
    if (QStandardItem *item = getItem(obj)) {
        updateItemData(item, obj);
    }
}

void AbstractVisualizationModel::updateItemData(QStandardItem *item, VEObject *obj)
{
    item->setText(obj->titleUI());
}

QList<QStandardItem *> AbstractVisualizationModel::createItems(VEObject *obj)
{
    auto item = new QStandardItem(obj->titleUI());
    item->setDragEnabled(true);
    item->setData(QVariant::fromValue(obj->id()), IdRole);
    return { item };
}

cmd::CommandsStackBase *AbstractVisualizationModel::commandsStack() const
{
    return d->commandsStack;
}

void AbstractVisualizationModel::addItem(VEObject *obj)
{
    if (!obj || d->items.contains(obj->id())) {
        return;
    }
    const QList<QStandardItem *> items = createItems(obj);
    if (items.isEmpty()) {
        return;
    }
    QStandardItem *parentItem = getParentItem(obj);
    // The new items belong to nobody until appendRow(), so they are deleted here when the parent
    // has no row. Parents must therefore be added before their children.
    if (!parentItem) {
        qDeleteAll(items);
        return;
    }
    parentItem->appendRow(items);
    // Stable: rows without a sort key keep their order of insertion.
    parentItem->sortChildren(0, Qt::AscendingOrder);
    // Only the first item is registered; removing its row deletes the others with it.
    d->items.insert(obj->id(), items.constFirst());
}

void AbstractVisualizationModel::addItems(QList<Id> objectsIds)
{
    for (const Id &id : qAsConst(objectsIds)) {
        // Checked on each pass: inserting a row emits signals, and a receiver could destroy the
        // document.
        if (!d->model) {
            return;
        }
        addItem(d->model->getObject(id));
    }
}

void AbstractVisualizationModel::removeItem(Id objId)
{
    QStandardItem *item = d->items.take(objId);
    if (!item) {
        return;
    }
    // Removing a row deletes the whole subtree, so hash entries for descendants must go first;
    // later lookups would otherwise return deleted items.
    QSet<QStandardItem *> below;
    collectItemsBelow(item, below);
    for (auto it = d->items.begin(); it != d->items.end();) {
        it = below.contains(it.value()) ? d->items.erase(it) : std::next(it);
    }
    // QStandardItem::parent() is null for top-level rows, whose removal goes through the root.
    QStandardItem *parentItem = item->parent() ? item->parent() : invisibleRootItem();
    parentItem->removeRow(item->row());
}

void AbstractVisualizationModel::clearItems()
{
    d->items.clear();
    removeRows(0, rowCount());
}

} // namespace shared
