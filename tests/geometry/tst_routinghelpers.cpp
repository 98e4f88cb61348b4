/*
 * Holds the inline routing helpers to the answers of slower, plainer code: Qt's own line
 * functions, an elbow worked out with angles, std::stable_sort, and tables of expected results.
 * Tables cover the named edge cases, and random sweeps with fixed seeds cover the combinations in
 * between. Computed points and lengths are mostly compared bit by bit, since a result that differs
 * in its last digit would already make a different route. FlatIndex, which files values under the
 * bits of coordinates, is tested by itself at the end.
 */
#include "geometry/flatindex_p.h"
#include "geometry/geometry.h"
#include "geometry/geometry_p.h"
#include "geometry/routinghelpers_p.h"

#include <QLineF>
#include <QRandomGenerator>
#include <QRectF>
#include <QTest>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <limits>

using namespace topohelp;
using namespace topohelp::geom::detail;

namespace {

constexpr qreal kInf = std::numeric_limits<qreal>::infinity();
constexpr qreal kNaN = std::numeric_limits<qreal>::quiet_NaN();

// Stricter than ==, which takes 0.0 and -0.0 for equal, and also looser, as a NaN matches itself
// when the bits agree. Two NaNs may still differ in their bits, so tests that can meet one check
// qIsNaN as well.
bool sameBits(qreal a, qreal b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// Seventeen significant digits are enough to get the same double back, so a failing case can be
// rebuilt exactly from the message.
QString describe(const QLineF &line)
{
    return QStringLiteral("%1,%2 -> %3,%4")
            .arg(line.x1(), 0, 'g', 17)
            .arg(line.y1(), 0, 'g', 17)
            .arg(line.x2(), 0, 'g', 17)
            .arg(line.y2(), 0, 'g', 17);
}

QString describe(const QRectF &rect, const QLineF &line)
{
    return QStringLiteral("rect %1,%2 %3x%4 line %5,%6 -> %7,%8")
            .arg(rect.x(), 0, 'g', 17)
            .arg(rect.y(), 0, 'g', 17)
            .arg(rect.width(), 0, 'g', 17)
            .arg(rect.height(), 0, 'g', 17)
            .arg(line.x1(), 0, 'g', 17)
            .arg(line.y1(), 0, 'g', 17)
            .arg(line.x2(), 0, 'g', 17)
            .arg(line.y2(), 0, 'g', 17);
}

// The elbow as worked out before lines along the axes skipped the trigonometry.
int trigonometricElbow(const QLineF &startDirection, const QLineF &endDirection, QPointF *points)
{
    // A line without length has no direction. The caller gets 0 and must not read the points.
    if (startDirection.isNull() || endDirection.isNull()) {
        return 0;
    }
    // The elbow joins the second points of both lines; the first points only give the directions.
    const QPointF from = startDirection.p2();
    const QPointF to = endDirection.p2();
    const qreal angle = qDegreesToRadians(startDirection.angleTo(endDirection));
    // A sine of 0.1 is about 5.7 degrees. Lines that close to parallel, facing or not, would meet
    // far away or nowhere, so the route crosses over halfway between them. For (0, 50)-(100, 50)
    // and (400, 70)-(380, 70) the middle is (240, 60), and the points are (100, 50), (240, 50),
    // (240, 70) and (380, 70).
    if (qAbs(qSin(angle)) <= 0.1) {
        const QPointF middle = (from + to) / 2;
        // Starts as a level line of length 1; setAngle then turns it about the middle, which is
        // its first point, until it stands square to the start line.
        QLineF perpendicular(middle, middle + QPointF(1, 0));
        perpendicular.setAngle(startDirection.angle() - 90);
        QPointF first;
        QPointF second;
        perpendicular.intersects(startDirection, &first);
        perpendicular.intersects(endDirection, &second);
        points[0] = from;
        points[1] = first;
        points[2] = second;
        points[3] = to;
        return 4;
    }
    // The lines are taken as endless, so the corner may lie outside both. For (0, 0)-(100, 0) and
    // (300, -200)-(300, -150) it is (300, 0).
    QPointF corner;
    startDirection.intersects(endDirection, &corner);
    points[0] = from;
    points[1] = corner;
    points[2] = to;
    return 3;
}

// Coordinates where rounding decides: on an edge, a hair beside it, or well clear.
qreal nearValue(QRandomGenerator &rng, qreal edge)
{
    // Zero is listed three times so that a fifth of the values fall exactly on the edge.
    static const qreal offsets[] = { 0, 0, 0, 1e-13, -1e-13, 1e-9, -1e-9, 1e-7, -1e-7, 0.5, -0.5, 3, -3, 40, -40 };
    const qreal offset = offsets[rng.bounded(int(sizeof(offsets) / sizeof(offsets[0])))];
    // Half of the offsets grow with the coordinate. At 1e6 neighbouring doubles are about 1e-10
    // apart, so a plain 1e-13 would be lost in the sum, while the scaled one is 1e-7 and counts.
    return edge + offset * (rng.bounded(2) == 0 ? 1 : qMax(qreal(1), qAbs(edge)));
}

// Keys compare as integers, not as numbers: 0.0 and -0.0 are different keys, and a NaN equals
// itself when its bits do.
struct PointKey {
    quint64 x;
    quint64 y;

    bool operator==(const PointKey &other) const { return x == other.x && y == other.y; }
};

// As plain as the route search's own hashes: coordinates differ only in high bits.
struct PointKeyHash {
    // Whole coordinates of moderate size have only zeros in their low bits, and the multiplication
    // carries upwards only, so the low bits of the hash stay zero too. A table that picked its
    // slots by these bits alone would pile such keys up.
    size_t operator()(const PointKey &key) const { return size_t((key.x * 0x100000001b3ull) ^ key.y); }
};

PointKey keyOf(qreal x, qreal y)
{
    return { bitsOf(x), bitsOf(y) };
}

} // namespace

class tst_RoutingHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void borderTestAsExactTest_data();
    void borderTestAsExactTest();
    void borderTestOnLinesNearEdges();
    void elbowAsWithTrigonometry_data();
    void elbowAsWithTrigonometry();
    void elbowAsWithTrigonometryOnRandomLines();
    void distanceAsLineLength_data();
    void distanceAsLineLength();
    void lineCrossingAndLengthAsTheLibrarys();
    void cornersInTheLibrarysStableOrder();
    void sameCoordinateAsFuzzyCompare_data();
    void sameCoordinateAsFuzzyCompare();
    void flatIndexFindsWhatItFiled();
};

void tst_RoutingHelpers::borderTestAsExactTest_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<bool>("crosses");

    // Spans x 100 to 180 and y 100 to 160.
    const QRectF box(100, 100, 80, 60);
    QTest::newRow("across, level") << box << QLineF(50, 130, 250, 130) << true;
    QTest::newRow("across, upright") << box << QLineF(140, 0, 140, 300) << true;
    QTest::newRow("into the box") << box << QLineF(50, 130, 140, 130) << true;
    // What counts is the border and not the area: a line that stays inside meets no edge.
    QTest::newRow("inside only") << box << QLineF(110, 130, 170, 130) << false;
    // A line that runs along an edge is parallel to it and has no single crossing with it. The
    // answer comes from the left and right edges, which end on the line at (100, 100) and (180,
    // 100).
    QTest::newRow("along the top edge, meeting the sides' ends") << box << QLineF(50, 100, 250, 100) << true;
    QTest::newRow("along the left edge, meeting the top's end") << box << QLineF(100, 50, 100, 250) << true;
    QTest::newRow("ends on the left edge") << box << QLineF(50, 130, 100, 130) << true;
    QTest::newRow("starts on the right edge, going out") << box << QLineF(180, 130, 250, 130) << true;
    QTest::newRow("ends at the corner") << box << QLineF(50, 100, 100, 100) << true;
    QTest::newRow("level with the bottom") << box << QLineF(50, 160, 250, 160) << true;
    QTest::newRow("a hair below the bottom") << box << QLineF(50, 160.00000000001, 250, 160.00000000001) << false;
    QTest::newRow("a hair inside the bottom") << box << QLineF(50, 159.99999999999, 250, 159.99999999999) << true;
    QTest::newRow("a hair short of the left edge") << box << QLineF(50, 130, 99.99999999999, 130) << false;
    QTest::newRow("beside, within the slack") << box << QLineF(50, 160.5, 250, 160.5) << false;
    QTest::newRow("slanted across") << box << QLineF(50, 50, 250, 250) << true;
    QTest::newRow("slanted past") << box << QLineF(50, 200, 90, 300) << false;
    // The same box given from its opposite corner, so that left() is larger than right(); the
    // answer must not depend on which is which.
    QTest::newRow("negative size") << QRectF(180, 160, -80, -60) << QLineF(50, 130, 250, 130) << true;
    QTest::newRow("zero height") << QRectF(100, 100, 80, 0) << QLineF(140, 50, 140, 150) << true;
    QTest::newRow("zero width, level line") << QRectF(100, 100, 0, 60) << QLineF(50, 130, 250, 130) << true;
    // With no width and no height the edges are mere points, and a line through them does not
    // count as crossing.
    QTest::newRow("null rectangle") << QRectF(100, 100, 0, 0) << QLineF(50, 100, 250, 100) << false;
    QTest::newRow("far off") << QRectF(1e6, 1e6, 80, 60) << QLineF(50, 130, 250, 130) << false;
    QTest::newRow("huge coordinates") << QRectF(1e120, 1e120, 1e119, 1e119) << QLineF(9e119, 1.05e120, 3e120, 1.05e120)
                                      << true;
    QTest::newRow("tiny box") << QRectF(0, 0, 1e-6, 1e-6) << QLineF(-1, 5e-7, 1, 5e-7) << true;
    QTest::newRow("infinite line") << box << QLineF(-kInf, 130, kInf, 130) << false;
    QTest::newRow("not a number") << box << QLineF(kNaN, 130, 250, 130) << false;
}

// Each row against the expected answer and against the plain test over all four edges; an
// edge's end counts as met.
void tst_RoutingHelpers::borderTestAsExactTest()
{
    QFETCH(QRectF, rect);
    QFETCH(QLineF, line);
    QFETCH(bool, crosses);

    QCOMPARE(BorderTest(rect).crosses(line), crosses);
    QCOMPARE(crossesBorder(rect, line), crosses);
    // Lines that QLineF takes for null, by its fuzzy comparison, are left out of the comparison
    // with geom::intersects, as they are in the sweep below.
    if (!line.isNull()) {
        QCOMPARE(geom::intersects(rect, line), crosses);
    }
}

// Lines along the axes that start, end or run on an edge or within rounding of one; the quick
// answers must never differ from the exact test.
void tst_RoutingHelpers::borderTestOnLinesNearEdges()
{
    // A fixed seed draws the same numbers in each run, so a failure can be repeated.
    QRandomGenerator rng(20261218);
    int crossing = 0;
    for (int i = 0; i < 200000; ++i) {
        // A third of the boxes are a million times larger, where rounding errors are larger too.
        // The sizes start at 1 times the scale, so no box is empty.
        const qreal scale = rng.bounded(3) == 0 ? 1e6 : 1;
        const QRectF rect(rng.bounded(200) * scale, rng.bounded(200) * scale, rng.bounded(1, 120) * scale,
                rng.bounded(1, 120) * scale);
        const qreal edgesX[] = { rect.left(), rect.right(), rect.center().x() };
        const qreal edgesY[] = { rect.top(), rect.bottom(), rect.center().y() };
        // The values are drawn before the line's direction is chosen. A level line wants this one
        // near a top or bottom edge and the next two near the sides; mixing the sources also gives
        // lines that miss the box or stop short of it.
        const qreal at =
                rng.bounded(2) == 0 ? nearValue(rng, edgesY[rng.bounded(3)]) : nearValue(rng, edgesX[rng.bounded(3)]);
        const qreal from =
                rng.bounded(2) == 0 ? nearValue(rng, edgesX[rng.bounded(3)]) : nearValue(rng, edgesY[rng.bounded(3)]);
        const qreal to =
                rng.bounded(2) == 0 ? nearValue(rng, edgesX[rng.bounded(3)]) : nearValue(rng, edgesY[rng.bounded(3)]);
        const QLineF line = rng.bounded(2) == 0 ? QLineF(from, at, to, at) : QLineF(at, from, at, to);
        if (line.isNull()) {
            continue;
        }
        const bool exact = geom::intersects(rect, line);
        crossing += exact ? 1 : 0;
        QVERIFY2(BorderTest(rect).crosses(line) == exact, qPrintable(describe(rect, line)));

        // The crossing points too, edge by edge in their order, as the library finds them.
        QPointF expected[4];
        int expectedCount = 0;
        for (const QLineF &edge : geom::detail::crossingEdges(rect)) {
            // An unbounded crossing also writes its point into the slot, but the count does not
            // move on, so the next edge overwrites it.
            if (edge.intersects(line, &expected[expectedCount]) == QLineF::BoundedIntersection) {
                ++expectedCount;
            }
        }
        QPointF actual[4];
        // The count is checked first, since only that many points of the array are set.
        QVERIFY2(segmentCrossings(rect, line, actual) == expectedCount, qPrintable(describe(rect, line)));
        for (int k = 0; k < expectedCount; ++k) {
            QVERIFY2(sameBits(actual[k].x(), expected[k].x()) && sameBits(actual[k].y(), expected[k].y()),
                    qPrintable(describe(rect, line)));
        }
    }
    // Both answers must have come up often, or the sweep tests little.
    QVERIFY(crossing > 20000);
    // Of 200000 tries at least a tenth must cross and at least a tenth must not.
    QVERIFY(crossing < 180000);
}

void tst_RoutingHelpers::elbowAsWithTrigonometry_data()
{
    QTest::addColumn<QLineF>("start");
    QTest::addColumn<QLineF>("end");

    // At right angles there is one corner, here (300, 0), and the elbow has three points.
    QTest::newRow("level, upright") << QLineF(0, 0, 100, 0) << QLineF(300, -200, 300, -150);
    QTest::newRow("upright, level") << QLineF(10, 10, 10, 90) << QLineF(400, 300, 380, 300);
    QTest::newRow("level, level, facing") << QLineF(0, 50, 100, 50) << QLineF(400, 70, 380, 70);
    // Pointing the same way or towards each other makes no difference to the branch, as the sine
    // is near zero at 0 and at 180 degrees: four points, turning at x (100 + 420) / 2 = 260.
    QTest::newRow("level, level, same way") << QLineF(0, 50, 100, 50) << QLineF(400, 70, 420, 70);
    QTest::newRow("upright, upright") << QLineF(0, 0, 0, 40) << QLineF(90, 500, 90, 520);
    QTest::newRow("fractions") << QLineF(1.0 / 3, 0.1, 7.3, 0.1) << QLineF(100.7, 1.0 / 7, 100.7, 50.2);
    // Both lines end in the origin, so the corner is zero in both coordinates, and the comparison
    // by bits also sees its sign.
    QTest::newRow("through zero") << QLineF(-50, 0, 0, 0) << QLineF(0, -40, 0, 0);
    QTest::newRow("huge") << QLineF(1e15, 3e14, 2e15, 3e14) << QLineF(5e15, 9e15, 5e15, 8e15);
    QTest::newRow("slanted, level") << QLineF(0, 0, 100, 30) << QLineF(400, 300, 380, 300);
    // Close enough to parallel for the branch with four points, yet not exactly along an axis.
    QTest::newRow("nearly level, level") << QLineF(0, 0, 100, 1e-9) << QLineF(400, 300, 380, 300);
    // Neither line is along an axis, but they are at right angles; the corner is (200, 200).
    QTest::newRow("slanted, slanted") << QLineF(0, 0, 100, 100) << QLineF(400, 0, 300, 100);
    // Expects no points at all; only the returned 0 is compared.
    QTest::newRow("null start") << QLineF(5, 5, 5, 5) << QLineF(400, 300, 380, 300);
    QTest::newRow("infinite end") << QLineF(0, 0, 100, 0) << QLineF(400, kInf, 400, 300);
}

// Lines along the axes take a shortcut to the same branch; the points must be the same to
// the bit, as routes are compared bit for bit.
void tst_RoutingHelpers::elbowAsWithTrigonometry()
{
    QFETCH(QLineF, start);
    QFETCH(QLineF, end);

    QPointF expected[4];
    QPointF actual[4];
    const int expectedSize = trigonometricElbow(start, end, expected);
    QCOMPARE(linesElbow(start, end, actual), expectedSize);
    for (int i = 0; i < expectedSize; ++i) {
        QVERIFY2(sameBits(actual[i].x(), expected[i].x()) && sameBits(actual[i].y(), expected[i].y()),
                qPrintable(QStringLiteral("point %1").arg(i)));
    }
}

// Lines along the axes, every way round, of any length and anywhere, halves and thirds
// included, so that the middle and the turned line round as the library's do.
void tst_RoutingHelpers::elbowAsWithTrigonometryOnRandomLines()
{
    QRandomGenerator rng(524287);
    // Four kinds of coordinates: whole numbers, thirds, which binary fractions cannot hold
    // exactly, arbitrary fractions up to 5e6 either way, and halves.
    auto coordinate = [&rng]() {
        switch (rng.bounded(4)) {
        case 0:
            return qreal(rng.bounded(-3000, 3000));
        case 1:
            return qreal(rng.bounded(-3000, 3000)) / 3;
        case 2:
            return rng.generateDouble() * 1e7 - 5e6;
        default:
            return qreal(rng.bounded(-3000, 3000)) + 0.5;
        }
    };
    // The step can be negative, which turns the line round, and now and then 0, which gives a null
    // line; both functions then have to return 0.
    auto axisLine = [&]() {
        const QPointF start(coordinate(), coordinate());
        const qreal step = rng.bounded(2) == 0 ? coordinate() : 16;
        return rng.bounded(2) == 0 ? QLineF(start, start + QPointF(step, 0)) : QLineF(start, start + QPointF(0, step));
    };
    for (int i = 0; i < 100000; ++i) {
        const QLineF start = axisLine();
        const QLineF end = axisLine();
        QPointF expected[4];
        QPointF actual[4];
        const int expectedSize = trigonometricElbow(start, end, expected);
        QCOMPARE(linesElbow(start, end, actual), expectedSize);
        for (int k = 0; k < expectedSize; ++k) {
            QVERIFY2(sameBits(actual[k].x(), expected[k].x()) && sameBits(actual[k].y(), expected[k].y()),
                    qPrintable(QStringLiteral("case %1, point %2: %3 and %4")
                                    .arg(i)
                                    .arg(k)
                                    .arg(describe(start))
                                    .arg(describe(end))));
        }
    }
}

void tst_RoutingHelpers::distanceAsLineLength_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");

    QTest::newRow("level") << QPointF(10, 20) << QPointF(-35.5, 20);
    QTest::newRow("upright") << QPointF(10, 20) << QPointF(10, 1e9);
    QTest::newRow("slanted") << QPointF(0, 0) << QPointF(3, 4);
    QTest::newRow("same point") << QPointF(7, 7) << QPointF(7, 7);
    QTest::newRow("negative zero") << QPointF(-0.0, 5) << QPointF(0.0, 9);
    QTest::newRow("step of negative zero, level") << QPointF(0.0, 5) << QPointF(-0.0, 5);
    QTest::newRow("step of negative zero, upright") << QPointF(3, 0.0) << QPointF(3, -0.0);
    QTest::newRow("rounded difference") << QPointF(0.1, 1) << QPointF(0.3, 1);
    // The square of 1e-300 underflows to 0, and in the row called huge the square of 2e300
    // overflows. How the length comes out depends on how it is worked out, so the expected value
    // is asked of the library and not written here.
    QTest::newRow("tiny") << QPointF(0, 0) << QPointF(0, 1e-300);
    QTest::newRow("subnormal") << QPointF(0, 0) << QPointF(4e-320, 0);
    QTest::newRow("huge") << QPointF(-1e300, 0) << QPointF(1e300, 0);
    QTest::newRow("infinite") << QPointF(0, 0) << QPointF(kInf, 0);
    // The difference of two infinities is NaN, although the points are the same.
    QTest::newRow("infinite on both") << QPointF(kInf, 0) << QPointF(kInf, 0);
    QTest::newRow("not a number") << QPointF(kNaN, 0) << QPointF(1, 0);
}

void tst_RoutingHelpers::distanceAsLineLength()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);

    const qreal expected = QLineF(from, to).length();
    // Two functions promise the same length, and both are held to the library's.
    for (const qreal actual : { geom::calcDistance(from, to), stepLength(from, to) }) {
        QVERIFY2(sameBits(actual, expected) || (qIsNaN(actual) && qIsNaN(expected)),
                qPrintable(QStringLiteral("%1 instead of %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    }
}

// Routes are compared bit for bit, so the inline crossing and length must round as the
// library does: lines along the axes, lines a hair off them, slanted ones, and values that
// are no numbers.
void tst_RoutingHelpers::lineCrossingAndLengthAsTheLibrarys()
{
    QRandomGenerator rng(8191);
    const qreal specials[] = { 0.0, -0.0, 1e-300, 1e300, kInf, -kInf, kNaN };
    // Draws a coordinate in relation to another one. Taking near itself makes lines along the axes
    // and shared coordinates common, and a hair beside it makes lines that are only almost so.
    // About one draw in 120 picks a special value, which further coordinates can then inherit
    // through near.
    auto coordinate = [&](qreal near) {
        switch (rng.bounded(6)) {
        case 0:
            return near;
        case 1:
            return nearValue(rng, near);
        case 2:
            return qreal(rng.bounded(4000) - 2000);
        case 3:
            return rng.generateDouble() * 5000 - 2500;
        case 4:
            return qreal(rng.bounded(4000)) / 7;
        default:
            return rng.bounded(20) == 0 ? specials[rng.bounded(int(sizeof(specials) / sizeof(specials[0])))] : near * 3;
        }
    };
    for (int i = 0; i < 200000; ++i) {
        const QPointF p1(coordinate(0), coordinate(0));
        // The second point is drawn from the first, and the other line from both, so that level,
        // upright, touching and parallel pairs come up often.
        const QPointF p2(coordinate(p1.x()), coordinate(p1.y()));
        const QPointF q1(coordinate(p1.x()), coordinate(p2.y()));
        const QPointF q2(coordinate(q1.x()), coordinate(q1.y()));
        const QLineF line(p1, p2);
        const QLineF other(q1, q2);

        const qreal length = stepLength(p1, p2);
        QVERIFY2(sameBits(length, line.length()) || (qIsNaN(length) && qIsNaN(line.length())),
                qPrintable(QStringLiteral("case %1: %2").arg(i).arg(describe(line))));

        // Both points start with the same odd value. Where the library finds no crossing and
        // leaves its point alone, the helper has to leave its own alone as well.
        QPointF expected(-7, -7);
        QPointF actual(-7, -7);
        const QLineF::IntersectType expectedType = line.intersects(other, &expected);
        QCOMPARE(int(geom::detail::lineCrossing(line, other, &actual)), int(expectedType));
        QVERIFY2((sameBits(actual.x(), expected.x()) || (qIsNaN(actual.x()) && qIsNaN(expected.x())))
                        && (sameBits(actual.y(), expected.y()) || (qIsNaN(actual.y()) && qIsNaN(expected.y()))),
                qPrintable(QStringLiteral("case %1: %2 and %3").arg(i).arg(describe(line)).arg(describe(other))));
    }
}

// Ties keep the corners' own order, and lengths that do not compare (a point not a number)
// leave them as the library's stable sort always did.
void tst_RoutingHelpers::cornersInTheLibrarysStableOrder()
{
    QRandomGenerator rng(4099);
    // Few and round values, so that equal detours are frequent; the widths and heights drawn from
    // them can be negative, zero or not finite.
    const qreal values[] = { 0, 10, 20, 30, 16, -16, 1e9, kNaN, kInf };
    auto pick = [&]() { return values[rng.bounded(int(sizeof(values) / sizeof(values[0])))]; };
    for (int i = 0; i < 20000; ++i) {
        const QRectF area(pick(), pick(), pick(), pick());
        const QPointF from(pick(), pick());
        const QPointF to(pick(), pick());

        std::array<std::pair<qreal, QPointF>, 4> expected;
        // The order here decides between corners with equal detours: the stable sort keeps it, and
        // so must cornersByDetour.
        const QPointF plain[] = { area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight() };
        for (size_t k = 0; k < 4; ++k) {
            // The way from one point to the other by way of the corner. For a box from (0, 0) to
            // (10, 10) and these two points, the top left and bottom right corners give about 14.1
            // and the other two 20, so the result is top left, bottom right, top right, bottom
            // left.
            expected[k] = { geom::calcDistance(from, plain[k]) + geom::calcDistance(plain[k], to), plain[k] };
        }
        // A NaN is not less than any length, nor any length less than it, so it counts as a tie
        // with all of them.
        std::stable_sort(expected.begin(), expected.end(),
                [](const std::pair<qreal, QPointF> &a, const std::pair<qreal, QPointF> &b) {
                    return a.first < b.first;
                });

        const std::array<QPointF, 4> actual = cornersByDetour(area, from, to);
        for (size_t k = 0; k < 4; ++k) {
            QVERIFY2(sameBits(actual[k].x(), expected[k].second.x()) && sameBits(actual[k].y(), expected[k].second.y()),
                    qPrintable(QStringLiteral("case %1, corner %2").arg(i).arg(k)));
        }
    }
}

void tst_RoutingHelpers::sameCoordinateAsFuzzyCompare_data()
{
    QTest::addColumn<qreal>("a");
    QTest::addColumn<qreal>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("equal") << qreal(480) << qreal(480) << true;
    QTest::newRow("zeros of both signs") << qreal(-0.0) << qreal(0.0) << true;
    // The difference may be about 1e-12 of the smaller value: here it is about 1e-13 against 480,
    // while 0.001 in the next row is far too much.
    QTest::newRow("near") << qreal(480) << qreal(480.0000000000001) << true;
    QTest::newRow("apart") << qreal(480) << qreal(480.001) << false;
    // No difference is small in relation to zero, so next to a zero the limit is absolute, at
    // about 1e-12.
    QTest::newRow("zero and tiny") << qreal(0) << qreal(1e-13) << true;
    QTest::newRow("zero and small") << qreal(0) << qreal(1e-11) << false;
    // Infinity minus itself is NaN, which is within no limit.
    QTest::newRow("infinity and itself") << kInf << kInf << false;
    QTest::newRow("not a number and itself") << kNaN << kNaN << false;
}

// As points compare: an infinite coordinate equals nothing, itself included.
void tst_RoutingHelpers::sameCoordinateAsFuzzyCompare()
{
    QFETCH(qreal, a);
    QFETCH(qreal, b);
    QFETCH(bool, same);

    QCOMPARE(sameCoordinate(a, b), same);
    // Ties the helper to QPointF's own comparison. The y values are equal, so x alone decides.
    QCOMPARE(QPointF(a, 1) == QPointF(b, 1), same);
}

void tst_RoutingHelpers::flatIndexFindsWhatItFiled()
{
    FlatIndex<PointKey, PointKeyHash> index;
    QVERIFY(!index.find(keyOf(0, 0)));

    // Whole coordinates on a grid: their bits differ only high up, where a poor table collides.
    for (int i = 0; i < 20000; ++i) {
        // Fills 100 rows of 200 points, 10 apart, with no key twice; i = 203 is filed under (30,
        // 10).
        index.insert(keyOf(i % 200 * 10, i / 200 * 10), i);
    }
    QCOMPARE(index.size(), size_t(20000));
    for (int i = 0; i < 20000; ++i) {
        const int *value = index.find(keyOf(i % 200 * 10, i / 200 * 10));
        QVERIFY(value);
        QCOMPARE(*value, i);
    }
    QVERIFY(!index.find(keyOf(5, 5)));
    QVERIFY(!index.find(keyOf(-0.0, 0))); // bits, not values

    // The pointer leads to the value in the index and not to a copy, so writing 7 through it
    // replaces 203 for later lookups.
    int *value = index.find(keyOf(30, 10));
    *value = 7;
    QCOMPARE(*index.find(keyOf(30, 10)), 7);

    // Emptied for the next search: nothing of the last one is found, and keys file anew.
    index.clear();
    QCOMPARE(index.size(), size_t(0));
    QVERIFY(!index.find(keyOf(30, 10)));
    // The first 200 of these keys were in the index before it was cleared, under other values:
    // (30, 0) held 3 and now gets 1003. The last is (2990, 0) with 1299.
    for (int i = 0; i < 300; ++i) {
        index.insert(keyOf(i * 10, 0), 1000 + i);
    }
    // All the new keys have y 0, so finding this one would mean that an entry outlived clear().
    QVERIFY(!index.find(keyOf(30, 10)));
    QCOMPARE(*index.find(keyOf(2990, 0)), 1299);
}

// Runs the tests without an application object, as plain calculations need neither an event loop
// nor a display.
QTEST_APPLESS_MAIN(tst_RoutingHelpers)

#include "tst_routinghelpers.moc"
