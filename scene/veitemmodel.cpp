#include "scene/veitemmodel.h"

#include "commands/commandsstackbase.h"
#include "commands/geometrychangenotifier.h"
#include "entitycore/vemodel.h"
#include "entitycore/veobject.h"
#include "geometry/geometry.h"
#include "scene/boxplacement.h"
#include "scene/boxplacer.h"
#include "scene/coordinatesatpress.h"
#include "scene/fuzzycompare.h"
#include "scene/graphicsscenebase.h"
#include "scene/graphicsviewutils.h"
#include "scene/shownlayoutwriter.h"
#include "scene/veconnectionendpointgraphicsitem.h"
#include "scene/veconnectiongraphicsitem.h"
#include "scene/veinteractiveobject.h"
#include "scene/verectgraphicsitem.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QQueue>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSet>

#include <algorithm>
#include <utility>

namespace shared {
namespace ui {

namespace {
constexpr qreal kSceneMargin = 22.0;

QRectF grown(const QRectF &rect, qreal margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

using graphicsviewutils::itemCast;

// How far the box stands from its stored place: what it holds, stored inside it, is shown as
// far from its own stored place, as a move of the box carries it.
QPointF shownShift(QGraphicsItem *item)
{
    auto *box = itemCast<VERectGraphicsItem>(item);
    const QRectF stored = box && box->entity() ? topohelp::geom::rect(box->entity()->coordinates()) : QRectF();
    return stored.isValid() ? box->sceneBoundingRect().topLeft() - stored.topLeft() : QPointF();
}

// A connection that the scene routes anew around a step's items without being one of them.
void addRoutedConnection(VEInteractiveObject *connection, const QList<VEInteractiveObject *> &shown,
        QList<VEInteractiveObject *> *routed)
{
    if (connection && !shown.contains(connection) && !routed->contains(connection)) {
        routed->append(connection);
    }
}

void addRoutedConnectionsOf(VEConnectionEndPointGraphicsItem *endPoint, const QList<VEInteractiveObject *> &shown,
        QList<VEInteractiveObject *> *routed)
{
    const QList<QPointer<VEConnectionGraphicsItem>> attached = endPoint->connectionItems();
    for (const QPointer<VEConnectionGraphicsItem> &connection : attached) {
        addRoutedConnection(connection.data(), shown, routed);
    }
}

// Nested boxes too: a box that changes its size moves them back to where they were.
void addRoutedConnectionsBelow(
        QGraphicsItem *box, const QList<VEInteractiveObject *> &shown, QList<VEInteractiveObject *> *routed)
{
    const QList<QGraphicsItem *> children = box->childItems();
    for (QGraphicsItem *child : children) {
        if (auto *childEndPoint = itemCast<VEConnectionEndPointGraphicsItem>(child)) {
            addRoutedConnectionsOf(childEndPoint, shown, routed);
        } else if (itemCast<VERectGraphicsItem>(child)) {
            addRoutedConnectionsBelow(child, shown, routed);
        } else {
            addRoutedConnection(itemCast<VEConnectionGraphicsItem>(child), shown, routed);
        }
    }
}

// A box laid out anew routes the connections of its interfaces anew in the scene; those the
// step did not change show what the model holds again, too.
QList<VEInteractiveObject *> connectionsRoutedAnew(const QList<VEInteractiveObject *> &shown)
{
    QList<VEInteractiveObject *> routed;
    for (VEInteractiveObject *item : shown) {
        if (auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(item)) {
            addRoutedConnectionsOf(endPoint, shown, &routed);
        } else if (itemCast<VERectGraphicsItem>(item)) {
            addRoutedConnectionsBelow(item, shown, &routed);
        }
    }
    return routed;
}

using ShownPlacements = QList<std::pair<QPointer<VERectGraphicsItem>, BoxPlacement>>;

// How each box of a step keeps the placement rules where the scene shows it before the step:
// the place the step gives it may have been taken meanwhile (another editor moved a sibling
// there), and a rule kept here must not be broken there.
ShownPlacements placementsShown(const QList<VEInteractiveObject *> &items)
{
    ShownPlacements placements;
    for (VEInteractiveObject *item : items) {
        if (auto *box = itemCast<VERectGraphicsItem>(item)) {
            placements.append({ box, BoxPlacement(box) });
        }
    }
    return placements;
}

void layOutBoxesBreakingRules(const ShownPlacements &before)
{
    for (const auto &placement : before) {
        VERectGraphicsItem *box = placement.first;
        if (box && BoxPlacement(box).breaksRuleKeptBy(placement.second)) {
            box->doLayout();
        }
    }
}

// The box and every box nested in it take their stored rectangles.
void showStoredRects(QGraphicsItem *item)
{
    auto *box = itemCast<VERectGraphicsItem>(item);
    const QRectF rect = box && box->entity() ? topohelp::geom::rect(box->entity()->coordinates()) : QRectF();
    if (!rect.isValid()) {
        return;
    }
    box->setRect(rect);
    const QList<QGraphicsItem *> children = box->childItems();
    for (QGraphicsItem *child : children) {
        showStoredRects(child);
    }
}

} // namespace

class VEItemModelPrivate
{
public:
    QPointer<VEModel> model;
    QPointer<cmd::CommandsStackBase> commandsStack;
    GraphicsSceneBase *scene = nullptr; // object child
    QMutex mutex; // re-entrancy guard, only ever try-locked
    QHash<Id, QPointer<VEInteractiveObject>> items;
    QQueue<Id> removalQueue;
    QRectF defaultSceneRect;
    QRectF lastItemsRect;
    // Objects whose changes wait for the end of a geometry command, in order of change.
    QList<Id> held;
    bool showingHeld = false;
    // Set while the scene's own layout is written to the model: the scene shows it already.
    bool storingLayout = false;
    // Objects whose layout, changed outside commands during a gesture, is written once the
    // gesture ends, in order of change.
    QList<Id> layoutAfterGesture;
    // Of those, what an undo or redo applied during the gesture set.
    QList<Id> keptAfterGesture;
    CoordinatesAtPress atPress;
    // Set while a batch of items is updated: the scene rectangle, which measures every item,
    // is fitted once after the batch instead of after each item.
    bool sceneRectHeld = false;
    // The watch on each object's attribute changes, made once per object. A slot that asked
    // QObject::sender() would walk every object connected to this model on each change.
    QHash<const VEObject *, QMetaObject::Connection> attributeWatches;
    VEObject *changedObject = nullptr; // not owned: the object whose change is being handled

    // The items of the held objects in showing order; nothing is held after.
    QList<VEInteractiveObject *> takeHeldItems();
};

QList<VEInteractiveObject *> VEItemModelPrivate::takeHeldItems()
{
    QList<VEInteractiveObject *> shown;
    for (const Id &id : qAsConst(held)) {
        if (VEInteractiveObject *item = items.value(id)) {
            shown.append(item);
        }
    }
    held.clear();
    std::stable_sort(shown.begin(), shown.end(), [](VEInteractiveObject *first, VEInteractiveObject *second) {
        return graphicsviewutils::showingOrder(first) < graphicsviewutils::showingOrder(second);
    });
    return shown;
}

VEItemModel::VEItemModel(VEModel *model, cmd::CommandsStackBase *commandsStack, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<VEItemModelPrivate>())
{
    static const int idType = qRegisterMetaType<shared::Id>("shared::Id");
    static const int idListType = qRegisterMetaType<QList<shared::Id>>("QList<shared::Id>");
    Q_UNUSED(idType)
    Q_UNUSED(idListType)

    d->model = model;
    d->commandsStack = commandsStack;
    d->scene = new GraphicsSceneBase(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        d->defaultSceneRect = QRectF(screen->availableGeometry());
    }
    if (model) {
        connect(model, &VEModel::modelReset, this, &VEItemModel::clearScene);
        connect(model, &VEModel::objectsAdded, this, &VEItemModel::onObjectsAdded);
        connect(model, &VEModel::objectRemoved, this, &VEItemModel::onObjectRemoved);
    }
    connect(d->scene, &QGraphicsScene::selectionChanged, this, &VEItemModel::onSceneSelectionChanged);
    connect(d->scene, &GraphicsSceneBase::mousePressedChanged, this, [this](bool pressed) {
        if (pressed) {
            d->atPress.take(d->items);
            return;
        }
        d->atPress.clear();
        // Queued: the release that ends a gesture has committed its command by then.
        QMetaObject::invokeMethod(this, [this]() { storeLayoutAfterGesture(); }, Qt::QueuedConnection);
    });
    connect(cmd::GeometryChangeNotifier::instance(), &cmd::GeometryChangeNotifier::applied, this,
            [this]() { showHeldItems(); });
}

VEItemModel::~VEItemModel() = default;

QGraphicsScene *VEItemModel::scene() const
{
    return d->scene;
}

QGraphicsItem *VEItemModel::getItem(const Id &id) const
{
    if (id.isNull()) {
        return nullptr;
    }
    return d->items.value(id).data();
}

VEModel *VEItemModel::objectsModel() const
{
    return d->model;
}

VEInteractiveObject *VEItemModel::createItemForObject(const Id &id)
{
    VEModel *model = objectsModel();
    if (!model || !model->getObject(id)) {
        return nullptr;
    }
    VEInteractiveObject *item = createItem(id);
    if (!item) {
        return nullptr;
    }
    if (auto *parentObject = qobject_cast<VEInteractiveObject *>(
                item->parentItem() ? item->parentItem()->toGraphicsObject() : nullptr)) {
        connect(item, &InteractiveObjectBase::boundingBoxChanged, parentObject,
                &VEInteractiveObject::childBoundingBoxChanged);
    }
    item->setCommandsStack(d->commandsStack);
    item->init();
    return item;
}

void VEItemModel::initItem(VEInteractiveObject *item)
{
    if (!item || !item->entity()) {
        return;
    }
    VEModel *model = objectsModel();
    if (!model) {
        return;
    }
    VEObject *object = model->getObject(item->entity()->id());
    if (!object) {
        return;
    }
    const Id id = object->id();
    // A connection whose object is gone converts to false: an object at a reused address is
    // watched anew.
    QMetaObject::Connection &watch = d->attributeWatches[object];
    if (!watch) {
        watch = connect(object, &VEObject::attributeChanged, this, [this, object](const QString &name) {
            const QScopedValueRollback<VEObject *> changed(d->changedObject, object);
            onObjectAttributeChanged(name);
        });
    }
    // Reported from the event loop, once the click itself has been handled.
    connect(item, &VEInteractiveObject::clicked, this, [this, id]() { Q_EMIT itemClicked(id); }, Qt::QueuedConnection);
    connect(item, &VEInteractiveObject::doubleClicked, this, [this, id]() { Q_EMIT itemDoubleClicked(id); });
    d->items.insert(id, item);
    if (item->scene() != d->scene) {
        d->scene->addItem(item);
    }
}

void VEItemModel::onObjectAdded(const Id &id)
{
    if (!d->scene || id.isNull()) {
        return;
    }
    if (VEInteractiveObject *existing = d->items.value(id)) {
        updateItem(existing);
        return;
    }
    if (VEInteractiveObject *item = createItemForObject(id)) {
        initItem(item);
        showNewItem(item);
    }
}

QPointF VEItemModel::newItemShift(VEInteractiveObject *item) const
{
    // A box placed away from its stored place carries what it holds along.
    const bool opening = !d->scene->mousePressed() && !cmd::GeometryChangeNotifier::instance()->isApplying();
    auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(item);
    return !opening ? QPointF() : shownShift(endPoint ? endPoint->targetItem() : item->parentItem());
}

void VEItemModel::showNewItem(VEInteractiveObject *item)
{
    auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(item);
    const QPointF shift = newItemShift(item);
    if (shift.isNull() || itemCast<VERectGraphicsItem>(item)) {
        updateItem(item);
    } else if (endPoint) {
        endPoint->updateFromEntityMovedBy(shift);
    } else if (auto *connection = itemCast<VEConnectionGraphicsItem>(item)) {
        connection->updateFromEntityMovedBy(shift);
    } else {
        updateItem(item);
    }
}

void VEItemModel::onObjectsAdded(const QList<Id> &objectsIds)
{
    {
        const QScopedValueRollback<bool> sceneRectHeld(d->sceneRectHeld, true);
        const QList<VEInteractiveObject *> grown = addItemsOf(objectsIds);
        if (!cmd::GeometryChangeNotifier::instance()->isApplying()) {
            QList<VEInteractiveObject *> added = grown;
            for (const Id &id : objectsIds) {
                if (VEInteractiveObject *item = d->items.value(id)) {
                    added.append(item);
                }
            }
            storeLayoutOutsideCommands(added);
        }
    }
    updateSceneRect();
}

QList<VEInteractiveObject *> VEItemModel::addItemsOf(const QList<Id> &objectsIds)
{
    const QScopedValueRollback<bool> storing(d->storingLayout, true);
    // Every item of the batch is made before any box is placed: a box's place depends on the
    // boxes listed after it (those that keep their rectangles go first) and on what it holds.
    QList<VEInteractiveObject *> made;
    QList<VEInteractiveObject *> existing;
    BoxPlacer placer;
    for (const Id &id : objectsIds) {
        if (!d->scene || id.isNull()) {
            continue;
        }
        if (VEInteractiveObject *item = d->items.value(id)) {
            existing.append(item);
            continue;
        }
        if (VEInteractiveObject *item = createItemForObject(id)) {
            initItem(item);
            // Each move of a box tells the scene's every item that asks for its scene position
            // whether it lies in the box: the new items ask again once their boxes stand.
            item->setFlag(QGraphicsItem::ItemSendsScenePositionChanges, false);
            made.append(item);
            if (auto *box = itemCast<VERectGraphicsItem>(item)) {
                placer.add(box, box->entity() ? topohelp::geom::rect(box->entity()->coordinates()) : QRectF());
            }
        }
    }
    // The new connections are routed once, after their ends have taken their places: attached
    // meanwhile, every end point placed would route them again.
    QList<VEConnectionGraphicsItem *> connections;
    for (VEInteractiveObject *item : qAsConst(made)) {
        if (auto *connection = itemCast<VEConnectionGraphicsItem>(item)) {
            connections.append(connection);
            for (VEConnectionEndPointGraphicsItem *end : { connection->startItem(), connection->endItem() }) {
                if (end) {
                    end->removeConnection(connection);
                }
            }
        }
    }
    placer.layOut();
    QList<VEInteractiveObject *> grown;
    const QList<std::pair<VERectGraphicsItem *, QRectF>> standing = placer.standingChanged();
    for (const auto &change : standing) {
        change.first->setRect(change.second);
        grown.append(change.first);
    }
    for (VEInteractiveObject *item : qAsConst(made)) {
        if (auto *box = itemCast<VERectGraphicsItem>(item)) {
            // What the box holds comes with the batch and takes its place below: laying it out at
            // each box's step would route every connection again.
            const QSignalBlocker quiet(box);
            box->setRect(placer.placeOf(box));
        }
    }
    for (VEInteractiveObject *item : qAsConst(made)) {
        item->setFlag(QGraphicsItem::ItemSendsScenePositionChanges, true);
    }
    // Every new interface stands where it is stored before any of them is pushed off the others:
    // one not shown yet still sits on its box's corner, and would push a neighbour off a place
    // that a second opening then keeps.
    for (VEInteractiveObject *item : qAsConst(made)) {
        auto *endPoint = itemCast<VEConnectionEndPointGraphicsItem>(item);
        if (endPoint && endPoint->entity() && !topohelp::geom::pos(endPoint->entity()->coordinates()).isNull()) {
            endPoint->showStoredPosition(newItemShift(endPoint));
        }
    }
    for (VEInteractiveObject *item : qAsConst(made)) {
        if (!itemCast<VERectGraphicsItem>(item) && !itemCast<VEConnectionGraphicsItem>(item)) {
            showNewItem(item);
        }
    }
    for (VEConnectionGraphicsItem *connection : qAsConst(connections)) {
        for (VEConnectionEndPointGraphicsItem *end : { connection->startItem(), connection->endItem() }) {
            if (end) {
                end->addConnection(connection);
            }
        }
    }
    for (VEConnectionGraphicsItem *connection : qAsConst(connections)) {
        showNewItem(connection);
    }
    for (VEInteractiveObject *item : qAsConst(existing)) {
        updateItem(item);
    }
    // A batch sorted by nesting level announces a connection before the interfaces of nested
    // boxes: made before their items, it has no end points, and is made again after the batch.
    QList<Id> again;
    for (VEInteractiveObject *item : qAsConst(made)) {
        auto *connection = itemCast<VEConnectionGraphicsItem>(item);
        if (connection && connection->entity() && (!connection->startItem() || !connection->endItem())) {
            again.append(connection->entity()->id());
        }
    }
    for (const Id &id : qAsConst(again)) {
        removeItemForObject(id);
        onObjectAdded(id);
    }
    return grown;
}

void VEItemModel::updateItem(VEInteractiveObject *item)
{
    if (!item) {
        return;
    }
    item->updateFromEntity();
    if (!d->sceneRectHeld && d->mutex.tryLock()) {
        updateSceneRect();
        d->mutex.unlock();
    }
}

void VEItemModel::onObjectAttributeChanged(const QString &name)
{
    VEObject *const object = d->changedObject;
    if (!object) {
        return;
    }
    VEInteractiveObject *item = d->items.value(object->id());
    if (!item) {
        return;
    }
    if (d->storingLayout) {
        return;
    }
    // An interface or box taking a whole new set of attributes (a clone following its origin's
    // rename) announces each as it comes: until its coordinates are back it has no place to
    // show, and laying it out from nowhere would push it off whatever stands there meanwhile.
    if (object->coordinates().isEmpty()
            && (itemCast<VEConnectionEndPointGraphicsItem>(item) || itemCast<VERectGraphicsItem>(item))) {
        return;
    }
    if (cmd::GeometryChangeNotifier::instance()->isApplying() && !d->showingHeld) {
        if (!d->held.contains(object->id())) {
            d->held.append(object->id());
        }
        return;
    }
    if (!d->scene->mousePressed() || !d->atPress.keeps(object)) {
        updateItem(item);
    }
    if (name.startsWith(QLatin1String("Style::"))) {
        item->applyColorScheme();
    }
    // A change outside commands may make the scene lay things out anew (an interface pushed
    // off a neighbour, a box moved with its contents): the model follows, with no undo step.
    if (!d->showingHeld) {
        storeLayoutOutsideCommands({ item });
    }
}

void VEItemModel::storeLayoutOutsideCommands(const QList<VEInteractiveObject *> &items, const QList<Id> &kept)
{
    // A gesture underway shows where the mouse takes its items, and takes what it changes from
    // the model when it ends: the model must not hold those passing places.
    if (d->scene->mousePressed()) {
        for (VEInteractiveObject *item : items) {
            if (item && item->entity() && !d->layoutAfterGesture.contains(item->entity()->id())) {
                d->layoutAfterGesture.append(item->entity()->id());
            }
        }
        for (const Id &id : kept) {
            if (!d->keptAfterGesture.contains(id)) {
                d->keptAfterGesture.append(id);
            }
        }
        return;
    }
    storeShownLayout(items, kept);
}

void VEItemModel::storeLayoutAfterGesture()
{
    if (d->scene->mousePressed() || d->layoutAfterGesture.isEmpty()) {
        return;
    }
    QList<VEInteractiveObject *> items;
    for (const Id &id : qAsConst(d->layoutAfterGesture)) {
        if (VEInteractiveObject *item = d->items.value(id)) {
            items.append(item);
        }
    }
    const QList<Id> kept = d->keptAfterGesture;
    d->layoutAfterGesture.clear();
    d->keptAfterGesture.clear();
    storeShownLayout(items, kept);
}

void VEItemModel::storeShownLayout(const QList<VEInteractiveObject *> &items, const QList<Id> &kept)
{
    ShownLayoutWriter writer(items, kept);
    writer.layOut();
    const QScopedValueRollback<bool> storing(d->storingLayout, true);
    writer.writeShownCoordinates();
}

void VEItemModel::showHeldItems()
{
    const QList<Id> held = d->held;
    const QList<VEInteractiveObject *> shown = d->takeHeldItems();
    if (shown.isEmpty()) {
        return;
    }
    const QList<VEInteractiveObject *> shownAgain = shown + connectionsRoutedAnew(shown);
    const ShownPlacements before = placementsShown(shown);
    const bool sceneRectHeld = d->sceneRectHeld;
    {
        const QScopedValueRollback<bool> showingHeld(d->showingHeld, true);
        // Every box of the step and every box nested in one takes its stored rectangle before any
        // is checked for room: nested boxes that the step left as they were are not carried along
        // by their parent's move, and none is judged by where another still stands.
        for (VEInteractiveObject *item : shown) {
            showStoredRects(item);
        }
        const QScopedValueRollback<bool> rectHeld(d->sceneRectHeld, true);
        for (VEInteractiveObject *item : shownAgain) {
            updateItem(item);
        }
        layOutBoxesBreakingRules(before);
        // What the step does not hold but the scene laid out anew around it (a connection made
        // after the step, attached to an interface the step moved) is written directly: the one
        // change made outside the step while it is applied.
        storeLayoutOutsideCommands(shownAgain, held);
    }
    if (!sceneRectHeld) {
        updateSceneRect();
    }
}

void VEItemModel::onObjectRemoved(const Id &id)
{
    if (!d->scene) {
        return;
    }
    d->removalQueue.enqueue(id);
    // A removal further up the call chain empties the queue.
    if (!d->mutex.tryLock()) {
        return;
    }
    while (!d->removalQueue.isEmpty()) {
        removeItemForObject(d->removalQueue.dequeue());
    }
    d->mutex.unlock();
}

void VEItemModel::removeItemForObject(const Id &id)
{
    const QPointer<VEInteractiveObject> item = d->items.take(id);
    if (!item) {
        return;
    }
    // Everything below the item goes with it: drop those entries by item, so that no entry is
    // left pointing at a deleted item, whatever happened to the entities.
    for (auto it = d->items.begin(); it != d->items.end();) {
        if (!it.value() || item->isAncestorOf(it.value())) {
            it = d->items.erase(it);
        } else {
            ++it;
        }
    }
    d->scene->removeItem(item);
    delete item.data();
    updateSceneRect();
}

void VEItemModel::clearScene()
{
    d->scene->clear();
    d->items.clear();
    updateSceneRect();
}

void VEItemModel::updateSceneRect()
{
    if (!d->scene) {
        return;
    }
    d->scene->fitIndexTo(d->items.size());
    const QRectF itemsRect = d->scene->itemsBoundingRect();
    if (itemsRect.width() <= 0 || itemsRect.height() <= 0) {
        d->lastItemsRect = QRectF();
        d->scene->setSceneRect(d->defaultSceneRect);
        return;
    }
    if (fuzzyEqual(itemsRect, d->lastItemsRect)) {
        return;
    }
    const QRectF inner = grown(d->scene->sceneRect(), -kSceneMargin);
    const QRectF united = inner.united(itemsRect);
    if (fuzzyEqual(united, inner)) {
        return;
    }
    d->scene->setSceneRect(grown(united, kSceneMargin));
    d->lastItemsRect = itemsRect;
}

void VEItemModel::shrinkScene()
{
    QRectF united;
    const QList<QGraphicsItem *> items = d->scene->items();
    for (const QGraphicsItem *item : items) {
        if (!item->parentItem() && item->type() > QGraphicsItem::UserType) {
            united = united.united(item->sceneBoundingRect());
        }
    }
    d->scene->setSceneRect(grown(united, kSceneMargin));
}

void VEItemModel::zoomChanged()
{
    const QList<QGraphicsItem *> selected = d->scene->selectedItems();
    for (QGraphicsItem *item : selected) {
        if (auto *object = qobject_cast<VEInteractiveObject *>(item->toGraphicsObject())) {
            object->updateGripPoints();
        }
    }
}

void VEItemModel::onSceneSelectionChanged()
{
    // In stacking order: the scene's own list of selected items follows a hash.
    QList<Id> ids;
    const QList<QGraphicsItem *> items = d->scene->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (!item->isSelected()) {
            continue;
        }
        auto *object = qobject_cast<VEInteractiveObject *>(item->toGraphicsObject());
        if (object && object->entity()) {
            ids.append(object->entity()->id());
        }
    }
    Q_EMIT itemsSelected(ids);
}

} // namespace ui
} // namespace shared
