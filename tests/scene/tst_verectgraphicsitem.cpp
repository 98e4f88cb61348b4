/*
 * Checks how boxes and their end points behave in a graphics scene: geometry taken from entity
 * coordinates, the spacing of 22 to parents and siblings, and what nested boxes, end points,
 * connections, helper lines and the override cursor do when a box changes. The diagram tests each
 * build their own BoxDiagram, place items through its helpers, change one of them and compare
 * rectangles or positions. Items are built by hand where a test needs one that has not found its
 * final place yet. The override cursor belongs to the application, not to a diagram, so a test
 * that causes it must also see it gone.
 */
#include "childprocess.h"
#include "commands/commandsstackbase.h"
#include "geometry/geometry.h"
#include "scene/graphicsviewutils.h"
#include "scene/grippointshandler.h"
#include "scene/textitem.h"
#include "testdiagram.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using shared::ui::VEConnectionGraphicsItem;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestEntity;
using testsupport::TestRect;
using testsupport::TestScopes;
namespace gvu = shared::graphicsviewutils;

namespace {

// Supplies coordinates only; tests that build a box on it by hand follow up with setRect() or
// updateFromEntity().
TestEntity *rectEntity(QObject *owner, const QRectF &rect)
{
    auto *entity = new TestEntity(TestScopes::Function, owner);
    entity->setCoordinates(topohelp::geom::coordinates(rect));
    return entity;
}

// Point counterpart of rectEntity(), for end points built by hand; their position is set
// separately with setPos().
TestEntity *pointEntity(QObject *owner, const QPointF &point)
{
    auto *entity = new TestEntity(TestScopes::Provided_Interface, owner);
    entity->setCoordinates(topohelp::geom::coordinates(point));
    return entity;
}

// Counts direct children whose type() is exactly that of a plain line item, so text, grips and
// nested boxes do not disturb the number.
int lineCount(const QGraphicsItem *item)
{
    int count = 0;
    const QList<QGraphicsItem *> children = item->childItems();
    for (const QGraphicsItem *child : children) {
        count += child->type() == QGraphicsLineItem::Type ? 1 : 0;
    }
    return count;
}

} // namespace

// Qt Test runs the private slots in declaration order, initTestCase() first, and calls a slot
// ending in _data to fill the table for the slot it is named after.
class tst_VERectGraphicsItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rectangleFromTheEntity();
    void sameGeometryDoesNothing();
    void leftEdgeResizeKeepsNestedBoxes();
    void tooNearASiblingIsReplaced();
    void nestedBoxTooNearItsBorderIsReplaced();
    void boundedAndCollided_data();
    void boundedAndCollided();
    void siblingRects();
    void forbiddenCursorDuringAGesture();
    void endPointsFollowTheBox();
    void helperLines();
    void gripsAndCommandParameters();
    void collidingBoxes();
    void endPointLayout();
    void adjustItem();
    void endPointVisibilityAndConnections();
    void endPointWithoutBox();

private:
    // Deletes its folder when the test object is destroyed, so as a member it outlasts all the
    // tests.
    QTemporaryDir m_home;
};

void tst_VERectGraphicsItem::initTestCase()
{
    // Checked first because an invalid folder has no usable path; a failure here makes Qt Test
    // skip the tests that follow.
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
}

void tst_VERectGraphicsItem::rectangleFromTheEntity()
{
    testsupport::BoxDiagram diagram;
    // Starts from an empty rectangle, so the geometry compared below can only come from the
    // coordinates set afterwards.
    auto *box = new TestRect(rectEntity(&diagram.scene, QRectF()));
    // Left, top, right, bottom: the width is 110 - 10 = 100 and the height 70 - 20 = 50. The box's
    // own rectangle starts at (0, 0); only the scene rectangle carries the offset (10, 20).
    box->entity()->setCoordinates({ 10, 20, 110, 70 });
    diagram.scene.addItem(box);
    box->updateFromEntity();
    QCOMPARE(box->sceneBoundingRect(), QRectF(10, 20, 100, 50));
    QCOMPARE(box->boundingRect(), QRectF(0, 0, 100, 50));
    QCOMPARE(box->nestedItemsSceneBoundingRect(), QRectF());
    QCOMPARE(box->minimumSize(), QSizeF(100, 50));
    QVERIFY(box->isHighlightable());

    // No valid rectangle in the entity: the box keeps its own.
    box->entity()->setCoordinates({ 1, 2 });
    box->updateFromEntity();
    QCOMPARE(box->sceneBoundingRect(), QRectF(10, 20, 100, 50));
}

void tst_VERectGraphicsItem::sameGeometryDoesNothing()
{
    testsupport::BoxDiagram diagram;
    TestRect *box = diagram.box(QRectF(10, 20, 100, 50));
    QSignalSpy changed(box, &shared::ui::InteractiveObjectBase::boundingBoxChanged);
    // Creating the box may already have caused rebuilds, so later checks compare with this value
    // and not with zero.
    const int rebuilds = box->rebuilds;
    // The return value tells whether anything changed. An equal rectangle must give false, and
    // neither this call nor setRect() may emit the signal or rebuild.
    QVERIFY(!box->setGeometry(QRectF(10, 20, 100, 50)));
    box->setRect(QRectF(10, 20, 100, 50));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(box->rebuilds, rebuilds);

    box->setRect(QRectF(10, 20, 120, 50));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(box->rebuilds, rebuilds + 1);
}

void tst_VERectGraphicsItem::leftEdgeResizeKeepsNestedBoxes()
{
    testsupport::BoxDiagram diagram;
    TestRect *outer = diagram.box(QRectF(0, 0, 300, 200));
    TestRect *nested = diagram.box(QRectF(50, 50, 100, 50), outer);
    QCOMPARE(nested->sceneBoundingRect(), QRectF(50, 50, 100, 50));

    // The left edge goes from 0 to -30 and the width from 300 to 330, so the right edge stays at
    // 300. The nested box must keep its scene place although its parent's left edge, from which
    // its own position is measured, has moved.
    QVERIFY(outer->setGeometry(QRectF(-30, 0, 330, 200)));
    QCOMPARE(outer->sceneBoundingRect(), QRectF(-30, 0, 330, 200));
    QCOMPARE(nested->sceneBoundingRect(), QRectF(50, 50, 100, 50));

    // Same size with the left edge going from -30 to 0 is a plain move, which carries the nested
    // box along by 30, from x = 50 to 80.
    QVERIFY(outer->setGeometry(QRectF(0, 0, 330, 200)));
    QCOMPARE(nested->sceneBoundingRect(), QRectF(80, 50, 100, 50));
    QCOMPARE(outer->nestedItemsSceneBoundingRect(), QRectF(80, 50, 100, 50));
}

void tst_VERectGraphicsItem::tooNearASiblingIsReplaced()
{
    testsupport::BoxDiagram diagram;
    TestRect *first = diagram.box(QRectF(0, 0, 100, 50));
    // Built by hand so that it stays only 10 from the first box, whose right edge is at 100, until
    // doLayout() is called.
    auto *second = new TestRect(rectEntity(&diagram.scene, QRectF(110, 0, 100, 50)));
    diagram.scene.addItem(second);
    second->init();
    second->setRect(QRectF(110, 0, 100, 50));
    QVERIFY(second->layoutShouldBeChanged());

    // The free place nearest to where it stands, 22 away from its sibling.
    QVERIFY(second->doLayout());
    // The first box ends at 100, and 100 + 22 = 122: a shift of 12 with y unchanged. The box
    // already in place must not give way.
    QCOMPARE(second->sceneBoundingRect(), QRectF(122, 0, 100, 50));
    QCOMPARE(first->sceneBoundingRect(), QRectF(0, 0, 100, 50));
    QVERIFY(!second->layoutShouldBeChanged());
    // A second layout finds the place good and returns false, so repeated calls do not make the
    // box drift.
    QVERIFY(!second->doLayout());
}

void tst_VERectGraphicsItem::nestedBoxTooNearItsBorderIsReplaced()
{
    testsupport::BoxDiagram diagram;
    TestRect *parent = diagram.box(QRectF(0, 0, 400, 300));
    // The left distance of 15 is below the margin of 22 while the top distance of 40 is enough, so
    // only x has to change.
    auto *nested = new TestRect(rectEntity(&diagram.scene, QRectF(15, 40, 100, 50)), parent);
    nested->init();
    nested->setRect(QRectF(15, 40, 100, 50));
    QVERIFY(!gvu::isBounded(nested, nested->sceneBoundingRect()));
    QVERIFY(nested->layoutShouldBeChanged());

    // Without a sibling: just inside the margin, nearest to where it was.
    QVERIFY(nested->doLayout());
    QVERIFY(gvu::isBounded(nested, nested->sceneBoundingRect()));
    QCOMPARE(nested->sceneBoundingRect(), QRectF(22, 40, 100, 50));

    // With a sibling in the corner: past it, still inside.
    TestRect *sibling = diagram.box(QRectF(22, 22, 100, 50), parent);
    // The left margin is broken again, now with a sibling covering the corner down to y = 72. The
    // new place is not fixed here; the checks ask only for margin, spacing and no overlap.
    nested->setRect(QRectF(15, 200, 100, 50));
    QVERIFY(nested->doLayout());
    QVERIFY(gvu::isBounded(nested, nested->sceneBoundingRect()));
    QVERIFY(!gvu::isCollided(nested, nested->sceneBoundingRect()));
    QVERIFY(!nested->sceneBoundingRect().intersects(sibling->sceneBoundingRect()));
}

void tst_VERectGraphicsItem::boundedAndCollided_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("bounded");
    QTest::addColumn<bool>("collided");

    // Parent (0, 0, 200, 200); a sibling at (100, 22, 50, 50).
    QTest::newRow("22 inside") << QRectF(22, 22, 56, 56) << true << false;
    QTest::newRow("21 from the left border") << QRectF(21, 22, 56, 56) << false << false;
    // Right edge 22 + 156 = 178 and bottom edge 100 + 78 = 178, both 200 - 22. The sibling ends at
    // y = 72, 28 above.
    QTest::newRow("touching the far margin") << QRectF(22, 100, 156, 78) << true << false;
    // One unit wider than the first row: the right edge is at 79, which leaves 21 and counts as a
    // collision although nothing overlaps.
    QTest::newRow("21 from the sibling") << QRectF(22, 22, 57, 56) << true << true;
    QTest::newRow("23 from the sibling") << QRectF(22, 22, 55, 56) << true << false;
    // An empty rectangle is not bounded even where it would fit, and it collides with nothing.
    QTest::newRow("zero width") << QRectF(30, 30, 0, 50) << false << false;
}

void tst_VERectGraphicsItem::boundedAndCollided()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, bounded);
    QFETCH(bool, collided);

    testsupport::BoxDiagram diagram;
    TestRect *parent = diagram.box(QRectF(0, 0, 200, 200));
    // The item stays where it is and is only asked about rect. The row touching the far margin
    // covers the item's own place and still must not collide, so an item is no obstacle to itself.
    TestRect *item = diagram.box(QRectF(22, 130, 30, 30), parent);
    diagram.box(QRectF(100, 22, 50, 50), parent);
    QCOMPARE(gvu::isBounded(item, rect), bounded);
    QCOMPARE(gvu::isCollided(item, rect), collided);

    // Any item that is no box is bounded; nothing is, or collides, for a null item.
    QGraphicsRectItem plain(0, 0, 10, 10);
    // Only the zero width row gives false here.
    QCOMPARE(gvu::isBounded(&plain, rect), rect.width() > 0);
    QVERIFY(!gvu::isBounded(nullptr, rect));
    QVERIFY(!gvu::isCollided(nullptr, rect));
}

void tst_VERectGraphicsItem::siblingRects()
{
    testsupport::BoxDiagram diagram;
    TestRect *first = diagram.box(QRectF(0, 0, 100, 100));
    TestRect *second = diagram.box(QRectF(300, 0, 100, 100));
    TestRect *nested = diagram.box(QRectF(30, 30, 40, 40), first);
    // A plain rectangle at the top level is no box and must not appear among the siblings of
    // first; neither may its nested box.
    diagram.scene.addRect(500, 0, 10, 10);
    QCOMPARE(gvu::siblingItemsRects(first), QList<QRectF> { second->sceneBoundingRect() });
    QVERIFY(gvu::siblingItemsRects(nested).isEmpty());
    QVERIFY(gvu::siblingItemsRects(nullptr).isEmpty());
    // Never added to a scene, so there are no neighbours to look up.
    TestRect outside(nullptr);
    QVERIFY(gvu::siblingItemsRects(&outside).isEmpty());
}

void tst_VERectGraphicsItem::forbiddenCursorDuringAGesture()
{
    testsupport::BoxDiagram diagram;
    diagram.box(QRectF(0, 0, 100, 100));
    TestRect *moving = diagram.box(QRectF(300, 0, 100, 100));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // At rest near a sibling: no cursor.
    moving->setGeometry(QRectF(110, 0, 100, 100));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    moving->setGeometry(QRectF(300, 0, 100, 100));

    moving->setMode(TestRect::Moving);
    // Gaps of 15 and then 12 are both too small. Qt keeps override cursors on a stack, so a second
    // push here would leave one behind after the single pop.
    moving->setGeometry(QRectF(115, 0, 100, 100));
    moving->setGeometry(QRectF(112, 0, 100, 100));
    QVERIFY(moving->isCollisionCursorSet());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);

    // Highlighting is started by hand to show that moving back to a free place ends it together
    // with the cursor.
    moving->doHighlighting(Qt::red, true, 0);
    QVERIFY(moving->isHighlighting());
    moving->setGeometry(QRectF(300, 0, 100, 100));
    QVERIFY(!moving->isCollisionCursorSet());
    QCOMPARE(QApplication::overrideCursor(), nullptr); // pushed once, popped once
    QVERIFY(!moving->isHighlighting());

    // The end of the gesture takes the cursor away; so does the box's destruction.
    moving->setGeometry(QRectF(112, 0, 100, 100));
    QVERIFY(QApplication::overrideCursor());
    moving->setMode(TestRect::None);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    moving->setMode(TestRect::Resizing);
    moving->setGeometry(QRectF(113, 0, 100, 100));
    QVERIFY(QApplication::overrideCursor());
    // Deleting the item also takes it out of the scene, so the scene will not delete it again. The
    // cursor must go too, as no later mode change could remove it.
    delete moving;
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void tst_VERectGraphicsItem::endPointsFollowTheBox()
{
    testsupport::BoxDiagram diagram;
    TestRect *box = diagram.box(QRectF(10, 20, 100, 50));
    TestEndPoint *point = diagram.endPoint(box, QPointF(110, 45));
    QCOMPARE(point->scenePos(), QPointF(110, 45));
    QCOMPARE(point->alignment(), Qt::Alignment(Qt::AlignRight));

    box->setMode(TestRect::Resizing);
    // The right edge goes from 110 to 160 and the point on it follows, keeping y = 45.
    box->setRect(QRectF(10, 20, 150, 50));
    QCOMPARE(point->scenePos(), QPointF(160, 45));

    box->setRect(QRectF(10, 20, 100, 50));
    box->setMode(TestRect::Moving);
    // The point is back at (110, 45) after the width was restored, so moving the box by (5, 5)
    // puts it at (115, 50).
    box->setRect(QRectF(15, 25, 100, 50));
    QCOMPARE(point->scenePos(), QPointF(115, 50));
}

void tst_VERectGraphicsItem::helperLines()
{
    testsupport::BoxDiagram diagram;
    TestRect *box = diagram.box(QRectF(10, 20, 100, 50));
    const int before = lineCount(box);
    box->showHelperLines(true);
    // Showing the lines twice must not add a second set of four.
    box->showHelperLines(true);
    QCOMPARE(lineCount(box), before + 4);

    QList<QLineF> lines;
    const QList<QGraphicsItem *> children = box->childItems();
    for (QGraphicsItem *child : children) {
        if (child->type() == QGraphicsLineItem::Type) {
            lines.append(static_cast<QGraphicsLineItem *>(child)->line());
        }
    }
    // Lines are in the box's own coordinates: its edges are at y = 0 and 50 and at x = 0 and 100,
    // whatever its place in the scene.
    QVERIFY(lines.contains(QLineF(-9999, 0, 9999, 0)));
    QVERIFY(lines.contains(QLineF(-9999, 50, 9999, 50)));
    QVERIFY(lines.contains(QLineF(0, -9999, 0, 9999)));
    QVERIFY(lines.contains(QLineF(100, -9999, 100, 9999)));

    // The lines follow the rectangle.
    box->setRect(QRectF(10, 20, 200, 80));
    lines.clear();
    for (QGraphicsItem *child : box->childItems()) {
        if (child->type() == QGraphicsLineItem::Type) {
            lines.append(static_cast<QGraphicsLineItem *>(child)->line());
        }
    }
    QVERIFY(lines.contains(QLineF(-9999, 80, 9999, 80)));
    QVERIFY(lines.contains(QLineF(200, -9999, 200, 9999)));

    box->showHelperLines(false);
    QCOMPARE(lineCount(box), before);
}

void tst_VERectGraphicsItem::gripsAndCommandParameters()
{
    testsupport::BoxDiagram diagram;
    TestRect *box = diagram.box(QRectF(0, 0, 400, 300));
    box->initGripPoints();
    // Compared as a set, so the order of the grips does not matter.
    QCOMPARE(box->gripPointsHandler()->usedPoints(),
            (QSet<shared::ui::GripPoint::Location> { shared::ui::GripPoint::Top, shared::ui::GripPoint::Left,
                    shared::ui::GripPoint::Bottom, shared::ui::GripPoint::Right, shared::ui::GripPoint::TopLeft,
                    shared::ui::GripPoint::BottomLeft, shared::ui::GripPoint::TopRight,
                    shared::ui::GripPoint::BottomRight }));

    TestRect *nested = diagram.box(QRectF(50, 50, 100, 80), box);
    TestEndPoint *point = diagram.endPoint(box, QPointF(400, 150));
    // The box's own entry comes first, then those of its children, in an order that does not
    // depend on which was added first: the nested box was created before the end point.
    const auto params = box->prepareChangeCoordinatesCommandParams();
    QCOMPARE(params.size(), 3);
    QVERIFY(params.at(0).first == box->entity());
    QCOMPARE(params.at(0).second, (QList<QPointF> { { 0, 0 }, { 400, 300 } }));
    // Type order: the end point (type 12) before the nested box (type 20).
    QVERIFY(params.at(1).first == point->entity());
    QCOMPARE(params.at(1).second, QList<QPointF> { QPointF(400, 150) });
    QVERIFY(params.at(2).first == nested->entity());

    // The text is laid over the whole box.
    QCOMPARE(box->textItem()->boundingRect(), QRectF(0, 0, 400, 300));
}

void tst_VERectGraphicsItem::collidingBoxes()
{
    testsupport::BoxDiagram diagram;
    TestRect *parent = diagram.box(QRectF(0, 0, 400, 300));
    TestRect *nested = diagram.box(QRectF(50, 50, 100, 80), parent);
    TestRect *other = diagram.box(QRectF(500, 0, 100, 100));
    TestRect *far = diagram.box(QRectF(900, 0, 100, 100));
    Q_UNUSED(far)
    const QList<shared::ui::VERectGraphicsItem *> found =
            nested->findCollidingVERectGraphicsItems(QRectF(140, 40, 380, 50), QMarginsF(10, 10, 10, 10));
    // Even without the margins the area spans x = 140 to 520 and y = 40 to 90, which meets nested,
    // its parent and other. The asking box and its parent are left out, and far begins only at
    // 900.
    QCOMPARE(found, (QList<shared::ui::VERectGraphicsItem *> { other }));
}

void tst_VERectGraphicsItem::endPointLayout()
{
    testsupport::BoxDiagram diagram;
    TestRect *box = diagram.box(QRectF(0, 0, 200, 100));
    // A point inside the box goes to the nearest side.
    TestEndPoint *point = diagram.endPoint(box, QPointF(190, 40));
    QCOMPARE(point->scenePos(), QPointF(200, 40));
    QCOMPARE(point->alignment(), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(point->connectionEndPoint(), QPointF(200, 40));
    QCOMPARE(point->targetItem(), box);
    QCOMPARE(point->lookupType(), 3);
    QCOMPARE(point->sidePaths().size(), 4);
    QCOMPARE(point->ifaceShape().boundingRect(), QRectF(195, 35, 10, 10));

    // Moved off the border: the layout brings it back; doLayout says whether it moved.
    point->setPos(150, 120);
    QVERIFY(point->doLayout());
    QCOMPARE(point->scenePos(), QPointF(150, 100));
    QVERIFY(!point->doLayout());

    // A box away from the origin: attachment points are scene points.
    box->setRect(QRectF(300, 200, 200, 100));
    QCOMPARE(point->connectionEndPoint(), point->scenePos());
}

void tst_VERectGraphicsItem::adjustItem()
{
    testsupport::BoxDiagram diagram;
    TestRect *box = diagram.box(QRectF(0, 0, 100, 100));

    // At the box's origin it always looks for a place.
    auto *origin = new TestEndPoint(nullptr, box);
    origin->adjustItem();
    QCOMPARE(origin->pos(), QPointF(0, 17));
    // Removed so that it takes up no room on the left side when the next points look for a place.
    delete origin;

    TestEndPoint *first = diagram.endPoint(box, QPointF(0, 50));
    // Only 5 from the first point. With shapes 10 high, as seen in endPointLayout(), the two
    // overlap.
    auto *second = new TestEndPoint(pointEntity(&diagram.scene, QPointF(0, 55)), box);
    second->setPos(0, 55);
    TestRect *other = diagram.box(QRectF(300, 0, 100, 100));
    TestEndPoint *far = diagram.endPoint(other, QPointF(300, 50));
    auto *connection = new TestConnection(nullptr, second, far);
    diagram.scene.addItem(connection);
    connection->init();
    const int layouts = connection->layouts;

    // Only the point that is asked moves: it slides along the left side, so x stays 0, and its
    // connection is laid out exactly once.
    second->adjustItem();
    QCOMPARE(first->pos(), QPointF(0, 50));
    QVERIFY(second->pos() != QPointF(0, 55));
    QCOMPARE(second->pos().x(), 0.0);
    // Growing both shapes by 4 on each side demands a gap of at least 8 between them; rectangles
    // that merely touch do not intersect.
    const QRectF firstRect = first->ifaceShape().boundingRect().adjusted(-4, -4, 4, 4);
    const QRectF secondRect = second->ifaceShape().boundingRect().adjusted(-4, -4, 4, 4);
    QVERIFY(!firstRect.intersects(secondRect));
    QCOMPARE(connection->layouts, layouts + 1);

    // A box without area: nothing moves.
    TestRect *flat = diagram.box(QRectF(0, 500, 100, 100));
    // The new point sits at the origin, where it would otherwise look for a place, so staying at
    // (0, 0) shows that a width of zero stops the search.
    flat->setBoundingRect(QRectF(0, 0, 0, 100));
    auto *onFlat = new TestEndPoint(nullptr, flat);
    onFlat->adjustItem();
    QCOMPARE(onFlat->pos(), QPointF(0, 0));
}

void tst_VERectGraphicsItem::endPointVisibilityAndConnections()
{
    testsupport::BoxDiagram diagram;
    TestRect *left = diagram.box(QRectF(0, 0, 100, 100));
    TestRect *right = diagram.box(QRectF(300, 0, 100, 100));
    TestEndPoint *start = diagram.endPoint(left, QPointF(100, 50));
    TestEndPoint *end = diagram.endPoint(right, QPointF(300, 50));
    TestEndPoint *other = diagram.endPoint(right, QPointF(300, 20));
    auto *first = new TestConnection(new TestEntity(TestScopes::None, &diagram.scene), start, end);
    auto *second = new TestConnection(new TestEntity(TestScopes::None, &diagram.scene), start, other);
    for (TestConnection *connection : { first, second }) {
        diagram.scene.addItem(connection);
        connection->init();
        connection->updateFromEntity();
        QVERIFY(connection->isVisible());
    }
    // The connection is already registered with start, as is second, which was never added by
    // hand. Adding it again must not create a duplicate, so the count is 2.
    start->addConnection(first);
    QCOMPARE(start->connectionItems().size(), 2);

    // The point's own entry comes first, then its connections in the order they were attached,
    // each with its current line points.
    const auto params = start->prepareChangeCoordinatesCommandParams();
    QCOMPARE(params.size(), 3);
    QVERIFY(params.at(0).first == start->entity());
    QVERIFY(params.at(1).first == first->entity());
    QVERIFY(params.at(2).first == second->entity());
    QCOMPARE(params.at(1).second, first->graphicsPoints());

    start->hide();
    QVERIFY(!first->isVisible());
    QVERIFY(!second->isVisible());
    end->hide();
    // A connection shows only while both its ends do: first still has the hidden end, whereas
    // second leads to other, which was never hidden.
    start->show();
    QVERIFY(!first->isVisible());
    QVERIFY(second->isVisible());
    end->show();
    QVERIFY(first->isVisible());

    // A destroyed connection must take itself off its end points, or start would keep a dangling
    // pointer. Removing null is accepted and changes nothing.
    delete second;
    QCOMPARE(start->connectionItems().size(), 1);
    start->removeConnection(nullptr);
    start->removeConnection(first);
    QVERIFY(start->connectionItems().isEmpty());
}

void tst_VERectGraphicsItem::endPointWithoutBox()
{
    testsupport::BoxDiagram diagram;
    QGraphicsRectItem *plain = diagram.scene.addRect(0, 0, 100, 100);
    auto *point = new TestEndPoint(pointEntity(&diagram.scene, QPointF(100, 50)), plain);
    // Differs from the entity's (100, 50) and lies on no border, so any call below that placed the
    // point would be noticed. With a parent that is no box, they all leave it alone.
    point->setPos(40, 40);
    point->updateFromEntity();
    QVERIFY(!point->doLayout());
    point->adjustItem();
    point->instantLayoutUpdate();
    QCOMPARE(point->pos(), QPointF(40, 40));
    QCOMPARE(point->targetItem(), nullptr);
}

// Supplies main() with the application object that items and cursor need. The .moc include must
// follow because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_VERectGraphicsItem)

#include "tst_verectgraphicsitem.moc"
