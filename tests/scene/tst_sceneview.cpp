/*
 * Checks that the scene shows exactly what the interface-view model stores, and that opening,
 * dragging or adding objects leaves a layout that keeps the placement rules. Tests build a model
 * with a ViewBuilder or read one from a file, load it into an IVItemModel whose scene a view
 * shows, let pending events run, then compare stored coordinates with the shown items. The helper
 * brokenRule() does the shared checking and names the first offending object. Two fixtures show
 * their view before the model is filled, while some tests load first and show afterwards, so both
 * orders are covered.
 */
#include "childprocess.h"
#include "commands/commandsstackbase.h"
#include "geometry/geometry.h"
#include "ivfiles/ivxmlreader.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivpropertytemplateconfig.h"
#include "ivtestsupport.h"
#include "ivviewbuilder.h"
#include "mouseevents.h"
#include "scene/graphicsviewbase.h"
#include "scene/veitemmodel.h"
#include "templating/ivxmlwriter.h"
#include "testivitemmodel.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QMap>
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

// A positive margin grows the rectangle on all four sides and a negative one shrinks it: 100,100
// to 400,300 with -22 becomes 122,122 to 378,278. When the rectangle is smaller than twice the
// margin, the shrunken one has its right edge left of its left edge.
QRectF grownBy(const QRectF &rect, qreal margin)
{
    return rect.adjusted(-margin, -margin, margin, margin);
}

// Exact comparison works here because the coordinates are whole numbers. For a box from 100,100 to
// 400,300 the point 400,200 is on the border, while 400,350 is not: it lies on the line of the
// right side but below its end. QRectF::right() is the true edge, not one less as with QRect.
bool onBorder(const QRectF &rect, const QPointF &point)
{
    const bool onVertical = (point.x() == rect.left() || point.x() == rect.right()) && point.y() >= rect.top()
            && point.y() <= rect.bottom();
    const bool onHorizontal = (point.y() == rect.top() || point.y() == rect.bottom()) && point.x() >= rect.left()
            && point.x() <= rect.right();
    return onVertical || onHorizontal;
}

// The first rule the shown view breaks, or nothing: scene as stored, interfaces on their box's
// border, routes ending at their interfaces, nested boxes 22 inside their parents, boxes 22
// from their siblings.
QString brokenRule(const QList<ivm::IVObject *> &objects, IVItemModel &items)
{
    const auto rectOf = [](const ivm::IVObject *object) { return topohelp::geom::rect(object->coordinates()); };
    for (ivm::IVObject *object : objects) {
        // dynamic_cast passes a null pointer through as null, so an object without an item and an
        // item of another class are both reported as not shown.
        auto *item = dynamic_cast<VEInteractiveObject *>(items.getItem(object->id()));
        const QString name = object->title();
        if (!item) {
            return name + QStringLiteral(": not shown");
        }
        const QList<int> stored = object->coordinates();
        if (auto *line = dynamic_cast<TestConnection *>(item)) {
            const QList<QPointF> points = topohelp::geom::polygon(stored);
            auto *connection = static_cast<ivm::IVConnection *>(object);
            // The points the line draws are compared, not the ones it merely holds, so a route
            // that is stored but not redrawn is caught.
            if (line->graphicsPoints() != points) {
                return name + QStringLiteral(": route shown differs from the stored one");
            }
            // The size is tested first because first() and last() need a non-empty list. A
            // connection that never got a route therefore fails here as well.
            if (points.size() < 2 || points.first() != topohelp::geom::pos(connection->sourceInterface()->coordinates())
                    || points.last() != topohelp::geom::pos(connection->targetInterface()->coordinates())) {
                return name + QStringLiteral(": route does not end at its interfaces");
            }
        } else if (auto *box = dynamic_cast<TestRect *>(item)) {
            const QRectF rect = rectOf(object);
            if (box->sceneBoundingRect() != rect) {
                return name + QStringLiteral(": box shown differs from the stored one");
            }
            // Corner by corner: QRectF::contains() turns the inside of a parent smaller than 44
            // the right way round, and finds boxes in it.
            const QRectF inner = object->parentObject() ? grownBy(rectOf(object->parentObject()), -22) : QRectF();
            // Touching the inner edge is allowed, so a distance of exactly 22 passes. A parent 40
            // wide at 0 gives an inner left of 22 and an inner right of 18, which no box can
            // satisfy, so such a parent must have grown.
            if (object->parentObject()
                    && (rect.left() < inner.left() || rect.top() < inner.top() || rect.right() > inner.right()
                            || rect.bottom() > inner.bottom())) {
                return name + QStringLiteral(": not 22 inside its parent");
            }
            // Two top-level boxes both have a null parent and so count as siblings. Comparing the
            // type keeps interfaces and connections of the same parent out. QRectF::intersects()
            // does not count touching edges, so boxes exactly 22 apart pass and boxes 21 apart
            // fail.
            for (ivm::IVObject *other : objects) {
                if (other != object && other->parentObject() == object->parentObject()
                        && other->type() == object->type() && grownBy(rect, 22).intersects(rectOf(other))) {
                    return name + QStringLiteral(": closer than 22 to ") + other->title();
                }
            }
        } else {
            // Whatever is neither a line nor a box is taken for an interface, whose position is a
            // single point. It must have a parent, since the border check below reads the parent's
            // rectangle.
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
    // The view is shown and exposed before the builder fills the model, so the objects arrive in a
    // scene that is already visible. Events are processed last, so work queued during loading is
    // done before a test reads coordinates.
    explicit ShownWhileOpening(ivtest::ViewBuilder &builder)
        : items(&model, &stack)
        , view(items.scene())
    {
        view.resize(1000, 500);
        view.show();
        // Kept as a flag for the test to verify: a failed QVERIFY only returns from the function
        // it stands in, so inside a constructor it would not stop the test.
        exposed = QTest::qWaitForWindowExposed(&view);
        builder.load(model);
        QCoreApplication::processEvents();
    }

    // The order of the members matters. The item model takes pointers to the model and the stack,
    // and the view takes the item model's scene, so each must be declared after what it uses;
    // destruction then runs the other way, view first.
    ivm::IVModel model { ivm::IVPropertyTemplateConfig::instance() };
    shared::cmd::CommandsStackBase stack;
    IVItemModel items;
    shared::ui::GraphicsViewBase view;
    bool exposed = false;
};

// A file read by the project's reader into a model whose scene a view shows while it opens.
struct OpenedFile {
    // Follows the same order as ShownWhileOpening: the view is exposed first, then the objects are
    // added, then events are processed. If reading fails the model stays empty and the read flag
    // stays false, so tests must check both flags before they look at anything else.
    explicit OpenedFile(const QString &path)
        : items(&model, &stack)
        , view(items.scene())
    {
        view.resize(1000, 500);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
        ivm::IVXMLReader reader;
        read = reader.readFile(path);
        if (read) {
            QList<ivm::IVObject *> objects = reader.parsedObjects();
            ivm::IVObject::sortObjectList(objects);
            model.addObjects(objects);
        }
        QCoreApplication::processEvents();
    }

    // Built from the model's own order on every call, so it reflects what the model holds now and
    // not what the reader returned.
    QList<ivm::IVObject *> objects() const
    {
        QList<ivm::IVObject *> all;
        for (const shared::Id &id : model.objectsOrder()) {
            all << model.getObject(id);
        }
        return all;
    }

    bool save(const QString &path) const
    {
        // A list of IVObject pointers does not convert to a list of VEObject pointers, so the
        // pointers are copied one by one.
        QList<shared::VEObject *> all;
        for (ivm::IVObject *object : objects()) {
            all << object;
        }
        // The layout embedded in the file, as the editor writes it.
        ivm::IVXMLWriter writer;
        return writer.exportObjectsSilently(
                all, path, nullptr, ivm::IVXMLWriter::templatePath(QStringLiteral("interfaceview.ui")));
    }

    // Each object's coordinates by its name (a connection by its ends').
    QMap<QString, QList<int>> coordinates() const
    {
        // Only the direct parent goes into a name, so a box N1_1 in Grid is Grid.N1_1 however deep
        // Grid lies. Objects that share a name share one entry, and the last one inserted wins;
        // files used with this map need distinct names for the boxes they check.
        QMap<QString, QList<int>> found;
        for (ivm::IVObject *object : objects()) {
            QString name = object->title();
            // Connections are handled before the parent case because a connection may have a
            // parent too. One from an interface of Sensor to an interface of Controller is filed
            // as "Sensor to Controller".
            if (auto *connection = qobject_cast<ivm::IVConnection *>(object)) {
                name = connection->sourceInterface()->function()->title() + QLatin1String(" to ")
                        + connection->targetInterface()->function()->title();
            } else if (object->parentObject()) {
                name = object->parentObject()->title() + QLatin1Char('.') + name;
            }
            found.insert(name, object->coordinates());
        }
        return found;
    }

    ivm::IVModel model { ivm::IVPropertyTemplateConfig::instance() };
    shared::cmd::CommandsStackBase stack;
    IVItemModel items;
    shared::ui::GraphicsViewBase view;
    bool exposed = false;
    bool read = false;
};

} // namespace

// Qt Test runs the private slots as tests, and initTestCase() once before them. A slot ending in
// _data fills the table for the test of the same name, which then runs once for each row and
// fetches the columns by name.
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
    void openedFilesKeepThePlacementRules_data();
    void openedFilesKeepThePlacementRules();
    void boxesAddedToAShownView_data();
    void boxesAddedToAShownView();

private:
    // A member and not a local of initTestCase(), because QTemporaryDir deletes its folder when it
    // is destroyed and the folder has to last through all the tests.
    QTemporaryDir m_home;
};

// The folder is checked before its path is used, and the home folder is switched before the
// definitions are loaded into it. The models in the tests take their property configuration from a
// shared instance, so this has to come before them.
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
    // The route leaves Sensor's right border at 400,200, bends at x 500 and enters Controller's
    // left border at 600,220, so its ends match the two interfaces exactly.
    connection->setCoordinates({ 400, 200, 500, 200, 500, 220, 600, 220 });

    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    // No command stack is given, since this test only loads and looks and has nothing to undo.
    IVItemModel items(&model, nullptr);
    builder.load(model);
    QVERIFY(connection->sourceInterface());

    for (ivm::IVObject *object : builder.objects()) {
        auto *item = dynamic_cast<VEInteractiveObject *>(items.getItem(object->id()));
        QVERIFY2(item, qPrintable(object->title()));
        QVERIFY2(item->isVisible(), qPrintable(object->title()));
        // The text is refreshed before the geometry is compared, so a box or interface that
        // changed its size or position while laying out its text would fail below.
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
            // Both lists are compared: the points the connection holds and the points its graphics
            // draw could differ from each other.
            QCOMPARE(line->points(), topohelp::geom::polygon(stored));
            QCOMPARE(line->graphicsPoints(), topohelp::geom::polygon(stored));
            break;
        }
        default:
            // The builder made only functions, interfaces and a connection, so an object of
            // another type means the loop is checking something it has no rule for.
            QFAIL("unexpected object");
        }
    }
    // The loop compares each item with its object and would still pass if loading had changed both
    // alike. The literal numbers show that the stored route itself was left alone.
    QCOMPARE(connection->coordinates(), (QList<int> { 400, 200, 500, 200, 500, 220, 600, 220 }));

    // The view renders it to a picture file (in a scratch folder: never the current one).
    shared::ui::GraphicsViewBase view(items.scene());
    view.resize(1000, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The centre is half the view's size, so an unzoomed view shows about 0 to 1000 across and 0
    // to 420 down, which takes in both top-level boxes with room around them.
    view.centerOn(500, 210);
    const QImage picture = view.grab().toImage();
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString path = scratch.filePath(QStringLiteral("interfaceview_scene.png"));
    QVERIFY(picture.save(path));
    // Reading the file back shows that a loadable picture was written. Only its size is compared,
    // because the pixels depend on fonts and style.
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

    // Compares items with the model as both stand at the time of the call, so the same check
    // serves before the drag and after the drag, the undo and the redo. A missing item fails both
    // casts and ends in the last branch, which tests for null before using it.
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

    // Mouse events are sent to the viewport in its own pixels, while the test thinks in scene
    // coordinates, so every point goes through this mapping.
    const auto at = [&view](const QPointF &scenePos) { return view.mapFromScene(scenePos); };
    // The press lands inside Controller, away from its borders and from the interface at 600,220,
    // so it takes hold of the box itself. The steps go 50 and then 30 down, 80 in all.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(QPointF(750, 150)));
    for (const QPointF &step : { QPointF(750, 200), QPointF(750, 230) }) {
        testsupport::moveWithLeftButton(view.viewport(), at(step));
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(QPointF(750, 230)));
    // Two mouse moves must leave a single undo step, so one undo takes back the whole drag. The
    // box goes from 100 to 180 at the top and from 320 to 400 at the bottom, with its size and
    // horizontal place unchanged.
    QCOMPARE(stack.undoStack()->count(), 1);
    QCOMPARE(controller->coordinates(), (QList<int> { 600, 180, 900, 400 }));
    QVERIFY(showsTheModel());

    stack.undoStack()->undo();
    QCOMPARE(controller->coordinates(), (QList<int> { 600, 100, 900, 320 }));
    // The route has to come back with the box: its end moved along with Controller's interface,
    // and the same single undo must restore all its points.
    QCOMPARE(connection->coordinates(), (QList<int> { 400, 200, 500, 200, 500, 220, 600, 220 }));
    QVERIFY(showsTheModel());
    stack.undoStack()->redo();
    QCOMPARE(controller->coordinates(), (QList<int> { 600, 180, 900, 400 }));
    QVERIFY(showsTheModel());
}

void tst_SceneView::openingKeepsNestedBoxesInside_data()
{
    // In the first row Controller's inside runs from 622 to 858 across. Store ends at 870, 12 too
    // far, so it moves from 790 to 778, which still leaves 28 to Cache's right side at 750.
    QTest::addColumn<QList<int>>("controller");
    QTest::addColumn<QList<int>>("store");
    QTest::addColumn<QList<int>>("expected");

    // Cache, Store's sibling, stands at 640,150,750,280 in every row.
    QTest::newRow("2 inside the margin beside a sibling: slid left, not thrown below") << QList<int> { 600, 100, 880,
        320 } << QList<int> { 790, 150, 870, 280 } << QList<int> { 778, 150, 858, 280 };
    // Store is 80 wide and overlaps Cache. The nearest free left edge is 750 + 22 = 772. Left of
    // Cache there is no room, and below it Store would end at 302 + 130 = 432, past the inner
    // bottom of 378.
    QTest::newRow("on the sibling: nearest place beside it") << QList<int> { 600, 100, 1000,
        400 } << QList<int> { 700, 160, 780, 290 } << QList<int> { 772, 160, 852, 290 };
    // The inner bottom is 400 - 22 = 378 and Store is 90 high, so its top rises from 300 to 288.
    // It is already 50 clear of Cache and keeps its horizontal place.
    QTest::newRow("below the parent's inner bottom: raised") << QList<int> { 600, 100, 1000,
        400 } << QList<int> { 800, 300, 880, 390 } << QList<int> { 800, 288, 880, 378 };
    // The inside is 176 high and Store 190, so it fits nowhere. It goes to 280 + 22 = 302, under
    // Cache, and left to 858 - 110 = 748. Its bottom at 492 makes the parent reach at least 514.
    QTest::newRow("no place: the parent grows down, the box goes below its sibling") << QList<int> { 600, 100, 880,
        320 } << QList<int> { 760, 120, 870, 310 } << QList<int> { 748, 302, 858, 492 };
    // The expected size of 200 by 80 is the default for a box. Beside Cache it takes 772 to 972,
    // within the inner right of 978, at the inner top of 122.
    QTest::newRow("no rectangle: nearest to the inner top-left at the default size")
            << QList<int> { 600, 100, 1000, 400 } << QList<int>() << QList<int> { 772, 122, 972, 202 };
    // The inside is 236 wide, so 200 does not fit beside Cache, and only 18 are left below it. The
    // box starts at the inner left of 622 and at 302, and the parent has to reach at least 404.
    QTest::newRow("no rectangle and no place: the parent grows down, the box goes below its sibling")
            << QList<int> { 600, 100, 880, 320 } << QList<int>() << QList<int> { 622, 302, 822, 382 };
}

void tst_SceneView::openingKeepsNestedBoxesInside()
{
    QFETCH(QList<int>, controller);
    QFETCH(QList<int>, store);
    QFETCH(QList<int>, expected);

    ivtest::ViewBuilder builder;
    ivm::IVFunction *outer = builder.function(QStringLiteral("Controller"));
    ivm::IVFunction *cache = builder.function(QStringLiteral("Cache"), outer);
    ivm::IVFunction *nested = builder.function(QStringLiteral("Store"), outer);
    ivm::IVInterface *read = builder.ri(cache, QStringLiteral("read"));
    ivm::IVInterface *serve = builder.pi(nested, QStringLiteral("serve"));
    // The connection is given no coordinates, so brokenRule() passes only if opening gives it a
    // route that ends at both interfaces.
    builder.connect(read, serve);
    outer->setCoordinates(controller);
    cache->setCoordinates({ 640, 150, 750, 280 });
    nested->setCoordinates(store);
    read->setCoordinates({ 750, 200 });
    // A box without a rectangle has no border to put an interface on, so serve then stays without
    // coordinates too. Otherwise it sits on Store's left border, 40 below the top: at 790,190 in
    // the first row.
    if (!store.isEmpty()) {
        serve->setCoordinates({ store.at(0), store.at(1) + 40 });
    }

    ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
    shared::cmd::CommandsStackBase stack;
    IVItemModel items(&model, &stack);
    // The model is loaded before the view exists, the opposite of ShownWhileOpening, so placement
    // must also come out right when the scene is first shown afterwards.
    builder.load(model);
    shared::ui::GraphicsViewBase view(items.scene());
    view.resize(1000, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    QCOMPARE(nested->coordinates(), expected);
    const QString broken = brokenRule(builder.objects(), items);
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
    // Both nested boxes lie wholly to the right of Parent's stored right side at 240, so moving
    // them by the parent's own shift would not be enough in itself to guarantee that they end
    // inside it.
    first->setCoordinates({ 330, 60, 390, 100 });
    second->setCoordinates({ 430, 60, 490, 100 });

    ShownWhileOpening opened(builder);
    QVERIFY(opened.exposed);

    // Stated apart from brokenRule() because it is the premise of the test: Parent overlapped Left
    // as stored and must have been moved off it.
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
    // First begins 40 inside Parent, Second ends 30 before its right side, and 70 lie between
    // them. Neither breaks a rule in Parent, so neither has a reason to move other than Parent's
    // own move.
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
    // Without a real shift, moved() would return its input and the comparisons below would pass
    // without showing that anything was carried along.
    QVERIFY(!shift.isNull());
    // Coordinates alternate x and y, so even positions take the horizontal shift and odd ones the
    // vertical. With a shift of 10,5 the pair 220,120 becomes 230,125. The same code serves
    // points, rectangles and routes.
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

    // The two boxes span 330 to 490, which is 160, and with 22 on each side need 204, just over
    // the default width of 200.
    QTest::newRow("side by side, wider than the default size")
            << QList<int> { 330, 60, 390, 100 } << QList<int> { 430, 60, 490, 100 };
    // Here they span 60 to 200 down, which is 140, and with the margins need 184 against a default
    // height of 80.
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
    // The interfaces sit on the facing sides, 20 below each box's top: in the first row at 390,80
    // and 430,80. The route is a straight line between them, so it has to follow if the boxes are
    // moved.
    out->setCoordinates({ first.at(2), first.at(1) + 20 });
    in->setCoordinates({ second.at(0), second.at(1) + 20 });
    route->setCoordinates({ first.at(2), first.at(1) + 20, second.at(0), second.at(1) + 20 });

    ShownWhileOpening opened(builder);
    QVERIFY(opened.exposed);

    const QRectF held = topohelp::geom::rect(parent->coordinates());
    // Parent was stored without a rectangle, so a valid one shows that opening worked it out and
    // wrote it to the model.
    QVERIFY(held.isValid());
    QVERIFY(!grownBy(held, 22).intersects(topohelp::geom::rect(left->coordinates())));
    const QRectF shownFirst = topohelp::geom::rect(one->coordinates());
    const QRectF shownSecond = topohelp::geom::rect(two->coordinates());
    // Only the distance between the boxes is fixed, not where they land: 100 across in the first
    // row and 100 down in the second. Both must therefore move by the same amount.
    QCOMPARE(shownSecond.topLeft() - shownFirst.topLeft(),
            topohelp::geom::rect(second).topLeft() - topohelp::geom::rect(first).topLeft());
    QCOMPARE(shownFirst.size(), topohelp::geom::rect(first).size());
    const QString broken = brokenRule(builder.objects(), opened.items);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

void tst_SceneView::openedFilesKeepThePlacementRules_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("kept"); // boxes shown and written as the file stores them
    QTest::addColumn<QStringList>("grownInPlace"); // boxes that grow with their top-left kept

    QTest::newRow("nested boxes without coordinates are spread, not stacked")
            << QStringLiteral("nested_without_coordinates.xml") << QStringList { "Store" } << QStringList();
    // With nothing kept, a row relies on the general rules and on the second opening changing
    // nothing.
    QTest::newRow("three levels without coordinates: each parent holds what it holds")
            << QStringLiteral("three_levels_without_coordinates.xml") << QStringList() << QStringList();
    QTest::newRow("boxes listed before stored ones leave those where they are")
            << QStringLiteral("listed_before_stored.xml") << QStringList { "B", "P", "P.D", "R", "R.C4" }
            << QStringList();
    QTest::newRow("boxes stored on each other are spread apart")
            << QStringLiteral("stored_ten_apart.xml") << QStringList { "Grid.N1_1", "Grid.N1_3", "Grid.N3_5" }
            << QStringList();
    QTest::newRow("a nested box larger than its parent: the parent grows around it")
            << QStringLiteral("nested_larger_than_parent.xml") << QStringList { "Right" } << QStringList();
    // P and P.K may change their right and bottom sides but not their top-left corner, so they
    // belong in the second list and would fail in the first.
    QTest::newRow("a kept box grown past its parent's inside stays, its parent grows")
            << QStringLiteral("grown_kept_box.xml") << QStringList { "Right" } << QStringList { "P", "P.K" };
    QTest::newRow("a parent smaller than twice the margin holding a box stored on it")
            << QStringLiteral("parent_smaller_than_margins.xml") << QStringList { "Right" } << QStringList { "P" };
    QTest::newRow("a parent without coordinates holding a box stored far away")
            << QStringLiteral("far_apart_in_bare_parent.xml") << QStringList { "Right" } << QStringList();
    QTest::newRow("interfaces without coordinates on boxes stored outside their parents")
            << QStringLiteral("interface_moves_on_reopen.xml") << QStringList() << QStringList();
}

// Opened through the reader, written, and opened again: every box inside its parent, apart from
// its siblings, interfaces on their box's border, routes ending at them, the boxes that keep the
// rules where the file stores them, and the second opening changes nothing.
void tst_SceneView::openedFilesKeepThePlacementRules()
{
    QFETCH(QString, file);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, grownInPlace);

    // QFINDTESTDATA gives an empty string when it finds no file, so the next check reports that
    // instead of a failed read.
    const QString path = QFINDTESTDATA(QStringLiteral("data/") + file);
    QVERIFY(!path.isEmpty());
    QMap<QString, QList<int>> stored;
    {
        // This model has no item model or view, so the coordinates copied from it are those in the
        // file, before any placement. The block ends its life before the file is opened for
        // showing.
        ivm::IVModel model(ivm::IVPropertyTemplateConfig::instance());
        ivm::IVXMLReader reader;
        QVERIFY(reader.readFile(path));
        QList<ivm::IVObject *> objects = reader.parsedObjects();
        ivm::IVObject::sortObjectList(objects);
        model.addObjects(objects);
        for (ivm::IVObject *object : objects) {
            // Boxes get the same names as in OpenedFile::coordinates(), so that the two maps can
            // be compared. Connections are named differently there, which does no harm as the
            // lists name only boxes.
            const QString name = object->parentObject()
                    ? object->parentObject()->title() + QLatin1Char('.') + object->title()
                    : object->title();
            stored.insert(name, object->coordinates());
        }
    }

    OpenedFile opened(path);
    QVERIFY(opened.read && opened.exposed);
    QString broken = brokenRule(opened.objects(), opened.items);
    QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("opened: ") + broken));
    const QMap<QString, QList<int>> shown = opened.coordinates();
    for (const QString &name : qAsConst(kept)) {
        // Looked up first because value() returns an empty list for an unknown name: a misspelt
        // one would be missing from both maps and compare equal.
        QVERIFY2(shown.contains(name), qPrintable(name));
        QCOMPARE(shown.value(name), stored.value(name));
    }
    for (const QString &name : qAsConst(grownInPlace)) {
        QVERIFY2(shown.contains(name), qPrintable(name));
        // The first two numbers are the left and top. Right and bottom are left out because the
        // box is expected to grow.
        QCOMPARE(shown.value(name).mid(0, 2), stored.value(name).mid(0, 2));
    }

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // Written to a scratch folder under the same file name, so the test data stays as it is.
    const QString written = scratch.filePath(file);
    QVERIFY(opened.save(written));

    OpenedFile again(written);
    QVERIFY(again.read && again.exposed);
    broken = brokenRule(again.objects(), again.items);
    QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("opened again: ") + broken));
    const QMap<QString, QList<int>> reopened = again.coordinates();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        // An object missing after the second opening yields an empty list and is reported as moved
        // too. Comparing one by one lets the message name the object.
        QVERIFY2(reopened.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" moved")));
    }
    // The loop visits only what the first opening showed. Comparing the keys, which QMap returns
    // sorted, also catches objects that appear only after the second opening.
    QCOMPARE(reopened.keys(), shown.keys());
}

void tst_SceneView::boxesAddedToAShownView_data()
{
    QTest::addColumn<QString>("addition");
    QTest::addColumn<QList<int>>("expected"); // where the added box New goes

    // Filter ends at 300, so 322 + 200 passes Sensor's inner right of 378. Below Filter the box
    // starts at 250 + 22 = 272 and ends at 352, past the inner bottom of 278, so Sensor must reach
    // at least 374.
    QTest::newRow("another editor's box without coordinates in a full parent: the parent grows")
            << QStringLiteral("into Sensor") << QList<int> { 122, 272, 322, 352 };
    // The copy is 200 high and moves 222 up, so that its bottom is at 78, 22 above Controller's
    // top at 100. A place 222 below would be just as near; the row fixes the upper one.
    QTest::newRow("a copy pasted onto its origin: the nearest free place")
            << QStringLiteral("onto Controller") << QList<int> { 500, -122, 800, 78 };
    // No exact place is given, which the test takes as a sign to check only the general rules: New
    // must have grown a rectangle that holds Inner with its margins.
    QTest::newRow("a copy of a bare box holding a bare box: sized to hold it, placed apart")
            << QStringLiteral("bare pair") << QList<int>();
    QTest::newRow("a removed box brought back, as undo brings it: its own place")
            << QStringLiteral("Filter again") << QList<int> { 150, 150, 300, 250 };
}

// Boxes that come into a view already shown (another editor's, pasted, brought back by undo)
// are placed as opening places them: among the boxes that stand, which do not move, their
// parent grown where it has no room; the scene shows what the model holds.
void tst_SceneView::boxesAddedToAShownView()
{
    QFETCH(QString, addition);
    QFETCH(QList<int>, expected);

    ivtest::ViewBuilder builder;
    ivm::IVFunction *sensor = builder.function(QStringLiteral("Sensor"));
    ivm::IVFunction *filter = builder.function(QStringLiteral("Filter"), sensor);
    ivm::IVFunction *controller = builder.function(QStringLiteral("Controller"));
    ivm::IVInterface *measured = builder.ri(filter, QStringLiteral("measured"));
    ivm::IVInterface *input = builder.pi(controller, QStringLiteral("input"));
    ivm::IVConnection *connection = builder.connect(measured, input);
    sensor->setCoordinates({ 100, 100, 400, 300 });
    filter->setCoordinates({ 150, 150, 300, 250 });
    controller->setCoordinates({ 500, 100, 800, 300 });
    measured->setCoordinates({ 300, 200 });
    input->setCoordinates({ 500, 200 });
    connection->setCoordinates({ 300, 200, 500, 200 });
    ShownWhileOpening opened(builder);
    QVERIFY(opened.exposed);
    // Checked before anything is added, so that a later failure can only come from the addition.
    QString broken = brokenRule(builder.objects(), opened.items);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));

    QList<ivm::IVObject *> all = builder.objects();
    ivm::IVFunction *added = nullptr;
    if (addition == QLatin1String("Filter again")) {
        // Undo of a removal hands the same objects back.
        const QList<ivm::IVObject *> removed { filter, measured, connection };
        for (ivm::IVObject *object : removed) {
            opened.model.removeObject(object);
        }
        // The item must be gone after the removal; otherwise the checks below could pass on the
        // old one without anything having been brought back.
        QVERIFY(!opened.items.getItem(filter->id()));
        // The parent links are set again before the objects return to the model, because placing
        // and checking a nested box or an interface depends on its parent.
        sensor->addChild(filter);
        filter->addChild(measured);
        ivtest::loadSorted(opened.model, removed);
        added = filter;
    } else {
        // This builder ends with the branch, while its objects are still used through added and
        // all, so they have to outlive it.
        ivtest::ViewBuilder more;
        if (addition == QLatin1String("into Sensor")) {
            added = more.function(QStringLiteral("New"), sensor);
        } else if (addition == QLatin1String("onto Controller")) {
            added = more.function(QStringLiteral("New"));
            added->setCoordinates(controller->coordinates());
        } else {
            // Neither New nor Inner gets coordinates, so the outer box cannot be sized until the
            // inner one has a size.
            added = more.function(QStringLiteral("New"));
            more.function(QStringLiteral("Inner"), added);
        }
        ivtest::loadSorted(opened.model, more.objects());
        all += more.objects();
    }
    QCoreApplication::processEvents();

    if (!expected.isEmpty()) {
        QCOMPARE(added->coordinates(), expected);
    }
    // Filter and Controller must stand still in every row. Sensor is not compared, because it has
    // to grow when a box is added to it without room.
    QCOMPARE(filter->coordinates(), (QList<int> { 150, 150, 300, 250 }));
    QCOMPARE(controller->coordinates(), (QList<int> { 500, 100, 800, 300 }));
    broken = brokenRule(all, opened.items);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

// Creates the QApplication that the views need and runs the test class. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_SceneView)

#include "tst_sceneview.moc"
