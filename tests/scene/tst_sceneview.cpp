#include "childprocess.h"
#include "commands/commandsstackbase.h"
#include "geometry/geometry.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"
#include "mouseevents.h"
#include "scene/graphicsviewbase.h"
#include "scene/veitemmodel.h"
#include "testivitemmodel.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

using shared::ui::VEInteractiveObject;
using testsupport::IVItemModel;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestRect;

namespace {

QRectF grownBy(const QRectF &rect, qreal margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

bool onBorder(const QRectF &rect, const QPointF &point)
{
    const bool onVertical = (point.x() == rect.left() || point.x() == rect.right()) && point.y() >= rect.top()
            && point.y() <= rect.bottom();
    const bool onHorizontal = (point.y() == rect.top() || point.y() == rect.bottom()) && point.x() >= rect.left()
            && point.x() <= rect.right();
    return onVertical || onHorizontal;
}

// The first rule the shown view breaks, or nothing: scene as stored, interfaces on their box's
// border, routes ending at their interfaces, nested boxes 22 inside their parents and 22 from
// their siblings (save those named in stuck, for which no such place exists).
QString brokenRule(const QList<ivm::IVObject *> &objects, IVItemModel &items, const QStringList &stuck = {})
{
    const auto rectOf = [](const ivm::IVObject *object) { return topohelp::geom::rect(object->coordinates()); };
    for (ivm::IVObject *object : objects) {
        auto *item = dynamic_cast<VEInteractiveObject *>(items.getItem(object->id()));
        const QString name = object->title();
        if (!item) {
            return name + QStringLiteral(": not shown");
        }
        const QList<int> stored = object->coordinates();
        if (auto *line = dynamic_cast<TestConnection *>(item)) {
            const QList<QPointF> points = topohelp::geom::polygon(stored);
            auto *connection = static_cast<ivm::IVConnection *>(object);
            if (line->graphicsPoints() != points) {
                return name + QStringLiteral(": route shown differs from the stored one");
            }
            if (points.size() < 2 || points.first() != topohelp::geom::pos(connection->sourceInterface()->coordinates())
                    || points.last() != topohelp::geom::pos(connection->targetInterface()->coordinates())) {
                return name + QStringLiteral(": route does not end at its interfaces");
            }
        } else if (auto *box = dynamic_cast<TestRect *>(item)) {
            const QRectF rect = rectOf(object);
            if (box->sceneBoundingRect() != rect) {
                return name + QStringLiteral(": box shown differs from the stored one");
            }
            if (stuck.contains(name) || !object->parentObject()) {
                continue;
            }
            if (!grownBy(rectOf(object->parentObject()), -22).contains(rect)) {
                return name + QStringLiteral(": not 22 inside its parent");
            }
            for (ivm::IVObject *other : objects) {
                if (other != object && !stuck.contains(other->title())
                        && other->parentObject() == object->parentObject() && other->type() == object->type()
                        && grownBy(rect, 22).intersects(rectOf(other))) {
                    return name + QStringLiteral(": closer than 22 to ") + other->title();
                }
            }
        } else {
            if (item->scenePos() != topohelp::geom::pos(stored)) {
                return name + QStringLiteral(": interface shown differs from the stored one");
            }
            if (!onBorder(rectOf(object->parentObject()), item->scenePos())) {
                return name + QStringLiteral(": interface off its box's border");
            }
        }
    }
    return QString();
}

// The builder's view opened in a view shown while it opens, as an editor's view is.
struct ShownWhileOpening {
    explicit ShownWhileOpening(ivtest::ViewBuilder &builder)
        : items(&model, &stack)
        , view(items.scene())
    {
        view.resize(1000, 500);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
        builder.load(model);
        QCoreApplication::processEvents();
    }

    ivm::IVModel model { ivm::IVPropertyTemplateConfig::instance() };
    shared::cmd::CommandsStackBase stack;
    IVItemModel items;
    shared::ui::GraphicsViewBase view;
    bool exposed = false;
};

} // namespace

class tst_SceneView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void itemsShowWhatTheModelHolds();
    void undoOfADragShowsTheModel();
    void openingKeepsNestedBoxesInside_data();
    void openingKeepsNestedBoxesInside();
    void nestedBoxesFollowTheirReplacedParent();
    void openingCarriesWhatAMovedParentHolds();
    void parentWithoutRectangleHoldsItsNestedBoxes_data();
    void parentWithoutRectangleHoldsItsNestedBoxes();

private:
    QTemporaryDir m_home;
};

void tst_SceneView::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
    ivtest::loadDefinitions(m_home.filePath(QStringLiteral("custom_attributes.xml")));
}

void tst_SceneView::itemsShowWhatTheModelHolds()
{
    // A layout that needs no re-placing: boxes apart, nested boxes well inside, interfaces on
    // their borders, routes that end on their interfaces.
    ivtest::ViewBuilder builder;
    ivm::IVFunction *sensor = builder.function(QStringLiteral("Sensor"));
    ivm::IVFunction *filter = builder.function(QStringLiteral("Filter"), sensor);
    ivm::IVFunction *controller = builder.function(QStringLiteral("Controller"));
    ivm::IVInterface *measured = builder.ri(sensor, QStringLiteral("measured"));
    ivm::IVInterface *sample = builder.pi(filter, QStringLiteral("sample"));
    ivm::IVInterface *input = builder.pi(controller, QStringLiteral("measured"));
    ivm::IVConnection *connection = builder.connect(measured, input);

    sensor->setCoordinates({ 100, 100, 400, 300 });
    filter->setCoordinates({ 150, 150, 300, 250 });
    controller->setCoordinates({ 600, 100, 900, 320 });
    measured->setCoordinates({ 400, 200 });
    sample->setCoordinates({ 150, 200 });
    input->setCoordinates({ 600, 220 });
    connection->setCoordinates({ 400, 200, 500, 200, 500, 220, 600, 220 });

    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    IVItemModel items(&model, nullptr);
    builder.load(model);
    QVERIFY(connection->sourceInterface());

    for (ivm::IVObject *object : builder.objects()) {
        auto *item = dynamic_cast<VEInteractiveObject *>(items.getItem(object->id()));
        QVERIFY2(item, qPrintable(object->title()));
        QVERIFY2(item->isVisible(), qPrintable(object->title()));
        item->updateText();
        const QList<int> stored = object->coordinates();
        switch (object->type()) {
        case ivm::IVObject::Type::Function:
            QCOMPARE(item->sceneBoundingRect(), topohelp::geom::rect(stored));
            break;
        case ivm::IVObject::Type::RequiredInterface:
        case ivm::IVObject::Type::ProvidedInterface:
            QCOMPARE(item->scenePos(), topohelp::geom::pos(stored));
            break;
        case ivm::IVObject::Type::Connection: {
            auto *line = static_cast<TestConnection *>(item);
            QCOMPARE(line->points(), topohelp::geom::polygon(stored));
            QCOMPARE(line->graphicsPoints(), topohelp::geom::polygon(stored));
            break;
        }
        default:
            QFAIL("unexpected object");
        }
    }
    QCOMPARE(connection->coordinates(), (QList<int> { 400, 200, 500, 200, 500, 220, 600, 220 }));

    // The view renders it to a picture file (in a scratch folder: never the current one).
    shared::ui::GraphicsViewBase view(items.scene());
    view.resize(1000, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.centerOn(500, 210);
    const QImage picture = view.grab().toImage();
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("interfaceview_scene.png"));
    QVERIFY(picture.save(path));
    QCOMPARE(QImage(path).size(), picture.size());
}

void tst_SceneView::undoOfADragShowsTheModel()
{
    ivtest::ViewBuilder builder;
    ivm::IVFunction *sensor = builder.function(QStringLiteral("Sensor"));
    ivm::IVFunction *controller = builder.function(QStringLiteral("Controller"));
    ivm::IVInterface *measured = builder.ri(sensor, QStringLiteral("measured"));
    ivm::IVInterface *input = builder.pi(controller, QStringLiteral("measured"));
    ivm::IVConnection *connection = builder.connect(measured, input);
    sensor->setCoordinates({ 100, 100, 400, 300 });
    controller->setCoordinates({ 600, 100, 900, 320 });
    measured->setCoordinates({ 400, 200 });
    input->setCoordinates({ 600, 220 });
    connection->setCoordinates({ 400, 200, 500, 200, 500, 220, 600, 220 });

    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    shared::cmd::CommandsStackBase stack;
    IVItemModel items(&model, &stack);
    builder.load(model);
    shared::ui::GraphicsViewBase view(items.scene());
    view.resize(1000, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const auto showsTheModel = [&]() {
        for (ivm::IVObject *object : builder.objects()) {
            auto *item = dynamic_cast<VEInteractiveObject *>(items.getItem(object->id()));
            const QList<int> stored = object->coordinates();
            if (auto *line = dynamic_cast<TestConnection *>(item)) {
                if (line->graphicsPoints() != topohelp::geom::polygon(stored)) {
                    return false;
                }
            } else if (auto *box = dynamic_cast<TestRect *>(item)) {
                if (box->sceneBoundingRect() != topohelp::geom::rect(stored)) {
                    return false;
                }
            } else if (!item || item->scenePos() != topohelp::geom::pos(stored)) {
                return false;
            }
        }
        return true;
    };
    QVERIFY(showsTheModel());

    const auto at = [&view](const QPointF &scenePos) { return view.mapFromScene(scenePos); };
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(QPointF(750, 150)));
    for (const QPointF &step : { QPointF(750, 200), QPointF(750, 230) }) {
        testsupport::moveWithLeftButton(view.viewport(), at(step));
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(QPointF(750, 230)));
    QCOMPARE(stack.undoStack()->count(), 1);
    QCOMPARE(controller->coordinates(), (QList<int> { 600, 180, 900, 400 }));
    QVERIFY(showsTheModel());

    stack.undoStack()->undo();
    QCOMPARE(controller->coordinates(), (QList<int> { 600, 100, 900, 320 }));
    QCOMPARE(connection->coordinates(), (QList<int> { 400, 200, 500, 200, 500, 220, 600, 220 }));
    QVERIFY(showsTheModel());
    stack.undoStack()->redo();
    QCOMPARE(controller->coordinates(), (QList<int> { 600, 180, 900, 400 }));
    QVERIFY(showsTheModel());
}

void tst_SceneView::openingKeepsNestedBoxesInside_data()
{
    QTest::addColumn<QList<int>>("controller");
    QTest::addColumn<QList<int>>("store");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("stuck");

    // Cache, Store's sibling, stands at 640,150,750,280 in every row.
    QTest::newRow("2 inside the margin beside a sibling: slid left, not thrown below") << QList<int> { 600, 100, 880,
        320 } << QList<int> { 790, 150, 870, 280 } << QList<int> { 778, 150, 858, 280 } << false;
    QTest::newRow("on the sibling: nearest place beside it")
            << QList<int> { 600, 100, 1000, 400 } << QList<int> { 700, 160, 780, 290 }
            << QList<int> { 772, 160, 852, 290 } << false;
    QTest::newRow("below the parent's inner bottom: raised")
            << QList<int> { 600, 100, 1000, 400 } << QList<int> { 800, 300, 880, 390 }
            << QList<int> { 800, 288, 880, 378 } << false;
    QTest::newRow("no place: kept as stored") << QList<int> { 600, 100, 880, 320 } << QList<int> { 760, 120, 870, 310 }
                                              << QList<int> { 760, 120, 870, 310 } << true;
    QTest::newRow("no rectangle: nearest to the inner top-left at the default size")
            << QList<int> { 600, 100, 1000, 400 } << QList<int>() << QList<int> { 772, 122, 972, 202 } << false;
    QTest::newRow("no rectangle and no place: the inner top-left")
            << QList<int> { 600, 100, 880, 320 } << QList<int>() << QList<int> { 622, 122, 822, 202 } << true;
}

void tst_SceneView::openingKeepsNestedBoxesInside()
{
    QFETCH(QList<int>, controller);
    QFETCH(QList<int>, store);
    QFETCH(QList<int>, expected);
    QFETCH(bool, stuck);

    ivtest::ViewBuilder builder;
    ivm::IVFunction *outer = builder.function(QStringLiteral("Controller"));
    ivm::IVFunction *cache = builder.function(QStringLiteral("Cache"), outer);
    ivm::IVFunction *nested = builder.function(QStringLiteral("Store"), outer);
    ivm::IVInterface *read = builder.ri(cache, QStringLiteral("read"));
    ivm::IVInterface *serve = builder.pi(nested, QStringLiteral("serve"));
    builder.connect(read, serve);
    outer->setCoordinates(controller);
    cache->setCoordinates({ 640, 150, 750, 280 });
    nested->setCoordinates(store);
    read->setCoordinates({ 750, 200 });
    if (!store.isEmpty()) {
        serve->setCoordinates({ store.at(0), store.at(1) + 40 });
    }

    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    shared::cmd::CommandsStackBase stack;
    IVItemModel items(&model, &stack);
    builder.load(model);
    shared::ui::GraphicsViewBase view(items.scene());
    view.resize(1000, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    QCOMPARE(nested->coordinates(), expected);
    const QString broken =
            brokenRule(builder.objects(), items, stuck ? QStringList { nested->title() } : QStringList());
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

// A parent stored on its neighbour is placed anew on opening; its nested boxes, stored where
// the parent was meant to stand, end inside it where it lands, and are stored there.
void tst_SceneView::nestedBoxesFollowTheirReplacedParent()
{
    ivtest::ViewBuilder builder;
    ivm::IVFunction *left = builder.function(QStringLiteral("Left"));
    ivm::IVFunction *parent = builder.function(QStringLiteral("Parent"));
    ivm::IVFunction *first = builder.function(QStringLiteral("First"), parent);
    ivm::IVFunction *second = builder.function(QStringLiteral("Second"), parent);
    left->setCoordinates({ 0, 0, 200, 140 });
    parent->setCoordinates({ 40, 30, 240, 170 });
    first->setCoordinates({ 330, 60, 390, 100 });
    second->setCoordinates({ 430, 60, 490, 100 });

    ShownWhileOpening opened(builder);
    QVERIFY(opened.exposed);

    QVERIFY(!topohelp::geom::rect(parent->coordinates()).intersects(topohelp::geom::rect(left->coordinates())));
    const QString broken = brokenRule(builder.objects(), opened.items);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

// A parent stored on its neighbour is placed anew on opening; what it holds, stored inside it,
// keeps its place in it: nested boxes, their interfaces and the route between them move as it.
void tst_SceneView::openingCarriesWhatAMovedParentHolds()
{
    ivtest::ViewBuilder builder;
    ivm::IVFunction *left = builder.function(QStringLiteral("Left"));
    ivm::IVFunction *parent = builder.function(QStringLiteral("Parent"));
    ivm::IVFunction *first = builder.function(QStringLiteral("First"), parent);
    ivm::IVFunction *second = builder.function(QStringLiteral("Second"), parent);
    ivm::IVInterface *out = builder.ri(first, QStringLiteral("out"));
    ivm::IVInterface *in = builder.pi(second, QStringLiteral("in"));
    ivm::IVInterface *edge = builder.pi(parent, QStringLiteral("edge"));
    ivm::IVConnection *route = builder.connect(out, in, parent);
    left->setCoordinates({ 0, 0, 300, 200 });
    parent->setCoordinates({ 100, 50, 400, 250 });
    first->setCoordinates({ 140, 90, 220, 170 });
    second->setCoordinates({ 290, 90, 370, 170 });
    out->setCoordinates({ 220, 120 });
    in->setCoordinates({ 290, 140 });
    edge->setCoordinates({ 100, 150 });
    route->setCoordinates({ 220, 120, 250, 120, 250, 140, 290, 140 });

    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    shared::cmd::CommandsStackBase stack;
    IVItemModel items(&model, &stack);
    builder.load(model);
    shared::ui::GraphicsViewBase view(items.scene());
    view.resize(1000, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    const QRectF placed = topohelp::geom::rect(parent->coordinates());
    QVERIFY(!placed.intersects(topohelp::geom::rect(left->coordinates())));
    const QPoint shift = placed.topLeft().toPoint() - QPoint(100, 50);
    QVERIFY(!shift.isNull());
    const auto moved = [shift](const QList<int> &coordinates) {
        QList<int> result = coordinates;
        for (int i = 0; i < result.size(); ++i) {
            result[i] += i % 2 == 0 ? shift.x() : shift.y();
        }
        return result;
    };
    QCOMPARE(first->coordinates(), moved({ 140, 90, 220, 170 }));
    QCOMPARE(second->coordinates(), moved({ 290, 90, 370, 170 }));
    QCOMPARE(out->coordinates(), moved({ 220, 120 }));
    QCOMPARE(in->coordinates(), moved({ 290, 140 }));
    QCOMPARE(edge->coordinates(), moved({ 100, 150 }));
    QCOMPARE(route->coordinates(), moved({ 220, 120, 250, 120, 250, 140, 290, 140 }));
    const QString broken = brokenRule(builder.objects(), items);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

void tst_SceneView::parentWithoutRectangleHoldsItsNestedBoxes_data()
{
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");

    QTest::newRow("side by side, wider than the default size")
            << QList<int> { 330, 60, 390, 100 } << QList<int> { 430, 60, 490, 100 };
    QTest::newRow("one above the other, taller than the default size")
            << QList<int> { 330, 60, 390, 100 } << QList<int> { 330, 160, 390, 200 };
}

// A parent stored without a rectangle is placed anew on opening, its nested boxes stored with
// theirs: it takes the room they need, and they keep their places relative to each other.
void tst_SceneView::parentWithoutRectangleHoldsItsNestedBoxes()
{
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);

    ivtest::ViewBuilder builder;
    ivm::IVFunction *left = builder.function(QStringLiteral("Left"));
    ivm::IVFunction *parent = builder.function(QStringLiteral("Parent"));
    ivm::IVFunction *one = builder.function(QStringLiteral("First"), parent);
    ivm::IVFunction *two = builder.function(QStringLiteral("Second"), parent);
    ivm::IVInterface *out = builder.ri(one, QStringLiteral("out"));
    ivm::IVInterface *in = builder.pi(two, QStringLiteral("in"));
    ivm::IVConnection *route = builder.connect(out, in, parent);
    left->setCoordinates({ 0, 0, 200, 140 });
    one->setCoordinates(first);
    two->setCoordinates(second);
    out->setCoordinates({ first.at(2), first.at(1) + 20 });
    in->setCoordinates({ second.at(0), second.at(1) + 20 });
    route->setCoordinates({ first.at(2), first.at(1) + 20, second.at(0), second.at(1) + 20 });

    ShownWhileOpening opened(builder);
    QVERIFY(opened.exposed);

    const QRectF held = topohelp::geom::rect(parent->coordinates());
    QVERIFY(held.isValid());
    QVERIFY(!grownBy(held, 22).intersects(topohelp::geom::rect(left->coordinates())));
    const QRectF shownFirst = topohelp::geom::rect(one->coordinates());
    const QRectF shownSecond = topohelp::geom::rect(two->coordinates());
    QCOMPARE(shownSecond.topLeft() - shownFirst.topLeft(),
            topohelp::geom::rect(second).topLeft() - topohelp::geom::rect(first).topLeft());
    QCOMPARE(shownFirst.size(), topohelp::geom::rect(first).size());
    const QString broken = brokenRule(builder.objects(), opened.items);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

QTEST_MAIN(tst_SceneView)

#include "tst_sceneview.moc"
