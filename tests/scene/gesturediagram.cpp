/*
 * Builds a small interface-view diagram in a model, shows it through an item model and a view, and
 * gives tests named access to it. Each model object made here passes through remember(), which
 * enters it in the name lookups and the creation-order list that the queries read. Changes such as
 * addConnection() and removeConnection() go straight to the model, past the undo stack, and must
 * keep those containers in step with it. The press helpers at the end build on pressedAt() to find
 * where the mouse really reaches a grip.
 */
#include "gesturediagram.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivtestsupport.h"
#include "scene/gesturestate.h"
#include "scene/grippointshandler.h"

#include <QAction>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using shared::ui::GripPoint;
using shared::ui::VEInteractiveObject;

namespace gestureharness {

// The base class is built before the members, so it gets the address of a view that does not exist
// yet. The item model has to come before the view, which takes its scene from it.
GestureDiagram::GestureDiagram(const QHash<QString, QList<int>> &overrides)
    : ViewMouse(&view)
    , items(&model, &stack)
    , view(items.scene())
{
    ivm::IVFunction *sensor = function(QStringLiteral("Sensor"), { 100, 100, 400, 300 });
    ivm::IVFunction *filter = function(QStringLiteral("Filter"), { 150, 150, 300, 250 }, sensor);
    ivm::IVFunction *controller = function(QStringLiteral("Controller"), { 600, 100, 900, 320 });
    ivm::IVFunction *parser = function(QStringLiteral("Parser"), { 650, 150, 750, 280 }, controller);
    ivm::IVFunction *store = function(QStringLiteral("Store"), { 790, 150, 870, 280 }, controller);
    ivm::IVFunction *logger = function(QStringLiteral("Logger"), { 100, 450, 400, 550 });

    // Interface points lie on the edge of their box: x 400 is the right side of Sensor, and
    // sample's y 250 is the bottom of Filter.
    ivm::IVInterface *nearOut = iface(builder.ri(sensor, QStringLiteral("near")), { 400, 150 });
    ivm::IVInterface *closeOut = iface(builder.ri(sensor, QStringLiteral("close")), { 400, 220 });
    ivm::IVInterface *sampleOut = iface(builder.ri(filter, QStringLiteral("sample")), { 220, 250 });
    ivm::IVInterface *relayOut = iface(builder.ri(parser, QStringLiteral("relay")), { 750, 180 });
    ivm::IVInterface *bypassOut = iface(builder.ri(parser, QStringLiteral("bypass")), { 750, 250 });
    ivm::IVInterface *nearIn = iface(builder.pi(controller, QStringLiteral("near")), { 600, 150 });
    ivm::IVInterface *closeIn = iface(builder.pi(controller, QStringLiteral("close")), { 600, 170 });
    ivm::IVInterface *relayIn = iface(builder.pi(store, QStringLiteral("relay")), { 790, 200 });
    ivm::IVInterface *bypassIn = iface(builder.pi(store, QStringLiteral("bypass")), { 790, 250 });
    ivm::IVInterface *sampleIn = iface(builder.pi(logger, QStringLiteral("sample")), { 250, 450 });

    // The route starts and ends exactly at the two interfaces' points. In between it climbs to y
    // 60, above both boxes, whose top is at 100, so a straight line from (400, 150) to (600, 150)
    // cannot be mistaken for it.
    connection(QStringLiteral("near"), builder.connect(nearOut, nearIn))
            ->setCoordinates({ 400, 150, 480, 150, 480, 60, 540, 60, 540, 150, 600, 150 });
    connection(QStringLiteral("close"), builder.connect(closeOut, closeIn));
    // Given their interfaces, not their names, which are looked up among the top-level
    // functions only.
    connection(QStringLiteral("sample"), new ivm::IVConnection(sampleOut, sampleIn))
            ->setCoordinates({ 220, 250, 220, 380, 250, 380, 250, 450 });
    // Held in Controller by both the parent argument and addChild(), whereas bypass gets neither
    // although it joins the same two boxes.
    auto *relay = new ivm::IVConnection(relayOut, relayIn, controller);
    controller->addChild(relay);
    connection(QStringLiteral("relay"), relay)->setCoordinates({ 750, 180, 760, 180, 760, 200, 790, 200 });
    connection(QStringLiteral("bypass"), new ivm::IVConnection(bypassOut, bypassIn));

    // Has to run before the load, so that the scene is first built from the replaced coordinates.
    // Each key must be a name remembered above: byName() gives null for others, and the result is
    // used unchecked.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        byName(it.key())->setCoordinates(it.value());
    }
    ivtest::loadSorted(model, m_objects);
    view.resize(1040, 740);
    // As an editor shows its context menu: a real popup, which would take the mouse.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view, [this](const QPoint &pos) {
        ++contextMenus;
        auto *menu = new QMenu(&view); // deletes itself once closed
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(undoAction);
        menu->popup(view.viewport()->mapToGlobal(pos));
        // A zero timer fires once the event loop runs again, so the popup opens for real but goes
        // away without a test having to close it.
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    // As the editor makes them.
    for (QAction *action : { undoAction, redoAction }) {
        const bool redo = action == redoAction;
        action->setShortcut(redo ? QKeySequence::Redo : QKeySequence::Undo);
        shared::ui::GestureState::holdDuringGestures(action, stack.undoStack(), redo);
        view.addAction(action);
    }
    view.show();
}

// Null for an unknown name, for an object without an item in the scene, and for an item of another
// kind. box() and line() cast this result without a further check.
VEInteractiveObject *GestureDiagram::item(const QString &name) const
{
    ivm::IVObject *object = byName(name);
    return object ? dynamic_cast<VEInteractiveObject *>(items.getItem(object->id())) : nullptr;
}

QStringList GestureDiagram::interfaceNames() const
{
    return namesOf(ivm::IVObject::Type::ProvidedInterface) + namesOf(ivm::IVObject::Type::RequiredInterface);
}

QStringList GestureDiagram::ownInterfaceNames() const
{
    QStringList names = interfaceNames();
    // m_added is keyed by the connection's name, while the interface itself is known as
    // "Function.interface", so the comparison goes through m_names. The interface from addProbe()
    // is not in m_added and stays in the list.
    names.erase(std::remove_if(names.begin(), names.end(),
                        [this](const QString &name) {
                            return std::any_of(m_added.cbegin(), m_added.cend(),
                                    [this, &name](ivm::IVObject *added) { return m_names.value(added) == name; });
                        }),
            names.end());
    return names;
}

// The map is sorted by name, so two snapshots can be compared whatever order the objects were made
// in.
QMap<QString, QList<int>> GestureDiagram::stored() const
{
    QMap<QString, QList<int>> all;
    for (ivm::IVObject *object : m_objects) {
        all.insert(m_names.value(object), object->coordinates());
    }
    return all;
}

QStringList GestureDiagram::storedCoordinates() const
{
    QStringList all;
    const QMap<QString, QList<int>> coordinates = stored();
    for (auto it = coordinates.cbegin(); it != coordinates.cend(); ++it) {
        all.append(it.key() + QLatin1String(": ") + coordinatesText(it.value()));
    }
    return all;
}

bool GestureDiagram::showGrips(VEInteractiveObject *item)
{
    items.scene()->clearSelection();
    item->setSelected(true);
    // The handler is looked up anew on each poll, since the item may have none at first. The
    // result is false if the grips do not show before the wait times out.
    return QTest::qWaitFor([item]() {
        return item->gripPointsHandler() && item->gripPointsHandler()->isVisible()
                && item->gripPointsHandler()->opacity() > 0.01;
    });
}

QGraphicsItem *GestureDiagram::pressedAt(const QPointF &scenePos) const
{
    const QList<QGraphicsItem *> under =
            items.scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, view.transform());
    // Goes from the topmost item down, and from each one up through its parents, so that a hit on
    // a child part counts for the grip or diagram item owning it.
    for (QGraphicsItem *item : under) {
        for (QGraphicsItem *owner = item; owner; owner = owner->parentItem()) {
            if (owner->type() == GripPoint::Type) {
                QGraphicsItem *parent = owner->parentItem();
                const auto *handler =
                        parent ? qobject_cast<shared::ui::GripPointsHandler *>(parent->toGraphicsObject()) : nullptr;
                if (handler && handler->isHiding()) {
                    // Ends only the walk up the parents. The next item under the point is tried,
                    // and the ancestors of the fading grip are not taken for the target.
                    break;
                }
                return owner;
            }
            if (qobject_cast<VEInteractiveObject *>(owner->toGraphicsObject())) {
                return owner;
            }
        }
    }
    return nullptr;
}

// Works on a copy, so m_objects keeps its creation order. Only the scene is cleared; the model's
// objects stay and are announced again by id.
void GestureDiagram::reload(bool connectionsFirst)
{
    QList<ivm::IVObject *> objects = m_objects;
    ivm::IVObject::sortObjectList(objects);
    if (connectionsFirst) {
        // The partition is stable: connections move to the front, and both groups keep their
        // sorted order within themselves.
        std::stable_partition(objects.begin(), objects.end(),
                [](const ivm::IVObject *object) { return object->type() == ivm::IVObject::Type::Connection; });
    }
    QList<shared::Id> ids;
    for (ivm::IVObject *object : qAsConst(objects)) {
        ids << object->id();
    }
    items.clearScene();
    items.onObjectsAdded(ids);
}

// Both names must be known, from as "Function.interface". The new objects are remembered before
// they are loaded, so they are already watched when the scene first sees them. The entry in
// m_added is what lets removeConnection() find the interface later.
void GestureDiagram::addConnection(
        const QString &name, const QString &from, const QString &function, const QList<int> &at)
{
    auto *target = static_cast<ivm::IVFunctionType *>(byName(function));
    ivm::IVInterface *added = iface(builder.pi(target, name), at);
    auto *link = new ivm::IVConnection(static_cast<ivm::IVInterface *>(byName(from)), added);
    remember(name, link);
    m_added.insert(name, added);
    ivtest::loadSorted(model, { added, link });
}

void GestureDiagram::addProbe(const QList<int> &order)
{
    auto *logger = static_cast<ivm::IVFunction *>(byName(QStringLiteral("Logger")));
    ivm::IVFunction *probe = function(QStringLiteral("Probe"), { 150, 475, 250, 525 }, logger);
    ivm::IVInterface *input = iface(builder.pi(probe, QStringLiteral("probe")), { 150, 500 });
    auto *link = new ivm::IVConnection(static_cast<ivm::IVInterface *>(byName(QStringLiteral("Sensor.close"))), input);
    connection(QStringLiteral("probe"), link);
    // The indices in order refer to this list: { 2, 0, 1 } hands over the connection first, then
    // the box, then its interface. The batch goes to the model unsorted, as sorting would undo the
    // requested order.
    const QList<ivm::IVObject *> made { probe, input, link };
    QList<ivm::IVObject *> batch;
    for (int index : order) {
        batch << made.at(index);
    }
    model.addObjects(batch);
}

void GestureDiagram::addBox(const QString &name, const QString &parent, const QList<int> &rect)
{
    // A name that is not known gives a null parent, which is also what the top-level boxes are
    // made with.
    model.addObjects(QList<ivm::IVObject *> { function(name, rect, static_cast<ivm::IVFunction *>(byName(parent))) });
}

void GestureDiagram::removeConnection(const QString &name)
{
    ivm::IVObject *link = byName(name);
    ivm::IVObject *added = m_added.take(name);
    // The connection goes before the interface it ends at. The objects are still alive while the
    // lookups are cleared, and m_names.take() yields the name to drop from m_named.
    for (ivm::IVObject *object : { static_cast<ivm::IVObject *>(link), static_cast<ivm::IVObject *>(added) }) {
        sceneWrites.forget(object);
        model.removeObject(object);
        m_objects.removeOne(object);
        m_named.remove(m_names.take(object));
    }
    // The model hands removed objects back to their maker.
    delete link;
    delete added;
}

void GestureDiagram::picture(const QString &label) const
{
    const QString folder = qEnvironmentVariable("VELMORA_TEST_PICTURES");
    if (folder.isEmpty()) {
        return;
    }
    // Covers what the items occupy plus 20 units on each side. The image has the same size, so a
    // scene unit comes out as about one pixel.
    const QRectF area = items.scene()->itemsBoundingRect().adjusted(-20, -20, 20, 20);
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    items.scene()->render(&painter, QRectF(), area);
    painter.end();
    QString file = label;
    // Each run of other characters becomes one dash: "drag 480,60" is saved as drag-480-60.png.
    // Labels that differ only in such characters overwrite each other's picture.
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    image.save(QDir(folder).filePath(file + QLatin1String(".png")));
}

QStringList GestureDiagram::namesOf(ivm::IVObject::Type type) const
{
    QStringList names;
    for (ivm::IVObject *object : m_objects) {
        if (object->type() == type) {
            names << m_names.value(object);
        }
    }
    return names;
}

// The two lookups mirror each other and must change together. A name used twice would leave the
// older object in the list but out of reach of byName().
void GestureDiagram::remember(const QString &name, ivm::IVObject *object)
{
    sceneWrites.watch(object);
    m_named.insert(name, object);
    m_names.insert(object, name);
    m_objects.append(object);
}

ivm::IVFunction *GestureDiagram::function(const QString &name, const QList<int> &rect, ivm::IVFunction *parent)
{
    ivm::IVFunction *created = builder.function(name, parent);
    created->setCoordinates(rect);
    remember(name, created);
    return created;
}

ivm::IVInterface *GestureDiagram::iface(ivm::IVInterface *created, const QList<int> &pos)
{
    created->setCoordinates(pos);
    // An interface that is already known only gets its new position, and is not listed a second
    // time. The name needs the parent, so the interface must already belong to a function.
    if (!m_names.contains(created)) {
        remember(created->parentObject()->title() + QLatin1Char('.') + created->title(), created);
    }
    return created;
}

ivm::IVConnection *GestureDiagram::connection(const QString &name, ivm::IVConnection *created)
{
    remember(name, created);
    return created;
}

QString coordinatesText(const QList<int> &values)
{
    QStringList parts;
    for (int value : values) {
        parts << QString::number(value);
    }
    return parts.join(QLatin1Char(','));
}

// A location of 0 or more wins over the index. With six grips, index -1 gives the one at 5; with
// no grips, or an index out of range, value() gives null.
GripPoint *gripOf(VEInteractiveObject *item, int location, int index)
{
    shared::ui::GripPointsHandler *handler = item->gripPointsHandler();
    if (!handler) {
        return nullptr;
    }
    if (location >= 0) {
        return handler->gripPoint(GripPoint::Location(location));
    }
    const QList<GripPoint *> grips = handler->gripPoints();
    return grips.value(index < 0 ? grips.size() - 1 : index);
}

QPointF pressPointOf(const GestureDiagram &diagram, GripPoint *grip)
{
    const QPointF centre = grip->scenePos();
    // Tries the centre, then the sides, then the corners, 6 units out. If another grip covers the
    // centre at (400, 150), the next try is (394, 150).
    for (const QPointF &offset : { QPointF(0, 0), QPointF(-6, 0), QPointF(6, 0), QPointF(0, -6), QPointF(0, 6),
                 QPointF(-6, -6), QPointF(6, 6), QPointF(-6, 6), QPointF(6, -6) }) {
        if (diagram.pressedAt(centre + offset) == grip) {
            return centre + offset;
        }
    }
    return QPointF();
}

} // namespace gestureharness
