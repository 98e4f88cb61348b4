#include "commands/commandsstackbase.h"
#include "geometry/geometry.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"
#include "scene/graphicsviewbase.h"
#include "scene/grippointshandler.h"
#include "testivitemmodel.h"
#include "testviewmouse.h"

#include <QGraphicsScene>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using shared::ui::GripPoint;
using shared::ui::VEInteractiveObject;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestRect;
using testsupport::setSnapping;

namespace {

/*
 * An interface view seen by a view through the item model, with a command stack:
 *
 *   Sensor (100, 100)-(400, 300), holding Filter (150, 150)-(300, 250)
 *   Controller (600, 100)-(900, 320), two interfaces close together on its left side
 *   Logger (100, 450)-(400, 550)
 *
 * "near" runs from Sensor to Controller along a route of the user's own, "close" is routed on
 * loading, and "sample" leaves the nested Filter for the Logger outside Sensor.
 */
class Diagram : public testsupport::ViewMouse
{
public:
    Diagram()
        : ViewMouse(&view)
        , items(&model, &stack)
        , view(items.scene())
    {
        ivm::IVFunction *sensor = function(QStringLiteral("Sensor"), { 100, 100, 400, 300 });
        ivm::IVFunction *filter = function(QStringLiteral("Filter"), { 150, 150, 300, 250 }, sensor);
        ivm::IVFunction *controller = function(QStringLiteral("Controller"), { 600, 100, 900, 320 });
        ivm::IVFunction *logger = function(QStringLiteral("Logger"), { 100, 450, 400, 550 });

        ivm::IVInterface *nearOut = iface(builder.ri(sensor, QStringLiteral("near")), { 400, 150 });
        ivm::IVInterface *closeOut = iface(builder.ri(sensor, QStringLiteral("close")), { 400, 220 });
        ivm::IVInterface *sampleOut = iface(builder.ri(filter, QStringLiteral("sample")), { 220, 250 });
        ivm::IVInterface *nearIn = iface(builder.pi(controller, QStringLiteral("near")), { 600, 150 });
        ivm::IVInterface *closeIn = iface(builder.pi(controller, QStringLiteral("close")), { 600, 170 });
        ivm::IVInterface *sampleIn = iface(builder.pi(logger, QStringLiteral("sample")), { 250, 450 });

        connection(QStringLiteral("near"), nearOut, nearIn)
                ->setCoordinates({ 400, 150, 480, 150, 480, 60, 540, 60, 540, 150, 600, 150 });
        connection(QStringLiteral("close"), closeOut, closeIn);
        // Given its interfaces, not their names, which are looked up among the top-level functions
        // only; added once the nested interface has its item.
        auto *sample = new ivm::IVConnection(sampleOut, sampleIn);
        m_named.insert(QStringLiteral("sample"), sample);
        sample->setCoordinates({ 220, 250, 220, 380, 250, 380, 250, 450 });

        builder.load(model);
        model.addObject(sample);
        builder.add(sample);
        view.resize(1040, 740);
        view.show();
    }

    VEInteractiveObject *item(const QString &name) const
    {
        return dynamic_cast<VEInteractiveObject *>(items.getItem(m_named.value(name)->id()));
    }
    TestRect *box(const QString &name) const { return static_cast<TestRect *>(item(name)); }
    TestConnection *line(const QString &name) const { return static_cast<TestConnection *>(item(name)); }
    QStringList boxNames() const { return { "Sensor", "Filter", "Controller", "Logger" }; }
    QStringList lineNames() const { return { "near", "close", "sample" }; }

    // Each object's title with what the model holds for it.
    QStringList storedCoordinates() const
    {
        QStringList all;
        for (ivm::IVObject *object : builder.objects()) {
            all.append(nameOf(object) + QLatin1String(": ") + text(object->coordinates()));
        }
        return all;
    }

    // Where the scene does not show what the model holds, or a route does not end at its
    // interfaces or leaves the axes; empty when all agree.
    QStringList disagreements(bool axisParallel = true) const
    {
        QStringList found;
        for (ivm::IVObject *object : builder.objects()) {
            auto *item = dynamic_cast<VEInteractiveObject *>(items.getItem(object->id()));
            const QList<int> stored = object->coordinates();
            const QString name = nameOf(object);
            if (!item) {
                found << QStringLiteral("%1: no item").arg(name);
            } else if (auto *connection = dynamic_cast<TestConnection *>(item)) {
                const QList<QPointF> shown = connection->graphicsPoints();
                if (topohelp::geom::coordinates(shown) != stored) {
                    found << QStringLiteral("%1: shown %2, stored %3").arg(name, text(shown), text(stored));
                }
                if (!connection->startItem() || !connection->endItem()) {
                    found << QStringLiteral("%1: not attached").arg(name);
                }
                if (shown.size() < 2 || !connection->startItem() || !connection->endItem()) {
                    continue;
                }
                if (roundedPoint(shown.first()) != roundedPoint(connection->startItem()->scenePos())
                        || roundedPoint(shown.last()) != roundedPoint(connection->endItem()->scenePos())) {
                    found << QStringLiteral("%1: route %2 detached from its interfaces").arg(name, text(shown));
                }
                // A connection that starts inside a box among its obstacles gets the router's
                // straight fallback.
                const bool routable =
                        !connection->sourceItem()->parentItem() && !connection->targetItem()->parentItem();
                for (int i = 1; axisParallel && routable && i < shown.size(); ++i) {
                    const QPointF step = roundedPoint(shown.at(i)) - roundedPoint(shown.at(i - 1));
                    if (step.x() != 0 && step.y() != 0) {
                        found << QStringLiteral("%1: slanted route %2").arg(name, text(shown));
                        break;
                    }
                }
            } else if (dynamic_cast<TestRect *>(item)) {
                const QList<int> shown = topohelp::geom::coordinates(item->sceneBoundingRect());
                if (shown != stored) {
                    found << QStringLiteral("%1: shown %2, stored %3").arg(name, text(shown), text(stored));
                }
            } else {
                const QList<int> shown = topohelp::geom::coordinates(item->scenePos());
                if (shown != stored) {
                    found << QStringLiteral("%1: shown %2, stored %3").arg(name, text(shown), text(stored));
                }
            }
        }
        return found;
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

    // The diagram item or grip that a press at the point reaches.
    QGraphicsItem *pressedAt(const QPointF &scenePos) const
    {
        const QList<QGraphicsItem *> under =
                items.scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, view.transform());
        for (QGraphicsItem *item : under) {
            for (QGraphicsItem *owner = item; owner; owner = owner->parentItem()) {
                if (owner->type() == GripPoint::Type
                        || qobject_cast<VEInteractiveObject *>(owner->toGraphicsObject())) {
                    return owner;
                }
            }
        }
        return nullptr;
    }

    ivtest::ViewBuilder builder;
    ivm::IVModel model { ivm::IVPropertyTemplateConfig::instance() };
    shared::cmd::CommandsStackBase stack;
    testsupport::IVItemModel items;
    shared::ui::GraphicsViewBase view;

private:
    // Functions by title, interfaces after their function, connections by the name given here.
    QString nameOf(const ivm::IVObject *object) const
    {
        if (object->type() == ivm::IVObject::Type::Connection) {
            return m_named.key(const_cast<ivm::IVObject *>(object)) + QLatin1String(" connection");
        }
        if (object->isInterface()) {
            return object->parentObject()->title() + QLatin1Char('.') + object->title();
        }
        return object->title();
    }
    ivm::IVFunction *function(const QString &name, const QList<int> &rect, ivm::IVFunction *parent = nullptr)
    {
        ivm::IVFunction *created = builder.function(name, parent);
        created->setCoordinates(rect);
        m_named.insert(name, created);
        return created;
    }
    static ivm::IVInterface *iface(ivm::IVInterface *created, const QList<int> &pos)
    {
        created->setCoordinates(pos);
        return created;
    }
    ivm::IVConnection *connection(const QString &name, ivm::IVInterface *from, ivm::IVInterface *to)
    {
        ivm::IVConnection *created = builder.connect(from, to);
        m_named.insert(name, created);
        return created;
    }
    static QPointF roundedPoint(const QPointF &point) { return QPointF(qRound(point.x()), qRound(point.y())); }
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

} // namespace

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
    void randomGesturesUndoRedo_data();
    void randomGesturesUndoRedo();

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

void tst_GestureUndo::randomGesturesUndoRedo_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : { 7u, 42u, 107u, 156u, 199u, 1234u }) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
}

// Random box moves, resizes, end-grip drags and bend-point drags, each followed by its undo and
// its redo; after every step the scene shows what the model holds.
void tst_GestureUndo::randomGesturesUndoRedo()
{
    QFETCH(quint32, seed);
    constexpr int kGestures = 24;
    QRandomGenerator random(seed);
    Diagram diagram;
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    QCOMPARE(diagram.disagreements(false), QStringList());

    const auto offset = [&random](int reach) {
        return QPointF(10 * random.bounded(-reach, reach + 1), 10 * random.bounded(-reach, reach + 1));
    };
    for (int step = 0; step < kGestures; ++step) {
        QString gesture;
        QPointF press;
        QPointF to;
        switch (random.bounded(4)) {
        case 0: { // move a box by its body
            const QString name = diagram.boxNames().at(random.bounded(diagram.boxNames().size()));
            TestRect *box = diagram.box(name);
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
                continue;
            }
            press = free.at(random.bounded(free.size()));
            to = press + offset(6);
            gesture = QStringLiteral("move %1").arg(name);
            break;
        }
        case 1: { // resize a box by one of its grips
            const QString name = diagram.boxNames().at(random.bounded(diagram.boxNames().size()));
            QVERIFY(diagram.showGrips(diagram.box(name)));
            const int location = QList<int> { GripPoint::Top, GripPoint::Left, GripPoint::Bottom, GripPoint::Right,
                GripPoint::TopLeft, GripPoint::BottomLeft, GripPoint::TopRight, GripPoint::BottomRight }
                                         .at(random.bounded(8));
            GripPoint *grip = gripOf(diagram.box(name), location, -1);
            press = grip ? pressPointOf(diagram, grip) : QPointF();
            to = press + offset(5);
            gesture = QStringLiteral("resize %1 at grip %2").arg(name).arg(location);
            break;
        }
        case 2: { // drag the first or last point of a connection along its box
            const QString name = diagram.lineNames().at(random.bounded(diagram.lineNames().size()));
            TestConnection *line = diagram.line(name);
            if (!line->isVisible()) {
                continue;
            }
            QVERIFY(diagram.showGrips(line));
            const bool first = random.bounded(2) == 0;
            GripPoint *grip = gripOf(line, -1, first ? 0 : -1);
            press = grip ? pressPointOf(diagram, grip) : QPointF();
            TestEndPoint *endPoint = static_cast<TestEndPoint *>(first ? line->startItem() : line->endItem());
            const QRectF border = endPoint->targetItem()->sceneBoundingRect();
            const qreal along = random.bounded(1.0);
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
            gesture = QStringLiteral("drag %1 end of %2").arg(first ? "first" : "last", name);
            break;
        }
        default: { // drag a bend point
            const QString name = diagram.lineNames().at(random.bounded(diagram.lineNames().size()));
            TestConnection *line = diagram.line(name);
            if (!line->isVisible() || line->points().size() < 3) {
                continue;
            }
            QVERIFY(diagram.showGrips(line));
            const int index = 1 + random.bounded(line->points().size() - 2);
            GripPoint *grip = gripOf(line, -1, index);
            press = grip ? pressPointOf(diagram, grip) : QPointF();
            to = press + offset(4);
            gesture = QStringLiteral("drag bend point %1 of %2").arg(index).arg(name);
            break;
        }
        }
        if (press.isNull()) {
            continue;
        }
        const QString where = QStringLiteral("seed %1, gesture %2: %3 from %4,%5 to %6,%7")
                                      .arg(seed)
                                      .arg(step)
                                      .arg(gesture)
                                      .arg(press.x())
                                      .arg(press.y())
                                      .arg(to.x())
                                      .arg(to.y());
        const QStringList before = diagram.storedCoordinates();
        const int count = diagram.stack.undoStack()->count();
        diagram.drag(press, { (press + to) / 2, to });
        diagram.items.scene()->clearSelection();
        QVERIFY2(diagram.disagreements(false).isEmpty(),
                qPrintable(where + QLatin1String(": ") + diagram.disagreements(false).join(QLatin1String("; "))));
        if (diagram.stack.undoStack()->count() == count) {
            QVERIFY2(diagram.storedCoordinates() == before, qPrintable(where + QLatin1String(": changed, no command")));
            continue;
        }
        const QStringList after = diagram.storedCoordinates();
        diagram.stack.undoStack()->undo();
        QVERIFY2(diagram.storedCoordinates() == before, qPrintable(where + QLatin1String(": undo")));
        QVERIFY2(diagram.disagreements(false).isEmpty(),
                qPrintable(where + QLatin1String(", undo: ") + diagram.disagreements(false).join(QLatin1String("; "))));
        diagram.stack.undoStack()->redo();
        QVERIFY2(diagram.storedCoordinates() == after, qPrintable(where + QLatin1String(": redo")));
        QVERIFY2(diagram.disagreements(false).isEmpty(),
                qPrintable(where + QLatin1String(", redo: ") + diagram.disagreements(false).join(QLatin1String("; "))));
    }
}

QTEST_MAIN(tst_GestureUndo)

#include "tst_gestureundo.moc"
