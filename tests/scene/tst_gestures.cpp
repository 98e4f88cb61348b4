/*
 * Checks what mouse gestures on boxes, end points and connections do to the scene, to the stored
 * coordinates and to the undo stack. A test builds its own Desk, places items on it and drives
 * presses, moves and releases in scene coordinates. The tests expect the scene to follow the mouse
 * while the button is down, and the release to decide: either one command lands on the stack, or
 * the items go back and the stack stays as it was. A test that needs grips calls showGrips() first
 * and then reads their places. Snapping and the mouse-released flag outlive a Desk, so init() sets
 * both again before each run.
 */
#include "childprocess.h"
#include "commands/commandsstackbase.h"
#include "geometry/geometry.h"
#include "scene/graphicsviewbase.h"
#include "scene/grippointshandler.h"
#include "testdiagram.h"
#include "testviewmouse.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QtMath>

#include <cmath>

using shared::ui::GripPoint;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestRect;
using testsupport::setSnapping;

namespace {

// A scene seen whole by a view at zoom 100, with its own command stack.
class Desk : public testsupport::BoxDiagram, public testsupport::ViewMouse
{
public:
    // Bases are constructed before members, so ViewMouse gets the address of a view that does not
    // exist yet: its constructor may keep the pointer but not use it. The inherited scene is ready
    // by the time the view is built on it.
    Desk()
        : ViewMouse(&view)
        , view(&scene)
    {
        // The view is 40 pixels larger than the scene rectangle each way, which leaves room for
        // its frame, so the whole scene fits at scale 1 and a press near an edge still lands in
        // the viewport.
        scene.setSceneRect(0, 0, 1000, 700);
        view.resize(1040, 740);
        view.show();
    }

    // As a member of the derived class the view is built after the inherited scene and destroyed
    // before it, so it never outlives the scene it shows.
    shared::ui::GraphicsViewBase view;
};

// Selects the item and waits for its grips to have faded in.
bool showGrips(shared::ui::InteractiveObjectBase *item)
{
    // Selecting comes first, as the wait below is for the grips of a selected item. qWaitFor keeps
    // the event loop running, which the fade needs, and gives false on a timeout, so callers wrap
    // the call in QVERIFY.
    item->setSelected(true);
    return QTest::qWaitFor(
            [item]() { return item->gripPointsHandler() && qFuzzyCompare(item->gripPointsHandler()->opacity(), 1.0); });
}

QPointF gripAt(shared::ui::InteractiveObjectBase *item, GripPoint::Location location)
{
    // The handler is used unchecked: call showGrips() first. The place is the grip's current one,
    // so read it again after the item has changed.
    return item->gripPointsHandler()->gripPoint(location)->scenePos();
}

QList<int> stored(shared::ui::VEInteractiveObject *item)
{
    // Reads the model, not the scene. A box is stored as left, top, right, bottom, so a scene
    // rectangle at 122,150 sized 100 by 60 reads 122, 150, 222, 210; an end point is one x, y pair
    // and a connection a run of them.
    return item->entity()->coordinates();
}

} // namespace

// Qt Test runs the private slots in the order declared: initTestCase() once, init() before each
// test function and each of its data rows. A slot ending in _data fills the rows for the slot of
// the same name without that ending.
class tst_Gestures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void clickCommitsNothing();
    void nestedBoxStaysInsideItsParent();
    void releaseNearASibling();
    void takenBackMoveKeepsStoredRoutes_data();
    void takenBackMoveKeepsStoredRoutes();
    void resizeStopsAtEndPoints_data();
    void resizeStopsAtEndPoints();
    void growingPastASiblingIsTakenBack();
    void shrinkingPastNestedBoxesIsTakenBack();
    void acceptedResizeCommitsOnce();
    void moveCommitsBoxEndPointsAndConnections();
    void endPointDrag();
    void gripsFollowThePolyline();
    void ctrlPressInsertsAPoint();
    void loopRemoval_data();
    void loopRemoval();
    void loopRemovalKeepsTwoPoints();
    void releaseAlignsTheBendPoint();
    void releasingTheFirstGrip();
    void releasingTheLastGrip();

private:
    // The folder is deleted with this object, so it stays in place for all the tests that run with
    // it as their home folder.
    QTemporaryDir m_home;
};

void tst_Gestures::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none runs without its own home
    // folder.
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
}

void tst_Gestures::init()
{
    // Several tests switch snapping off and do not switch it back; without this line the outcome
    // of a test would depend on the one before it.
    setSnapping(true);
    shared::ui::VEInteractiveObject::s_mouseReleased = false;
}

void tst_Gestures::clickCommitsNothing()
{
    // Two kinds of click: one with no move at all, and one with a move of zero length. Neither may
    // put a command on the stack.
    Desk desk;
    TestRect *box = desk.box(QRectF(100, 100, 200, 100));
    desk.drag(QPointF(150, 150), {});
    desk.drag(QPointF(150, 150), { QPointF(150, 150) });
    QCOMPARE(desk.stack.undoStack()->count(), 0);
    QCOMPARE(box->sceneBoundingRect(), QRectF(100, 100, 200, 100));

    // A drag that comes back to its press point commits nothing and leaves no trace in the scene.
    desk.drag(QPointF(150, 150), { QPointF(250, 250), QPointF(150, 150) });
    QCOMPARE(desk.stack.undoStack()->count(), 0);
    QCOMPARE(box->sceneBoundingRect(), QRectF(100, 100, 200, 100));
}

void tst_Gestures::nestedBoxStaysInsideItsParent()
{
    // With snapping off a box lands on the exact unit, which the margin checked below needs: 8
    // units are accepted where 10 are not.
    setSnapping(false);
    Desk desk;
    TestRect *parent = desk.box(QRectF(100, 100, 400, 300));
    TestRect *nested = desk.box(QRectF(130, 150, 100, 60), parent);

    // 10 to the left would put the nested box at x 120, only 20 from its parent's left border at
    // 100, so the release takes the move back.
    desk.drag(QPointF(180, 180), { QPointF(170, 180) });
    QCOMPARE(nested->sceneBoundingRect(), QRectF(130, 150, 100, 60));
    QCOMPARE(desk.stack.undoStack()->count(), 0);

    // 8 to the left gives x 122, a gap of 22, which is accepted. The same press point works again
    // because the first drag left the box where it was.
    desk.drag(QPointF(180, 180), { QPointF(172, 180) });
    QCOMPARE(nested->sceneBoundingRect(), QRectF(122, 150, 100, 60));
    QCOMPARE(desk.stack.undoStack()->count(), 1);
    QCOMPARE(stored(nested), (QList<int> { 122, 150, 222, 210 }));
}

void tst_Gestures::releaseNearASibling()
{
    setSnapping(false);
    Desk desk;
    desk.box(QRectF(100, 100, 100, 100));
    TestRect *moving = desk.box(QRectF(400, 100, 100, 100));

    // 200 to the left puts the box at x 200, touching its sibling's right edge, so it returns to
    // 400.
    desk.drag(QPointF(450, 150), { QPointF(350, 150), QPointF(250, 150) });
    QCOMPARE(moving->sceneBoundingRect(), QRectF(400, 100, 100, 100));
    QCOMPARE(desk.stack.undoStack()->count(), 0);
    // Override cursors belong to the application and not to the view, so one left behind would
    // also show up in the tests that follow.
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // 177 to the left gives x 223, a gap of 23 to the sibling, and the move is committed.
    desk.drag(QPointF(450, 150), { QPointF(350, 150), QPointF(273, 150) });
    QCOMPARE(moving->sceneBoundingRect(), QRectF(223, 100, 100, 100));
    QCOMPARE(desk.stack.undoStack()->count(), 1);
    QCOMPARE(stored(moving), (QList<int> { 223, 100, 323, 200 }));
}

void tst_Gestures::takenBackMoveKeepsStoredRoutes_data()
{
    QTest::addColumn<QList<QPointF>>("steps");
    // Both rows first carry the box 100 down, so its end point and route really leave their places
    // and have to be brought back.
    QTest::newRow("back to the press point") << QList<QPointF> { QPointF(150, 250), QPointF(150, 150) };
    // 290 down puts the box at y 390 to 490, which is 10 above the sibling that starts at 500.
    QTest::newRow("released near a sibling") << QList<QPointF> { QPointF(150, 250), QPointF(150, 440) };
}

void tst_Gestures::takenBackMoveKeepsStoredRoutes()
{
    QFETCH(QList<QPointF>, steps);
    setSnapping(false);
    Desk desk;
    TestRect *box = desk.box(QRectF(100, 100, 100, 100));
    desk.box(QRectF(100, 500, 100, 100));
    TestEndPoint *start = desk.endPoint(box, QPointF(200, 150));
    TestEndPoint *end = desk.endPoint(desk.box(QRectF(600, 100, 100, 100)), QPointF(600, 150));
    // A route of the user's own, unlike the one the layout would find.
    const QList<QPointF> route { { 200, 150 }, { 300, 150 }, { 300, 50 }, { 500, 50 }, { 500, 150 }, { 600, 150 } };
    TestConnection *connection = desk.connection(start, end, route);
    // Makes sure the given route was taken as it is; otherwise the comparison after the drag would
    // prove nothing.
    QCOMPARE(connection->points(), route);

    desk.drag(QPointF(150, 150), steps);
    QCOMPARE(desk.stack.undoStack()->count(), 0);
    QCOMPARE(box->sceneBoundingRect(), QRectF(100, 100, 100, 100));
    QCOMPARE(start->scenePos(), QPointF(200, 150));
    QCOMPARE(connection->points(), route);
    // The stored route is checked as well as the shown one, since a route written without a
    // command would not show in the stack's count.
    QCOMPARE(stored(connection), topohelp::geom::coordinates(route));
}

void tst_Gestures::resizeStopsAtEndPoints_data()
{
    // Carried as an int and cast back to GripPoint::Location in the test.
    QTest::addColumn<int>("grip");
    QTest::addColumn<QPointF>("to");
    // The rectangle after the release. A shrinking edge may not cross an end point on a side it
    // shortens: the right edge is asked to go to 140 but stops at 170, which leaves a width of 70.
    QTest::addColumn<QRectF>("result");

    // The box spans x 100 to 200; its top-side end point spans x 160 to 170.
    QTest::newRow("right edge stops at the end point")
            << int(GripPoint::Right) << QPointF(140, 125) << QRectF(100, 100, 70, 50);
    // Asked for 180, the left edge stops at 160; the right edge stays at 200, so the width is 40.
    QTest::newRow("left edge stops at the end point")
            << int(GripPoint::Left) << QPointF(180, 125) << QRectF(160, 100, 40, 50);
    QTest::newRow("growing has no limit") << int(GripPoint::Right) << QPointF(500, 125) << QRectF(100, 100, 400, 50);
}

void tst_Gestures::resizeStopsAtEndPoints()
{
    QFETCH(int, grip);
    QFETCH(QPointF, to);
    QFETCH(QRectF, result);

    Desk desk;
    TestRect *box = desk.box(QRectF(100, 100, 100, 50));
    TestEndPoint *point = desk.endPoint(box, QPointF(165, 100));
    // The end point is 10 by 10 around its position, so 165 gives 160 to 170. The limits in the
    // data rows rest on this size.
    QCOMPARE(point->sceneBoundingRect(), QRectF(160, 95, 10, 10));
    QVERIFY(showGrips(box));

    const QPointF from = gripAt(box, GripPoint::Location(grip));
    // Going through the halfway point gives the drag two moves, so the limit has to hold across
    // steps and not just for a single jump.
    desk.drag(from, { (from + to) / 2, to });
    QCOMPARE(box->sceneBoundingRect(), result);
    QCOMPARE(desk.stack.undoStack()->count(), 1);
    QCOMPARE(stored(box), topohelp::geom::coordinates(result));
    // The mode has to be cleared by the release, or the box would still count as being resized.
    QCOMPARE(box->interactionMode(), TestRect::None);
}

void tst_Gestures::growingPastASiblingIsTakenBack()
{
    Desk desk;
    TestRect *box = desk.box(QRectF(100, 100, 100, 50));
    desk.box(QRectF(300, 100, 100, 50));
    QVERIFY(showGrips(box));
    const QPointF from = gripAt(box, GripPoint::Right);
    // Pressed, moved and released one by one, so that the state in the middle of the drag can be
    // checked.
    desk.press(from);
    desk.move(QPointF(250, 125));
    desk.move(QPointF(330, 125));
    // The right edge at 330 is already 30 inside the sibling that starts at 300. The drag itself
    // allows this and only shows an override cursor; the release takes it back.
    QCOMPARE(box->sceneBoundingRect(), QRectF(100, 100, 230, 50));
    QVERIFY(QApplication::overrideCursor());
    desk.release(QPointF(330, 125));
    QCOMPARE(box->sceneBoundingRect(), QRectF(100, 100, 100, 50));
    QCOMPARE(desk.stack.undoStack()->count(), 0);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void tst_Gestures::shrinkingPastNestedBoxesIsTakenBack()
{
    Desk desk;
    TestRect *parent = desk.box(QRectF(100, 100, 400, 300));
    desk.box(QRectF(150, 150, 100, 60), parent);
    QVERIFY(showGrips(parent));
    const QPointF from = gripAt(parent, GripPoint::Right);
    // The right edge at 260 leaves 10 to the nested box, which ends at 250, so the parent gets its
    // old rectangle back.
    desk.drag(from, { QPointF(300, 250), QPointF(260, 250) });
    QCOMPARE(parent->sceneBoundingRect(), QRectF(100, 100, 400, 300));
    QCOMPARE(desk.stack.undoStack()->count(), 0);
}

void tst_Gestures::acceptedResizeCommitsOnce()
{
    Desk desk;
    TestRect *parent = desk.box(QRectF(100, 100, 400, 300));
    TestRect *nested = desk.box(QRectF(150, 150, 100, 60), parent);
    TestEndPoint *right = desk.endPoint(parent, QPointF(500, 250));
    TestEndPoint *bottom = desk.endPoint(parent, QPointF(300, 400));
    QVERIFY(showGrips(parent));

    // The corner goes from 500,400 to 600,450, so the right and the bottom side both move and each
    // takes its end point along.
    const QPointF from = gripAt(parent, GripPoint::BottomRight);
    desk.drag(from, { QPointF(550, 420), QPointF(600, 450) });
    QCOMPARE(parent->sceneBoundingRect(), QRectF(100, 100, 500, 350));
    // Only the coordinate across the side is given a fixed value; the place along the side is
    // compared further down with whatever the scene shows.
    QCOMPARE(right->scenePos().x(), 600.0);
    QCOMPARE(bottom->scenePos().y(), 450.0);
    QCOMPARE(desk.stack.undoStack()->count(), 1);
    QCOMPARE(stored(parent), (QList<int> { 100, 100, 600, 450 }));
    QCOMPARE(stored(right), topohelp::geom::coordinates(right->scenePos()));
    QCOMPARE(stored(bottom), topohelp::geom::coordinates(bottom->scenePos()));
    // Resizing the parent from its bottom right corner leaves the nested box where it is stored.
    QCOMPARE(stored(nested), (QList<int> { 150, 150, 250, 210 }));

    // A single undo has to restore the box and both end points, which shows that they were
    // committed together.
    desk.stack.undoStack()->undo();
    QCOMPARE(stored(parent), (QList<int> { 100, 100, 500, 400 }));
    QCOMPARE(stored(right), (QList<int> { 500, 250 }));
    QCOMPARE(stored(bottom), (QList<int> { 300, 400 }));
}

void tst_Gestures::moveCommitsBoxEndPointsAndConnections()
{
    Desk desk;
    TestRect *left = desk.box(QRectF(100, 100, 150, 100));
    TestRect *right = desk.box(QRectF(500, 100, 150, 100));
    TestEndPoint *start = desk.endPoint(left, QPointF(250, 150));
    TestEndPoint *end = desk.endPoint(right, QPointF(500, 150));
    TestConnection *connection = desk.connection(start, end);
    // No route was given, so the one laid out is kept here for comparison after the undo.
    const QList<int> routeBefore = stored(connection);
    QVERIFY(!routeBefore.isEmpty());

    // 110 down in two steps: the box goes from y 100 to 210 and its end point from 150 to 260.
    desk.drag(QPointF(150, 150), { QPointF(150, 200), QPointF(150, 260) });
    QCOMPARE(left->sceneBoundingRect(), QRectF(100, 210, 150, 100));
    QCOMPARE(desk.stack.undoStack()->count(), 1);
    QCOMPARE(stored(left), (QList<int> { 100, 210, 250, 310 }));
    QCOMPARE(stored(start), (QList<int> { 250, 260 }));
    QCOMPARE(stored(connection), topohelp::geom::coordinates(connection->graphicsPoints()));
    QCOMPARE(connection->points().first(), QPointF(250, 260));

    desk.stack.undoStack()->undo();
    QCOMPARE(stored(left), (QList<int> { 100, 100, 250, 200 }));
    QCOMPARE(stored(start), (QList<int> { 250, 150 }));
    QCOMPARE(stored(connection), routeBefore);
    // The end point on the box that was not dragged keeps its stored place.
    QCOMPARE(stored(end), (QList<int> { 500, 150 }));
}

void tst_Gestures::endPointDrag()
{
    Desk desk;
    TestRect *box = desk.box(QRectF(100, 100, 200, 100));
    TestRect *other = desk.box(QRectF(500, 100, 200, 100));
    TestEndPoint *point = desk.endPoint(box, QPointF(300, 150));
    TestEndPoint *far = desk.endPoint(other, QPointF(500, 150));
    TestConnection *connection = desk.connection(point, far);

    desk.press(QPointF(300, 150));
    desk.move(QPointF(280, 140));
    // While held, the end point may leave the border and go inside its box; the connection
    // follows, but nothing is committed yet.
    desk.move(QPointF(250, 130));
    QCOMPARE(point->scenePos(), QPointF(250, 130));
    QCOMPARE(connection->points().first(), QPointF(250, 130));
    QCOMPARE(desk.stack.undoStack()->count(), 0);
    desk.release(QPointF(250, 130));
    // From 250,130 the top side is 30 away, the right 50, the bottom 70 and the left 150, so the
    // end point lands on the top at 250,100 and its alignment changes with it.
    QCOMPARE(point->scenePos(), QPointF(250, 100));
    QCOMPARE(point->alignment(), Qt::Alignment(Qt::AlignTop));
    QCOMPARE(desk.stack.undoStack()->count(), 1);
    QCOMPARE(stored(point), (QList<int> { 250, 100 }));
    QCOMPARE(stored(connection), topohelp::geom::coordinates(connection->graphicsPoints()));

    // A click on the end point at its new place must not add a second command.
    desk.drag(QPointF(250, 100), { QPointF(250, 100) });
    QCOMPARE(desk.stack.undoStack()->count(), 1);
}

void tst_Gestures::gripsFollowThePolyline()
{
    Desk desk;
    TestEndPoint *start = desk.endPoint(desk.box(QRectF(100, 100, 100, 100)), QPointF(200, 150));
    TestEndPoint *end = desk.endPoint(desk.box(QRectF(600, 100, 100, 100)), QPointF(600, 150));
    TestConnection *connection = desk.connection(
            start, end, { { 200, 150 }, { 300, 150 }, { 300, 300 }, { 500, 300 }, { 500, 150 }, { 600, 150 } });
    connection->setPoints({ { 200, 150 }, { 300, 150 }, { 300, 300 }, { 600, 300 }, { 600, 150 } });
    QVERIFY(showGrips(connection));
    QCOMPARE(connection->gripPointsHandler()->gripPoints().size(), 5);

    // The grips are showing now, so their number has to follow the points down to 4 and then up to
    // 6.
    connection->setPoints({ { 200, 150 }, { 300, 150 }, { 300, 300 }, { 600, 150 } });
    QCOMPARE(connection->gripPointsHandler()->gripPoints().size(), 4);
    connection->setPoints({ { 200, 150 }, { 300, 150 }, { 300, 300 }, { 400, 300 }, { 400, 120 }, { 600, 150 } });
    // Fetched after the last setPoints(), as a list taken earlier may hold grips that are gone.
    const QList<GripPoint *> grips = connection->gripPointsHandler()->gripPoints();
    QCOMPARE(grips.size(), 6);
    QCOMPARE(grips.at(4)->scenePos(), QPointF(400, 120));
    // 302,297 is 2 and 3 units off the third point and still finds its grip; 350,200 is near none
    // and gives null.
    QCOMPARE(connection->gripPointByPos(grips, QPointF(302, 297)), grips.at(2));
    QCOMPARE(connection->gripPointByPos(grips, QPointF(350, 200)), nullptr);
}

void tst_Gestures::ctrlPressInsertsAPoint()
{
    Desk desk;
    TestEndPoint *start = desk.endPoint(desk.box(QRectF(100, 100, 100, 100)), QPointF(200, 150));
    TestEndPoint *end = desk.endPoint(desk.box(QRectF(600, 100, 100, 100)), QPointF(600, 150));
    const QList<QPointF> route { { 200, 150 }, { 300, 150 }, { 300, 300 }, { 500, 300 }, { 500, 150 }, { 600, 150 } };
    TestConnection *connection = desk.connection(start, end, route);
    connection->setPoints({ { 200, 150 }, { 300, 150 }, { 300, 300 }, { 600, 300 }, { 600, 150 } });
    QVERIFY(showGrips(connection));
    // Kept so that the test can tell the pressed grip from the new one after the insertion.
    GripPoint *third = connection->gripPointsHandler()->gripPoints().at(2);

    // Ctrl and a press double the point under the mouse: 5 points become 6, the new one takes
    // index 2 and the pressed grip moves on to index 3.
    desk.press(QPointF(300, 300), Qt::ControlModifier);
    QList<GripPoint *> grips = connection->gripPointsHandler()->gripPoints();
    QCOMPARE(connection->points().size(), 6);
    QCOMPARE(connection->points().at(2), QPointF(300, 300));
    QCOMPARE(grips.indexOf(third), 3);
    // The pressed grip stays on top of the new one.
    const QList<QGraphicsItem *> under =
            desk.scene.items(QPointF(300, 300), Qt::IntersectsItemShape, Qt::DescendingOrder);
    // The items come topmost first, so a lower index means nearer to the top.
    QVERIFY(under.indexOf(third) < under.indexOf(grips.at(2)));

    desk.move(QPointF(350, 350), Qt::ControlModifier);
    desk.release(QPointF(350, 350), Qt::ControlModifier);
    // The new point stays at the press and the pressed one goes with the mouse; insertion and move
    // make one command.
    QCOMPARE(connection->points().at(2), QPointF(300, 300));
    QCOMPARE(connection->points().at(3), QPointF(350, 350));
    QCOMPARE(desk.stack.undoStack()->count(), 1);
}

void tst_Gestures::loopRemoval_data()
{
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("touched");
    QTest::addColumn<int>("draggedIndex");
    QTest::addColumn<int>("pointsLeft"); // -1: the connection is routed anew once the start moves

    // Point 1 comes close to point 4, so points 2 to 4 go: 0, 1 and 5 are left and the dragged
    // point keeps index 1.
    QTest::newRow("second onto the fifth") << 1 << 4 << 1 << 3;
    // Point 3 comes close to point 0, so points 0 to 2 go and the dragged point becomes the first.
    QTest::newRow("fourth onto the first") << 3 << 0 << 0 << -1;
}

void tst_Gestures::loopRemoval()
{
    QFETCH(int, dragged);
    QFETCH(int, touched);
    QFETCH(int, draggedIndex);
    QFETCH(int, pointsLeft);

    setSnapping(false);
    Desk desk;
    TestRect *startBox = desk.box(QRectF(100, 100, 100, 100));
    TestEndPoint *start = desk.endPoint(startBox, QPointF(200, 150));
    TestEndPoint *end = desk.endPoint(desk.box(QRectF(700, 100, 100, 100)), QPointF(700, 150));
    const QList<QPointF> route { { 200, 150 }, { 300, 150 }, { 300, 400 }, { 450, 400 }, { 450, 150 }, { 700, 150 } };
    TestConnection *connection = desk.connection(start, end, route);
    QVERIFY(showGrips(connection));
    GripPoint *grip = connection->gripPointsHandler()->gripPoints().at(dragged);
    // 3 units off in x and y is near enough to count as touching. Snapping is off so that this
    // offset is kept.
    const QPointF target = route.at(touched) + QPointF(3, 3);

    desk.press(route.at(dragged));
    desk.move(target);
    // One more move after the removal shows that the grip in hand still carries its point: in the
    // first row it goes from 453,153 to 454,153.
    desk.move(target + QPointF(1, 0));
    const QList<GripPoint *> grips = connection->gripPointsHandler()->gripPoints();
    // Looked up by pointer: the held grip itself has to survive, with only its index changed.
    QCOMPARE(grips.indexOf(grip), draggedIndex);
    QCOMPARE(grips.size(), connection->points().size());
    if (pointsLeft > 0) {
        QCOMPARE(connection->points().size(), pointsLeft);
        QCOMPARE(connection->points(), (QList<QPointF> { route.at(0), target + QPointF(1, 0), route.at(5) }));
    }
    if (draggedIndex == 0) {
        // The dragged point is the first one now: the start end point follows the mouse.
        desk.move(QPointF(150, 230));
        QCOMPARE(start->scenePos(), QPointF(150, 230));
    }
    // Released where the last move ended, so that the release adds no movement of its own.
    desk.release(draggedIndex == 0 ? QPointF(150, 230) : target + QPointF(1, 0));
    QCOMPARE(desk.stack.undoStack()->count(), 1);
}

void tst_Gestures::loopRemovalKeepsTwoPoints()
{
    Desk desk;
    TestEndPoint *start = desk.endPoint(desk.box(QRectF(100, 100, 100, 100)), QPointF(200, 150));
    TestEndPoint *end = desk.endPoint(desk.box(QRectF(600, 100, 100, 100)), QPointF(600, 150));
    TestConnection *connection = desk.connection(start, end, { { 200, 150 }, { 400, 150 }, { 600, 150 } });
    QVERIFY(showGrips(connection));
    GripPoint *last = connection->gripPointsHandler()->gripPoints().at(2);
    // Placed through the handler and not by the mouse, so the check can be called by itself. At
    // 202,150 the last grip is 2 units from point 0.
    connection->gripPointsHandler()->setGripPointPos(last, QPointF(202, 150));
    // Taking points 0 and 1 away would leave one point: nothing goes.
    QVERIFY(!connection->removeCollidedGrips(last));
    QCOMPARE(connection->points().size(), 3);
    QCOMPARE(connection->gripPointsHandler()->gripPoints().size(), 3);
}

void tst_Gestures::releaseAlignsTheBendPoint()
{
    setSnapping(false);
    Desk desk;
    TestEndPoint *start = desk.endPoint(desk.box(QRectF(100, 100, 100, 100)), QPointF(200, 150));
    TestEndPoint *end = desk.endPoint(desk.box(QRectF(700, 500, 100, 100)), QPointF(700, 550));
    const QList<QPointF> route { { 200, 150 }, { 400, 150 }, { 600, 550 }, { 700, 550 } };
    TestConnection *connection = desk.connection(start, end, route);
    QVERIFY(showGrips(connection));

    // 8 degrees above the horizontal of its predecessor, far from any axis towards its successor.
    const qreal length = 150;
    const qreal angle = qDegreesToRadians(8.0);
    // The scene's y axis points down, so the sine is subtracted. The point comes to about
    // 348.5,129.1.
    const QPointF released(200 + length * std::cos(angle), 150 - length * std::sin(angle));
    desk.drag(QPointF(400, 150), { QPointF(400, 140), released });
    // The mouse lands on whole pixels; the aligned point keeps the distance it had.
    const QPointF at = desk.view.mapToScene(desk.at(released));
    const QPointF aligned = connection->points().at(1);
    QVERIFY(qAbs(aligned.y() - 150.0) < 1e-3);
    // The distance is measured from the pixel really reached: at 349,129 it is about 150.47, so
    // the aligned point would be at x 350.47 and y 150.
    QVERIFY(qAbs(aligned.x() - (200 + QLineF(QPointF(200, 150), at).length())) < 0.01);
    QCOMPARE(desk.stack.undoStack()->count(), 1);
}

void tst_Gestures::releasingTheFirstGrip()
{
    Desk desk;
    TestRect *startBox = desk.box(QRectF(100, 100, 100, 100));
    TestEndPoint *start = desk.endPoint(startBox, QPointF(200, 150));
    TestEndPoint *end = desk.endPoint(desk.box(QRectF(600, 100, 100, 100)), QPointF(600, 150));
    TestConnection *connection =
            desk.connection(start, end, { { 200, 150 }, { 400, 150 }, { 400, 160 }, { 600, 150 } });
    // A second connection of the carried end point: re-routed with it, so committed with it.
    TestEndPoint *third = desk.endPoint(desk.box(QRectF(300, 400, 100, 100)), QPointF(350, 400));
    TestConnection *sibling = desk.connection(start, third);
    // Taken before the press, because dragging the shared end point lays this route anew.
    const QList<int> siblingBefore = stored(sibling);
    QVERIFY(showGrips(connection));

    desk.press(QPointF(200, 150));
    desk.move(QPointF(180, 170));
    desk.move(QPointF(170, 180));
    QCOMPARE(start->scenePos(), QPointF(170, 180)); // carried along off the border
    // The box ends at x 200 and y 200, so from 170,180 the bottom is 20 away and the right side
    // 30: the end point goes to the bottom.
    desk.release(QPointF(170, 180));
    // Back on the nearest side of its box, and the connection routed anew from there.
    QCOMPARE(start->scenePos(), QPointF(170, 200));
    QCOMPARE(connection->points().first(), QPointF(170, 200));
    QCOMPARE(connection->points().last(), QPointF(600, 150));
    QCOMPARE(desk.stack.undoStack()->count(), 1);
    QCOMPARE(stored(start), (QList<int> { 170, 200 }));
    QCOMPARE(stored(connection), topohelp::geom::coordinates(connection->graphicsPoints()));
    QCOMPARE(sibling->points().first(), QPointF(170, 200));
    QCOMPARE(stored(sibling), topohelp::geom::coordinates(sibling->graphicsPoints()));
    // The one command holds the second connection too, so one undo brings back its old route along
    // with the end point.
    desk.stack.undoStack()->undo();
    QCOMPARE(stored(start), (QList<int> { 200, 150 }));
    QCOMPARE(stored(sibling), siblingBefore);
}

void tst_Gestures::releasingTheLastGrip()
{
    Desk desk;
    TestEndPoint *start = desk.endPoint(desk.box(QRectF(100, 100, 100, 100)), QPointF(200, 150));
    TestEndPoint *end = desk.endPoint(desk.box(QRectF(600, 100, 100, 100)), QPointF(600, 150));
    TestConnection *connection = desk.connection(
            start, end, { { 200, 150 }, { 400, 150 }, { 400, 300 }, { 550, 300 }, { 550, 150 }, { 600, 150 } });
    QVERIFY(showGrips(connection));

    // The dragged grip lives through the whole drag and carries its end point on every step.
    desk.press(QPointF(600, 150));
    desk.move(QPointF(620, 160));
    desk.move(QPointF(630, 170));
    QCOMPARE(end->scenePos(), QPointF(630, 170));
    QCOMPARE(connection->points().last(), QPointF(630, 170));
    // At 630,170 the left and the bottom side are both 30 away; the end point is expected on the
    // left one, at 600,170.
    desk.release(QPointF(630, 170));
    QCOMPARE(end->scenePos(), QPointF(600, 170));
    QCOMPARE(connection->points().last(), QPointF(600, 170));
    QCOMPARE(desk.stack.undoStack()->count(), 1);
    QCOMPARE(stored(end), (QList<int> { 600, 170 }));
    QCOMPARE(stored(connection), topohelp::geom::coordinates(connection->graphicsPoints()));
}

// With Qt Widgets this creates a QApplication, which the view and the override cursor need. The
// moc include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_Gestures)

#include "tst_gestures.moc"
