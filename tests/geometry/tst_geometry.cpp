/*
 * Checks the geometry helpers of topohelp::geom against tables of worked inputs and results:
 * encoding points, rectangles and polylines as integer lists, choosing sides and stubs, moving and
 * placing rectangles, and testing overlaps and crossings. A test function with a twin ending in
 * _data runs once per row of that table and fetches its columns by name. The tests share no state,
 * so a row can be added or dropped without touching another test. Between them the rows fix the
 * conventions callers meet: halves round away from zero, ties go to a set side, and degenerate
 * input gives a defined result.
 */
#include "geometry/geometry.h"

#include <QMarginsF>
#include <QRegularExpression>
#include <QTest>
#include <QtMath>

#include <limits>

// Lets QMarginsF serve as a column type in the placement table, where addColumn and QFETCH go
// through the meta-type system. The macro has to stand outside any namespace and before the first
// such use.
Q_DECLARE_METATYPE(QMarginsF)

using namespace topohelp;

// Qt Test finds the slots through the meta-object and pairs a test with its table by name alone,
// so renaming one means renaming its _data twin as well. The slots without a twin, such as
// measures(), run once with their values written inline.
class tst_Geometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pointEncoding_data();
    void pointEncoding();
    void rectEncoding_data();
    void rectEncoding();
    void rectDecoding_data();
    void rectDecoding();
    void polylineEncoding_data();
    void polylineEncoding();

    void nearestSide_data();
    void nearestSide();
    void ifaceSegment_data();
    void ifaceSegment();
    void sidePosition_data();
    void sidePosition();
    void measures();

    void adjustedRect_data();
    void adjustedRect();
    void adjustedRectWarnsOnBadSide();

    void collisions_data();
    void collisions();
    void bounded_data();
    void bounded();

    void findGeometryForRect_data();
    void findGeometryForRect();
    void findGeometryForRectEndsOnNonFiniteInput_data();
    void findGeometryForRectEndsOnNonFiniteInput();

    void comparePolygones_data();
    void comparePolygones();
    void alignedLine_data();
    void alignedLine();
    void intersectsLine_data();
    void intersectsLine();
    void intersectsPolygon();
};

void tst_Geometry::pointEncoding_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QList<int>>("encoded");
    QTest::addColumn<QPointF>("decoded");

    // The origin has an empty encoding, so decoding an empty list has to lead back to (0, 0).
    QTest::newRow("origin is written as nothing") << QPointF(0, 0) << QList<int>() << QPointF(0, 0);
    QTest::newRow("negative zero is the origin too") << QPointF(-0.0, 0.0) << QList<int>() << QPointF(0, 0);
    QTest::newRow("halves away from zero") << QPointF(0.5, -0.5) << QList<int> { 1, -1 } << QPointF(1, -1);
    QTest::newRow("larger halves away from zero") << QPointF(2.5, -2.5) << QList<int> { 3, -3 } << QPointF(3, -3);
    QTest::newRow("below half") << QPointF(10.49, -10.49) << QList<int> { 10, -10 } << QPointF(10, -10);
    // 3e9 lies above the largest int, 2147483647, and a bare cast of such a value is undefined
    // behaviour in C++; the expected result is the nearest int limit on either side.
    QTest::newRow("beyond the int range is clamped")
            << QPointF(3e9, -3e9) << QList<int> { std::numeric_limits<int>::max(), std::numeric_limits<int>::min() }
            << QPointF(std::numeric_limits<int>::max(), std::numeric_limits<int>::min());
    QTest::newRow("NaN reads as zero") << QPointF(qQNaN(), 7) << QList<int> { 0, 7 } << QPointF(0, 7);
}

void tst_Geometry::pointEncoding()
{
    QFETCH(QPointF, point);
    QFETCH(QList<int>, encoded);
    QFETCH(QPointF, decoded);

    QCOMPARE(geom::coordinates(point), encoded);
    // Decoding starts from the encoded column, not from the point, so what rounding and clamping
    // lost stays lost: (0.5, -0.5) comes back as (1, -1).
    QCOMPARE(geom::pos(encoded), decoded);
}

void tst_Geometry::rectEncoding_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QList<int>>("encoded");

    // The right edge is 0.4 + 1.2 = 1.6 and rounds to 2. Rounding position and size instead would
    // give 0 + 1 = 1, so this row tells the two methods apart.
    QTest::newRow("corners rounded separately") << QRectF(0.4, 0.4, 1.2, 1.2) << QList<int> { 0, 0, 2, 2 };
    QTest::newRow("right and bottom, not size") << QRectF(10, 20, 30, 40) << QList<int> { 10, 20, 40, 60 };
    // The right and bottom edges are -2.5 + 5 = 2.5 and -0.5 + 1 = 0.5, so the four corner values
    // are all halves: -3, -1, 3 and 1.
    QTest::newRow("negative corner halves") << QRectF(-2.5, -0.5, 5, 1) << QList<int> { -3, -1, 3, 1 };
    // A rectangle without a positive width and height encodes as an empty list, even though its
    // position is known.
    QTest::newRow("zero width") << QRectF(10, 10, 0, 5) << QList<int>();
    QTest::newRow("negative height") << QRectF(10, 10, 5, -5) << QList<int>();
    QTest::newRow("null") << QRectF() << QList<int>();
}

void tst_Geometry::rectEncoding()
{
    QFETCH(QRectF, rect);
    QFETCH(QList<int>, encoded);

    QCOMPARE(geom::coordinates(rect), encoded);
    // Encoding the decoded rectangle must give the same integers again, so repeated saving and
    // loading does not drift. Empty encodings are left out because they stand for rectangles that
    // cannot be restored.
    if (!encoded.isEmpty()) {
        QCOMPARE(geom::coordinates(geom::rect(encoded)), encoded);
    }
}

void tst_Geometry::rectDecoding_data()
{
    QTest::addColumn<QList<int>>("encoded");
    QTest::addColumn<QRectF>("rect");

    QTest::newRow("four values") << QList<int> { 10, 20, 40, 60 } << QRectF(10, 20, 30, 40);
    // The values are taken as corners in the given order: the width is 5 - 10 = -5. Decoding
    // neither swaps the corners nor rejects the list.
    QTest::newRow("not normalised") << QList<int> { 10, 20, 5, 30 } << QRectF(10, 20, -5, 10);
    // A list of any length other than four is expected to give a null rectangle; extra values are
    // not cut off.
    QTest::newRow("three values") << QList<int> { 1, 2, 3 } << QRectF();
    QTest::newRow("five values") << QList<int> { 1, 2, 3, 4, 5 } << QRectF();
    QTest::newRow("empty") << QList<int>() << QRectF();
}

void tst_Geometry::rectDecoding()
{
    QFETCH(QList<int>, encoded);
    QFETCH(QRectF, rect);

    const QRectF decoded = geom::rect(encoded);
    QCOMPARE(decoded, rect);
    QCOMPARE(decoded.width(), rect.width());
    QCOMPARE(decoded.isNull(), rect.isNull());
}

void tst_Geometry::polylineEncoding_data()
{
    QTest::addColumn<QList<int>>("encoded");
    QTest::addColumn<QList<QPointF>>("points");

    QTest::newRow("pairs in order") << QList<int> { 1, 2, 3, 4, -5, 6 }
                                    << QList<QPointF> { { 1, 2 }, { 3, 4 }, { -5, 6 } };
    // A lone origin encodes as nothing, but within a polyline its two zeros must stay, or the
    // pairs after it would shift.
    QTest::newRow("origin kept inside a polyline")
            << QList<int> { 0, 0, 10, 0 } << QList<QPointF> { { 0, 0 }, { 10, 0 } };
    QTest::newRow("odd length") << QList<int> { 1, 2, 3 } << QList<QPointF>();
    QTest::newRow("empty") << QList<int>() << QList<QPointF>();
}

void tst_Geometry::polylineEncoding()
{
    QFETCH(QList<int>, encoded);
    QFETCH(QList<QPointF>, points);

    QCOMPARE(geom::polygon(encoded), points);
    // An empty polyline is not encoded back, because the odd list { 1, 2, 3 } also decodes to one
    // and could not be recovered.
    if (!points.isEmpty()) {
        QCOMPARE(geom::coordinates(points), encoded);
    }
    // Polylines follow the same rounding as single points: 2.5 becomes 3 and 1.49 becomes 1. The
    // parentheses around the expected list keep the commas in its braces from splitting the
    // macro's arguments.
    QCOMPARE(geom::coordinates(QList<QPointF> { { 0.5, -0.5 }, { 2.5, 1.49 } }), (QList<int> { 1, -1, 3, 1 }));
}

void tst_Geometry::nearestSide_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("side");

    const QRectF box(0, 0, 100, 50);
    // The distances from (10, 10) are 10 to the left and top, 40 to the bottom and 90 to the
    // right; the tie has to be settled the same way each time.
    QTest::newRow("inside, tie of left and top goes to left") << box << QPointF(10, 10) << int(Qt::AlignLeft);
    QTest::newRow("inside, tie of top and bottom goes to top") << box << QPointF(50, 25) << int(Qt::AlignTop);
    QTest::newRow("inside, nearest right") << box << QPointF(95, 25) << int(Qt::AlignRight);
    QTest::newRow("on the bottom border") << box << QPointF(50, 50) << int(Qt::AlignBottom);
    QTest::newRow("outside to the right") << box << QPointF(150, 25) << int(Qt::AlignRight);
    // The line from (-10, 60) to the centre (50, 25) passes x = 0 at about y = 54.2, below the
    // box, and meets y = 50 at about x = 7.1. So the bottom wins, although the point is equally
    // far beyond both edges.
    QTest::newRow("outside, ray meets the bottom edge first") << box << QPointF(-10, 60) << int(Qt::AlignBottom);
    QTest::newRow("outside above") << box << QPointF(40, -30) << int(Qt::AlignTop);
    // The line from (-50, -25) to the centre (50, 25) runs through the corner (0, 0), where left
    // and top meet, and left is expected.
    QTest::newRow("outside through a corner goes to the earlier edge")
            << box << QPointF(-50, -25) << int(Qt::AlignLeft);
    // AlignCenter is the answer for a rectangle that has no usable sides; callers have to expect
    // it.
    QTest::newRow("width 0") << QRectF(0, 0, 0, 50) << QPointF(0, 10) << int(Qt::AlignCenter);
    QTest::newRow("negative height") << QRectF(0, 0, 10, -50) << QPointF(0, 10) << int(Qt::AlignCenter);
}

void tst_Geometry::nearestSide()
{
    QFETCH(QRectF, rect);
    QFETCH(QPointF, point);
    QFETCH(int, side);

    QCOMPARE(int(geom::getNearestSide(rect, point)), side);
}

void tst_Geometry::ifaceSegment_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("otherPoint");
    QTest::addColumn<QLineF>("segment");

    const QRectF box(0, 0, 100, 50);
    QTest::newRow("right side, outward") << box << QPointF(100, 20) << QPointF(300, 20) << QLineF(100, 20, 116, 20);
    // The other end at x = 50 lies inside the box, left of the interface at x = 100, so the stub
    // runs back from 100 to 100 - 16 = 84.
    QTest::newRow("right side, other end inside turns inward")
            << box << QPointF(100, 20) << QPointF(50, 20) << QLineF(100, 20, 84, 20);
    QTest::newRow("left side") << box << QPointF(0, 30) << QPointF(-200, 0) << QLineF(0, 30, -16, 30);
    QTest::newRow("top side") << box << QPointF(30, 0) << QPointF(30, -200) << QLineF(30, 0, 30, -16);
    QTest::newRow("bottom side, inward") << box << QPointF(70, 50) << QPointF(10, 10) << QLineF(70, 50, 70, 34);
    // The start stays at x = 103 and is not pulled onto the border at x = 100, so the end is 103 +
    // 16 = 119.
    QTest::newRow("point off the border keeps its offset")
            << box << QPointF(103, 20) << QPointF(300, 20) << QLineF(103, 20, 119, 20);
    // With width 0 there is no side to leave from, and the null line says that no stub exists.
    QTest::newRow("width 0 gives the null line")
            << QRectF(0, 0, 0, 50) << QPointF(0, 20) << QPointF(300, 20) << QLineF();
}

void tst_Geometry::ifaceSegment()
{
    QFETCH(QRectF, rect);
    QFETCH(QPointF, point);
    QFETCH(QPointF, otherPoint);
    QFETCH(QLineF, segment);

    const QLineF stub = geom::ifaceSegment(rect, point, otherPoint);
    QCOMPARE(stub, segment);
    // A null result has neither a start nor a length to check, so the two finer checks apply to
    // real stubs.
    if (!segment.isNull()) {
        // The stub must start exactly at the interface: routes are compared against it.
        QVERIFY(stub.p1().x() == point.x() && stub.p1().y() == point.y());
        // The length comes out of a square root, so it is held to a small tolerance, unlike the
        // start, which is compared exactly.
        QVERIFY(qAbs(stub.length() - 16) < 1e-9);
    }
}

void tst_Geometry::sidePosition_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("side");
    QTest::addColumn<QPointF>("expected");

    // The side fixes one coordinate, x = 100, and the point supplies the other, clamped to the
    // side's extent: y = -20 becomes 0.
    QTest::newRow("right, clamped to the top") << QPointF(130, -20) << int(Qt::AlignRight) << QPointF(100, 0);
    QTest::newRow("left, clamped to the bottom") << QPointF(-5, 80) << int(Qt::AlignLeft) << QPointF(0, 50);
    QTest::newRow("top, within") << QPointF(40, 30) << int(Qt::AlignTop) << QPointF(40, 0);
    QTest::newRow("bottom, clamped to the left") << QPointF(-40, 30) << int(Qt::AlignBottom) << QPointF(0, 50);
    // A value that names no side falls back to the centre, (100 / 2, 50 / 2) = (50, 25), whatever
    // the point is.
    QTest::newRow("no side gives the centre") << QPointF(40, 30) << int(Qt::AlignCenter) << QPointF(50, 25);
}

void tst_Geometry::sidePosition()
{
    QFETCH(QPointF, point);
    QFETCH(int, side);
    QFETCH(QPointF, expected);

    QCOMPARE(geom::getSidePosition(QRectF(0, 0, 100, 50), point, Qt::Alignment(side)), expected);
}

void tst_Geometry::measures()
{
    QCOMPARE(geom::calcDistance(QPointF(0, 0), QPointF(3, 4)), 5.0);
    // The length is the sum of the segments: 5 from (0, 0) to (3, 4), then 6 straight on to (3,
    // 10). With one point or none there is no segment, hence the zeros below.
    QCOMPARE(geom::calcDistance(QList<QPointF> { { 0, 0 }, { 3, 4 }, { 3, 10 } }), 11.0);
    QCOMPARE(geom::calcDistance(QList<QPointF> { { 7, 7 } }), 0.0);
    QCOMPARE(geom::calcDistance(QList<QPointF>()), 0.0);
    // The square is centred on the point: with a side of 12, its corner is (10 - 6, 20 - 6) = (4,
    // 14).
    QCOMPARE(geom::adjustFromPoint(QPointF(10, 20), kInterfaceBaseLength), QRectF(4, 14, 12, 12));
}

void tst_Geometry::adjustedRect_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QRectF>("expected");

    // The rectangle (5, 6, 30, 20) moves past the obstacle (100, 100, 50, 40).
    const int cw = int(LookupDirection::Clockwise);
    const int ccw = int(LookupDirection::CounterClockwise);
    const int both = int(LookupDirection::Bidirectional);
    // The rectangle is left 17 clear of the obstacle, and just one coordinate changes. Going up, y
    // = 100 - 17 - 20 = 63; going down, y = 140 + 17 = 157. Sideways it is x = 150 + 17 = 167 or x
    // = 100 - 17 - 30 = 53.
    QTest::newRow("left, clockwise goes up") << int(Qt::AlignLeft) << cw << QRectF(5, 63, 30, 20);
    QTest::newRow("left, other direction goes down") << int(Qt::AlignLeft) << ccw << QRectF(5, 157, 30, 20);
    QTest::newRow("top, clockwise goes right") << int(Qt::AlignTop) << cw << QRectF(167, 6, 30, 20);
    QTest::newRow("top, other direction goes left") << int(Qt::AlignTop) << ccw << QRectF(53, 6, 30, 20);
    QTest::newRow("right, clockwise goes down") << int(Qt::AlignRight) << cw << QRectF(5, 157, 30, 20);
    QTest::newRow("right, other direction goes up") << int(Qt::AlignRight) << ccw << QRectF(5, 63, 30, 20);
    QTest::newRow("bottom, clockwise goes left") << int(Qt::AlignBottom) << cw << QRectF(53, 6, 30, 20);
    QTest::newRow("bottom, other direction goes right") << int(Qt::AlignBottom) << ccw << QRectF(167, 6, 30, 20);
    // Bidirectional has no way of its own here: the result equals the counter-clockwise row for
    // the top side.
    QTest::newRow("bidirectional acts as not clockwise") << int(Qt::AlignTop) << both << QRectF(53, 6, 30, 20);
}

void tst_Geometry::adjustedRect()
{
    QFETCH(int, side);
    QFETCH(int, direction);
    QFETCH(QRectF, expected);

    const QRectF result = geom::adjustedRect(
            QRectF(5, 6, 30, 20), QRectF(100, 100, 50, 40), Qt::Alignment(side), LookupDirection(direction));
    QCOMPARE(result, expected);
}

void tst_Geometry::adjustedRectWarnsOnBadSide()
{
    // The expected message has to be announced before the call, and the test fails if it never
    // arrives. The pattern spells out the function's signature, so a change of namespace, name or
    // parameter types has to be repeated here.
    QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("^QRectF topohelp::geom::adjustedRect\\(const QRectF&, const QRectF&, "
                               "Qt::Alignment, topohelp::LookupDirection\\) Unhandled side: .*AlignCenter"));
    const QRectF result = geom::adjustedRect(
            QRectF(5, 6, 30, 20), QRectF(100, 100, 50, 40), Qt::AlignCenter, LookupDirection::Clockwise);
    QVERIFY(result.isNull());
}

void tst_Geometry::collisions_data()
{
    QTest::addColumn<QList<QRectF>>("rects");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QRectF>("collided");

    const QRectF box(0, 0, 10, 10);
    // Touching is not colliding: the neighbour begins at x = 10, exactly where the box ends.
    // Rectangles may therefore be placed edge to edge.
    QTest::newRow("sharing an edge") << QList<QRectF> { QRectF(10, 0, 10, 10) } << box << QRectF();
    QTest::newRow("sharing a corner") << QList<QRectF> { QRectF(10, 10, 10, 10) } << box << QRectF();
    QTest::newRow("zero width inside") << QList<QRectF> { QRectF(5, 0, 0, 10) } << box << QRectF();
    // The first rectangle misses the box and the other two overlap it; the answer is the earlier
    // in the list, not the one with the larger overlap.
    QTest::newRow("first overlapping in list order") << QList<QRectF> { QRectF(20, 20, 5, 5), QRectF(9, 9, 5, 5),
        QRectF(0, 0, 3, 3) } << box << QRectF(9, 9, 5, 5);
    QTest::newRow("containing") << QList<QRectF> { QRectF(-10, -10, 40, 40) } << box << QRectF(-10, -10, 40, 40);
    QTest::newRow("empty list") << QList<QRectF>() << box << QRectF();
}

void tst_Geometry::collisions()
{
    QFETCH(QList<QRectF>, rects);
    QFETCH(QRectF, rect);
    QFETCH(QRectF, collided);

    QRectF found;
    // A null expected rectangle stands for no collision, so one column serves both the returned
    // flag and the rectangle found.
    QCOMPARE(geom::isCollided(rects, rect, &found), !collided.isNull());
    QCOMPARE(geom::isCollided(rects, rect), !collided.isNull());
    if (!collided.isNull()) {
        QCOMPARE(found, collided);
    }
    // This function takes the rectangle first and the list second, the reverse of isCollided, and
    // reports a miss as a null rectangle.
    QCOMPARE(geom::collidingRect(rect, rects), collided);
}

void tst_Geometry::bounded_data()
{
    QTest::addColumn<QRectF>("outer");
    QTest::addColumn<QRectF>("inner");
    QTest::addColumn<bool>("bounded");

    // An inner rectangle of no width counts as bounded even at (50, 50), far outside the outer
    // one.
    QTest::newRow("inner of width 0") << QRectF(0, 0, 10, 10) << QRectF(50, 50, 0, 10) << true;
    // The outer rectangle is invalid too, so the rule for an empty inner one has to take
    // precedence over the rule for an invalid outer one.
    QTest::newRow("inner of width 0, outer invalid") << QRectF() << QRectF(50, 50, 0, 10) << true;
    QTest::newRow("contained, borders touching") << QRectF(0, 0, 10, 10) << QRectF(0, 0, 10, 5) << true;
    QTest::newRow("sticking out") << QRectF(0, 0, 10, 10) << QRectF(5, 5, 10, 2) << false;
    // Normalised, the outer rectangle would span x from -10 to 0 and contain the inner one, so the
    // expected false shows that a negative width is not turned round.
    QTest::newRow("outer invalid") << QRectF(0, 0, -10, 10) << QRectF(-5, 1, 2, 2) << false;
}

void tst_Geometry::bounded()
{
    QFETCH(QRectF, outer);
    QFETCH(QRectF, inner);
    QFETCH(bool, bounded);

    QCOMPARE(geom::isRectBounded(outer, inner), bounded);
}

void tst_Geometry::findGeometryForRect_data()
{
    QTest::addColumn<QRectF>("item");
    QTest::addColumn<QRectF>("parent");
    QTest::addColumn<QList<QRectF>>("existing");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<QRectF>("expectedItem");
    QTest::addColumn<QRectF>("expectedParent");

    const QMarginsF tens(10, 10, 10, 10);
    const QRectF page(0, 0, 1000, 1000);
    // A null item takes the default size of 200 by 80 and sits one margin in from the parent's
    // corner.
    QTest::newRow("valid parent, nothing there")
            << QRectF() << page << QList<QRectF>() << tens << QRectF(10, 10, 200, 80) << page;
    // Once there are rectangles to avoid, the search begins two margins in, at 10 + 10 = 20, even
    // if none of them is near.
    QTest::newRow("valid parent, one rectangle out of the way")
            << QRectF() << page << QList<QRectF> { QRectF(500, 500, 50, 50) } << tens << QRectF(20, 20, 200, 80)
            << page;
    QTest::newRow("search starts in the corner whatever the item's place")
            << QRectF(700, 700, 50, 50) << page << QList<QRectF> { QRectF(500, 500, 50, 50) } << tens
            << QRectF(20, 20, 50, 50) << page;
    // The default size shrinks to what the margins leave: 100 - 20 = 80 wide and 50 - 20 = 30
    // high.
    QTest::newRow("small parent limits the default size") << QRectF() << QRectF(0, 0, 100, 50) << QList<QRectF>()
                                                          << tens << QRectF(10, 10, 80, 30) << QRectF(0, 0, 100, 50);
    // Four different margins reveal any mix-up of sides: the width is 5 + 200 + 11 = 216 and the
    // height 7 + 80 + 13 = 100.
    QTest::newRow("null parent becomes the grown item")
            << QRectF() << QRectF() << QList<QRectF>() << QMarginsF(5, 7, 11, 13) << QRectF(5, 7, 200, 80)
            << QRectF(0, 0, 216, 100);
    // The obstacle ends at x = 300. The item goes to 300 + 10 + 2 = 312, so that its left margin
    // starts 2 beyond the obstacle instead of on its border.
    QTest::newRow("moves right past a collision") << QRectF() << page << QList<QRectF> { QRectF(10, 10, 290, 290) }
                                                  << tens << QRectF(312, 20, 200, 80) << page;
    // Past the obstacle's right edge at 900 the item would need 912 + 200 + 10 = 1122, more than
    // the page's 1000. It drops below the bottom edge at 100 instead: y = 100 + 10 + 2 = 112.
    QTest::newRow("moves down when the row is full") << QRectF() << page << QList<QRectF> { QRectF(10, 10, 890, 90) }
                                                     << tens << QRectF(22, 112, 200, 80) << page;
    // The item lands at y = 190 + 10 + 2 = 202, and the parent grows to 202 + 80 + 10 = 292 in
    // height. Its width stays 300, since 22 + 200 + 10 = 232 fits.
    QTest::newRow("parent grows when it has no room")
            << QRectF() << QRectF(0, 0, 300, 200) << QList<QRectF> { QRectF(10, 10, 280, 180) } << tens
            << QRectF(22, 202, 200, 80) << QRectF(0, 0, 300, 292);
    // Without a parent the shape of the layout picks the direction. At 100 by 300 it is taller
    // than wide, so the item goes right, to x = 102, and the new parent encloses both: 102 + 50 =
    // 152 wide.
    QTest::newRow("no parent, tall layout moves right")
            << QRectF(0, 0, 50, 50) << QRectF() << QList<QRectF> { QRectF(0, 0, 100, 300) } << QMarginsF()
            << QRectF(102, 0, 50, 50) << QRectF(0, 0, 152, 300);
    QTest::newRow("no parent, wide layout moves down")
            << QRectF(0, 0, 50, 50) << QRectF() << QList<QRectF> { QRectF(0, 0, 300, 100) } << QMarginsF()
            << QRectF(0, 102, 50, 50) << QRectF(0, 0, 300, 152);
}

void tst_Geometry::findGeometryForRect()
{
    QFETCH(QRectF, item);
    QFETCH(QRectF, parent);
    QFETCH(QList<QRectF>, existing);
    QFETCH(QMarginsF, margins);
    QFETCH(QRectF, expectedItem);
    QFETCH(QRectF, expectedParent);

    // Both item and parent are changed in place, so the fetched copies hold the results
    // afterwards.
    geom::findGeometryForRect(item, parent, existing, margins);
    QCOMPARE(item, expectedItem);
    QCOMPARE(parent, expectedParent);
    // This holds for every row whatever its numbers: the item must be clear of the existing
    // rectangles with its margins included, not just by itself.
    QVERIFY(!geom::isCollided(existing, item.marginsAdded(margins)));
}

void tst_Geometry::findGeometryForRectEndsOnNonFiniteInput_data()
{
    QTest::addColumn<QRectF>("parent");

    QTest::newRow("valid parent") << QRectF(0, 0, 1000, 1000);
    QTest::newRow("no parent") << QRectF();
}

void tst_Geometry::findGeometryForRectEndsOnNonFiniteInput()
{
    QFETCH(QRectF, parent);

    // A rectangle of NaNs collides with everything; the placement must still come back.
    QRectF item;
    geom::findGeometryForRect(item, parent, { QRectF(qQNaN(), qQNaN(), 10, 10) }, QMarginsF(10, 10, 10, 10));
    // No position would be free of the NaN rectangle, so the size alone is checked: the default
    // one, as for any null item.
    QCOMPARE(item.size(), QSizeF(200, 80));
}

void tst_Geometry::comparePolygones_data()
{
    QTest::addColumn<QList<QPointF>>("first");
    QTest::addColumn<QList<QPointF>>("second");
    QTest::addColumn<bool>("equal");

    QTest::newRow("equal after rounding") << QList<QPointF> { { 0.4, 9.6 } } << QList<QPointF> { { 0, 10 } } << true;
    // 0.5 rounds to 1, which differs from 0. Comparing with a tolerance of half a unit would call
    // these points equal.
    QTest::newRow("half rounds up") << QList<QPointF> { { 0.5, 0 } } << QList<QPointF> { { 0, 0 } } << false;
    QTest::newRow("negative half rounds away")
            << QList<QPointF> { { -0.5, 0 } } << QList<QPointF> { { -1, 0 } } << true;
    // The extra point repeats the one before and adds no length, yet the counts differ and that
    // decides.
    QTest::newRow("different counts") << QList<QPointF> { { 0, 0 } } << QList<QPointF> { { 0, 0 }, { 0, 0 } } << false;
    QTest::newRow("order matters") << QList<QPointF> { { 0, 0 }, { 1, 1 } } << QList<QPointF> { { 1, 1 }, { 0, 0 } }
                                   << false;
    QTest::newRow("both empty") << QList<QPointF>() << QList<QPointF>() << true;
}

void tst_Geometry::comparePolygones()
{
    QFETCH(QList<QPointF>, first);
    QFETCH(QList<QPointF>, second);
    QFETCH(bool, equal);

    QCOMPARE(geom::comparePolygones(first, second), equal);
    QCOMPARE(geom::comparePolygones(second, first), equal);
}

void tst_Geometry::alignedLine_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<QLineF>("expected");

    // Snapping turns the line about its start and keeps its length, so the expected ends need the
    // true lengths: about 100.125 for the first line, not 100.
    const qreal l1 = QLineF(0, 0, 100, -5).length();
    const qreal l2 = QLineF(0, 0, 3, -100).length();
    const qreal l3 = QLineF(0, 0, 100, 3).length();
    QTest::newRow("slightly up snaps to 0") << QLineF(0, 0, 100, -5) << 10 << true << QLineF(0, 0, l1, 0);
    // The line is about 2.86 degrees off the axis, as in the row before. A tolerance of 10 snaps
    // it and 3 does not, so the tolerance is not simply the largest deviation in degrees.
    QTest::newRow("outside a tight tolerance") << QLineF(0, 0, 100, -5) << 3 << false << QLineF(0, 0, 100, -5);
    // The return value tells whether the line was changed, not whether it is aligned: a line
    // already on an axis gives false.
    QTest::newRow("already vertical") << QLineF(0, 0, 0, -100) << 10 << false << QLineF(0, 0, 0, -100);
    QTest::newRow("already horizontal") << QLineF(5, 5, 50, 5) << 10 << false << QLineF(5, 5, 50, 5);
    QTest::newRow("nearly vertical snaps to 90") << QLineF(0, 0, 3, -100) << 10 << true << QLineF(0, 0, 0, -l2);
    // With y growing downwards and angles counted counter-clockwise, (100, 3) lies at about 358.3
    // degrees. It is close to the horizontal only if 360 is considered beside 0.
    QTest::newRow("just below 360 snaps to 360") << QLineF(0, 0, 100, 3) << 10 << true << QLineF(0, 0, l3, 0);
    QTest::newRow("diagonal") << QLineF(0, 0, 100, -100) << 10 << false << QLineF(0, 0, 100, -100);
    QTest::newRow("null line") << QLineF(4, 4, 4, 4) << 10 << false << QLineF(4, 4, 4, 4);
}

void tst_Geometry::alignedLine()
{
    QFETCH(QLineF, line);
    QFETCH(int, tolerance);
    QFETCH(bool, aligned);
    QFETCH(QLineF, expected);

    QCOMPARE(geom::alignedLine(line, tolerance), aligned);
    QCOMPARE(line.p1(), expected.p1());
    // A turned line can keep a tiny remainder where 0 is expected, so the end is held to an
    // absolute tolerance.
    QVERIFY2(qAbs(line.x2() - expected.x2()) < 1e-9 && qAbs(line.y2() - expected.y2()) < 1e-9,
            qPrintable(QStringLiteral("end at (%1, %2)").arg(line.x2()).arg(line.y2())));
}

void tst_Geometry::intersectsLine_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<bool>("crosses");
    QTest::addColumn<QPointF>("point");

    const QRectF box(0, 0, 10, 10);
    // The border is tested, not the area, so a line that stays inside does not count as crossing.
    QTest::newRow("wholly inside") << box << QLineF(2, 2, 8, 8) << false << QPointF();
    QTest::newRow("entering through the left") << box << QLineF(-5, 5, 5, 5) << true << QPointF(0, 5);
    // The line starts below the box and meets y = 10 first, yet the point on the top edge is
    // reported. The point found is thus not necessarily the one nearest the line's start.
    QTest::newRow("top is tested before bottom") << box << QLineF(5, 15, 5, -5) << true << QPointF(5, 0);
    QTest::newRow("right is tested before left") << box << QLineF(-5, 3, 15, 3) << true << QPointF(10, 3);
    // Touching counts here, unlike in the collision tests, where a shared edge does not.
    QTest::newRow("touching at the end") << box << QLineF(10, 5, 20, 5) << true << QPointF(10, 5);
    QTest::newRow("passing by") << box << QLineF(-5, -1, 15, -1) << false << QPointF();
    QTest::newRow("null rectangle") << QRectF() << QLineF(-5, 0, 5, 0) << false << QPointF();
    // The point (0, 5) lies on the left border, but a line without length crosses nothing.
    QTest::newRow("null line") << box << QLineF(0, 5, 0, 5) << false << QPointF();
}

void tst_Geometry::intersectsLine()
{
    QFETCH(QRectF, rect);
    QFETCH(QLineF, line);
    QFETCH(bool, crosses);
    QFETCH(QPointF, point);

    QPointF found;
    QCOMPARE(geom::intersects(rect, line, &found), crosses);
    QCOMPARE(geom::intersects(rect, line), crosses);
    if (crosses) {
        QCOMPARE(found, point);
    }
}

void tst_Geometry::intersectsPolygon()
{
    const QRectF box(0, 0, 10, 10);
    QPointF found;
    // The first segment runs along x = -5 and misses the box; the second enters it at (0, 5). The
    // search therefore has to go on past a segment that misses.
    const QPolygonF crossingSecond({ QPointF(-5, -5), QPointF(-5, 5), QPointF(5, 5) });
    QVERIFY(geom::intersects(box, crossingSecond, &found));
    QCOMPARE(found, QPointF(0, 5));
    // A plain list of points is accepted as well. Here the segment comes from the right and meets
    // x = 10.
    QVERIFY(geom::intersects(box, QList<QPointF> { { 20, 5 }, { 5, 5 } }, &found));
    QCOMPARE(found, QPointF(10, 5));

    // One point forms no segment, so there is nothing to cross, just as with an empty polygon.
    QVERIFY(!geom::intersects(box, QPolygonF({ QPointF(-5, 5) })));
    QVERIFY(!geom::intersects(box, QPolygonF()));
    QVERIFY(!geom::intersects(box, QPolygonF({ QPointF(2, 2), QPointF(8, 2), QPointF(8, 8) })));
}

// Runs under a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file rather than in a header.
QTEST_GUILESS_MAIN(tst_Geometry)

#include "tst_geometry.moc"
