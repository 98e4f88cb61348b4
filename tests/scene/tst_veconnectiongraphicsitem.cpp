/*
 * Checks how connection items on a scene get, keep and change their polylines: stored routes,
 * automatic routing, moved end points, detours around boxes, selection look and command data. Test
 * functions build their own Diagram of boxes, end points and connections, act on a connection, and
 * compare its points, its entity's coordinates or its layout counter. Expected routes are computed
 * independently by calling createConnectionPath with obstacles gathered in the test. The two
 * seeded tests repeat this on random layouts, where a seed fixes the sequence of drawn numbers.
 * The home folder and the colour scheme are shared by all tests and set up once in initTestCase.
 */
#include "childprocess.h"
#include "commands/commandsstackbase.h"
#include "geometry/connection.h"
#include "geometry/geometry.h"
#include "warningcatcher.h"
#include "scene/colormanager.h"
#include "scene/graphicsviewutils.h"
#include "scene/grippointshandler.h"
#include "testdiagram.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <algorithm>

using shared::ui::VEConnectionGraphicsItem;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestEntity;
using testsupport::TestRect;
using testsupport::TestScopes;

namespace {

using Diagram = testsupport::BoxDiagram;

// Whether an axis-parallel segment passes through the inside of the rectangle.
bool crossesInside(const QRectF &rect, const QPointF &a, const QPointF &b)
{
    // The inset of half a unit lets a segment run along the border: for a box from 0 to 100 the
    // inside ends at 99.5, so a vertical segment at x = 100 does not cross.
    const QRectF inside = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // A segment drawn leftwards or upwards gives a negative size, which normalized() turns round.
    // The span of an axis-parallel segment has zero width or height, and QRectF::intersects()
    // reports false for such rectangles, so the edges are compared by hand. For a slanted segment
    // this would test its bounding box instead.
    const QRectF span = QRectF(a, b).normalized();
    return span.left() < inside.right() && span.right() > inside.left() && span.top() < inside.bottom()
            && span.bottom() > inside.top();
}

// Passes when each pair of neighbouring points shares an x or a y. A list with fewer than two
// points has no segment and passes too, so callers have to check the size themselves.
bool axisParallel(const QList<QPointF> &points)
{
    for (int i = 1; i < points.size(); ++i) {
        if (!qFuzzyCompare(points.at(i).x(), points.at(i - 1).x())
                && !qFuzzyCompare(points.at(i).y(), points.at(i - 1).y())) {
            return false;
        }
    }
    return true;
}

// What a route is laid among when every box of the scene is looked at: the boxes sharing the
// connection's parent item in stacking order, those holding either end's box left out.
QList<QPointF> scannedRoute(const TestConnection *connection)
{
    const shared::ui::VERectGraphicsItem *startBox = connection->startItem()->targetItem();
    const shared::ui::VERectGraphicsItem *endBox = connection->endItem()->targetItem();
    QGraphicsItem *parent = connection->parentItem();
    // The scene's list also holds nested items. For a connection without a parent item, the
    // parentItem() comparison below then keeps top-level boxes only, because both sides are null.
    const QList<QGraphicsItem *> candidates =
            parent ? parent->childItems() : connection->scene()->items(Qt::DescendingOrder);
    topohelp::connection::ConnectionEnvInfo info;
    for (const QGraphicsItem *candidate : candidates) {
        // isAncestorOf() is false for the item itself, so the boxes at both ends stay in the
        // obstacle list; only boxes that enclose one of them are dropped. A holder left in would
        // wall in the route that starts inside it.
        if (candidate->parentItem() == parent && dynamic_cast<const TestRect *>(candidate)
                && !candidate->isAncestorOf(startBox) && !candidate->isAncestorOf(endBox)) {
            info.obstacles.append(candidate->sceneBoundingRect());
        }
    }
    info.startRect = startBox->sceneBoundingRect();
    // The flag tells an end point whether its own box encloses the other end, as for a connection
    // from a holder to a box nested in it.
    info.startPoint = connection->startItem()->connectionEndPoint(startBox->isAncestorOf(connection->endItem()));
    info.endRect = endBox->sceneBoundingRect();
    info.endPoint = connection->endItem()->connectionEndPoint(endBox->isAncestorOf(connection->startItem()));
    return topohelp::connection::createConnectionPath(info);
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here, with initTestCase() once
// before them. A slot ending in _data is not a test but supplies the rows for the slot of the same
// name without the suffix.
class tst_VEConnectionGraphicsItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void storedRouteKeptOnLoad();
    void routedWithoutStoredRoute();
    void equalPolylineChangesNothing();
    void transformToEndPoint();
    void twoPointPolylineOnlyMovesItsEnds();
    void onePointIsNotShown();
    void selectionPen();
    void overlappedSections();
    void sectionOverTwoSegments();
    void layoutPolicies();
    void replaceInterface();
    void unknownInterface();
    void shapeAndGrips();
    void commandParameters();
    void routesOnSeededLayouts_data();
    void routesOnSeededLayouts();
    void routesAmongMovedBoxesAsScanned_data();
    void routesAmongMovedBoxesAsScanned();

private:
    // Deletes the folder when the test object is destroyed, so it stays valid through all test
    // functions.
    QTemporaryDir m_home;
};

void tst_VEConnectionGraphicsItem::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the remaining test functions, so none of them
    // runs without a home folder or a colour scheme.
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
    QVERIFY(shared::ColorManager::instance()->setSourceFile(shared::ColorManager::defaultColorsResourceFile()));
}

// Loading adjusts only the ends of a stored route: (95, 50) becomes (100, 50) and (305, 55)
// becomes (300, 50), where the end points are. The inner points stay, even though the last segment
// is then slanted and the route crosses the middle box.
void tst_VEConnectionGraphicsItem::storedRouteKeptOnLoad()
{
    Diagram diagram;
    TestRect *left = diagram.box(QRectF(0, 0, 100, 100));
    diagram.box(QRectF(150, -50, 100, 200)); // the stored route runs through it
    TestRect *right = diagram.box(QRectF(300, 0, 100, 100));
    TestEndPoint *start = diagram.endPoint(left, QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(right, QPointF(300, 50));

    TestConnection *connection = diagram.connection(start, end, { { 95, 50 }, { 200, 50 }, { 200, 55 }, { 305, 55 } });
    QCOMPARE(connection->points(), (QList<QPointF> { { 100, 50 }, { 200, 50 }, { 200, 55 }, { 300, 50 } }));
    // The entity receives the adjusted route as a flat list of x, y pairs.
    QCOMPARE(connection->entity()->coordinates(), (QList<int> { 100, 50, 200, 50, 200, 55, 300, 50 }));
    // That write bypasses the undo stack: opening a diagram must not leave the user with something
    // to undo.
    QCOMPARE(diagram.stack.undoStack()->count(), 0);
    QVERIFY(connection->isVisible());
    QCOMPARE(connection->graphicsPoints(), connection->points());
    QCOMPARE(start->connectionItems().size(), 1);

    // A stored route that already fits is not written again.
    auto *entity = new TestEntity(TestScopes::None, &diagram.scene);
    entity->setCoordinates({ 100, 50, 200, 50, 200, 50, 300, 50 });
    // The spy is attached after setCoordinates(), so it counts only changes caused by creating and
    // loading the connection. The stored list holds (200, 50) twice, and this repetition must not
    // trigger a write either.
    QSignalSpy changed(entity, &shared::VEObject::attributeChanged);
    auto *same = new TestConnection(entity, start, end);
    diagram.scene.addItem(same);
    same->init();
    same->updateFromEntity();
    QCOMPARE(changed.count(), 0);
}

void tst_VEConnectionGraphicsItem::routedWithoutStoredRoute()
{
    Diagram diagram;
    TestRect *left = diagram.box(QRectF(0, 0, 100, 100));
    TestRect *middle = diagram.box(QRectF(170, -20, 60, 140));
    TestRect *right = diagram.box(QRectF(300, 0, 100, 100));
    TestEndPoint *start = diagram.endPoint(left, QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(right, QPointF(300, 50));
    TestConnection *connection = diagram.connection(start, end);

    // The same inputs are put together by hand and given to the path function directly, so the
    // item has to pass on exactly these rectangles, points and obstacles to match.
    topohelp::connection::ConnectionEnvInfo info;
    info.startRect = left->sceneBoundingRect();
    info.startPoint = QPointF(100, 50);
    info.endRect = right->sceneBoundingRect();
    info.endPoint = QPointF(300, 50);
    info.obstacles = shared::graphicsviewutils::siblingItemsRects(connection);
    // The three siblings are the middle box and both end boxes; the ends count as obstacles too.
    QCOMPARE(info.obstacles.size(), 3);
    const QList<QPointF> expected = topohelp::connection::createConnectionPath(info);
    // A straight pair from (100, 50) to (300, 50) would run through the middle box, which spans x
    // 170 to 230. More than two points shows that a real way round was found.
    QVERIFY(expected.size() > 2);
    QCOMPARE(connection->points(), expected);
    QCOMPARE(connection->entity()->coordinates(), topohelp::geom::coordinates(expected));
    QVERIFY(shared::ui::intersectedItems(connection).isEmpty());
    for (int i = 1; i < expected.size(); ++i) {
        QVERIFY(!crossesInside(middle->sceneBoundingRect(), expected.at(i - 1), expected.at(i)));
    }
}

void tst_VEConnectionGraphicsItem::equalPolylineChangesNothing()
{
    Diagram diagram;
    TestEndPoint *start = diagram.endPoint(diagram.box(QRectF(0, 0, 100, 100)), QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(diagram.box(QRectF(300, 0, 100, 100)), QPointF(300, 50));
    TestConnection *connection = diagram.connection(start, end, { { 100, 50 }, { 200, 50 }, { 200, 60 }, { 300, 50 } });
    const QList<QPointF> before = connection->points();
    const int layouts = connection->layouts;
    // Every value rounds to the integer already held: 199.6 to 200, 60.4 to 60 and 49.5001 to 50.
    // Such a polyline counts as equal, so the points must not take over the fractions and no
    // layout may run.
    connection->setPoints({ { 100.2, 50.3 }, { 199.6, 50 }, { 200, 60.4 }, { 300, 49.5001 } });
    QCOMPARE(connection->points(), before);
    QCOMPARE(connection->layouts, layouts);
}

void tst_VEConnectionGraphicsItem::transformToEndPoint()
{
    Diagram diagram;
    // The worked example moved by (100, 0): (0, 0) is no point in the model's encoding.
    TestRect *top = diagram.box(QRectF(50, -100, 200, 100));
    TestRect *bottom = diagram.box(QRectF(150, 100, 200, 100));
    TestEndPoint *start = diagram.endPoint(top, QPointF(100, 0));
    TestEndPoint *end = diagram.endPoint(bottom, QPointF(200, 100));
    TestConnection *connection = diagram.connection(start, end, { { 100, 0 }, { 150, 20 }, { 200, 100 } });
    QCOMPARE(connection->points(), (QList<QPointF> { { 100, 0 }, { 150, 20 }, { 200, 100 } }));

    // The start moves 50 to the right: x scales by 0.5 about the new origin, y stays.
    start->setPos(top->mapFromScene(QPointF(150, 0)));
    connection->transformToEndPoint(start);
    // The x extent from start to end shrinks from 100 to 50, hence the factor 0.5. The middle
    // point was 50 to the right of the old start, so it lands at 150 + 50 * 0.5 = 175.
    QCOMPARE(connection->points(), (QList<QPointF> { { 150, 0 }, { 175, 20 }, { 200, 100 } }));

    // Nothing moved: nothing changes.
    connection->transformToEndPoint(end);
    QCOMPARE(connection->points(), (QList<QPointF> { { 150, 0 }, { 175, 20 }, { 200, 100 } }));
}

// Both points lie at y = 50, so the old extent in y is zero and yields no scale factor. Without
// inner points none is needed: the moved end is replaced and the line may become slanted.
void tst_VEConnectionGraphicsItem::twoPointPolylineOnlyMovesItsEnds()
{
    Diagram diagram;
    TestRect *left = diagram.box(QRectF(0, 0, 100, 100));
    TestRect *right = diagram.box(QRectF(300, 0, 100, 100));
    TestEndPoint *start = diagram.endPoint(left, QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(right, QPointF(300, 50));
    TestConnection *connection = diagram.connection(start, end, { { 100, 50 }, { 300, 50 } });
    start->setPos(left->mapFromScene(QPointF(100, 70)));
    connection->transformToEndPoint(start);
    QCOMPARE(connection->points(), (QList<QPointF> { { 100, 70 }, { 300, 50 } }));
}

// A single stored point is kept as it is. It is neither completed with the other end nor replaced
// by a computed route; the item is hidden instead.
void tst_VEConnectionGraphicsItem::onePointIsNotShown()
{
    Diagram diagram;
    TestEndPoint *start = diagram.endPoint(diagram.box(QRectF(0, 0, 100, 100)), QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(diagram.box(QRectF(300, 0, 100, 100)), QPointF(300, 50));
    TestConnection *connection = diagram.connection(start, end, { { 100, 50 } });
    QCOMPARE(connection->points().size(), 1);
    QVERIFY(!connection->isVisible());
}

void tst_VEConnectionGraphicsItem::selectionPen()
{
    Diagram diagram;
    TestEndPoint *start = diagram.endPoint(diagram.box(QRectF(0, 0, 100, 100)), QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(diagram.box(QRectF(300, 0, 100, 100)), QPointF(300, 50));
    TestConnection *connection = diagram.connection(start, end);
    // Held by value, so it remains the unselected reference while the connection's own pen
    // changes.
    const QPen scheme = connection->colorHandler().pen();
    QCOMPARE(connection->pathPen().style(), Qt::SolidLine);
    QCOMPARE(connection->pathPen().color(), scheme.color());

    connection->setSelected(true);
    QCOMPARE(connection->pathPen().style(), Qt::DotLine);
    QCOMPARE(connection->pathPen().widthF(), scheme.widthF() * 1.5);
    // Reloading the colours while the item is selected must not reset its pen to the plain scheme
    // pen. Because the same file is loaded again, the width read earlier is still the right base
    // for the factor 1.5.
    QVERIFY(shared::ColorManager::instance()->setSourceFile(shared::ColorManager::defaultColorsResourceFile()));
    QCOMPARE(connection->pathPen().style(), Qt::DotLine);
    QCOMPARE(connection->pathPen().widthF(), scheme.widthF() * 1.5);

    connection->setSelected(false);
    QCOMPARE(connection->pathPen().style(), Qt::SolidLine);
    QCOMPARE(connection->pathPen().widthF(), scheme.widthF());
}

// The segment at y = 30 from (150, 30) to (550, 30) runs through the obstacle, which covers x 300
// to 400 and y 0 to 100. Only this section may be replaced.
void tst_VEConnectionGraphicsItem::overlappedSections()
{
    Diagram diagram;
    TestRect *left = diagram.box(QRectF(0, 0, 100, 100));
    TestRect *obstacle = diagram.box(QRectF(300, 0, 100, 100));
    TestRect *right = diagram.box(QRectF(600, 0, 100, 100));
    TestEndPoint *start = diagram.endPoint(left, QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(right, QPointF(600, 50));
    const QList<QPointF> route { { 100, 50 }, { 150, 50 }, { 150, 30 }, { 550, 30 }, { 550, 50 }, { 600, 50 } };
    TestConnection *connection = diagram.connection(start, end, route);
    QCOMPARE(connection->points(), route);
    // The boxes at both ends are touched by the route at their borders and are not reported.
    QCOMPARE(shared::ui::intersectedItems(connection), QList<QGraphicsItem *> { obstacle });

    // The detour replaces the crossing segment; the bends before and after it stay (the
    // section's own ends go into the straight runs of the detour).
    connection->updateOverlappedSections();
    const QList<QPointF> points = connection->points();
    QCOMPARE(points.mid(0, 2), route.mid(0, 2));
    QCOMPARE(points.mid(points.size() - 2), route.mid(4));
    // Four of the six points are certain to remain. Having more than four means that the detour
    // brought bends of its own.
    QVERIFY(points.size() > route.size() - 2);
    for (int i = 1; i < points.size(); ++i) {
        QVERIFY2(!crossesInside(obstacle->sceneBoundingRect(), points.at(i - 1), points.at(i)),
                qPrintable(QString::number(i)));
    }
    QVERIFY(shared::ui::intersectedItems(connection).isEmpty());
    // Only the scene changed.
    QCOMPARE(connection->entity()->coordinates(), topohelp::geom::coordinates(route));

    // Crossing nothing: only simplified.
    connection->setPoints({ { 100, 50 }, { 103, 50 }, { 103, 150 }, { 600, 150 }, { 600, 50 } });
    // The route passes below the boxes at y = 150. The bend at (103, 50) is only 3 units from the
    // start and is dropped, while the ends stay put; the first segment then slants slightly from
    // (100, 50) to (103, 150).
    connection->updateOverlappedSections();
    QCOMPARE(connection->points(), (QList<QPointF> { { 100, 50 }, { 103, 150 }, { 600, 150 }, { 600, 50 } }));
}

void tst_VEConnectionGraphicsItem::sectionOverTwoSegments()
{
    Diagram diagram;
    TestRect *left = diagram.box(QRectF(0, 0, 100, 100));
    TestRect *obstacle = diagram.box(QRectF(300, 0, 100, 100));
    TestRect *right = diagram.box(QRectF(550, 200, 100, 100));
    TestEndPoint *start = diagram.endPoint(left, QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(right, QPointF(550, 250));
    // Enters the obstacle on one segment, runs inside it on the next and leaves it on the third.
    const QList<QPointF> route { { 100, 50 }, { 120, 50 }, { 120, 40 }, { 350, 40 }, { 350, 60 }, { 450, 60 },
        { 450, 250 }, { 550, 250 } };
    TestConnection *connection = diagram.connection(start, end, route);

    connection->updateOverlappedSections();
    const QList<QPointF> points = connection->points();
    // The replaced section reaches from (120, 40), where the entering segment starts, to (450,
    // 60), where the leaving one ends. The two points before it and the two after it are outside
    // and must be untouched.
    QCOMPARE(points.mid(0, 2), route.mid(0, 2));
    QCOMPARE(points.mid(points.size() - 2), route.mid(6));
    // One detour from the entering segment's start to the leaving segment's end.
    QVERIFY(!points.contains(QPointF(350, 40)));
    // Both bends lie inside the obstacle. Handling the crossing segments one at a time would keep
    // such a bend as the end of a detour, and the route would still lead into the box.
    QVERIFY(!points.contains(QPointF(350, 60)));
    for (int i = 1; i < points.size(); ++i) {
        QVERIFY(!crossesInside(obstacle->sceneBoundingRect(), points.at(i - 1), points.at(i)));
    }
}

void tst_VEConnectionGraphicsItem::layoutPolicies()
{
    Diagram diagram;
    TestRect *left = diagram.box(QRectF(0, 0, 100, 100));
    diagram.box(QRectF(300, 0, 100, 100));
    TestRect *right = diagram.box(QRectF(600, 0, 100, 100));
    TestEndPoint *start = diagram.endPoint(left, QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(right, QPointF(600, 50));
    const QList<QPointF> crossing { { 100, 50 }, { 150, 50 }, { 150, 30 }, { 550, 30 }, { 550, 50 }, { 600, 50 } };
    TestConnection *connection = diagram.connection(start, end, crossing);

    // Default re-routes fully; no collision policy follows.
    const int layouts = connection->layouts;
    // The first policy says how the route follows the end point, the second what to do if the
    // result still crosses a box. Default already yields a route without crossings, so
    // PartialRebuild adds no second layout and the counter rises by one.
    connection->layoutConnection(start, VEConnectionGraphicsItem::Default, VEConnectionGraphicsItem::PartialRebuild);
    QCOMPARE(connection->layouts, layouts + 1);
    QVERIFY(shared::ui::intersectedItems(connection).isEmpty());

    // LastSegment follows the end point; Rebuild then re-routes what crosses a box.
    connection->setPoints(crossing);
    start->setPos(left->mapFromScene(QPointF(100, 60)));
    const int before = connection->layouts;
    // With Ignore the first point moves to (100, 60) and the crossing at y = 30 is left in place,
    // so no full layout is counted.
    connection->layoutConnection(start, VEConnectionGraphicsItem::LastSegment, VEConnectionGraphicsItem::Ignore);
    QCOMPARE(connection->points().first(), QPointF(100, 60));
    QCOMPARE(connection->layouts, before);
    connection->layoutConnection(start, VEConnectionGraphicsItem::LastSegment, VEConnectionGraphicsItem::Rebuild);
    QCOMPARE(connection->layouts, before + 1);
    QVERIFY(shared::ui::intersectedItems(connection).isEmpty());

    // The static walk skips nested connections unless asked.
    auto *nested = new TestConnection(nullptr, start, end, left);
    nested->init();
    // The nested connection has the same end points as the other one but is a child of left, the
    // start's own box. The last argument of the walk decides whether it is reached: its counter
    // stays with false and rises by one with true.
    const int nestedLayouts = nested->layouts;
    VEConnectionGraphicsItem::layoutInterfaceConnections(
            start, VEConnectionGraphicsItem::Default, VEConnectionGraphicsItem::Ignore, false);
    QCOMPARE(nested->layouts, nestedLayouts);
    VEConnectionGraphicsItem::layoutInterfaceConnections(
            start, VEConnectionGraphicsItem::Default, VEConnectionGraphicsItem::Ignore, true);
    QCOMPARE(nested->layouts, nestedLayouts + 1);
}

void tst_VEConnectionGraphicsItem::replaceInterface()
{
    Diagram diagram;
    TestRect *left = diagram.box(QRectF(0, 0, 100, 100));
    TestRect *right = diagram.box(QRectF(300, 0, 100, 100));
    TestEndPoint *start = diagram.endPoint(left, QPointF(100, 50));
    TestEndPoint *other = diagram.endPoint(left, QPointF(50, 100));
    TestEndPoint *end = diagram.endPoint(right, QPointF(300, 50));
    TestConnection *connection = diagram.connection(start, end);

    // Replacing an end moves the connection from the old end point's list to the new one's and
    // makes the first point follow to (50, 100). Both end points sit on the left box, so the
    // source item does not change.
    QVERIFY(connection->replaceInterface(start, other));
    QCOMPARE(connection->startItem(), other);
    QVERIFY(start->connectionItems().isEmpty());
    QCOMPARE(other->connectionItems().size(), 1);
    QCOMPARE(connection->points().first(), QPointF(50, 100));
    // The start was replaced above and is no longer an end of this connection, so the call is
    // refused with false.
    QVERIFY(!connection->replaceInterface(start, end));
    QCOMPARE(connection->sourceItem(), left);
    QCOMPARE(connection->targetItem(), right);
}

void tst_VEConnectionGraphicsItem::unknownInterface()
{
    Diagram diagram;
    TestRect *left = diagram.box(QRectF(0, 0, 100, 100));
    TestEndPoint *start = diagram.endPoint(left, QPointF(100, 50));
    TestEndPoint *stranger = diagram.endPoint(left, QPointF(50, 100));
    TestEndPoint *end = diagram.endPoint(diagram.box(QRectF(300, 0, 100, 100)), QPointF(300, 50));
    TestConnection *connection = diagram.connection(start, end, { { 100, 50 }, { 200, 50 }, { 200, 60 }, { 300, 50 } });
    const QList<QPointF> before = connection->points();
    // Created after the diagram is built, so it collects only what the calls below report.
    testsupport::WarningCatcher catcher;
    connection->updateEndPoint(stranger);
    stranger->setPos(left->mapFromScene(QPointF(30, 100)));
    // The stranger sits on the same box as the start, but being on the box is not enough: an end
    // point that is neither start nor end gives one warning per call and leaves the points alone,
    // even after it has moved.
    connection->transformToEndPoint(stranger);
    QCOMPARE(catcher.warnings(),
            QStringList(
                    { "Attempt to update from an unknown interface", "Attempt to update from an unknown interface" }));
    QCOMPARE(connection->points(), before);
}

void tst_VEConnectionGraphicsItem::shapeAndGrips()
{
    Diagram diagram;
    TestEndPoint *start = diagram.endPoint(diagram.box(QRectF(0, 0, 100, 100)), QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(diagram.box(QRectF(300, 0, 100, 100)), QPointF(300, 50));
    TestConnection *connection = diagram.connection(
            start, end, { { 100, 50 }, { 200, 50 }, { 200, 150 }, { 250, 150 }, { 250, 50 }, { 300, 50 } });
    // The shape is wider than the drawn line to make it easier to hit. At x = 150 the segment lies
    // at y = 50: a point 4.5 away still hits it, one 6 away does not.
    QVERIFY(connection->shape().contains(connection->mapFromScene(QPointF(150, 54.5))));
    QVERIFY(!connection->shape().contains(connection->mapFromScene(QPointF(150, 56))));

    connection->setSelected(true);
    // There is one grip for each point of the polyline, both ends included, in the same order.
    QCOMPARE(connection->gripPointsHandler()->gripPoints().size(), 6);
    QCOMPARE(connection->gripPointsHandler()->gripPoints().at(2)->scenePos(), QPointF(200, 150));
    // Changing the points while the item is selected must update the grips as well, in number and
    // in position.
    connection->setPoints({ { 100, 50 }, { 200, 50 }, { 200, 150 }, { 300, 150 }, { 300, 50 } });
    QCOMPARE(connection->gripPointsHandler()->gripPoints().size(), 5);
    QCOMPARE(connection->gripPointsHandler()->gripPoints().at(3)->scenePos(), QPointF(300, 150));
}

void tst_VEConnectionGraphicsItem::commandParameters()
{
    Diagram diagram;
    TestEndPoint *start = diagram.endPoint(diagram.box(QRectF(0, 0, 100, 100)), QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(diagram.box(QRectF(300, 0, 100, 100)), QPointF(300, 50));
    TestConnection *connection = diagram.connection(start, end);
    // The entries come in a fixed order: the connection with its whole polyline, then the start
    // and the end, each with its own single point.
    const auto params = connection->prepareChangeCoordinatesCommandParams();
    QCOMPARE(params.size(), 3);
    QVERIFY(params.at(0).first == connection->entity());
    QCOMPARE(params.at(0).second, connection->graphicsPoints());
    QVERIFY(params.at(1).first == start->entity());
    QCOMPARE(params.at(2).second, QList<QPointF> { QPointF(300, 50) });

    // If one participant has no entity, the whole list is empty rather than short of one entry, so
    // a caller never gets a command that changes only some of the three.
    auto *anonymous = new TestEndPoint(nullptr, end->parentItem());
    auto *withoutEntity = new TestConnection(new TestEntity(TestScopes::None, &diagram.scene), start, anonymous);
    diagram.scene.addItem(withoutEntity);
    QVERIFY(withoutEntity->prepareChangeCoordinatesCommandParams().isEmpty());
}

void tst_VEConnectionGraphicsItem::routesOnSeededLayouts_data()
{
    QTest::addColumn<quint32>("seed");
    // The seed is part of the row name, so a failing layout can be run again alone.
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

void tst_VEConnectionGraphicsItem::routesOnSeededLayouts()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Diagram diagram;

    // Boxes in the cells of a grid, each with room to spare around it.
    QList<TestRect *> boxes;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Widths range from 60 to 139 and heights from 40 to 99. A box ends before 220 in its
            // cell of 260 and before 160 in its cell of 200, which leaves at least 40 units
            // between neighbours. The bounds passed to bounded() stay positive: 220 - 139 = 81 and
            // 160 - 99 = 61.
            const qreal width = 60 + random.bounded(80);
            const qreal height = 40 + random.bounded(60);
            const qreal x = column * 260 + random.bounded(int(220 - width));
            const qreal y = row * 200 + random.bounded(int(160 - height));
            boxes.append(diagram.box(QRectF(x, y, width, height)));
        }
    }
    // Picks a side and a point on it at least 17 units from the corners. For a side 40 long,
    // bounded(6) gives offsets from 17 to 22; a side of 34 or less would leave no range to draw
    // from.
    const auto borderPoint = [&random](const QRectF &rect) {
        switch (random.bounded(4)) {
        case 0:
            return QPointF(rect.left(), rect.top() + 17 + random.bounded(int(rect.height() - 34)));
        case 1:
            return QPointF(rect.left() + 17 + random.bounded(int(rect.width() - 34)), rect.top());
        case 2:
            return QPointF(rect.right(), rect.top() + 17 + random.bounded(int(rect.height() - 34)));
        default:
            return QPointF(rect.left() + 17 + random.bounded(int(rect.width() - 34)), rect.bottom());
        }
    };

    int checked = 0;
    for (int i = 0; i < 8; ++i) {
        const int from = random.bounded(boxes.size());
        int to = random.bounded(boxes.size() - 1);
        // Draws a box different from the first without retrying: the number comes from a range one
        // shorter, and values from the first index upwards move up by one. With from = 3, a drawn
        // 3 becomes 4 and a drawn 2 stays 2.
        to += to >= from ? 1 : 0;
        TestEndPoint *start = diagram.endPoint(boxes.at(from), borderPoint(boxes.at(from)->sceneBoundingRect()));
        TestEndPoint *end = diagram.endPoint(boxes.at(to), borderPoint(boxes.at(to)->sceneBoundingRect()));
        TestConnection *connection = diagram.connection(start, end);
        const QList<QPointF> points = connection->points();
        if (points.size() <= 2) {
            continue; // the straight fallback pair
        }
        ++checked;
        QCOMPARE(points.first(), start->connectionEndPoint());
        QCOMPARE(points.last(), end->connectionEndPoint());
        QVERIFY2(axisParallel(points), qPrintable(QStringLiteral("connection %1").arg(i)));
        for (TestRect *box : qAsConst(boxes)) {
            if (box == boxes.at(from) || box == boxes.at(to)) {
                continue;
            }
            for (int p = 1; p < points.size(); ++p) {
                QVERIFY2(!crossesInside(box->sceneBoundingRect(), points.at(p - 1), points.at(p)),
                        qPrintable(QStringLiteral("connection %1 segment %2").arg(i).arg(p)));
            }
        }
    }
    // Layouts that gave only straight pairs are skipped above, so without this the test could pass
    // without having checked a single route.
    QVERIFY(checked > 0);
}

void tst_VEConnectionGraphicsItem::routesAmongMovedBoxesAsScanned_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 6; ++seed) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

// The scene keeps its boxes as routing obstacles between routes and follows each change to
// them; every route must still be the one laid among the boxes as they are at that moment:
// after top-level and nested boxes move, a box holding nested ones moves them all, a box is
// re-stacked, added or removed.
void tst_VEConnectionGraphicsItem::routesAmongMovedBoxesAsScanned()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Diagram diagram;

    // Enough top-level boxes for the search index to lay its grid; one of them holds two.
    QList<TestRect *> boxes;
    // Eight columns 240 apart and six rows 200 apart. With widths up to 139 and a height of 80,
    // the boxes start with wide gaps between them.
    for (int i = 0; i < 48; ++i) {
        boxes.append(diagram.box(QRectF((i % 8) * 240, (i / 8) * 200, 100 + random.bounded(40), 80)));
    }
    TestRect *holder = diagram.box(QRectF(-600, 0, 400, 300));
    TestRect *innerLeft = diagram.box(QRectF(-560, 60, 100, 120), holder);
    TestRect *innerRight = diagram.box(QRectF(-340, 120, 100, 120), holder);

    QList<TestConnection *> connections;
    for (int i = 0; i < 6; ++i) {
        TestRect *from = boxes.at(random.bounded(boxes.size()));
        TestRect *to = boxes.at(random.bounded(boxes.size()));
        // The same box may be drawn twice, so there can be fewer than six of these connections.
        if (from == to) {
            continue;
        }
        const QRectF a = from->sceneBoundingRect();
        const QRectF b = to->sceneBoundingRect();
        connections << diagram.connection(diagram.endPoint(from, QPointF(a.right(), a.top() + 30)),
                diagram.endPoint(to, QPointF(b.left(), b.top() + 40)));
    }
    // Leaves a nested box for the top level: its holder is no obstacle to it.
    connections << diagram.connection(
            diagram.endPoint(innerLeft, QPointF(-560, 100)), diagram.endPoint(boxes.first(), QPointF(0, 40)));
    // Held by the holder: routed among the boxes in it.
    auto *inside = new TestConnection(new TestEntity(TestScopes::None, &diagram.scene),
            diagram.endPoint(innerLeft, QPointF(-460, 150)), diagram.endPoint(innerRight, QPointF(-340, 150)), holder);
    // Assembled by hand because its parent item is the holder. Its entity has no coordinates, so
    // loading lays a first route.
    inside->setCommandsStack(&diagram.stack);
    inside->init();
    inside->updateFromEntity();
    connections << inside;

    // Lays each connection again, which uses the obstacles the scene keeps, and compares the
    // result with a route built from a fresh scan. A change the scene missed shows up here as soon
    // as it affects one of the routes.
    const auto checkAll = [&](const QString &step) {
        for (int i = 0; i < connections.size(); ++i) {
            TestConnection *connection = connections.at(i);
            connection->doLayout();
            QVERIFY2(connection->points() == scannedRoute(connection),
                    qPrintable(QStringLiteral("%1: connection %2").arg(step).arg(i)));
        }
    };
    checkAll(QStringLiteral("as built"));

    for (int step = 0; step < 40; ++step) {
        QString what;
        switch (random.bounded(6)) {
        case 0: {
            TestRect *box = boxes.at(random.bounded(boxes.size()));
            // Shifts by -40 to 40 across and -30 to 30 down.
            box->setRect(box->sceneBoundingRect().translated(random.bounded(81) - 40, random.bounded(61) - 30));
            what = QStringLiteral("top-level box moved");
            break;
        }
        case 1: {
            TestRect *box = boxes.at(random.bounded(boxes.size()));
            const QRectF r = box->sceneBoundingRect();
            box->setRect(QRectF(r.topLeft(), r.size() + QSizeF(random.bounded(31), random.bounded(31))));
            what = QStringLiteral("top-level box resized");
            break;
        }
        case 2:
            holder->setRect(holder->sceneBoundingRect().translated(random.bounded(41) - 20, random.bounded(41) - 20));
            what = QStringLiteral("holder moved with its boxes");
            break;
        case 3:
            innerRight->setRect(innerRight->sceneBoundingRect().translated(0, random.bounded(41) - 20));
            what = QStringLiteral("nested box moved");
            break;
        case 4: {
            TestRect *box = boxes.at(random.bounded(boxes.size()));
            // Nothing moves here, but the scan lists obstacles in stacking order, so the kept
            // obstacles have to follow a change of order as well.
            box->setSelected(!box->isSelected());
            what = QStringLiteral("box re-stacked by its selection");
            break;
        }
        default:
            // Starting from 48 boxes, removal stops at 40; from there on this branch adds one
            // instead, so plenty of top-level boxes remain.
            if (random.bounded(2) == 0 && boxes.size() > 40) {
                TestRect *gone = boxes.takeLast();
                const bool linked = std::any_of(connections.cbegin(), connections.cend(), [gone](TestConnection *c) {
                    return c->startItem()->targetItem() == gone || c->endItem()->targetItem() == gone;
                });
                if (linked) {
                    // A box with a connection must survive: deleting it would delete its child end
                    // points, which the connections in the list still use. It goes back to its old
                    // place at the end, and continue moves on to the next step without a check,
                    // since nothing has changed.
                    boxes.append(gone);
                    continue;
                }
                // Deleting a graphics item also takes it out of its scene, and the kept obstacles
                // must lose it too.
                delete gone;
                what = QStringLiteral("box removed");
            } else {
                // Placed from y = 1300 down, below the grid as built, whose last row ends at 1080.
                // Added boxes may overlap one another.
                boxes.append(diagram.box(QRectF(random.bounded(1800), 1300 + random.bounded(300), 90, 70)));
                what = QStringLiteral("box added");
            }
            break;
        }
        checkAll(QStringLiteral("step %1, %2").arg(step).arg(what));
        // A failed QVERIFY2 inside the lambda returns only from the lambda. Without this test the
        // loop would go on and report follow-up failures for the remaining steps.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

// Supplies main() with the application object that graphics items need. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_VEConnectionGraphicsItem)

#include "tst_veconnectiongraphicsitem.moc"
