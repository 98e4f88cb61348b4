#include "commands/commandsstackbase.h"
#include "commands/geometrychangenotifier.h"
#include "geometry/connection.h"
#include "geometry/geometry.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"
#include "scene/gesturestate.h"
#include "scene/graphicsviewbase.h"
#include "scene/grippointshandler.h"
#include "testivitemmodel.h"
#include "testviewmouse.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <qtestspontaneevent.h>
#include <QGraphicsScene>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <algorithm>

using shared::ui::GripPoint;
using shared::ui::VEInteractiveObject;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestRect;
using testsupport::setSnapping;

namespace {

// The objects whose coordinates the scene changes while it catches up with a geometry command:
// connected to the notifier before any view, so it knows when the command's own writes end.
class SceneWrites
{
public:
    SceneWrites()
    {
        QObject::connect(shared::cmd::GeometryChangeNotifier::instance(), &shared::cmd::GeometryChangeNotifier::applied,
                &m_context, [this]() {
                    for (ivm::IVObject *object : qAsConst(m_objects)) {
                        m_atApplied.insert(object, object->coordinates());
                    }
                });
    }
    void watch(ivm::IVObject *object) { m_objects.append(object); }
    void forget(ivm::IVObject *object) { m_objects.removeOne(object); }
    // Starts a new step.
    void clear() { m_atApplied.clear(); }
    QList<ivm::IVObject *> written() const
    {
        QList<ivm::IVObject *> changed;
        for (ivm::IVObject *object : m_objects) {
            if (m_atApplied.contains(object) && m_atApplied.value(object) != object->coordinates()) {
                changed.append(object);
            }
        }
        return changed;
    }

private:
    QObject m_context;
    QList<ivm::IVObject *> m_objects;
    QHash<ivm::IVObject *, QList<int>> m_atApplied;
};

/*
 * An interface view seen by a view through the item model, with a command stack, loaded in one
 * sorted batch as a file is:
 *
 *   Sensor (100, 100)-(400, 300), holding Filter (150, 150)-(300, 250)
 *   Controller (600, 100)-(900, 320), two interfaces close together on its left side, holding
 *       Parser (650, 150)-(750, 280) and Store (790, 150)-(870, 280)
 *   Logger (100, 450)-(400, 550)
 *
 * "near" runs from Sensor to Controller along a route of the user's own, "close" is routed on
 * loading, and "sample" leaves the nested Filter for the Logger outside Sensor. "relay", held in
 * Controller, joins Parser and Store along a route of the user's own; "bypass", held at the top
 * level, joins them too. Objects are named by function title, "Function.interface" or the
 * connection's name; overrides replace the coordinates of named objects before the load.
 */
class Diagram : public testsupport::ViewMouse
{
public:
    explicit Diagram(const QHash<QString, QList<int>> &overrides = {})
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

        connection(QStringLiteral("near"), builder.connect(nearOut, nearIn))
                ->setCoordinates({ 400, 150, 480, 150, 480, 60, 540, 60, 540, 150, 600, 150 });
        connection(QStringLiteral("close"), builder.connect(closeOut, closeIn));
        // Given their interfaces, not their names, which are looked up among the top-level
        // functions only.
        connection(QStringLiteral("sample"), new ivm::IVConnection(sampleOut, sampleIn))
                ->setCoordinates({ 220, 250, 220, 380, 250, 380, 250, 450 });
        auto *relay = new ivm::IVConnection(relayOut, relayIn, controller);
        controller->addChild(relay);
        connection(QStringLiteral("relay"), relay)->setCoordinates({ 750, 180, 760, 180, 760, 200, 790, 200 });
        connection(QStringLiteral("bypass"), new ivm::IVConnection(bypassOut, bypassIn));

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

    ivm::IVObject *byName(const QString &name) const { return m_named.value(name); }
    QString nameOf(const ivm::IVObject *object) const { return m_names.value(object); }
    VEInteractiveObject *item(const QString &name) const
    {
        ivm::IVObject *object = byName(name);
        return object ? dynamic_cast<VEInteractiveObject *>(items.getItem(object->id())) : nullptr;
    }
    TestRect *box(const QString &name) const { return static_cast<TestRect *>(item(name)); }
    TestConnection *line(const QString &name) const { return static_cast<TestConnection *>(item(name)); }
    QStringList boxNames() const { return namesOf(ivm::IVObject::Type::Function); }
    QStringList lineNames() const { return namesOf(ivm::IVObject::Type::Connection); }
    QStringList interfaceNames() const
    {
        return namesOf(ivm::IVObject::Type::ProvidedInterface) + namesOf(ivm::IVObject::Type::RequiredInterface);
    }
    // Those of the diagram itself, which no step removes.
    QStringList ownInterfaceNames() const
    {
        QStringList names = interfaceNames();
        names.erase(std::remove_if(names.begin(), names.end(),
                            [this](const QString &name) {
                                return std::any_of(m_added.cbegin(), m_added.cend(),
                                        [this, &name](ivm::IVObject *added) { return m_names.value(added) == name; });
                            }),
                names.end());
        return names;
    }

    // What the model holds for each object, by name.
    QMap<QString, QList<int>> stored() const
    {
        QMap<QString, QList<int>> all;
        for (ivm::IVObject *object : m_objects) {
            all.insert(m_names.value(object), object->coordinates());
        }
        return all;
    }
    QStringList storedCoordinates() const
    {
        QStringList all;
        const QMap<QString, QList<int>> coordinates = stored();
        for (auto it = coordinates.cbegin(); it != coordinates.cend(); ++it) {
            all.append(it.key() + QLatin1String(": ") + text(it.value()));
        }
        return all;
    }

    // Where the scene does not show what the model holds, a stored route does not end at its
    // interfaces' stored points, a route the router gave leaves the axes, or two interfaces of
    // one box share a spot; empty when none.
    QStringList disagreements() const
    {
        QStringList found;
        QList<ivm::IVObject *> interfaces;
        for (ivm::IVObject *object : m_objects) {
            auto *item = dynamic_cast<VEInteractiveObject *>(items.getItem(object->id()));
            const QList<int> stored = object->coordinates();
            const QString name = m_names.value(object);
            if (!item) {
                found << QStringLiteral("%1: no item").arg(name);
            } else if (auto *connection = dynamic_cast<TestConnection *>(item)) {
                const QList<QPointF> shown = connection->graphicsPoints();
                if (topohelp::geom::coordinates(shown) != stored) {
                    found << QStringLiteral("%1: shown %2, stored %3").arg(name, text(shown), text(stored));
                }
                if (!connection->startItem() || !connection->endItem()) {
                    found << QStringLiteral("%1: not attached").arg(name);
                    continue;
                }
                if (!connection->isVisible()) {
                    found << QStringLiteral("%1: hidden").arg(name);
                }
                const auto *link = static_cast<ivm::IVConnection *>(object);
                const QList<int> from = link->sourceInterface()->coordinates();
                const QList<int> to = link->targetInterface()->coordinates();
                if (stored.size() < 4 || stored.mid(0, 2) != from || stored.mid(stored.size() - 2) != to) {
                    found << QStringLiteral("%1: route %2 detached from its interfaces at %3 and %4")
                                     .arg(name, text(stored), text(from), text(to));
                }
                // The straight pair is what the router gives where its search finds no way
                // around the boxes.
                if (shown.size() > 2
                        && topohelp::geom::coordinates(connection->routed) == topohelp::geom::coordinates(shown)) {
                    for (int i = 1; i < shown.size(); ++i) {
                        const QPointF step = roundedPoint(shown.at(i)) - roundedPoint(shown.at(i - 1));
                        if (step.x() != 0 && step.y() != 0) {
                            found << QStringLiteral("%1: slanted route %2").arg(name, text(shown));
                            break;
                        }
                    }
                }
            } else if (dynamic_cast<TestRect *>(item)) {
                const QList<int> shown = topohelp::geom::coordinates(item->sceneBoundingRect());
                if (shown != stored) {
                    found << QStringLiteral("%1: shown %2, stored %3").arg(name, text(shown), text(stored));
                }
                // No step here moves a box more than a few hundred units.
                if (!QRectF(-2000, -2000, 5000, 5000).contains(item->sceneBoundingRect())) {
                    found << QStringLiteral("%1: thrown to %2").arg(name, text(shown));
                }
            } else {
                const QList<int> shown = topohelp::geom::coordinates(item->scenePos());
                if (shown != stored) {
                    found << QStringLiteral("%1: shown %2, stored %3").arg(name, text(shown), text(stored));
                }
                const QRectF box =
                        object->parentObject() ? topohelp::geom::rect(object->parentObject()->coordinates()) : QRectF();
                if (box.isValid() && stored.size() == 2 && !onBorder(box, QPointF(stored.at(0), stored.at(1)))) {
                    found << QStringLiteral("%1: stored %2, off its box's border %3")
                                     .arg(name, text(stored), text(object->parentObject()->coordinates()));
                }
                interfaces << object;
            }
        }
        // Two interface items of one box that overlap.
        for (int i = 0; i < interfaces.size(); ++i) {
            for (int j = i + 1; j < interfaces.size(); ++j) {
                const auto *first = dynamic_cast<TestEndPoint *>(items.getItem(interfaces.at(i)->id()));
                const auto *second = dynamic_cast<TestEndPoint *>(items.getItem(interfaces.at(j)->id()));
                if (first->parentItem() == second->parentItem()
                        && first->ifaceShape().boundingRect().intersects(second->ifaceShape().boundingRect())) {
                    found << QStringLiteral("%1 and %2 share a spot")
                                     .arg(m_names.value(interfaces.at(i)), m_names.value(interfaces.at(j)));
                }
            }
        }
        return found;
    }

    // Nested boxes whose stored rectangle leaves their parent's shrunk by the margin (22) or comes
    // within it of a sibling although a place keeping both exists; those without such a place go
    // to unplaceable instead.
    QStringList misplacedBoxes(QStringList *unplaceable) const
    {
        constexpr qreal margin = 22;
        QStringList found;
        for (const ivm::IVObject *box : m_objects) {
            const ivm::IVObject *parent = box->parentObject();
            if (box->type() != ivm::IVObject::Type::Function || !parent
                    || parent->type() != ivm::IVObject::Type::Function) {
                continue;
            }
            const QRectF rect = topohelp::geom::rect(box->coordinates());
            const QRectF inner = topohelp::geom::rect(parent->coordinates()).adjusted(margin, margin, -margin, -margin);
            QList<QRectF> siblings;
            for (const ivm::IVObject *other : m_objects) {
                if (other != box && other->type() == ivm::IVObject::Type::Function && other->parentObject() == parent) {
                    siblings << topohelp::geom::rect(other->coordinates());
                }
            }
            const auto keeps = [&](const QRectF &place) {
                const QRectF grown = place.adjusted(-margin, -margin, margin, margin);
                return inner.contains(place)
                        && std::none_of(siblings.cbegin(), siblings.cend(),
                                [&grown](const QRectF &sibling) { return grown.intersects(sibling); });
            };
            if (keeps(rect)) {
                continue;
            }
            // A place that exists stays one when slid left, then up, until something stops it:
            // its left is then the inner left or a sibling's right plus the margin, its top alike.
            QList<qreal> lefts { inner.left() };
            QList<qreal> tops { inner.top() };
            for (const QRectF &sibling : qAsConst(siblings)) {
                lefts << sibling.right() + margin;
                tops << sibling.bottom() + margin;
            }
            bool exists = false;
            for (int x = 0; x < lefts.size() && !exists; ++x) {
                for (int y = 0; y < tops.size() && !exists; ++y) {
                    exists = keeps(QRectF(QPointF(lefts.at(x), tops.at(y)), rect.size()));
                }
            }
            const QString entry = QStringLiteral("%1 stored %2 in %3 %4")
                                          .arg(m_names.value(box), text(box->coordinates()), m_names.value(parent),
                                                  text(parent->coordinates()));
            if (exists) {
                found << entry;
            } else if (unplaceable) {
                *unplaceable << entry;
            }
        }
        return found;
    }

    // Whether the named box may take the rectangle (as the model holds the others): the margin
    // (22 units, as the scene keeps) inside its parent, from its siblings, around its nested boxes.
    bool mayTake(const QString &name, const QRectF &rect, qreal margin = 22) const
    {
        const ivm::IVObject *box = byName(name);
        const auto rectOf = [](const ivm::IVObject *object) { return topohelp::geom::rect(object->coordinates()); };
        if (rect.width() < 60 || rect.height() < 60) {
            return false;
        }
        const QRectF inner = rect.adjusted(margin, margin, -margin, -margin);
        const QRectF outer = rect.adjusted(-margin, -margin, margin, margin);
        if (box->parentObject()
                && !rectOf(box->parentObject()).adjusted(margin, margin, -margin, -margin).contains(rect)) {
            return false;
        }
        for (const ivm::IVObject *object : m_objects) {
            if (object == box || object->type() != ivm::IVObject::Type::Function) {
                continue;
            }
            if (object->parentObject() == box) {
                const QRectF nested = rectOf(object).translated(rect.topLeft() - rectOf(box).topLeft());
                if (!inner.contains(rect.size() == rectOf(box).size() ? nested : rectOf(object))) {
                    return false;
                }
            } else if (object->parentObject() == box->parentObject() && outer.intersects(rectOf(object))) {
                return false;
            }
        }
        return true;
    }

    // Selects the item and waits until its grips take the mouse: the scene finds no fully
    // transparent item, and the grips fade in from there.
    bool showGrips(VEInteractiveObject *item)
    {
        items.scene()->clearSelection();
        item->setSelected(true);
        return QTest::qWaitFor([item]() {
            return item->gripPointsHandler() && item->gripPointsHandler()->isVisible()
                    && item->gripPointsHandler()->opacity() > 0.01;
        });
    }

    // The diagram item or grip that a press at the point reaches. Grips that fade out after a
    // deselection pass the press on, however far their fade has gone.
    QGraphicsItem *pressedAt(const QPointF &scenePos) const
    {
        const QList<QGraphicsItem *> under =
                items.scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, view.transform());
        for (QGraphicsItem *item : under) {
            for (QGraphicsItem *owner = item; owner; owner = owner->parentItem()) {
                if (owner->type() == GripPoint::Type) {
                    QGraphicsItem *parent = owner->parentItem();
                    const auto *handler = parent
                            ? qobject_cast<shared::ui::GripPointsHandler *>(parent->toGraphicsObject())
                            : nullptr;
                    if (handler && handler->isHiding()) {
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

    // Changes made outside commands, as other parts of the editor make them.

    // The scene built again from the model, all objects in one batch, sorted as a file is
    // loaded, or with the connections first.
    void reload(bool connectionsFirst)
    {
        QList<ivm::IVObject *> objects = m_objects;
        ivm::IVObject::sortObjectList(objects);
        if (connectionsFirst) {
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
    // A new provided interface on the function, at the point, and a connection to it from the
    // interface; both are named after the connection.
    void addConnection(const QString &name, const QString &from, const QString &function, const QList<int> &at)
    {
        auto *target = static_cast<ivm::IVFunctionType *>(byName(function));
        ivm::IVInterface *added = iface(builder.pi(target, name), at);
        auto *link = new ivm::IVConnection(static_cast<ivm::IVInterface *>(byName(from)), added);
        remember(name, link);
        m_added.insert(name, added);
        ivtest::loadSorted(model, { added, link });
    }
    // A box Probe nested in Logger, with an interface that a connection from Sensor.close
    // reaches, added in one batch in the given order of the three.
    void addProbe(const QList<int> &order)
    {
        auto *logger = static_cast<ivm::IVFunction *>(byName(QStringLiteral("Logger")));
        ivm::IVFunction *probe = function(QStringLiteral("Probe"), { 150, 475, 250, 525 }, logger);
        ivm::IVInterface *input = iface(builder.pi(probe, QStringLiteral("probe")), { 150, 500 });
        auto *link =
                new ivm::IVConnection(static_cast<ivm::IVInterface *>(byName(QStringLiteral("Sensor.close"))), input);
        connection(QStringLiteral("probe"), link);
        const QList<ivm::IVObject *> made { probe, input, link };
        QList<ivm::IVObject *> batch;
        for (int index : order) {
            batch << made.at(index);
        }
        model.addObjects(batch);
    }
    // Removes a connection added by addConnection, and its interface.
    void removeConnection(const QString &name)
    {
        ivm::IVObject *link = byName(name);
        ivm::IVObject *added = m_added.take(name);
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

    // Renders the scene to a picture in the folder that VELMORA_TEST_PICTURES names, if any.
    void picture(const QString &label) const
    {
        const QString folder = qEnvironmentVariable("VELMORA_TEST_PICTURES");
        if (folder.isEmpty()) {
            return;
        }
        const QRectF area = items.scene()->itemsBoundingRect().adjusted(-20, -20, 20, 20);
        QImage image(area.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        items.scene()->render(&painter, QRectF(), area);
        painter.end();
        QString file = label;
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        image.save(QDir(folder).filePath(file + QLatin1String(".png")));
    }

    ivtest::ViewBuilder builder;
    ivm::IVModel model { ivm::IVPropertyTemplateConfig::instance() };
    shared::cmd::CommandsStackBase stack;
    SceneWrites sceneWrites; // before the item model
    testsupport::IVItemModel items;
    shared::ui::GraphicsViewBase view;
    QAction *undoAction = stack.undoStack()->createUndoAction(&view); // owned by the view
    QAction *redoAction = stack.undoStack()->createRedoAction(&view);
    int contextMenus = 0; // opened since the count was last set to 0

private:
    QStringList namesOf(ivm::IVObject::Type type) const
    {
        QStringList names;
        for (ivm::IVObject *object : m_objects) {
            if (object->type() == type) {
                names << m_names.value(object);
            }
        }
        return names;
    }
    void remember(const QString &name, ivm::IVObject *object)
    {
        sceneWrites.watch(object);
        m_named.insert(name, object);
        m_names.insert(object, name);
        m_objects.append(object);
    }
    ivm::IVFunction *function(const QString &name, const QList<int> &rect, ivm::IVFunction *parent = nullptr)
    {
        ivm::IVFunction *created = builder.function(name, parent);
        created->setCoordinates(rect);
        remember(name, created);
        return created;
    }
    ivm::IVInterface *iface(ivm::IVInterface *created, const QList<int> &pos)
    {
        created->setCoordinates(pos);
        if (!m_names.contains(created)) {
            remember(created->parentObject()->title() + QLatin1Char('.') + created->title(), created);
        }
        return created;
    }
    ivm::IVConnection *connection(const QString &name, ivm::IVConnection *created)
    {
        remember(name, created);
        return created;
    }
    static QPointF roundedPoint(const QPointF &point) { return QPointF(qRound(point.x()), qRound(point.y())); }
    // Stored coordinates are whole numbers: a point within a unit of the border is on it.
    static bool onBorder(const QRectF &box, const QPointF &point)
    {
        const bool alongSide = point.y() >= box.top() - 1 && point.y() <= box.bottom() + 1
                && (qAbs(point.x() - box.left()) <= 1 || qAbs(point.x() - box.right()) <= 1);
        const bool alongEdge = point.x() >= box.left() - 1 && point.x() <= box.right() + 1
                && (qAbs(point.y() - box.top()) <= 1 || qAbs(point.y() - box.bottom()) <= 1);
        return alongSide || alongEdge;
    }
    static QString text(const QList<int> &values)
    {
        QStringList parts;
        for (int value : values) {
            parts << QString::number(value);
        }
        return parts.join(QLatin1Char(','));
    }
    static QString text(const QList<QPointF> &points) { return text(topohelp::geom::coordinates(points)); }

    QHash<QString, ivm::IVObject *> m_named;
    QHash<const ivm::IVObject *, QString> m_names;
    QList<ivm::IVObject *> m_objects; // in order of creation
    QHash<QString, ivm::IVInterface *> m_added; // by the name of the connection added with it
};

// The grip of a box at a location, or of a connection at a point index (-1 for the last).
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

// A point of the grip's square that a press reaches the grip at, or a null point.
QPointF pressPointOf(const Diagram &diagram, GripPoint *grip)
{
    const QPointF centre = grip->scenePos();
    for (const QPointF &offset : { QPointF(0, 0), QPointF(-6, 0), QPointF(6, 0), QPointF(0, -6), QPointF(0, 6),
                 QPointF(-6, -6), QPointF(6, 6), QPointF(-6, 6), QPointF(6, -6) }) {
        if (diagram.pressedAt(centre + offset) == grip) {
            return centre + offset;
        }
    }
    return QPointF();
}

// One step of a script: a gesture made with the mouse, an undo or a redo, or a change made
// outside commands.
struct Step {
    enum Kind
    {
        Drag, // by an item's body: points are the press, then the moves
        DragGrip, // by a grip of the named item: a box's grip location or a connection's point index
        Undo,
        Redo,
        Reload,
        ReloadConnectionsFirst,
        SetCoordinates, // of the named object
        Rename, // the named object gets the title in other
        AddConnection, // named; from the interface in other to a new one on the function in target
        RemoveConnection,
        Expect, // the named object stores the coordinates
    };
    Kind kind = Undo;
    QString name;
    int grip = -1;
    QList<QPointF> points; // DragGrip: the moves, as offsets from the press when relative
    bool relative = false;
    QList<int> coordinates;
    QString other;
    QString target;
    int commits = 1; // -1: one or none
    bool escape = false; // Escape pressed after the first move of a gesture
    // The gesture's press is the second of a double click, as the window system delivers it:
    // press, release, double click.
    bool doubleClick = false;
    // Undo and Redo by their shortcuts on the view, not on the stack.
    bool keys = false;
    // What happens after the first move of a gesture, before the others: "wheel", "zoom" (a
    // wheel turn with Control), "focus" (another window takes the focus), "ungrab" (a popup
    // menu takes the mouse), "grab" (another widget grabs the mouse), "right click", "middle
    // click", "right held" (pressed, released after the gesture's release), "menu key" (the
    // keyboard's context menu key), "reload", "rename" or "remove" (of the object named in other).
    QString midway;

    // Whether the midway input takes the mouse from the gesture, which then ends.
    bool midwayTakesTheMouse() const { return midway == QLatin1String("ungrab") || midway == QLatin1String("grab"); }
    // Whether the gesture goes on after the midway input, the scene waiting for its release.
    bool midwayKeepsTheGesture() const
    {
        static const QStringList kinds { "wheel", "zoom", "focus", "right click", "middle click", "right held",
            "menu key", "undo", "redo", "rename", "move" };
        return kinds.contains(midway);
    }

    bool isGesture() const { return kind == Drag || kind == DragGrip; }
    QString toString() const
    {
        static const QStringList kinds { "drag", "drag grip", "undo", "redo", "reload", "reload connections first",
            "set coordinates", "rename", "add connection", "remove connection", "expect" };
        QStringList where;
        for (const QPointF &point : points) {
            where << QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
        }
        QStringList values;
        for (int value : coordinates) {
            values << QString::number(value);
        }
        return QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(kinds.at(kind), name, kind == DragGrip ? QString::number(grip) : QString(),
                               where.join(QLatin1Char(' ')), values.join(QLatin1Char(',')), other)
                       .simplified()
                + (doubleClick ? QLatin1String(", begun by a double click") : QLatin1String(""))
                + (keys ? QLatin1String(" by keys") : QLatin1String(""))
                + (midway.isEmpty() ? QString() : QLatin1String(", ") + midway + QLatin1String(" on the way"));
    }
};

Step drag(const QList<QPointF> &points, int commits = 1)
{
    Step step;
    step.kind = Step::Drag;
    step.points = points;
    step.commits = commits;
    return step;
}

Step dragGrip(const QString &name, int grip, const QList<QPointF> &moves, int commits = 1)
{
    Step step;
    step.kind = Step::DragGrip;
    step.name = name;
    step.grip = grip;
    step.points = moves;
    step.commits = commits;
    return step;
}

Step simple(Step::Kind kind, const QString &name = {}, const QList<int> &coordinates = {}, const QString &other = {})
{
    Step step;
    step.kind = kind;
    step.name = name;
    step.coordinates = coordinates;
    step.other = other;
    return step;
}

Step addConnection(const QString &name, const QString &from, const QString &function, const QList<int> &at)
{
    Step step = simple(Step::AddConnection, name, at, from);
    step.target = function;
    return step;
}

// The gesture, with another editor giving the box the rectangle after the first move.
Step boxMovedMidway(Step step, const QString &box, const QList<int> &rect)
{
    step.midway = QStringLiteral("move");
    step.other = box;
    step.coordinates = rect;
    return step;
}

// Runs steps on a diagram and checks what each leaves: one command per gesture, undo and redo
// giving back exactly what the model held before and after the gesture, and after every step a
// scene that shows what the model holds.
class ScriptRunner
{
public:
    explicit ScriptRunner(Diagram *diagram)
        : m_diagram(diagram)
    {
    }

    // Whether the last gesture committed a command.
    bool committed() const { return m_committed; }

    // Whether every step also checks that nested boxes keep inside their parents and apart from
    // their siblings wherever a place for that exists.
    bool checkPlaces = false;
    // Boxes found breaking those rules with no place that keeps them, once each.
    QStringList unplaceable() const { return m_unplaceable; }

    // What went wrong; empty when the step and its checks passed.
    QString run(const Step &step)
    {
        Diagram &diagram = *m_diagram;
        QUndoStack *undoStack = diagram.stack.undoStack();
        const int index = undoStack->index();
        diagram.sceneWrites.clear();
        const QMap<QString, QList<int>> storedBefore = diagram.stored();
        QString failure;
        switch (step.kind) {
        case Step::Drag:
        case Step::DragGrip: {
            m_before = diagram.stored();
            m_touched.clear();
            m_shifted = 0;
            m_othersMoved = false;
            m_midwayFailure.clear();
            failure = gesture(step);
            if (failure.isEmpty()) {
                failure = m_midwayFailure;
            }
            const int made = undoStack->index() - index - m_shifted;
            m_committed = made > 0;
            if (failure.isEmpty() && (step.commits >= 0 ? made != step.commits : made > 1)) {
                failure = QStringLiteral("%1 commands").arg(made);
            }
            if (failure.isEmpty() && made == 0 && !sameWhereKept(m_before, diagram.stored())) {
                failure = QStringLiteral("changed, no command: ") + changedWhereKept(m_before, diagram.stored());
            }
            m_after = diagram.stored();
            break;
        }
        // After a gesture that made no command they take an earlier step: only the checks below.
        case Step::Undo:
        case Step::Redo: {
            const bool undo = step.kind == Step::Undo;
            const bool possible = undo ? undoStack->canUndo() : undoStack->canRedo();
            if (step.keys) {
                // The shortcut, as the user presses it: its action must be enabled between gestures.
                // A double click opens a name's editor, which takes the shortcut for its own text:
                // the user leaves it first.
                diagram.items.scene()->setFocusItem(nullptr);
                QApplication::setActiveWindow(&diagram.view);
                diagram.view.setFocus();
                QTest::keySequence(&diagram.view, undo ? QKeySequence::Undo : QKeySequence::Redo);
                if (possible && undoStack->index() != index + (undo ? -1 : 1)) {
                    failure = QStringLiteral("the shortcut did nothing, its action %1")
                                      .arg((undo ? diagram.undoAction : diagram.redoAction)->isEnabled()
                                                      ? QStringLiteral("enabled")
                                                      : QStringLiteral("disabled"));
                }
            } else if (undo) {
                undoStack->undo();
            } else {
                undoStack->redo();
            }
            excuseTakenPlaces(undo ? m_before : m_after);
            if (failure.isEmpty() && m_committed) {
                failure = compare(undo ? m_before : m_after);
            }
            break;
        }
        case Step::Reload:
        case Step::ReloadConnectionsFirst:
            diagram.reload(step.kind == Step::ReloadConnectionsFirst);
            break;
        case Step::SetCoordinates:
            diagram.byName(step.name)->setCoordinates(step.coordinates);
            break;
        case Step::Rename:
            diagram.byName(step.name)->setTitle(step.other);
            break;
        case Step::AddConnection:
            diagram.addConnection(step.name, step.other, step.target, step.coordinates);
            break;
        case Step::RemoveConnection:
            diagram.removeConnection(step.name);
            break;
        case Step::Expect:
            if (diagram.byName(step.name)->coordinates() != step.coordinates) {
                failure = QStringLiteral("stored %1").arg(diagram.storedCoordinates().filter(step.name).join(' '));
            }
            break;
        }
        if (!step.isGesture() && step.kind != Step::Undo && step.kind != Step::Redo && step.kind != Step::Expect) {
            const QMap<QString, QList<int>> now = diagram.stored();
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (storedBefore.value(it.key()) != it.value()) {
                    m_touched.insert(it.key());
                }
            }
        }
        if (failure.isEmpty()) {
            failure = writtenBeside(step);
        }
        if (failure.isEmpty()) {
            failure = diagram.disagreements().join(QLatin1String("; "));
        }
        if (checkPlaces) {
            const QString broken = placesBroken(step);
            if (failure.isEmpty()) {
                failure = broken;
            }
        }
        return failure.isEmpty() ? QString() : step.toString() + QLatin1String(": ") + failure;
    }

private:
    QString gesture(const Step &step)
    {
        Diagram &diagram = *m_diagram;
        QPointF press;
        QList<QPointF> moves = step.points;
        if (step.kind == Step::Drag) {
            press = moves.takeFirst();
        } else {
            VEInteractiveObject *target = diagram.item(step.name);
            if (!target || !diagram.showGrips(target)) {
                return QStringLiteral("no grips");
            }
            const bool box = dynamic_cast<TestRect *>(target);
            GripPoint *grip = gripOf(target, box ? step.grip : -1, step.grip);
            press = grip ? pressPointOf(diagram, grip) : QPointF();
            if (press.isNull()) {
                // A random gesture may pick a grip that another item covers.
                return step.commits < 0 ? QString() : QStringLiteral("no grip to press");
            }
            if (step.relative) {
                for (QPointF &move : moves) {
                    move += press;
                }
            }
        }
        diagram.contextMenus = 0;
        const double zoom = diagram.view.zoom();
        const QPoint scrolled(diagram.view.horizontalScrollBar()->value(), diagram.view.verticalScrollBar()->value());
        if (step.doubleClick) {
            diagram.press(press);
            diagram.release(press);
            QTest::mouseDClick(diagram.view.viewport(), Qt::LeftButton, Qt::NoModifier, diagram.at(press));
        } else if (step.escape || !step.midway.isEmpty()) {
            diagram.press(press);
        }
        if ((step.escape || !step.midway.isEmpty() || step.doubleClick) && !moves.isEmpty()) {
            diagram.move(moves.first());
            if (step.escape) {
                QTest::keyClick(diagram.view.viewport(), Qt::Key_Escape);
            }
            interrupt(step, moves.first());
            // Once a popup or another widget has taken the mouse, the moves and the release go there.
            if (!step.midwayTakesTheMouse()) {
                for (int i = 1; i < moves.size(); ++i) {
                    diagram.move(moves.at(i));
                }
                diagram.release(moves.last());
            }
            if (step.midway == QLatin1String("right held")) {
                sendButton(QEvent::MouseButtonRelease, Qt::RightButton, moves.last(), Qt::NoButton);
            }
        } else if (step.doubleClick || step.escape || !step.midway.isEmpty()) {
            diagram.release(press);
        } else {
            diagram.drag(press, moves);
        }
        if (shared::ui::GestureState::instance()->isUnderway()) {
            return QStringLiteral("the gesture is still underway after its release");
        }
        if (diagram.contextMenus != 0) {
            return QStringLiteral("%1 context menus opened during the gesture").arg(diagram.contextMenus);
        }
        // What the event loop does once the release is handled: the layout that what broke in
        // changed is written then, outside commands as that change was.
        const QMap<QString, QList<int>> released = diagram.stored();
        QCoreApplication::processEvents();
        QStringList unexplained;
        if (!step.midway.isEmpty()) {
            const QMap<QString, QList<int>> now = diagram.stored();
            QStringList changed;
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (released.value(it.key()) != it.value()) {
                    changed << it.key();
                }
            }
            // Another editor's move or resize of a box: what that change itself carries (the
            // boxes and interfaces it holds, the routes of those) or makes cross one of those
            // boxes, and nothing else, is written as its layout.
            if (step.midway == QLatin1String("move")) {
                for (const QString &name : qAsConst(changed)) {
                    if (diagram.byName(name)->type() == ivm::IVObject::Type::Function && touched(name)) {
                        m_touched.insert(name);
                    }
                }
                for (const QString &name : qAsConst(changed)) {
                    // A route stored askew (a bend released within the snapping angle, or an
                    // older fault) may be straightened by any layout near it.
                    if (released.contains(name) && !touched(name) && !isSlanted(released.value(name))) {
                        unexplained << name;
                    }
                }
            }
            for (const QString &name : qAsConst(changed)) {
                m_touched.insert(name);
            }
            // The next gesture finds the view as this one did.
            diagram.view.setZoom(zoom);
            diagram.view.horizontalScrollBar()->setValue(scrolled.x());
            diagram.view.verticalScrollBar()->setValue(scrolled.y());
        }
        diagram.items.scene()->clearSelection();
        return unexplained.isEmpty() ? QString()
                                     : QStringLiteral("written after the gesture beside the other editor's change: ")
                        + unexplained.join(QLatin1Char(' '));
    }

    static bool isSlanted(const QList<int> &route)
    {
        for (int i = 2; i + 1 < route.size(); i += 2) {
            if (route.at(i) != route.at(i - 2) && route.at(i + 1) != route.at(i - 1)) {
                return true;
            }
        }
        return false;
    }

    // What breaks in is not the gesture's business: what it changes is left out of the checks
    // of the gesture's undo and redo.
    void interrupt(const Step &step, const QPointF &at)
    {
        const QMap<QString, QList<int>> before = m_diagram->stored();
        const int index = m_diagram->stack.undoStack()->index();
        breakIn(step, at);
        const bool underway = shared::ui::GestureState::instance()->isUnderway();
        // A lost mouse ends the gesture: its command is the gesture's own.
        if (!step.midwayTakesTheMouse()) {
            m_shifted += m_diagram->stack.undoStack()->index() - index;
        }
        // Undo and redo wait for the gesture's end, their actions disabled.
        if ((step.midway == QLatin1String("undo") || step.midway == QLatin1String("redo"))
                && m_diagram->stack.undoStack()->index() != index) {
            m_midwayFailure = QStringLiteral("%1 done during the gesture").arg(step.midway);
        } else if (step.midwayKeepsTheGesture() && !underway) {
            m_midwayFailure = QStringLiteral("the gesture ended at the %1").arg(step.midway);
        } else if (step.midwayKeepsTheGesture()
                && (m_diagram->undoAction->isEnabled() || m_diagram->redoAction->isEnabled())) {
            m_midwayFailure = QStringLiteral("undo or redo enabled after the %1").arg(step.midway);
        }
        const QMap<QString, QList<int>> after = m_diagram->stored();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.value(it.key()) != it.value()) {
                m_touched.insert(it.key());
            }
        }
        if (!step.coordinates.isEmpty()) {
            m_othersMoved = true;
        }
    }
    // Nested boxes that the step leaves breaking the placement rules where a place keeping them
    // exists: any after opening the view, which places them; otherwise those the step broke.
    // What another editor leaves so the scene keeps as stored.
    QString placesBroken(const Step &step)
    {
        QStringList unplaceable;
        const QStringList misplaced = m_diagram->misplacedBoxes(&unplaceable);
        for (const QString &entry : qAsConst(unplaceable)) {
            if (!m_unplaceable.contains(entry)) {
                m_unplaceable << entry;
            }
        }
        const bool opened = step.kind == Step::Reload || step.kind == Step::ReloadConnectionsFirst;
        const bool undoOrRedo = step.kind == Step::Undo || step.kind == Step::Redo;
        const bool byOthers = step.isGesture() ? m_othersMoved : !opened && !undoOrRedo;
        const QMap<QString, QList<int>> &restored = step.kind == Step::Undo ? m_before : m_after;
        // Those without a place count too: a parent grown since may make room for them.
        QSet<QString> now;
        for (const QString &entry : unplaceable) {
            now.insert(entry.section(QLatin1Char(' '), 0, 0));
        }
        QStringList broken;
        for (const QString &entry : misplaced) {
            const QString name = entry.section(QLatin1Char(' '), 0, 0);
            now.insert(name);
            // Undo and redo give back what another editor left, too.
            if (byOthers || (!opened && m_misplaced.contains(name))
                    || (undoOrRedo
                            && (touched(name) || restored.value(name) == m_diagram->byName(name)->coordinates()))) {
                continue;
            }
            broken << entry;
        }
        m_misplaced = now;
        return broken.isEmpty() ? QString() : QStringLiteral("out of place: ") + broken.join(QLatin1String("; "));
    }

    // A press or release of another button, with the left one held, as the window system sends it.
    void sendButton(QEvent::Type type, Qt::MouseButton button, const QPointF &scenePos, Qt::MouseButtons held)
    {
        QWidget *viewport = m_diagram->view.viewport();
        const QPoint pos = m_diagram->at(scenePos);
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(viewport, &event);
        // On this desktop a right press asks for a context menu too.
        if (type == QEvent::MouseButtonPress && button == Qt::RightButton) {
            QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos), Qt::NoModifier);
            QSpontaneKeyEvent::setSpontaneous(&menu);
            QCoreApplication::instance()->notify(viewport, &menu);
        }
    }

    void breakIn(const Step &step, const QPointF &at)
    {
        Diagram &diagram = *m_diagram;
        if (step.midway == QLatin1String("wheel") || step.midway == QLatin1String("zoom")) {
            if (step.midway == QLatin1String("wheel")) {
                // Scroll bars to scroll.
                diagram.view.setZoom(250);
            }
            const QPoint pos = diagram.view.viewport()->rect().center();
            QWheelEvent wheel(pos, diagram.view.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::LeftButton,
                    step.midway == QLatin1String("zoom") ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase,
                    false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            QCoreApplication::instance()->notify(diagram.view.viewport(), &wheel);
        } else if (step.midway == QLatin1String("focus")) {
            QLineEdit other;
            other.show();
            QApplication::setActiveWindow(&other);
            other.setFocus();
            QCoreApplication::processEvents();
            QApplication::setActiveWindow(&diagram.view);
            diagram.view.setFocus();
        } else if (step.midwayTakesTheMouse()) {
            // A real popup menu, or another widget grabbing the mouse: neither sends anything
            // to the view here.
            QMenu menu;
            menu.addAction(QStringLiteral("Properties"));
            QWidget grabber;
            if (step.midway == QLatin1String("ungrab")) {
                menu.popup(diagram.view.viewport()->mapToGlobal(diagram.at(at)));
            } else {
                grabber.resize(50, 50);
                grabber.show();
                grabber.grabMouse();
            }
            if (!QTest::qWaitFor([]() { return !shared::ui::GestureState::instance()->isUnderway(); }, 2000)) {
                m_midwayFailure = QStringLiteral("the gesture is still underway once the mouse is taken");
            } else if (diagram.stack.undoStack()->canUndo() && !diagram.undoAction->isEnabled()) {
                m_midwayFailure = QStringLiteral("undo disabled once the mouse is taken");
            }
            if (!step.coordinates.isEmpty()) { // and another editor then moves a box
                diagram.byName(step.other)->setCoordinates(step.coordinates);
            }
            grabber.releaseMouse();
            menu.close();
        } else if (step.midway == QLatin1String("right click") || step.midway == QLatin1String("middle click")) {
            const Qt::MouseButton button =
                    step.midway.startsWith(QLatin1String("right")) ? Qt::RightButton : Qt::MiddleButton;
            sendButton(QEvent::MouseButtonPress, button, at, Qt::LeftButton | button);
            sendButton(QEvent::MouseButtonRelease, button, at, Qt::LeftButton);
        } else if (step.midway == QLatin1String("menu key")) {
            QContextMenuEvent menuKey(
                    QContextMenuEvent::Keyboard, QPoint(5, 5), diagram.view.mapToGlobal(QPoint(5, 5)));
            QSpontaneKeyEvent::setSpontaneous(&menuKey);
            QCoreApplication::instance()->notify(&diagram.view, &menuKey);
        } else if (step.midway == QLatin1String("right held")) {
            sendButton(QEvent::MouseButtonPress, Qt::RightButton, at, Qt::LeftButton | Qt::RightButton);
        } else if (step.midway == QLatin1String("reload")) {
            diagram.reload(false);
        } else if (step.midway == QLatin1String("rename")) {
            diagram.byName(step.other)->setTitle(QStringLiteral("renamed"));
        } else if (step.midway == QLatin1String("undo") || step.midway == QLatin1String("redo")) {
            // The shortcut, as the user presses it.
            QApplication::setActiveWindow(&diagram.view);
            diagram.view.setFocus();
            QTest::keySequence(
                    &diagram.view, step.midway == QLatin1String("undo") ? QKeySequence::Undo : QKeySequence::Redo);
        } else if (step.midway == QLatin1String("remove")) {
            diagram.removeConnection(step.other);
        } else if (step.midway == QLatin1String("move")) {
            // Another editor of the model moves or resizes the box named in other.
            diagram.byName(step.other)->setCoordinates(step.coordinates);
        }
    }

    // What the scene wrote while a command was applied: nothing beside a gesture's own command,
    // and around its undo and redo only objects made or changed outside commands after it.
    QString writtenBeside(const Step &step) const
    {
        QStringList names;
        const QList<ivm::IVObject *> written = m_diagram->sceneWrites.written();
        for (const ivm::IVObject *object : written) {
            const QString name = m_diagram->nameOf(object);
            if ((step.isGesture() && !touched(name))
                    || ((step.kind == Step::Undo || step.kind == Step::Redo) && m_before.contains(name)
                            && !touched(name))) {
                names << name;
            }
        }
        return names.isEmpty() ? QString()
                               : QStringLiteral("written beside the command: ") + names.join(QLatin1Char(' '));
    }

    // Whether what is still in the model and not changed outside the gesture is as before: an
    // interface whose box another editor moved goes with it, a route follows its interfaces.
    bool sameWhereKept(const QMap<QString, QList<int>> &before, const QMap<QString, QList<int>> &now) const
    {
        return std::all_of(now.keyBegin(), now.keyEnd(), [&](const QString &name) {
            return !before.contains(name) || touched(name) || before.value(name) == now.value(name);
        });
    }

    QString changedWhereKept(const QMap<QString, QList<int>> &before, const QMap<QString, QList<int>> &now) const
    {
        QStringList changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (before.contains(it.key()) && !touched(it.key()) && before.value(it.key()) != it.value()) {
                changed << it.key();
            }
        }
        return changed.join(QLatin1Char(' '));
    }

    // A box whose place at the gesture another editor has taken since (a sibling moved into it)
    // is placed anew by undo and redo, with what it carries.
    void excuseTakenPlaces(const QMap<QString, QList<int>> &expected)
    {
        for (const QString &name : m_diagram->boxNames()) {
            const QList<int> rect = expected.value(name);
            if (!touched(name) && rect.size() == 4 && m_diagram->byName(name)->coordinates() != rect
                    && !m_diagram->mayTake(name, topohelp::geom::rect(rect))) {
                m_touched.insert(name);
            }
        }
    }

    // Objects made or changed outside commands after the gesture are not its business.
    QString compare(const QMap<QString, QList<int>> &expected) const
    {
        const QMap<QString, QList<int>> now = m_diagram->stored();
        QStringList differ;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (now.contains(it.key()) && !touched(it.key()) && now.value(it.key()) != it.value()) {
                differ << it.key();
            }
        }
        return differ.isEmpty() ? QString() : QStringLiteral("not as at the gesture: ") + differ.join(QLatin1Char(' '));
    }

    // Changed outside commands since the gesture: the object, for an interface its box, which
    // carries it, or for a route an interface it ends at, which it follows, the box that holds
    // it, whose resize routes it anew, or a box put onto it, which it is routed round.
    bool touched(const QString &name) const
    {
        if (m_touched.contains(name)) {
            return true;
        }
        const ivm::IVObject *object = m_diagram->byName(name);
        if (const auto *link = dynamic_cast<const ivm::IVConnection *>(object)) {
            return touched(m_diagram->nameOf(link->sourceInterface()))
                    || touched(m_diagram->nameOf(link->targetInterface()))
                    || (link->parentObject() && m_touched.contains(m_diagram->nameOf(link->parentObject())))
                    || crossesTouchedBox(topohelp::geom::polygon(m_before.value(name)));
        }
        // A box or interface goes with the box that holds it, at any depth.
        const ivm::IVObject *holder = object ? object->parentObject() : nullptr;
        return holder
                && (dynamic_cast<const ivm::IVInterface *>(object) || dynamic_cast<const ivm::IVFunction *>(object))
                && touched(m_diagram->nameOf(holder));
    }

    bool crossesTouchedBox(const QList<QPointF> &route) const
    {
        return std::any_of(m_touched.cbegin(), m_touched.cend(), [this, &route](const QString &name) {
            const ivm::IVObject *box = m_diagram->byName(name);
            if (!box || box->type() != ivm::IVObject::Type::Function) {
                return false;
            }
            const QRectF rect = topohelp::geom::rect(box->coordinates());
            return !topohelp::geom::intersectionPoints(rect, route).isEmpty()
                    || std::any_of(route.cbegin(), route.cend(),
                            [&rect](const QPointF &point) { return rect.contains(point); });
        });
    }

    Diagram *m_diagram; // not owned
    QMap<QString, QList<int>> m_before;
    QMap<QString, QList<int>> m_after;
    QSet<QString> m_touched; // changed outside commands since the gesture
    bool m_committed = false;
    int m_shifted = 0; // steps undone or redone during the gesture
    QString m_midwayFailure; // what went wrong with the input that broke in
    QStringList m_unplaceable;
    QSet<QString> m_misplaced; // nested boxes breaking the placement rules after the last step
    bool m_othersMoved = false; // another editor moved a box during the last gesture
};

// Coordinates of named objects that replace the diagram's own.
using Overrides = QHash<QString, QList<int>>;

} // namespace

Q_DECLARE_METATYPE(Step)

// Fails with the list of what the scene and the model disagree on.
#define VERIFY_SHOWS_THE_MODEL(diagram)                                                                                \
    do {                                                                                                               \
        const QStringList found = (diagram).disagreements();                                                           \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String("; "))));                                        \
    } while (false)

class tst_GestureUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void gestureUndoRedo_data();
    void gestureUndoRedo();
    void scripts_data();
    void scripts();
    void interruptedGestures_data();
    void interruptedGestures();
    void randomGesturesUndoRedo_data();
    void randomGesturesUndoRedo();
    void unsortedBatch_data();
    void unsortedBatch();

private:
    QTemporaryDir m_home;
};

void tst_GestureUndo::initTestCase()
{
    QVERIFY(m_home.isValid());
    ivtest::loadDefinitions(m_home.filePath(QStringLiteral("custom_attributes.xml")));
}

void tst_GestureUndo::init()
{
    setSnapping(true);
    VEInteractiveObject::s_mouseReleased = false;
}

void tst_GestureUndo::gestureUndoRedo_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("boxGrip"); // a grip location of a box, or -1
    QTest::addColumn<int>("lineGrip"); // the point index of a connection's grip (-1 the last), or -2
    // The press: a scene point, or the offset from the grip's centre (none: where the grip is on top).
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QList<QPointF>>("moves"); // offsets from the press
    QTest::addColumn<int>("commands");

    QTest::newRow("last end grip along the border")
            << QStringLiteral("near") << -1 << -1 << QPointF() << QList<QPointF> { { 0, 60 }, { 0, 130 } } << 1;
    QTest::newRow("first end grip along the border")
            << QStringLiteral("close") << -1 << 0 << QPointF() << QList<QPointF> { { 0, 20 }, { 0, 50 } } << 1;
    QTest::newRow("box move beside two close interfaces")
            << QStringLiteral("Controller") << -1 << -2 << QPointF(850, 300)
            << QList<QPointF> { { 0, -10 }, { 0, -20 } } << 1;
    QTest::newRow("box move with a nested box's connection to the outside")
            << QStringLiteral("Sensor") << -1 << -2 << QPointF(350, 280) << QList<QPointF> { { 20, 0 }, { 40, 0 } }
            << 1;
    QTest::newRow("grip resize growing the scene rectangle")
            << QStringLiteral("Logger") << int(GripPoint::BottomRight) << -2 << QPointF()
            << QList<QPointF> { { 0, 75 }, { 0, 150 } } << 1;
    QTest::newRow("click on a grip off the grid")
            << QStringLiteral("Controller") << int(GripPoint::Right) << -2 << QPointF(3, 3) << QList<QPointF> {} << 0;
    QTest::newRow("click on a connection's end grip off the grid")
            << QStringLiteral("near") << -1 << -1 << QPointF(-6, 3) << QList<QPointF> {} << 0;
}

void tst_GestureUndo::gestureUndoRedo()
{
    QFETCH(QString, item);
    QFETCH(int, boxGrip);
    QFETCH(int, lineGrip);
    QFETCH(QPointF, from);
    QFETCH(QList<QPointF>, moves);
    QFETCH(int, commands);

    Diagram diagram;
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    VERIFY_SHOWS_THE_MODEL(diagram);
    const QStringList before = diagram.storedCoordinates();

    QPointF press = from;
    if (boxGrip >= 0 || lineGrip > -2) {
        VEInteractiveObject *target = diagram.item(item);
        QVERIFY(diagram.showGrips(target));
        GripPoint *grip = gripOf(target, boxGrip, lineGrip);
        QVERIFY(grip);
        press = from.isNull() ? pressPointOf(diagram, grip) : grip->scenePos() + from;
        QCOMPARE(diagram.pressedAt(press), grip);
    } else {
        QCOMPARE(diagram.pressedAt(press), diagram.item(item));
    }
    QList<QPointF> steps;
    for (const QPointF &offset : qAsConst(moves)) {
        steps << press + offset;
    }
    diagram.press(press);
    for (const QPointF &step : qAsConst(steps)) {
        diagram.move(step);
    }
    // Every route follows the drag.
    const QStringList detached = diagram.disagreements().filter(QStringLiteral("detached"));
    QVERIFY2(detached.isEmpty(), qPrintable(detached.join(QLatin1String("; "))));
    diagram.release(steps.isEmpty() ? press : steps.last());
    QCOMPARE(diagram.stack.undoStack()->count(), commands);
    VERIFY_SHOWS_THE_MODEL(diagram);
    if (commands == 0) {
        QCOMPARE(diagram.storedCoordinates(), before);
        return;
    }
    const QStringList after = diagram.storedCoordinates();

    diagram.stack.undoStack()->undo();
    QCOMPARE(diagram.storedCoordinates(), before);
    VERIFY_SHOWS_THE_MODEL(diagram);
    diagram.stack.undoStack()->redo();
    QCOMPARE(diagram.storedCoordinates(), after);
    VERIFY_SHOWS_THE_MODEL(diagram);
}

void tst_GestureUndo::scripts_data()
{
    QTest::addColumn<Overrides>("overrides");
    QTest::addColumn<QList<Step>>("steps");

    const Step undo = simple(Step::Undo);
    const Step redo = simple(Step::Redo);
    const Step reload = simple(Step::Reload);
    // Controller moved 40 down by its body.
    const Step controllerDown = drag({ { 850, 300 }, { 850, 320 }, { 850, 340 } });

    QTest::newRow("end grip dropped on another interface of its box")
            << Overrides {}
            << QList<Step> { dragGrip(QStringLiteral("close"), 0, { { 420, 190 }, { 410, 152 } }), reload, undo, reload,
                   redo, reload };
    QTest::newRow("two interfaces loaded closer than they keep apart")
            << Overrides { { QStringLiteral("Controller.close"), { 600, 156 } } }
            << QList<Step> { reload, controllerDown, undo, redo };
    QTest::newRow("end grip dropped on the other end of its connection")
            << Overrides {}
            << QList<Step> { dragGrip(QStringLiteral("close"), -1, { { 500, 200 }, { 400, 220 } }), undo, redo,
                   reload };
    // A click on the box's grip, and at once a drag of the end grip beneath its fading grips.
    QTest::newRow("end grip pressed while the box's grips still fade out")
            << Overrides { { QStringLiteral("Sensor"), { 100, 100, 400, 320 } } }
            << QList<Step> { dragGrip(QStringLiteral("Sensor"), int(GripPoint::Right), {}, 0),
                   dragGrip(QStringLiteral("close"), 0, { { 410, 240 }, { 410, 260 } }),
                   simple(Step::Expect, QStringLiteral("Sensor"), { 100, 100, 400, 320 }), undo, redo };
    QTest::newRow("box moved with a top-level connection between its nested boxes")
            << Overrides {} << QList<Step> { controllerDown, reload, undo, redo };
    QTest::newRow("undo after a connection was added outside commands")
            << Overrides {}
            << QList<Step> { dragGrip(QStringLiteral("close"), 0, { { 410, 240 }, { 410, 260 } }),
                   addConnection(QStringLiteral("extra"), QStringLiteral("Sensor.close"), QStringLiteral("Logger"),
                           { 350, 450 }),
                   undo, redo, undo };
    QTest::newRow("undo after the far end of a connection in the step moved outside commands")
            << Overrides {}
            << QList<Step> { drag({ { 350, 520 }, { 370, 520 }, { 390, 520 } }),
                   simple(Step::SetCoordinates, QStringLiteral("Filter.sample"), { 180, 250 }), undo, redo };
    QTest::newRow("box moved outside commands, then another box by the mouse")
            << Overrides {}
            << QList<Step> { simple(Step::SetCoordinates, QStringLiteral("Logger"), { 300, 450, 500, 550 }),
                   controllerDown, undo, redo };
    QTest::newRow("box moved with a user's route inside it")
            << Overrides {}
            << QList<Step> { controllerDown,
                   simple(Step::Expect, QStringLiteral("relay"), { 750, 220, 760, 220, 760, 240, 790, 240 }), undo,
                   simple(Step::Expect, QStringLiteral("relay"), { 750, 180, 760, 180, 760, 200, 790, 200 }), redo };
    QTest::newRow("box moved with a connection from a nested box to the outside")
            << Overrides {} << QList<Step> { drag({ { 350, 520 }, { 370, 520 }, { 390, 520 } }), undo, redo };
    const Step extra = addConnection(
            QStringLiteral("extra"), QStringLiteral("Sensor.close"), QStringLiteral("Logger"), { 350, 450 });
    for (const int location :
            { int(GripPoint::Right), int(GripPoint::Left), int(GripPoint::TopRight), int(GripPoint::BottomLeft) }) {
        const bool right = location == GripPoint::Right || location == GripPoint::TopRight;
        Step squeeze = dragGrip(QStringLiteral("Logger"), location,
                { { right ? -70.0 : 70.0, location == GripPoint::TopRight ? 30.0 : 0.0 },
                        { right ? -150.0 : 150.0, location == GripPoint::TopRight ? 40.0 : 0.0 } },
                -1);
        squeeze.relative = true;
        QTest::newRow(qPrintable(QStringLiteral("resize squeezing interfaces together, grip %1").arg(location)))
                << Overrides {} << QList<Step> { extra, squeeze, undo, redo, reload, undo, reload, redo };
    }
    // A nested box stored closer to its parent's border than the margin, as a file may have it:
    // the boxes of that chain still move and resize, and are taken back only for a rule they kept.
    const Overrides tooClose { { QStringLiteral("Filter"), { 110, 110, 390, 290 } },
        { QStringLiteral("Filter.sample"), { 220, 290 } } };
    QTest::newRow("too close to its parent: the parent moves")
            << tooClose << QList<Step> { drag({ { 104, 200 }, { 124, 200 }, { 144, 200 } }), undo, redo, reload };
    QTest::newRow("too close to its parent: it moves")
            << tooClose << QList<Step> { drag({ { 200, 200 }, { 190, 200 }, { 180, 190 } }), undo, redo, reload };
    Step parentWider = dragGrip(QStringLiteral("Sensor"), int(GripPoint::Right), { { 20, 0 }, { 40, 0 } });
    parentWider.relative = true;
    QTest::newRow("too close to its parent: the parent grows") << tooClose << QList<Step> { parentWider, undo, redo };
    // Resized by a grip, smaller or by the edge kept apart from the parent's border.
    Step filterSmaller =
            dragGrip(QStringLiteral("Filter"), int(GripPoint::BottomRight), { { -20, -20 }, { -40, -40 } });
    filterSmaller.relative = true;
    Step filterLeftIn = dragGrip(QStringLiteral("Filter"), int(GripPoint::Left), { { 10, 0 }, { 20, 0 } });
    filterLeftIn.relative = true;
    QTest::newRow("too close to its parent: resized smaller")
            << tooClose << QList<Step> { filterSmaller, undo, redo, reload, undo };
    QTest::newRow("too close to its parent: resized by its left edge inwards")
            << tooClose << QList<Step> { filterLeftIn, undo, redo, reload };
    QTest::newRow("too close to its parent: dropped on a sibling, taken back")
            << tooClose
            << QList<Step> { drag({ { 104, 200 }, { 104, 300 }, { 104, 340 } }, 0),
                   simple(Step::Expect, QStringLiteral("Sensor"), { 100, 100, 400, 300 }) };

    // Undo and redo over boxes moved or resized outside commands since the step.
    const Step sampleAlong = drag({ { 220, 250 }, { 240, 250 }, { 260, 250 } });
    QTest::newRow("interface dragged along its box, box resized outside commands, undo")
            << Overrides {}
            << QList<Step> { sampleAlong,
                   simple(Step::SetCoordinates, QStringLiteral("Filter"), { 150, 150, 300, 210 }), undo, redo, reload };
    QTest::newRow("end grip dragged, undone, a box moved near its sibling outside commands, redo")
            << Overrides {}
            << QList<Step> { dragGrip(QStringLiteral("close"), 0, { { 410, 240 }, { 410, 260 } }), undo,
                   simple(Step::SetCoordinates, QStringLiteral("Logger"), { 100, 320, 400, 420 }), redo, undo, reload };
    QTest::newRow("nested interface dragged, parent moved outside commands, undo")
            << Overrides {}
            << QList<Step> { sampleAlong, simple(Step::SetCoordinates, QStringLiteral("Sensor"), { 140, 80, 440, 280 }),
                   undo, redo, reload };
    QTest::newRow("nested box dragged, parent moved outside commands, undo")
            << Overrides {}
            << QList<Step> { drag({ { 200, 200 }, { 210, 190 }, { 220, 180 } }),
                   simple(Step::SetCoordinates, QStringLiteral("Sensor"), { 140, 80, 440, 280 }), undo, redo, reload };
    // Undo and redo of a nested box's step after another editor moved its parent: the box takes
    // the step's place relative to the parent, beside its sibling as the step left it, with its
    // routes on its interfaces.
    const Step controllerRight = simple(Step::SetCoordinates, QStringLiteral("Controller"), { 640, 100, 940, 320 });
    const Step storeLeft = drag({ { 830, 220 }, { 825, 220 }, { 820, 220 } });
    Step parserWider = dragGrip(QStringLiteral("Parser"), int(GripPoint::Right), { { 5, 0 }, { 10, 0 } });
    parserWider.relative = true;
    QTest::newRow("nested box dragged towards its sibling, parent moved outside commands, undo")
            << Overrides {}
            << QList<Step> { storeLeft, controllerRight, undo,
                   simple(Step::Expect, QStringLiteral("Store"), { 830, 150, 910, 280 }), redo,
                   simple(Step::Expect, QStringLiteral("Store"), { 820, 150, 900, 280 }), reload };
    QTest::newRow("nested box dragged towards its sibling, undone, parent moved outside commands, redo")
            << Overrides {}
            << QList<Step> { storeLeft, undo, controllerRight, redo,
                   simple(Step::Expect, QStringLiteral("Store"), { 820, 150, 900, 280 }), undo,
                   simple(Step::Expect, QStringLiteral("Store"), { 830, 150, 910, 280 }), reload };
    QTest::newRow("nested box resized towards its sibling, parent moved outside commands, undo")
            << Overrides {}
            << QList<Step> { parserWider, controllerRight, undo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 690, 150, 790, 280 }), redo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 690, 150, 800, 280 }), reload };
    // A route between the nested boxes, held at the top level, goes along with them, its bends
    // as the user made them.
    const QList<int> bypassBent { 750, 250, 770, 250, 770, 300, 780, 300, 780, 250, 790, 250 };
    Step storeUp = drag({ { 830, 220 }, { 830, 215 }, { 830, 210 } });
    QTest::newRow("nested box dragged, parent moved down outside commands, undo")
            << Overrides { { QStringLiteral("bypass"), bypassBent } }
            << QList<Step> { storeUp,
                   simple(Step::SetCoordinates, QStringLiteral("Controller"), { 600, 110, 900, 330 }), undo,
                   simple(Step::Expect, QStringLiteral("Store"), { 790, 160, 870, 290 }),
                   simple(Step::Expect, QStringLiteral("bypass"),
                           { 750, 260, 770, 260, 770, 310, 780, 310, 780, 260, 790, 260 }),
                   redo, reload };
    Step storeNarrower = dragGrip(QStringLiteral("Store"), int(GripPoint::Left), { { 15, 0 }, { 30, 0 } });
    storeNarrower.relative = true;
    QTest::newRow("nested box narrowed, its sibling widened into its old place outside commands, undo")
            << Overrides { { QStringLiteral("Controller"), { 600, 100, 1000, 320 } } }
            << QList<Step> { storeNarrower,
                   simple(Step::SetCoordinates, QStringLiteral("Parser"), { 650, 150, 790, 280 }), undo,
                   simple(Step::Expect, QStringLiteral("Store"), { 812, 150, 892, 280 }), redo, reload };
    // A nested box left partly outside its parent by a change outside commands shows its stored
    // place; a drag of it taken back leaves it there, as stored, with its interfaces.
    const Step controllerShorter = simple(Step::SetCoordinates, QStringLiteral("Controller"), { 600, 100, 900, 240 });
    QTest::newRow("nested box out of its shrunk parent, dropped on a sibling, taken back")
            << Overrides {}
            << QList<Step> { controllerShorter, drag({ { 830, 200 }, { 780, 200 }, { 730, 200 } }, 0),
                   simple(Step::Expect, QStringLiteral("Store"), { 790, 150, 870, 280 }) };
    // Another editor moves the parent while a nested box's resize goes too far: the resize is
    // taken back, and the box stays where the parent's move took it.
    Step parserTaller = dragGrip(QStringLiteral("Parser"), int(GripPoint::Bottom), { { -15, 20 }, { -30, 40 } }, 0);
    parserTaller.relative = true;
    parserTaller = boxMovedMidway(parserTaller, QStringLiteral("Controller"), { 560, 110, 860, 330 });
    QTest::newRow("nested box resized too far while its parent is moved outside commands")
            << Overrides {}
            << QList<Step> { parserTaller, simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 290 }),
                   simple(Step::Expect, QStringLiteral("Parser.bypass"), { 710, 260 }), reload };
    // Another editor leaves a box lower than a box may be; a resize by a grip that would turn it
    // inside out keeps it where the user sees it, its interfaces on its border.
    Step loggerFlipped = dragGrip(QStringLiteral("Logger"), int(GripPoint::BottomLeft), { { 20, -10 }, { 40, -20 } });
    loggerFlipped.relative = true;
    loggerFlipped.commits = -1;
    QTest::newRow("box left too low outside commands, resized past its own top")
            << Overrides {}
            << QList<Step> { simple(Step::SetCoordinates, QStringLiteral("Logger"), { 100, 450, 350, 460 }),
                   loggerFlipped, undo, redo, reload };
    // Another editor moves the box being resized, with its nested box and that box's connection.
    Step sensorTaller = dragGrip(QStringLiteral("Sensor"), int(GripPoint::Top), { { 10, 5 }, { 20, 10 } });
    sensorTaller.relative = true;
    sensorTaller.commits = -1;
    sensorTaller = boxMovedMidway(sensorTaller, QStringLiteral("Sensor"), { 140, 70, 440, 260 });
    QTest::newRow("box moved outside commands while resized by its top grip")
            << Overrides {} << QList<Step> { sensorTaller, undo, redo, reload };
    // Another editor moves the box at the far end of a connection of the box being resized.
    Step filterLower = dragGrip(QStringLiteral("Filter"), int(GripPoint::Bottom), { { -10, -20 }, { -20, -40 } });
    filterLower.relative = true;
    filterLower.commits = -1;
    filterLower = boxMovedMidway(filterLower, QStringLiteral("Controller"), { 610, 100, 910, 320 });
    QTest::newRow("box resized while the far end's parent is moved outside commands, undo")
            << Overrides {}
            << QList<Step> { addConnection(QStringLiteral("added1"), QStringLiteral("Parser.bypass"),
                                     QStringLiteral("Filter"), { 210, 250 }),
                   filterLower, undo, redo, reload };
    // Another editor moves the box at one end while a grip of the connection is held: an end
    // grip carrying its interface over its own box, or a bend point. The route is not laid anew
    // under the held grip (which would take the grip away with the surplus points), and the
    // release commits.
    Step nearCarried = dragGrip(QStringLiteral("near"), -1, { { 747.405, 120 }, { 894.811, 90 } });
    Step nearBent = dragGrip(QStringLiteral("near"), 2, { { 10, -10 }, { 20, -20 } });
    nearBent.relative = true;
    for (const Step &grip : { nearCarried, nearBent }) {
        const Step step = boxMovedMidway(grip, QStringLiteral("Sensor"), { 60, 110, 400, 350 });
        QTest::addRow("%s grip of a connection held while the box at its start is moved outside commands",
                step.grip < 0 ? "end" : "bend point")
                << Overrides {} << QList<Step> { step, undo, redo, reload };
    }
    // A resize by a grip taken back while another editor moves a box beside (not across) a route
    // of the resized box, which the router would lay elsewhere now: nothing is written at the
    // release beside that editor's change and the routes it moved.
    Step controllerNarrower =
            dragGrip(QStringLiteral("Controller"), int(GripPoint::Right), { { -15, 15 }, { -30, 30 } }, 0);
    controllerNarrower.relative = true;
    Step controllerLower =
            dragGrip(QStringLiteral("Controller"), int(GripPoint::BottomRight), { { 5, -10 }, { 10, -20 } }, -1);
    controllerLower.relative = true;
    const Step toLogger = addConnection(
            QStringLiteral("added1"), QStringLiteral("Controller.close"), QStringLiteral("Logger"), { 200, 550 });
    for (const Step &step : { boxMovedMidway(controllerNarrower, QStringLiteral("Sensor"), { 100, 100, 430, 280 }),
                 boxMovedMidway(controllerLower, QStringLiteral("Sensor"), { 90, 110, 390, 310 }) }) {
        QTest::addRow("route beside a box moved outside commands, %s", qPrintable(step.toString()))
                << Overrides {} << QList<Step> { toLogger, step, undo, redo, reload };
    }
    // Another editor gives a route more points, or fewer, while a grip of it is held: an end
    // grip keeps the end it carries, and the release stores that interface on its box's border,
    // the route ending there; a bend grip keeps its bend while the route has one there, and its
    // drag ends, storing nothing, once the route has none.
    const QList<int> longer { 400, 150, 450, 150, 450, 80, 520, 80, 520, 40, 560, 40, 560, 150, 600, 150 };
    const QList<int> straight { 400, 150, 600, 150 };
    for (const int end : { 0, -1 }) {
        Step carried = dragGrip(QStringLiteral("near"), end, { { 0, 30 }, { 0, 60 }, { 0, 80 } });
        carried.relative = true;
        for (const QList<int> &route : { longer, straight }) {
            QTest::addRow("%s grip held while another editor gives its route %d points", end ? "end" : "start",
                    int(route.size() / 2))
                    << Overrides {}
                    << QList<Step> { boxMovedMidway(carried, QStringLiteral("near"), route),
                           simple(Step::Expect, end ? QStringLiteral("Controller.near") : QStringLiteral("Sensor.near"),
                                   end ? QList<int> { 600, 230 } : QList<int> { 400, 251 }),
                           undo, redo, reload };
        }
    }
    Step nearBend = dragGrip(QStringLiteral("near"), 2, { { 10, -10 }, { 20, -20 }, { 30, -30 } });
    nearBend.relative = true;
    QTest::newRow("bend grip held while another editor gives its route more points")
            << Overrides {}
            << QList<Step> { boxMovedMidway(nearBend, QStringLiteral("near"), longer), undo, redo, reload };
    nearBend.commits = 0;
    QTest::newRow("bend grip held while another editor makes its route straight")
            << Overrides {}
            << QList<Step> { boxMovedMidway(nearBend, QStringLiteral("near"), straight),
                   simple(Step::Expect, QStringLiteral("near"), straight), reload };
    // Another editor gives the box being dragged a new rectangle: the drag goes on from there,
    // and the interfaces stay on the new border.
    const Step filterUp = boxMovedMidway(
            drag({ { 220, 220 }, { 210, 200 }, { 200, 180 } }, -1), QStringLiteral("Filter"), { 170, 130, 320, 230 });
    QTest::newRow("box dragged while another editor gives it a new rectangle")
            << Overrides {} << QList<Step> { filterUp, undo, redo, reload };
    // Another editor moves the box being dragged so that two of its interfaces, left where the
    // old rectangle had them, land on one spot of the new border: the drag's command, its undo
    // and its redo keep them apart.
    const Step filterDown = boxMovedMidway(
            drag({ { 170, 200 }, { 200, 215 }, { 230, 230 } }, -1), QStringLiteral("Filter"), { 190, 190, 340, 290 });
    QTest::newRow("box dragged while another editor moves it onto two of its interfaces")
            << Overrides { { QStringLiteral("Sensor"), { 100, 100, 400, 320 } } }
            << QList<Step> { addConnection(QStringLiteral("added1"), QStringLiteral("Store.relay"),
                                     QStringLiteral("Filter"), { 200, 250 }),
                   filterDown, undo, redo, reload };
    // Another editor renames an interface while an end grip is held by another interface of its
    // far end's box: the rename reaches that far end too, which stays where the model has it,
    // whatever the grip passes over.
    for (const bool doubleClick : { false, true }) {
        Step nearStart = dragGrip(QStringLiteral("near"), 0, { { 392.349, 230 }, { 384.698, 310 } });
        nearStart.midway = QStringLiteral("rename");
        nearStart.other = QStringLiteral("Controller.close");
        nearStart.doubleClick = doubleClick;
        QTest::newRow(qPrintable(QStringLiteral("connected interface renamed while %1").arg(nearStart.toString())))
                << Overrides {} << QList<Step> { nearStart, undo, redo, reload };
    }
    // Another editor moves the parent during a nested box's drag or resize: undo puts the box
    // back where it stood relative to the parent, redo where the gesture left it.
    const Step parserDown = boxMovedMidway(
            drag({ { 700, 220 }, { 700, 225 }, { 700, 230 } }), QStringLiteral("Controller"), { 560, 110, 860, 330 });
    Step parserShorter = dragGrip(QStringLiteral("Parser"), int(GripPoint::Bottom), { { 0, -5 }, { 0, -10 } });
    parserShorter.relative = true;
    parserShorter = boxMovedMidway(parserShorter, QStringLiteral("Controller"), { 560, 110, 860, 330 });
    QTest::newRow("nested box dragged while its parent is moved outside commands, undo")
            << Overrides {}
            << QList<Step> { parserDown, simple(Step::Expect, QStringLiteral("Parser"), { 610, 170, 710, 300 }), undo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 290 }), redo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 610, 170, 710, 300 }), reload };
    QTest::newRow("nested box resized while its parent is moved outside commands, undo")
            << Overrides {}
            << QList<Step> { parserShorter, simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 280 }),
                   undo, simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 290 }), redo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 280 }), reload };
    // Another editor moves a nested box while its parent is dragged or resized, so that two of
    // its interfaces, one beside and one below its corner, fall onto that corner: undo and redo
    // keep them apart.
    const QList<Step> cornerInterfaces {
        addConnection(QStringLiteral("added1"), QStringLiteral("Sensor.near"), QStringLiteral("Parser"), { 650, 270 }),
        addConnection(QStringLiteral("added2"), QStringLiteral("Sensor.close"), QStringLiteral("Parser"), { 660, 280 })
    };
    Step controllerTaller = dragGrip(QStringLiteral("Controller"), int(GripPoint::Bottom), { { 0, 10 }, { 0, 20 } });
    controllerTaller.relative = true;
    for (const Step &gesture : { drag({ { 850, 300 }, { 850, 310 }, { 850, 320 } }), controllerTaller }) {
        QTest::addRow("nested box moved outside commands onto two interfaces while %s", qPrintable(gesture.toString()))
                << Overrides {}
                << (cornerInterfaces
                           + QList<Step> { boxMovedMidway(gesture, QStringLiteral("Parser"), { 660, 140, 760, 270 }),
                                   undo, redo, undo, reload, redo });
    }
    // An interface added outside commands after a resize, which undo brings onto the spot of one
    // of the step's own interfaces: the newcomer is placed anew, the step's own keeps where the
    // step has it.
    Step filterTaller = dragGrip(QStringLiteral("Filter"), int(GripPoint::BottomRight), { { 0, 10 }, { 0, 20 } });
    filterTaller.relative = true;
    for (const int x : { 150, 200 }) {
        QTest::addRow("interface added after a resize onto the step's own at undo, at x %d", x)
                << Overrides {}
                << QList<Step> { addConnection(QStringLiteral("added1"), QStringLiteral("Sensor.close"),
                                         QStringLiteral("Filter"), { 150, 250 }),
                       filterTaller,
                       addConnection(QStringLiteral("added2"), QStringLiteral("Parser.relay"), QStringLiteral("Filter"),
                               { x, 270 }),
                       undo, redo, undo, reload, redo };
    }
    // An end grip that ends where it was pressed (brought back, or the mouse taken by a popup
    // after a move within the grid) commits nothing, and the routes its interface took along
    // on the way show what the model holds again: here "near", a route of the user's own.
    Step cameBack = dragGrip(QStringLiteral("added1"), 0, { { 0, 30 }, { 0, 0 } }, 0);
    cameBack.relative = true;
    Step popupAtPress = dragGrip(QStringLiteral("added1"), 0, { { 2, 2 }, { 0, 40 } }, 0);
    popupAtPress.relative = true;
    popupAtPress.midway = QStringLiteral("ungrab");
    for (const Step &gesture : { cameBack, popupAtPress }) {
        QTest::addRow("%s", qPrintable(gesture.toString()))
                << Overrides {}
                << QList<Step> { addConnection(QStringLiteral("added1"), QStringLiteral("Sensor.near"),
                                         QStringLiteral("Logger"), { 300, 450 }),
                       gesture,
                       simple(Step::Expect, QStringLiteral("near"),
                               { 400, 150, 480, 150, 480, 60, 540, 60, 540, 150, 600, 150 }),
                       reload };
    }
    // A bend released within the snapping angle of both its neighbours' axes takes the corner
    // between them: the route stays orthogonal.
    const QList<int> nearRoute { 400, 150, 480, 150, 480, 60, 540, 60, 540, 150, 600, 150 };
    for (const QPointF &by : { QPointF(-10, 10), QPointF(-10, -10) }) {
        Step bent = dragGrip(QStringLiteral("near"), 2, { by / 2, by }, -1);
        bent.relative = true;
        QTest::addRow("bend released near both neighbours' axes, by %g,%g", by.x(), by.y())
                << Overrides {}
                << QList<Step> { bent, simple(Step::Expect, QStringLiteral("near"), nearRoute), undo, redo,
                       simple(Step::Expect, QStringLiteral("near"), nearRoute), reload };
    }
    QTest::newRow("connection to a nested interface loaded in one batch, in any order")
            << Overrides {}
            << QList<Step> { reload, simple(Step::ReloadConnectionsFirst),
                   simple(Step::Rename, QStringLiteral("Filter.sample"), {}, QStringLiteral("probe")) };
}

// Scripts of gestures, undo, redo and changes outside commands; every step leaves the scene
// showing what the model holds, every stored route on its interfaces.
void tst_GestureUndo::scripts()
{
    QFETCH(Overrides, overrides);
    QFETCH(QList<Step>, steps);

    Diagram diagram(overrides);
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    const QStringList loaded = diagram.disagreements();
    QVERIFY2(loaded.isEmpty(), qPrintable(QLatin1String("load: ") + loaded.join(QLatin1String("; "))));
    ScriptRunner runner(&diagram);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    for (int i = 0; i < steps.size(); ++i) {
        const QString failure = runner.run(steps.at(i));
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("step %1, %2").arg(i).arg(failure)));
        if (steps.at(i).isGesture() || steps.at(i).kind == Step::Undo) {
            diagram.picture(
                    QStringLiteral("%1 %2 %3").arg(row).arg(i).arg(steps.at(i).isGesture() ? "gesture" : "undo"));
        }
    }
}

void tst_GestureUndo::interruptedGestures_data()
{
    QTest::addColumn<QList<Step>>("before");
    QTest::addColumn<Step>("gesture");

    Step boxMove = drag({ { 850, 300 }, { 850, 320 }, { 850, 340 }, { 850, 360 } }, -1);
    Step endGrip = dragGrip(QStringLiteral("close"), 0, { { 410, 240 }, { 410, 260 }, { 410, 270 } }, -1);
    Step bend = dragGrip(QStringLiteral("near"), 2, { { 0, -10 }, { 0, -20 }, { 0, -30 } }, -1);
    bend.relative = true;
    Step resize = dragGrip(
            QStringLiteral("Controller"), int(GripPoint::BottomRight), { { 10, 10 }, { 20, 20 }, { 30, 30 } }, -1);
    resize.relative = true;
    Step nestedOut = drag({ { 200, 200 }, { 200, 260 }, { 200, 330 }, { 200, 380 } }, -1);
    const QList<QPair<QString, Step>> gestures { { "box move", boxMove }, { "end grip", endGrip },
        { "bend point", bend }, { "resize", resize }, { "nested box out", nestedOut } };
    for (const char *midway : { "", "wheel", "zoom", "focus", "ungrab", "grab", "right click", "middle click",
                 "right held", "menu key", "reload", "rename" }) {
        for (const auto &gesture : gestures) {
            Step step = gesture.second;
            step.midway = midway;
            step.other = QStringLiteral("Controller.close");
            QTest::newRow(qPrintable(gesture.first + QLatin1String(", ") + QLatin1String(*midway ? midway : "plain")))
                    << QList<Step> {} << step;
        }
    }
    // The dragged item, an end of the dragged connection, or a connection or interface the
    // dragged box carries, renamed.
    const Step parserMove = drag({ { 700, 220 }, { 680, 240 }, { 660, 260 }, { 640, 280 } }, -1);
    for (const QPair<Step, QString> &renamed : QList<QPair<Step, QString>> { { boxMove, QStringLiteral("Controller") },
                 { resize, QStringLiteral("Controller") }, { endGrip, QStringLiteral("Sensor.close") },
                 { bend, QStringLiteral("near") }, { nestedOut, QStringLiteral("Filter") },
                 { parserMove, QStringLiteral("bypass") }, { parserMove, QStringLiteral("Parser.bypass") },
                 { parserMove, QStringLiteral("Store.bypass") }, { boxMove, QStringLiteral("bypass") },
                 { boxMove, QStringLiteral("Parser.bypass") } }) {
        Step step = renamed.first;
        step.midway = QStringLiteral("rename");
        step.other = renamed.second;
        QTest::newRow(qPrintable(QStringLiteral("%1 renamed while %2").arg(renamed.second, step.toString())))
                << QList<Step> {} << step;
    }
    Step extraGrip = dragGrip(QStringLiteral("extra"), -1, { { 330, 470 }, { 320, 480 }, { 310, 490 } }, -1);
    Step loggerMove = drag({ { 150, 520 }, { 160, 520 }, { 170, 520 }, { 180, 520 } }, -1);
    Step sensorMove = drag({ { 350, 280 }, { 360, 280 }, { 370, 280 }, { 380, 280 } }, -1);
    // Its first grip carries an interface that another connection ends at, too.
    Step extraStartGrip = dragGrip(QStringLiteral("extra"), 0, { { 420, 240 }, { 430, 260 }, { 440, 280 } }, -1);
    for (Step step : { extraGrip, extraStartGrip, loggerMove, sensorMove }) {
        step.midway = QStringLiteral("remove");
        step.other = QStringLiteral("extra");
        QTest::addRow("remove while %s", qPrintable(step.toString())) << QList<Step> { addConnection(
                QStringLiteral("extra"), QStringLiteral("Sensor.close"), QStringLiteral("Logger"), { 350, 450 }) }
                                                                      << step;
    }
    // Ctrl+Z pressed while an end grip carries an interface off its box, released in empty space.
    Step carried = dragGrip(QStringLiteral("near"), -1, { { 0, 60 }, { -40, 150 }, { -80, 250 } }, -1);
    carried.relative = true;
    carried.midway = QStringLiteral("undo");
    QTest::newRow("end grip released in empty space, undo on the way, after a box move")
            << QList<Step> { drag({ { 350, 280 }, { 370, 270 }, { 390, 260 } }) } << carried;
    carried.doubleClick = true;
    QTest::newRow("end grip begun by a double click, released in empty space, undo on the way, after a box move")
            << QList<Step> { drag({ { 350, 280 }, { 370, 270 }, { 390, 260 } }) } << carried;
    // A popup or another widget takes the mouse mid-gesture; before any other click, another
    // editor moves the box that holds the far end of the dragged connection, or the dragged box's
    // neighbour.
    for (const char *taker : { "ungrab", "grab" }) {
        for (const auto &gesture : gestures) {
            Step step = gesture.second;
            step.midway = QLatin1String(taker);
            step.other = QStringLiteral("Controller");
            step.coordinates = { 620, 80, 920, 300 };
            QTest::newRow(qPrintable(gesture.first + QLatin1String(", mouse taken by ") + QLatin1String(taker)
                    + QLatin1String(", then a box moved outside commands")))
                    << QList<Step> {} << step;
        }
    }
    // Another editor puts a box too close to its sibling during a drag: it is placed anew,
    // near the diagram.
    for (const auto &gesture : gestures) {
        const Step step = boxMovedMidway(gesture.second, QStringLiteral("Logger"), { 100, 310, 400, 410 });
        QTest::newRow(qPrintable(gesture.first + QLatin1String(", a box put beside another outside commands")))
                << QList<Step> {} << step;
    }
    // Another editor moves the parent of the box being resized or moved: the nested boxes go
    // with it, outside commands, whatever becomes of the gesture.
    Step parserTaller = dragGrip(QStringLiteral("Parser"), int(GripPoint::Bottom), { { -15, 20 }, { -30, 40 } }, -1);
    parserTaller.relative = true;
    for (const Step &gesture : { parserTaller, parserMove }) {
        const Step step = boxMovedMidway(gesture, QStringLiteral("Controller"), { 560, 110, 860, 330 });
        QTest::newRow(qPrintable(QStringLiteral("parent moved outside commands while %1").arg(step.toString())))
                << QList<Step> {} << step;
    }
    // Another editor narrows a nested box while it or its parent is dragged: the routes it
    // left off its interfaces go into the gesture's command routed anew.
    for (const Step &gesture : { parserMove, boxMove }) {
        const Step step = boxMovedMidway(gesture, QStringLiteral("Parser"), { 650, 150, 710, 260 });
        QTest::newRow(qPrintable(QStringLiteral("box narrowed outside commands while %1").arg(step.toString())))
                << QList<Step> {} << step;
    }
    // Undo during a resize of the box whose interfaces the undone step laid out.
    Step sensorResize =
            dragGrip(QStringLiteral("Sensor"), int(GripPoint::BottomRight), { { 10, 15 }, { 20, 30 }, { 30, 40 } }, -1);
    sensorResize.relative = true;
    sensorResize.midway = QStringLiteral("undo");
    Step closeBend = dragGrip(QStringLiteral("close"), 2, { { 10, 20 }, { 20, 40 } });
    closeBend.relative = true;
    QTest::newRow("undo during a resize of the box the undone step laid out")
            << QList<Step> { dragGrip(QStringLiteral("near"), 0, { { 382, 230 }, { 364, 310 } }), closeBend }
            << sensorResize;
    // The shortcut of undo or redo pressed during a gesture, after another gesture.
    const Step loggerRight = drag({ { 150, 520 }, { 170, 520 }, { 190, 520 } });
    for (const char *midway : { "undo", "redo" }) {
        for (const auto &gesture : gestures) {
            Step step = gesture.second;
            step.midway = QLatin1String(midway);
            QList<Step> before { loggerRight };
            if (step.midway == QLatin1String("redo")) {
                before << simple(Step::Undo);
            }
            QTest::newRow(qPrintable(gesture.first + QLatin1String(", ") + QLatin1String(midway))) << before << step;
            step.doubleClick = true;
            QTest::newRow(
                    qPrintable(gesture.first + QLatin1String(" begun by a double click, ") + QLatin1String(midway)))
                    << before << step;
        }
    }
}

// Gestures that something else breaks into after their first move: the wheel, the focus, the
// mouse taken, the scene reloaded, a rename or a removal outside commands.
void tst_GestureUndo::interruptedGestures()
{
    QFETCH(QList<Step>, before);
    QFETCH(Step, gesture);

    Diagram diagram;
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    ScriptRunner runner(&diagram);
    QList<Step> steps = before;
    steps << gesture << simple(Step::Undo) << simple(Step::Redo) << simple(Step::Reload) << simple(Step::Undo)
          << simple(Step::Redo);
    const QString row = QString::fromLatin1(QTest::currentDataTag()).left(60);
    for (int i = 0; i < steps.size(); ++i) {
        const QString failure = runner.run(steps.at(i));
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("step %1, %2").arg(i).arg(failure)));
        if (i >= before.size() && i <= before.size() + 1) {
            diagram.picture(QStringLiteral("%1 %2 %3").arg(row).arg(i).arg(i == before.size() ? "gesture" : "undo"));
        }
    }
}

void tst_GestureUndo::randomGesturesUndoRedo_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("breakIns"); // things breaking into some gestures
    // Every input a user has: gestures begun by double clicks, other buttons, popups and grabs
    // breaking in, undo and redo by their shortcuts.
    QTest::addColumn<bool>("allInputs");
    // More seeds, off the suite: VELMORA_GESTURE_SEEDS=first:count, with break-ins when
    // VELMORA_GESTURE_BREAKINS=1, with every input when VELMORA_GESTURE_INPUTS=1.
    const QStringList range = qEnvironmentVariable("VELMORA_GESTURE_SEEDS").split(QLatin1Char(':'));
    if (range.size() == 2) {
        const bool allInputs = qEnvironmentVariableIntValue("VELMORA_GESTURE_INPUTS") != 0;
        const bool breakIns = allInputs || qEnvironmentVariableIntValue("VELMORA_GESTURE_BREAKINS") != 0;
        for (quint32 seed = range.at(0).toUInt(); seed < range.at(0).toUInt() + range.at(1).toUInt(); ++seed) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << breakIns << allInputs;
        }
        return;
    }
    for (quint32 seed : { 7u, 42u, 107u, 156u, 199u, 1234u }) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << false << false;
    }
    // Seeds whose break-ins once threw a box 9,800 units away, left detached routes or took
    // the held grip of a connection away, one that reaches a layout the router's search finds
    // no way through, one whose moved box takes a route round it, two whose resize taken back
    // wrote a route the router laid on the way, one whose grip pulls a nested box flat, and one
    // whose outside change moved the interfaces of a box at a far end.
    for (quint32 seed : { 50u, 215u, 1137u, 2060u, 2072u, 2120u, 2265u, 2685u, 5287u, 5453u, 7713u, 30855u }) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1 with break-ins").arg(seed))) << seed << true << false;
    }
    for (quint32 seed : { 3u, 64u, 311u, 4096u, 201292u }) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1 with every input").arg(seed))) << seed << true << true;
    }
}

namespace {

// A random box move, resize, end-grip drag or bend-point drag; a step of no kind when the
// chosen item offers nothing to press.
Step randomGesture(Diagram &diagram, QRandomGenerator &random)
{
    const auto offset = [&random](int reach) {
        return QPointF(10 * random.bounded(-reach, reach + 1), 10 * random.bounded(-reach, reach + 1));
    };
    const QStringList boxes = diagram.boxNames();
    const QStringList lines = diagram.lineNames();
    Step none = simple(Step::Expect);
    switch (random.bounded(4)) {
    case 0: { // move a box by its body
        TestRect *box = diagram.box(boxes.at(random.bounded(boxes.size())));
        const QRectF rect = box->sceneBoundingRect();
        QList<QPointF> free;
        for (qreal x = rect.left() + 10; x < rect.right() - 5; x += 10) {
            for (qreal y = rect.top() + 10; y < rect.bottom() - 5; y += 10) {
                if (diagram.pressedAt(QPointF(x, y)) == box) {
                    free << QPointF(x, y);
                }
            }
        }
        if (free.isEmpty()) {
            return none;
        }
        const QPointF press = free.at(random.bounded(free.size()));
        const QPointF to = press + offset(6);
        return drag({ press, (press + to) / 2, to }, -1);
    }
    case 1: { // resize a box by one of its grips
        const int location = QList<int> { GripPoint::Top, GripPoint::Left, GripPoint::Bottom, GripPoint::Right,
            GripPoint::TopLeft, GripPoint::BottomLeft, GripPoint::TopRight, GripPoint::BottomRight }
                                     .at(random.bounded(8));
        const QPointF to = offset(5);
        Step step = dragGrip(boxes.at(random.bounded(boxes.size())), location, { to / 2, to }, -1);
        step.relative = true;
        return step;
    }
    case 2: { // drag the first or last point of a connection past its box's border
        const QString name = lines.at(random.bounded(lines.size()));
        TestConnection *line = diagram.line(name);
        if (!line->isVisible()) {
            return none;
        }
        const bool first = random.bounded(2) == 0;
        auto *endPoint = static_cast<TestEndPoint *>(first ? line->startItem() : line->endItem());
        const QRectF border = endPoint->targetItem()->sceneBoundingRect();
        const qreal along = random.bounded(1.0);
        QPointF to;
        switch (random.bounded(4)) {
        case 0:
            to = QPointF(border.left() - 10, border.top() + along * border.height());
            break;
        case 1:
            to = QPointF(border.right() + 10, border.top() + along * border.height());
            break;
        case 2:
            to = QPointF(border.left() + along * border.width(), border.top() - 10);
            break;
        default:
            to = QPointF(border.left() + along * border.width(), border.bottom() + 10);
            break;
        }
        return dragGrip(name, first ? 0 : -1, { (endPoint->scenePos() + to) / 2, to }, -1);
    }
    default: { // drag a bend point
        const QString name = lines.at(random.bounded(lines.size()));
        TestConnection *line = diagram.line(name);
        if (!line->isVisible() || line->points().size() < 3) {
            return none;
        }
        const QPointF to = offset(4);
        Step step = dragGrip(name, 1 + random.bounded(line->points().size() - 2), { to / 2, to }, -1);
        step.relative = true;
        return step;
    }
    }
}

// A rectangle near the named box's own that another editor may give it: mostly one within the
// rules (inside the parent, off the siblings, around the children), now and then one closer than
// the scene's margin; empty when the one drawn breaks even that.
QList<int> randomPlace(const Diagram &diagram, QRandomGenerator &random, const QString &name)
{
    QList<int> rect = diagram.byName(name)->coordinates();
    const int dx = 10 * random.bounded(-4, 5);
    const int dy = 10 * random.bounded(-4, 5);
    const bool resize = random.bounded(2);
    const bool close = random.bounded(4) == 0;
    rect[0] += resize ? 0 : dx;
    rect[1] += resize ? 0 : dy;
    rect[2] += dx;
    rect[3] += dy;
    return diagram.mayTake(name, topohelp::geom::rect(rect), close ? 8 : 22) ? rect : QList<int>();
}

// A random change outside commands: a reload, a rename, a connection added or removed, or a box
// moved or resized.
Step randomChange(Diagram &diagram, QRandomGenerator &random, int *added)
{
    const QStringList boxes = diagram.boxNames();
    switch (random.bounded(5)) {
    case 0:
        return simple(random.bounded(2) ? Step::Reload : Step::ReloadConnectionsFirst);
    case 1: {
        const QStringList names = boxes + diagram.interfaceNames();
        return simple(Step::Rename, names.at(random.bounded(names.size())), {},
                QStringLiteral("renamed%1").arg(random.bounded(1000)));
    }
    case 2: {
        const QStringList lines = diagram.lineNames().filter(QStringLiteral("added"));
        if (!lines.isEmpty()) {
            return simple(Step::RemoveConnection, lines.at(random.bounded(lines.size())));
        }
        Q_FALLTHROUGH();
    }
    case 3: { // a new interface somewhere on the border of another box, connected from an interface
        const QStringList interfaces = diagram.ownInterfaceNames();
        const QString from = interfaces.at(random.bounded(interfaces.size()));
        QStringList others = boxes;
        others.removeOne(from.section(QLatin1Char('.'), 0, 0));
        const QString function = others.at(random.bounded(others.size()));
        const QRectF rect = diagram.box(function)->sceneBoundingRect();
        const QList<QPointF> corners { rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft() };
        const int side = random.bounded(4);
        const QPointF at = corners.at(side) + (corners.at((side + 1) % 4) - corners.at(side)) * random.bounded(1.0);
        return addConnection(QStringLiteral("added%1").arg(++*added), from, function, topohelp::geom::coordinates(at));
    }
    default: { // another editor moves or resizes a box
        const QString name = boxes.at(random.bounded(boxes.size()));
        const QList<int> rect = randomPlace(diagram, random, name);
        return rect.isEmpty() ? simple(Step::Expect) : simple(Step::SetCoordinates, name, rect);
    }
    }
}

} // namespace

// Random box moves, resizes, end-grip drags and bend-point drags, some with Escape pressed on
// the way (which cancels nothing) or something else breaking in, each followed by its undo and
// its redo, mixed with changes outside commands (boxes moved and resized among them); after every
// step the scene shows what the model holds.
void tst_GestureUndo::randomGesturesUndoRedo()
{
    QFETCH(quint32, seed);
    QFETCH(bool, breakIns);
    QFETCH(bool, allInputs);
    constexpr int kGestures = 24;
    QRandomGenerator random(seed);
    // Apart, so that a seed draws its gestures as without them.
    QRandomGenerator breakInRandom(seed ^ 0x5bd1e995u);
    QRandomGenerator inputRandom(seed ^ 0x2545f491u);
    const bool withBreakIns = breakIns;
    Diagram diagram;
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    QCOMPARE(diagram.disagreements(), QStringList());
    QCOMPARE(diagram.misplacedBoxes(nullptr), QStringList());
    ScriptRunner runner(&diagram);
    runner.checkPlaces = true;
    int added = 0;
    int done = 0;
    const auto run = [&](const Step &step) {
        const QString failure = runner.run(step);
        return failure.isEmpty() ? QString()
                                 : QStringLiteral("seed %1, step %2: %3\n  model: %4")
                                           .arg(seed)
                                           .arg(done)
                                           .arg(failure, diagram.storedCoordinates().join(QLatin1String("; ")));
    };
    for (int i = 0; i < kGestures; ++i, ++done) {
        if (random.bounded(3) == 0) {
            const Step change = randomChange(diagram, random, &added);
            const QString failure = change.name.isEmpty() && change.kind == Step::Expect ? QString() : run(change);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        Step gesture = randomGesture(diagram, random);
        gesture.escape = random.bounded(5) == 0;
        gesture.doubleClick = allInputs && inputRandom.bounded(5) == 0;
        if (withBreakIns && breakInRandom.bounded(allInputs ? 3 : 5) == 0) {
            static const QStringList kinds { "wheel", "zoom", "focus", "ungrab", "reload", "rename", "undo", "redo",
                "remove", "move" };
            static const QStringList allKinds = kinds
                    + QStringList { "grab", "right click", "middle click", "right held", "menu key", "undo", "redo",
                          "ungrab" };
            const QStringList &drawn = allInputs ? allKinds : kinds;
            gesture.midway = drawn.at(breakInRandom.bounded(drawn.size()));
            const QStringList names = diagram.boxNames() + diagram.interfaceNames() + diagram.lineNames();
            gesture.other = names.at(breakInRandom.bounded(names.size()));
            const QStringList addedLines = diagram.lineNames().filter(QStringLiteral("added"));
            if (gesture.midway == QLatin1String("remove")) {
                if (addedLines.isEmpty()) {
                    gesture.midway = QStringLiteral("rename");
                } else {
                    gesture.other = addedLines.at(breakInRandom.bounded(addedLines.size()));
                }
            } else if (gesture.midway == QLatin1String("move")) {
                const QStringList boxes = diagram.boxNames();
                gesture.other = boxes.at(breakInRandom.bounded(boxes.size()));
                gesture.coordinates = randomPlace(diagram, breakInRandom, gesture.other);
                if (gesture.coordinates.isEmpty()) {
                    gesture.midway = QStringLiteral("wheel");
                }
            }
        }
        if (!gesture.isGesture()) {
            continue;
        }
        QString failure = run(gesture);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (!runner.committed()) {
            continue;
        }
        if (random.bounded(6) == 0) { // a connection to an interface the gesture may have moved
            const QStringList interfaces = diagram.ownInterfaceNames();
            const QString from = interfaces.at(random.bounded(interfaces.size()));
            QStringList others = diagram.boxNames();
            others.removeOne(from.section(QLatin1Char('.'), 0, 0));
            const QString function = others.at(random.bounded(others.size()));
            const QRectF rect = diagram.box(function)->sceneBoundingRect();
            failure = run(addConnection(QStringLiteral("added%1").arg(++added), from, function,
                    topohelp::geom::coordinates(QPointF(rect.left() + rect.width() / 3, rect.bottom()))));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        Step undo = simple(Step::Undo);
        Step redo = simple(Step::Redo);
        undo.keys = allInputs && inputRandom.bounded(2) == 0;
        redo.keys = allInputs && inputRandom.bounded(2) == 0;
        failure = run(undo);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        failure = run(redo);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    for (const QString &entry : runner.unplaceable()) {
        qInfo("seed %u: left as stored, no place keeps the rules: %s", seed, qPrintable(entry));
    }
}

void tst_GestureUndo::unsortedBatch_data()
{
    QTest::addColumn<QList<int>>("order"); // of the box, its interface and the connection

    QTest::newRow("parents first") << QList<int> { 0, 1, 2 };
    QTest::newRow("connection, interface, box") << QList<int> { 2, 1, 0 };
    QTest::newRow("interface before its box") << QList<int> { 1, 0, 2 };
}

// A batch handed to the model in any order is added parents first: the new box and its interface
// keep what they were given, the connection ends at the interface.
void tst_GestureUndo::unsortedBatch()
{
    QFETCH(QList<int>, order);

    Diagram diagram;
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    const QMap<QString, QList<int>> before = diagram.stored();
    diagram.addProbe(order);
    QCoreApplication::processEvents();
    VERIFY_SHOWS_THE_MODEL(diagram);
    QCOMPARE(diagram.byName(QStringLiteral("Probe"))->coordinates(), (QList<int> { 150, 475, 250, 525 }));
    QCOMPARE(diagram.byName(QStringLiteral("Probe.probe"))->coordinates(), (QList<int> { 150, 500 }));
    for (const QString &box : diagram.boxNames()) {
        QCOMPARE(diagram.byName(box)->coordinates(), before.value(box, diagram.byName(box)->coordinates()));
    }
}

QTEST_MAIN(tst_GestureUndo)

#include "tst_gestureundo.moc"
