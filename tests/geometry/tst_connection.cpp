/*
 * Tests the connection routing, from its single geometric steps up to complete routes between two
 * interfaces. The steps and the worked routes are compared with fixed tables. Random layouts are
 * judged by checks that do not use the router, and by a plain exhaustive search that must give the
 * same result. Throughout, the raw search result, which may be empty or stop short, is kept apart
 * from the final route, which falls back to the straight pair of interface points. Random layouts
 * are drawn from fixed seeds, and failure messages name the seed.
 */
#include "geometry/connection.h"

#include "plainroutesearch.h"
#include "sanitizedbuild.h"

#include <QFile>
#include <QMarginsF>
#include <QRandomGenerator>
#include <QTest>

using namespace topohelp;

using Points = QList<QPointF>;
using PointsList = QList<QList<QPointF>>;

// QTest::addColumn and QFETCH need the enum to be a known metatype.
Q_DECLARE_METATYPE(topohelp::IntersectionType)

namespace {

// Independent of the router: true when the segment runs through the open inside of the
// rectangle (running along its border or touching a corner does not count).
bool passesThrough(const QPointF &p, const QPointF &q, const QRectF &box)
{
    // Layouts can hold boxes of negative width; normalizing makes low the smaller side for the
    // clipping below.
    const QRectF r = box.normalized();
    // The segment is p + t * d, and t0 to t1 is the part of it still inside after each axis. For
    // (0, 50) to (300, 50) and a box from 100 to 200 across and 0 to 100 down, x leaves 1/3 to
    // 2/3. The y axis does not narrow that, and the middle (150, 50) is inside, so the result is
    // true.
    qreal t0 = 0;
    qreal t1 = 1;
    const qreal d[2] = { q.x() - p.x(), q.y() - p.y() };
    const qreal start[2] = { p.x(), p.y() };
    const qreal low[2] = { r.left(), r.top() };
    const qreal high[2] = { r.right(), r.bottom() };
    for (int axis = 0; axis < 2; ++axis) {
        // The segment does not move along this axis, and dividing by d would fail. It either lies
        // outside or on the border for its whole length, or this axis sets no limit.
        if (qAbs(d[axis]) < 1e-12) {
            if (start[axis] <= low[axis] || start[axis] >= high[axis]) {
                return false;
            }
            continue;
        }
        qreal a = (low[axis] - start[axis]) / d[axis];
        qreal b = (high[axis] - start[axis]) / d[axis];
        // Against the axis the far side is met first, so entry and exit trade places.
        if (a > b) {
            std::swap(a, b);
        }
        t0 = qMax(t0, a);
        t1 = qMin(t1, b);
    }
    // A corner touch leaves a single point, and a miss leaves t1 below t0.
    if (t1 - t0 <= 1e-9) {
        return false;
    }
    const qreal t = (t0 + t1) / 2;
    const QPointF m(p.x() + d[0] * t, p.y() + d[1] * t);
    // The middle of the remaining part must lie clearly inside, so that rounding along a border
    // does not count as a crossing.
    const qreal eps = 1e-6;
    return m.x() > r.left() + eps && m.x() < r.right() - eps && m.y() > r.top() + eps && m.y() < r.bottom() - eps;
}

// A repeated point passes as well, which the raw search result needs because it keeps its repeats.
bool isAxisParallel(const QPointF &p, const QPointF &q)
{
    return qAbs(p.x() - q.x()) < 1e-6 || qAbs(p.y() - q.y()) < 1e-6;
}

QString describe(const Points &points)
{
    QStringList parts;
    for (const QPointF &p : points) {
        parts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    }
    return parts.join(QLatin1Char(' '));
}

// A diagram-like layout: boxes on a 10-unit grid; "apart" keeps 20 units between boxes.
QList<QRectF> randomLayout(QRandomGenerator &rng, int boxes, bool apart)
{
    // The field grows with the number of boxes: 500 units square for 10 of them, 1300 for 50.
    const int area = 300 + boxes * 20;
    QList<QRectF> rects;
    // The bound on tries ends the loop when no free place is left, so fewer boxes than asked for
    // may come back; callers check the count.
    for (int tries = 0; rects.size() < boxes && tries < boxes * 200; ++tries) {
        const QRectF box(rng.bounded(area / 10) * 10, rng.bounded(area / 10) * 10, 40 + rng.bounded(13) * 10,
                30 + rng.bounded(9) * 10);
        // intersects() needs a real overlap, so a gap of exactly 20 is accepted.
        const QRectF spaced = box.marginsAdded(QMarginsF(20, 20, 20, 20));
        if (apart && std::any_of(rects.cbegin(), rects.cend(), [&](const QRectF &r) { return r.intersects(spaced); })) {
            continue;
        }
        rects.append(box);
    }
    return rects;
}

// Keeps at least 5 units from the corners. The box must be wider and higher than 10, or the random
// range would be empty; the generators here start at 40 x 30 and 55 x 33.
QPointF pointOnBorder(QRandomGenerator &rng, const QRectF &box)
{
    const qreal alongX = box.left() + 5 + rng.bounded(int(box.width()) - 10);
    const qreal alongY = box.top() + 5 + rng.bounded(int(box.height()) - 10);
    switch (rng.bounded(4)) {
    case 0:
        return QPointF(box.left(), alongY);
    case 1:
        return QPointF(box.right(), alongY);
    case 2:
        return QPointF(alongX, box.top());
    default:
        return QPointF(alongX, box.bottom());
    }
}

// Diagram-sized boxes in a 2000 x 2000 field; the route runs from the right side of the box
// nearest the top-left corner to the left side of the one nearest the bottom-right corner.
connection::ConnectionEnvInfo cornerField(QRandomGenerator &rng, int boxes, bool apart)
{
    QList<QRectF> rects;
    // The first box is accepted in any case, so the list is not empty when nearest() dereferences
    // min_element.
    for (int tries = 0; rects.size() < boxes && tries < boxes * 200; ++tries) {
        const QRectF box(rng.bounded(1900), rng.bounded(1900), 55 + rng.bounded(95), 33 + rng.bounded(62));
        const QRectF spaced = box.marginsAdded(QMarginsF(20, 20, 20, 20));
        if (apart && std::any_of(rects.cbegin(), rects.cend(), [&](const QRectF &r) { return r.intersects(spaced); })) {
            continue;
        }
        rects.append(box);
    }
    // Takes the measure as a parameter, so that one helper finds both ends: the least left + top,
    // and the greatest right + bottom through its negative.
    auto nearest = [&rects](auto distance) {
        return *std::min_element(rects.cbegin(), rects.cend(),
                [&distance](const QRectF &a, const QRectF &b) { return distance(a) < distance(b); });
    };
    const QRectF start = nearest([](const QRectF &r) { return r.left() + r.top(); });
    const QRectF end = nearest([](const QRectF &r) { return -(r.right() + r.bottom()); });
    // The y is rounded to a whole unit while x lies exactly on the box's side, so the point stays
    // on the border.
    return { start, QPointF(start.right(), qRound(start.center().y())), end,
        QPointF(end.left(), qRound(end.center().y())), rects };
}

// What every route the search found must be: axis-parallel, from the start interface to the
// end interface, through no box but the two it connects. Overlapping boxes can hold an
// interface too, and then no route can keep out of them. Returns why not, or nothing.
QString routeFault(const connection::ConnectionEnvInfo &info, const Points &route)
{
    // A partial route of a stalled search fails here, as its last point is not the end interface.
    if (route.size() < 2 || !(route.first() == info.startPoint) || !(route.last() == info.endPoint)) {
        return QStringLiteral("does not join the interfaces: ") + describe(route);
    }
    for (int i = 1; i < route.size(); ++i) {
        const QString segment = QStringLiteral("segment %1 of ").arg(i) + describe(route);
        if (!isAxisParallel(route.at(i - 1), route.at(i))) {
            return QStringLiteral("slanted ") + segment;
        }
        for (const QRectF &box : info.obstacles) {
            // contains() includes the border, so a box that merely touches an interface is exempt
            // as well.
            const bool holdsEnd = box == info.startRect || box == info.endRect || box.contains(info.startPoint)
                    || box.contains(info.endPoint);
            if (!holdsEnd && passesThrough(route.at(i - 1), route.at(i), box)) {
                return segment + QStringLiteral(" runs through the box at (%1, %2)").arg(box.x()).arg(box.y());
            }
        }
    }
    return QString();
}

} // namespace

class tst_Connection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createConnectionPath_data();
    void createConnectionPath();
    void shortStepStaysAxisParallel();
    void routerGivesEveryRouteAsAlone_data();
    void routerGivesEveryRouteAsAlone();
    void searchResult_data();
    void searchResult();
    void findPath();

    void simplifyPoints_data();
    void simplifyPoints();
    void intersectionPoints_data();
    void intersectionPoints();
    void sortedCorners_data();
    void sortedCorners();
    void generateSegmentsOfPoints_data();
    void generateSegmentsOfPoints();
    void generateSegmentsOfLines_data();
    void generateSegmentsOfLines();
    void nearestIntersectedRect_data();
    void nearestIntersectedRect();
    void findSubPath_data();
    void findSubPath();
    void pointToPointPath_data();
    void pointToPointPath();

    void routesOnRandomLayouts_data();
    void routesOnRandomLayouts();
    void workedRoutesOfThePlainSearch_data();
    void workedRoutesOfThePlainSearch();
    void searchAgreesWithThePlainSearch_data();
    void searchAgreesWithThePlainSearch();
};

void tst_Connection::createConnectionPath_data()
{
    QTest::addColumn<QRectF>("startRect");
    QTest::addColumn<QPointF>("startPoint");
    QTest::addColumn<QRectF>("endRect");
    QTest::addColumn<QPointF>("endPoint");
    QTest::addColumn<QList<QRectF>>("obstacles");
    QTest::addColumn<Points>("route");

    const QRectF left(0, 0, 100, 50);
    const QRectF right(300, 0, 100, 50);
    const QRectF rightLower(300, 100, 100, 50);
    // The stubs lie on one line, and the bends between them disappear when the route is
    // simplified.
    QTest::newRow("facing interfaces give a straight route")
            << left << QPointF(100, 25) << right << QPointF(300, 25) << QList<QRectF> { left, right }
            << Points { { 100, 25 }, { 300, 25 } };
    // The stubs end at 116 and 284, and the upright leg stands halfway, at x = 200.
    QTest::newRow("offset interfaces give a Z")
            << left << QPointF(100, 25) << rightLower << QPointF(300, 125) << QList<QRectF> { left, rightLower }
            << Points { { 100, 25 }, { 200, 25 }, { 200, 125 }, { 300, 125 } };

    // Enough boxes for the search to index them; coordinates far off or not finite must not
    // upset it (nor overflow anything).
    QList<QRectF> crowd { left, right, QRectF(qQNaN(), 0, 10, 10), QRectF(0, 400, 1e300, 10) };
    // Fills the list up to 40 with small boxes from y = 200 down, well clear of the straight route
    // at y = 25.
    for (int i = 0; crowd.size() < 40; ++i) {
        crowd << QRectF(i * 30, 200 + (i % 3) * 40, 20, 20);
    }
    QTest::newRow("many boxes, some far off or not finite")
            << left << QPointF(100, 25) << right << QPointF(300, 25) << crowd << Points { { 100, 25 }, { 300, 25 } };

    // Over and under are equally long: the first found, over the top, wins.
    const QRectF farRight(400, 0, 100, 50);
    // Detours keep 16 units off a box, at -50 - 16 = -66 above and 100 + 16 = 116 below, both 91
    // away from y = 25. The leg at x = 330 lies halfway between 276, just past this box, and 384,
    // where the end stub ends.
    const QRectF between(200, -50, 60, 150);
    QTest::newRow("around a box in the way")
            << left << QPointF(100, 25) << farRight << QPointF(400, 25) << QList<QRectF> { left, farRight, between }
            << Points { { 100, 25 }, { 116, 25 }, { 116, -66 }, { 330, -66 }, { 330, 25 }, { 400, 25 } };

    // Dropping a repeated corner would join (204, 104) to (194, 4) by a slanted segment.
    const QRectF bottom(210, 280, 100, 30);
    const QRectF top(210, 20, 80, 50);
    QTest::newRow("a detour that repeats a corner stays orthogonal")
            << bottom << QPointF(220, 310) << top << QPointF(220, 20)
            << QList<QRectF> { bottom, top, QRectF(220, 120, 30, 90) }
            << Points { { 220, 310 }, { 220, 326 }, { 194, 326 }, { 194, 104 }, { 204, 104 }, { 204, 4 }, { 220, 4 },
                   { 220, 20 } };

    const QRectF outer(0, 0, 400, 300);
    const QRectF nested(100, 50, 100, 100);
    QTest::newRow("into a nested function the stub turns inward")
            << outer << QPointF(0, 100) << nested << QPointF(100, 100) << QList<QRectF> { outer, nested }
            << Points { { 0, 100 }, { 100, 100 } };

    // The end stub ends inside the enclosing box: there is no route.
    const QRectF enclosing(250, 50, 200, 150);
    // The end stub reaches from (300, 125) to (284, 125), which the enclosing box covers from 250
    // to 450 across and 50 to 200 down.
    QTest::newRow("no route gives the straight pair")
            << left << QPointF(100, 25) << rightLower << QPointF(300, 125)
            << QList<QRectF> { left, rightLower, enclosing } << Points { { 100, 25 }, { 300, 125 } };
    // The search stalls on a partial route that stops at (54, 296), far from the end interface.
    QTest::newRow("stalled search gives the straight pair, not a dangling route")
            << QRectF(0, 0, 100, 30) << QPointF(100, 10) << QRectF(70, 180, 30, 100) << QPointF(70, 190)
            << QList<QRectF> { QRectF(0, 0, 100, 30), QRectF(70, 180, 30, 100), QRectF(20, 160, 40, 60) }
            << Points { { 100, 10 }, { 70, 190 } };

    QTest::newRow("search that never settles gives the straight pair")
            << QRectF(160, 60, 70, 40) << QPointF(170, 60) << QRectF(190, 120, 100, 80) << QPointF(200, 120)
            << QList<QRectF> { QRectF(160, 60, 70, 40), QRectF(190, 120, 100, 80), QRectF(170, 110, 40, 70) }
            << Points { { 170, 60 }, { 200, 120 } };

    // An interface at (0, 0) is taken as not set, and a function without a positive size as
    // unusable. These rows get an empty route and not the straight pair, which is kept for a
    // search that finds no way.
    QTest::newRow("start interface at the origin")
            << left << QPointF(0, 0) << right << QPointF(300, 25) << QList<QRectF>() << Points();
    QTest::newRow("end interface at the origin")
            << left << QPointF(100, 25) << right << QPointF(0, 0) << QList<QRectF>() << Points();
    QTest::newRow("start function of width 0")
            << QRectF(0, 0, 0, 50) << QPointF(0, 25) << right << QPointF(300, 25) << QList<QRectF>() << Points();
    QTest::newRow("end function of negative height")
            << left << QPointF(100, 25) << QRectF(300, 50, 100, -50) << QPointF(300, 25) << QList<QRectF>() << Points();
}

void tst_Connection::createConnectionPath()
{
    QFETCH(QRectF, startRect);
    QFETCH(QPointF, startPoint);
    QFETCH(QRectF, endRect);
    QFETCH(QPointF, endPoint);
    QFETCH(QList<QRectF>, obstacles);
    QFETCH(Points, route);

    // The whole route is compared point by point, so a change in how equal routes are ranked shows
    // up here too.
    const Points result = connection::createConnectionPath({ startRect, startPoint, endRect, endPoint, obstacles });
    QCOMPARE(result, route);
}

void tst_Connection::shortStepStaysAxisParallel()
{
    QFile file(QFINDTESTDATA("data/route_with_short_step.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    connection::ConnectionEnvInfo info;
    while (!file.atEnd()) {
        // One record a line: a keyword and then numbers. The keywords start and end take x, y,
        // width and height of the function and then the interface point; box takes the four
        // rectangle values. A line with any other first word is passed over.
        const QStringList fields = QString::fromUtf8(file.readLine()).simplified().split(QLatin1Char(' '));
        QList<qreal> values;
        for (const QString &field : fields.mid(1)) {
            values << field.toDouble();
        }
        if (fields.first() == QLatin1String("start")) {
            info.startRect = QRectF(values.at(0), values.at(1), values.at(2), values.at(3));
            info.startPoint = QPointF(values.at(4), values.at(5));
        } else if (fields.first() == QLatin1String("end")) {
            info.endRect = QRectF(values.at(0), values.at(1), values.at(2), values.at(3));
            info.endPoint = QPointF(values.at(4), values.at(5));
        } else if (fields.first() == QLatin1String("box")) {
            info.obstacles << QRectF(values.at(0), values.at(1), values.at(2), values.at(3));
        }
    }
    // Guards against a data file read short, which would give another layout and another route.
    QCOMPARE(info.obstacles.size(), 29);

    // The step from (1006, 367) to (1006, 358) is shorter than 10 units and stays.
    const Points route = connection::createConnectionPath(info);
    QCOMPARE(route,
            (Points { { 103, 291 }, { 119, 291 }, { 119, 343 }, { 781, 343 }, { 781, 367 }, { 1006, 367 },
                    { 1006, 358 }, { 1489, 358 }, { 1489, 1589 }, { 1802.5, 1589 }, { 1802.5, 1791 },
                    { 1893, 1791 } }));
    // The table above fixes the points; this checks them against the boxes from the file.
    const QString fault = routeFault(info, route);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void tst_Connection::routerGivesEveryRouteAsAlone_data()
{
    QTest::addColumn<bool>("apart");
    QTest::addColumn<int>("seed");

    // Enough boxes for the search to index them; the routes of one router go every way.
    QTest::newRow("boxes apart") << true << 11;
    QTest::newRow("boxes overlapping") << false << 12;
}

// One router for many routes: what one search leaves in the shared index must not change the
// next one.
void tst_Connection::routerGivesEveryRouteAsAlone()
{
    QFETCH(bool, apart);
    QFETCH(int, seed);

    QRandomGenerator rng { quint32(seed) };
    const QList<QRectF> rects = randomLayout(rng, 60, apart);
    // The loops below use the first 12 boxes; the higher bound keeps the layout large even when
    // some boxes found no place.
    QVERIFY(rects.size() >= 40);
    // Built once from the same list that each single call gets as its obstacles, so a difference
    // between the two can come only from the sharing.
    const connection::ConnectionRouter router(rects);
    int routed = 0;
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            if (i == j) {
                continue;
            }
            const connection::ConnectionEnvInfo info { rects.at(i), pointOnBorder(rng, rects.at(i)), rects.at(j),
                pointOnBorder(rng, rects.at(j)), rects };
            const Points alone = connection::createConnectionPath(info);
            QCOMPARE(router.path(info.startRect, info.startPoint, info.endRect, info.endPoint), alone);
            // Two points are either a straight route or the fallback, which say little about the
            // search; the ones with bends are counted.
            if (alone.size() > 2) {
                ++routed;
            }
        }
    }
    // 12 boxes give 132 ordered pairs. Without a floor the comparison could pass on straight pairs
    // alone.
    QVERIFY2(routed > 20, qPrintable(QStringLiteral("only %1 routes around boxes").arg(routed)));
}

void tst_Connection::searchResult_data()
{
    QTest::addColumn<QList<QRectF>>("obstacles");
    QTest::addColumn<QLineF>("startStub");
    QTest::addColumn<QLineF>("endStub");
    QTest::addColumn<Points>("route");

    const QRectF left(0, 0, 100, 50);
    // The raw route before simplification. (100, 25) and (116, 25) are doubled where the pieces
    // join, and (200, 25) because both bends of the Z fall together when the stubs are level.
    QTest::newRow("completed route keeps its repeats")
            << QList<QRectF> { left, QRectF(300, 0, 100, 50) } << QLineF(100, 25, 116, 25) << QLineF(300, 25, 284, 25)
            << Points { { 100, 25 }, { 100, 25 }, { 116, 25 }, { 116, 25 }, { 200, 25 }, { 200, 25 }, { 284, 25 },
                   { 300, 25 } };
    // The end stub ends at (54, 190), inside the third box, which covers 20 to 60 across and 160
    // to 220 down. The search gets as far as (54, 296) and returns that, so a caller has to check
    // the last point before using a route.
    QTest::newRow("no progress gives the partial route")
            << QList<QRectF> { QRectF(0, 0, 100, 30), QRectF(70, 180, 30, 100), QRectF(20, 160, 40, 60) }
            << QLineF(100, 10, 116, 10) << QLineF(70, 190, 54, 190)
            << Points { { 100, 10 }, { 116, 10 }, { 116, -16 }, { -16, -16 }, { -16, 46 }, { 116, 46 }, { 116, 296 },
                   { 54, 296 } };
    // Around these overlapping boxes the partial routes change from pass to pass for ever
    // without one reaching the end; the pass bound ends the search.
    QTest::newRow("search that never settles gives nothing")
            << QList<QRectF> { QRectF(160, 60, 70, 40), QRectF(190, 120, 100, 80), QRectF(170, 110, 40, 70) }
            << geom::ifaceSegment(QRectF(160, 60, 70, 40), QPointF(170, 60), QPointF(200, 120))
            << geom::ifaceSegment(QRectF(190, 120, 100, 80), QPointF(200, 120), QPointF(170, 60)) << Points();
    // The end stub's outer end is covered by the third box and no partial route is left over, so
    // the result is empty.
    QTest::newRow("nothing found gives nothing")
            << QList<QRectF> { left, QRectF(300, 100, 100, 50), QRectF(250, 50, 200, 150) } << QLineF(100, 25, 116, 25)
            << QLineF(300, 125, 284, 125) << Points();
}

void tst_Connection::searchResult()
{
    QFETCH(QList<QRectF>, obstacles);
    QFETCH(QLineF, startStub);
    QFETCH(QLineF, endStub);
    QFETCH(Points, route);

    QCOMPARE(geom::path(obstacles, startStub, endStub), route);
}

void tst_Connection::findPath()
{
    const QLineF last(100, 25, 116, 25);
    const QLineF endStub(300, 125, 284, 125);

    // A marker value: a successful findPath must leave it alone, which the check after the call
    // confirms.
    QRectF hit(1, 2, 3, 4);
    QCOMPARE(geom::findPath({ QRectF(0, 0, 100, 50) }, last, endStub, &hit),
            (Points { { 116, 25 }, { 200, 25 }, { 200, 125 }, { 284, 125 } }));
    QCOMPARE(hit, QRectF(1, 2, 3, 4));

    // Both boxes lie across the elbow; the one met first along it is reported.
    const QRectF later(230, 110, 20, 40);
    const QRectF first(190, 60, 20, 20);
    QVERIFY(geom::findPath({ later, first }, last, endStub, &hit).isEmpty());
    QCOMPARE(hit, first);
    // A line without length has no direction to go on from. The hit argument can be left out.
    QVERIFY(geom::findPath({ later }, QLineF(), endStub).isEmpty());
}

void tst_Connection::simplifyPoints_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<Points>("simplified");

    QTest::newRow("right angle kept") << Points { { 0, 0 }, { 100, 0 }, { 100, 100 } }
                                      << Points { { 0, 0 }, { 100, 0 }, { 100, 100 } };
    // One unit off over 50 is treated as straight, so the middle point goes although the three are
    // not quite in line.
    QTest::newRow("nearly straight (182 degrees) dropped")
            << Points { { 0, 0 }, { 50, 1 }, { 100, 0 } } << Points { { 0, 0 }, { 100, 0 } };
    QTest::newRow("nearly straight (178 degrees) dropped")
            << Points { { 0, 0 }, { 50, -1 }, { 100, 0 } } << Points { { 0, 0 }, { 100, 0 } };
    // The corner after a segment of 5 units is dropped and the rest joined by a slant. Used by
    // itself the function does not keep routes axis-parallel; shortStepStaysAxisParallel checks
    // that finished routes do.
    QTest::newRow("short segment leaves a diagonal")
            << Points { { 0, 0 }, { 5, 0 }, { 5, 100 } } << Points { { 0, 0 }, { 5, 100 } };
    QTest::newRow("repeated point dropped")
            << Points { { 0, 0 }, { 50, 0 }, { 50, 0 }, { 50, 80 } } << Points { { 0, 0 }, { 50, 0 }, { 50, 80 } };
    // The turning point at 100 goes, while the last point at 50 stays as the end of the route.
    QTest::newRow("turning back dropped")
            << Points { { 0, 0 }, { 100, 0 }, { 50, 0 } } << Points { { 0, 0 }, { 50, 0 } };
    // A rise of 18 over 100 is about 10.2 degrees, enough to count as a bend.
    QTest::newRow("ten degree turn kept")
            << Points { { 0, 0 }, { 100, 0 }, { 200, 18 } } << Points { { 0, 0 }, { 100, 0 }, { 200, 18 } };
    // Even two equal points stay, since there is nothing between the ends to drop.
    QTest::newRow("two points unchanged") << Points { { 0, 0 }, { 0, 0 } } << Points { { 0, 0 }, { 0, 0 } };
    QTest::newRow("empty") << Points() << Points();
}

void tst_Connection::simplifyPoints()
{
    QFETCH(Points, points);
    QFETCH(Points, simplified);

    QCOMPARE(geom::simplifyPoints(points), simplified);
}

void tst_Connection::intersectionPoints_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<Points>("polygon");
    QTest::addColumn<Points>("crossings");

    const QRectF box(0, 0, 10, 10);
    // Crossings of one segment come in the order of the rectangle's sides: top, right, bottom,
    // left. The top and bottom are parallel to this segment and give none, so the right one at
    // (10, 0) precedes the left one at (0, 0), against the segment's direction.
    QTest::newRow("along the top edge") << box << Points { { -5, 0 }, { 15, 0 } } << Points { { 10, 0 }, { 0, 0 } };
    // Each corner belongs to two sides. The order top, right, bottom, left gives (0, 0), (10, 10),
    // (10, 10), (0, 0).
    QTest::newRow("through two corners, each listed twice")
            << box << Points { { -5, -5 }, { 15, 15 } } << Points { { 0, 0 }, { 10, 10 }, { 10, 10 }, { 0, 0 } };
    QTest::newRow("segments in order") << box << Points { { -5, 5 }, { 5, 5 }, { 5, 15 } }
                                       << Points { { 0, 5 }, { 5, 10 } };
    // Closing the shape from (5, -5) to (-5, 5) would touch the corner (0, 0); the empty result
    // shows that the points are taken as an open line.
    QTest::newRow("closing segment not included") << box << Points { { -5, 5 }, { -5, -5 }, { 5, -5 } } << Points();
    QTest::newRow("null rectangle") << QRectF() << Points { { -5, 0 }, { 15, 0 } } << Points();
    QTest::newRow("empty polygon") << box << Points() << Points();
    QTest::newRow("single point") << box << Points { { 0, 5 } } << Points();
}

void tst_Connection::intersectionPoints()
{
    QFETCH(QRectF, rect);
    QFETCH(Points, polygon);
    QFETCH(Points, crossings);

    QCOMPARE(geom::intersectionPoints(rect, polygon), crossings);
    // The QPolygonF overload must treat its points as an open line in the same way.
    QCOMPARE(geom::intersectionPoints(rect, QPolygonF(polygon.toVector())), crossings);
}

void tst_Connection::sortedCorners_data()
{
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("second");
    QTest::addColumn<Points>("corners");

    // Nearest corner first. (10, 0) and (0, 10) are equally far and come in a fixed order, which
    // keeps the choice between equal routes stable.
    QTest::newRow("beyond the bottom right")
            << QPointF(20, 20) << QPointF(20, 20) << Points { { 10, 10 }, { 10, 0 }, { 0, 10 }, { 0, 0 } };
    QTest::newRow("left of it, ties keep their order")
            << QPointF(-5, 5) << QPointF(-5, 5) << Points { { 0, 0 }, { 0, 10 }, { 10, 0 }, { 10, 10 } };
    // (10, 0) comes before (0, 10) although it is farther from the first point, about 15.1 against
    // 9.4: the distance to the second point counts as well.
    QTest::newRow("around from left to right")
            << QPointF(-5, 2) << QPointF(15, 2) << Points { { 0, 0 }, { 10, 0 }, { 0, 10 }, { 10, 10 } };
}

void tst_Connection::sortedCorners()
{
    QFETCH(QPointF, first);
    QFETCH(QPointF, second);
    QFETCH(Points, corners);

    QCOMPARE(geom::sortedCorners(QRectF(0, 0, 10, 10), first, second), corners);
}

void tst_Connection::generateSegmentsOfPoints_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<PointsList>("elbows");

    // The order matters to callers: of two equally good routes the first found wins.
    QTest::newRow("vertical leg first, then horizontal first")
            << QPointF(0, 0) << QPointF(10, 20)
            << PointsList { { { 0, 0 }, { 0, 20 }, { 10, 20 } }, { { 0, 0 }, { 10, 0 }, { 10, 20 } } };
    QTest::newRow("same x") << QPointF(0, 0) << QPointF(0, 20) << PointsList { { { 0, 0 }, { 0, 20 } } };
    QTest::newRow("same y") << QPointF(5, 7) << QPointF(-20, 7) << PointsList { { { 5, 7 }, { -20, 7 } } };
    // A relative comparison would call 0 and 1e-13 different and produce two elbows with a tiny
    // leg.
    QTest::newRow("same x at zero, within rounding")
            << QPointF(0, 0) << QPointF(1e-13, 20) << PointsList { { { 0, 0 }, { 1e-13, 20 } } };
    // There is no way to go, so the list is empty and not a route of one point.
    QTest::newRow("equal points") << QPointF(3, 4) << QPointF(3, 4) << PointsList();
}

void tst_Connection::generateSegmentsOfPoints()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(PointsList, elbows);

    QCOMPARE(geom::generateSegments(from, to), elbows);
}

void tst_Connection::generateSegmentsOfLines_data()
{
    QTest::addColumn<QLineF>("from");
    QTest::addColumn<QLineF>("to");
    QTest::addColumn<Points>("route");

    const QLineF rightwards(100, 25, 116, 25);
    // The route runs between the second points of the stubs. The bend takes its x from the upright
    // stub and its y from the level one.
    QTest::newRow("perpendicular stubs make an L")
            << rightwards << QLineF(200, 100, 200, 84) << Points { { 116, 25 }, { 200, 25 }, { 200, 84 } };
    QTest::newRow("opposite stubs make a Z") << rightwards << QLineF(300, 125, 284, 125)
                                             << Points { { 116, 25 }, { 200, 25 }, { 200, 125 }, { 284, 125 } };
    // The middle leg is halfway between the outer ends, (116 + 316) / 2 = 216, even though the
    // second stub points away.
    QTest::newRow("stubs the same way make a Z") << rightwards << QLineF(300, 125, 316, 125)
                                                 << Points { { 116, 25 }, { 216, 25 }, { 216, 125 }, { 316, 125 } };
    // For upright stubs the same rule works on y: halfway between -16 and 216 is 100.
    QTest::newRow("vertical stubs make a Z across") << QLineF(50, 0, 50, -16) << QLineF(150, 200, 150, 216)
                                                    << Points { { 50, -16 }, { 50, 100 }, { 150, 100 }, { 150, 216 } };
    QTest::newRow("null line") << rightwards << QLineF(5, 5, 5, 5) << Points();
}

void tst_Connection::generateSegmentsOfLines()
{
    QFETCH(QLineF, from);
    QFETCH(QLineF, to);
    QFETCH(Points, route);

    QCOMPARE(geom::generateSegments(from, to), route);
}

void tst_Connection::nearestIntersectedRect_data()
{
    QTest::addColumn<QList<QRectF>>("obstacles");
    QTest::addColumn<Points>("polyline");
    QTest::addColumn<IntersectionType>("type");
    QTest::addColumn<QRectF>("hit");

    const QRectF box(0, 0, 10, 10);
    const QList<QRectF> one { box };
    // A route may start on the border of its own box and walk away without being stopped by it.
    QTest::newRow("single: crossing only at the first point ignored")
            << one << Points { { 10, 5 }, { 30, 5 } } << IntersectionType::Single << QRectF();
    QTest::newRow("single: entering counts")
            << one << Points { { 20, 5 }, { 5, 5 } } << IntersectionType::Single << box;
    // The same line as in the last Multiple row with the opposite answer: Single passes over a run
    // from border to border, Multiple reports it.
    QTest::newRow("single: border to border between the ends ignored")
            << one << Points { { 10, 5 }, { 0, 5 } } << IntersectionType::Single << QRectF();
    QTest::newRow("edge: entering counts") << one << Points { { 20, 5 }, { 5, 5 } } << IntersectionType::Edge << box;
    // The mirror of the first Single row: arriving exactly at a border is no hit for Edge.
    QTest::newRow("edge: crossing only at the last point ignored")
            << one << Points { { 30, 5 }, { 10, 5 } } << IntersectionType::Edge << QRectF();
    // Multiple needs the line to cross the box on both sides; one that begins or ends inside
    // crosses it once.
    QTest::newRow("multiple: only entering ignored")
            << one << Points { { 20, 5 }, { 5, 5 } } << IntersectionType::Multiple << QRectF();
    QTest::newRow("multiple: only leaving ignored")
            << one << Points { { 5, 5 }, { 5, 20 } } << IntersectionType::Multiple << QRectF();
    QTest::newRow("multiple: passing through counts")
            << one << Points { { 20, 5 }, { -5, 5 } } << IntersectionType::Multiple << box;
    QTest::newRow("multiple: ends on the border count")
            << one << Points { { 10, 5 }, { 0, 5 } } << IntersectionType::Multiple << box;

    const QRectF far(100, 0, 10, 10);
    const QRectF near(50, 0, 10, 10);
    QTest::newRow("nearest along the segment, not first in the list")
            << QList<QRectF> { far, near } << Points { { 0, 5 }, { 200, 5 } } << IntersectionType::Single << near;
    // Lies on the second segment, at y = 100, and stands first in the list, so neither its place
    // in the list nor its distance within its own segment may decide.
    const QRectF onSecond(100, 95, 10, 10);
    const QRectF onFirst(-5, 50, 10, 10);
    QTest::newRow("earlier segment wins")
            << QList<QRectF> { onSecond, onFirst } << Points { { 0, 5 }, { 0, 100 }, { 200, 100 } }
            << IntersectionType::Single << onFirst;
    // Both boxes are entered at x = 0, 5 units from the start, so nothing but the list order
    // separates them.
    const QRectF tall(0, -10, 10, 20);
    QTest::newRow("equal distances keep the list order")
            << QList<QRectF> { tall, box } << Points { { -5, 5 }, { 20, 5 } } << IntersectionType::Single << tall;
    QTest::newRow("one point") << one << Points { { 5, 5 } } << IntersectionType::Single << QRectF();
}

void tst_Connection::nearestIntersectedRect()
{
    QFETCH(QList<QRectF>, obstacles);
    QFETCH(Points, polyline);
    QFETCH(IntersectionType, type);
    QFETCH(QRectF, hit);

    const QRectF found = geom::getNearestIntersectedRect(obstacles, polyline, type);
    QCOMPARE(found, hit);
    QCOMPARE(found.isNull(), hit.isNull());
}

void tst_Connection::findSubPath_data()
{
    QTest::addColumn<QRectF>("obstacle");
    QTest::addColumn<Points>("start");
    QTest::addColumn<Points>("end");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<PointsList>("candidates");

    const QRectF box(100, 0, 100, 100);
    // The detours aim at the far corners moved out by 16: (216, -16) over and (216, 116) under.
    // The elbows that would first go level along y = 50 are missing because they run through the
    // box.
    QTest::newRow("over and under a box in the way")
            << box << Points { { 0, 50 } } << Points { { 300, 50 } } << false
            << PointsList { { { 0, 50 }, { 0, -16 }, { 216, -16 } }, { { 0, 50 }, { 0, 116 }, { 216, 116 } } };
    QTest::newRow("strict the same when clear of the border")
            << box << Points { { 0, 50 } } << Points { { 300, 50 } } << true
            << PointsList { { { 0, 50 }, { 0, -16 }, { 216, -16 } }, { { 0, 50 }, { 0, 116 }, { 216, 116 } } };
    // The first leg, from (100, 50) up to (100, -16), runs along the box's left side. Without
    // strict that is allowed; with strict, the mode the plain search uses, both candidates fall
    // away.
    QTest::newRow("leaving along the border allowed when not strict")
            << box << Points { { 100, 50 } } << Points { { 300, 50 } } << false
            << PointsList { { { 100, 50 }, { 100, -16 }, { 216, -16 } }, { { 100, 50 }, { 100, 116 }, { 216, 116 } } };
    QTest::newRow("leaving along the border refused when strict")
            << box << Points { { 100, 50 } } << Points { { 300, 50 } } << true << PointsList();
    // The first candidate goes back to (0, -16), which is already in the path; dropping the repeat
    // leaves a slant from (0, 50) to (216, -16). The plain search throws such candidates away. Of
    // the end points the last is the target, so (999, 999) has no influence.
    QTest::newRow("earlier points kept, repeats removed")
            << box << Points { { 0, -16 }, { 0, 50 } } << Points { { 999, 999 }, { 300, 50 } } << false
            << PointsList { { { 0, -16 }, { 0, 50 }, { 216, -16 } },
                   { { 0, -16 }, { 0, 50 }, { 0, 116 }, { 216, 116 } } };
    // Width -100 makes the rectangle invalid, and there is nothing to go around.
    QTest::newRow("invalid obstacle") << QRectF(100, 0, -100, 100) << Points { { 0, 50 } } << Points { { 300, 50 } }
                                      << false << PointsList();
    QTest::newRow("start equals end") << box << Points { { 0, 50 } } << Points { { 0, 50 } } << false << PointsList();
    QTest::newRow("no start") << box << Points() << Points { { 300, 50 } } << false << PointsList();
    QTest::newRow("no end") << box << Points { { 0, 50 } } << Points() << false << PointsList();
}

void tst_Connection::findSubPath()
{
    QFETCH(QRectF, obstacle);
    QFETCH(Points, start);
    QFETCH(Points, end);
    QFETCH(bool, strict);
    QFETCH(PointsList, candidates);

    QCOMPARE(geom::findSubPath(obstacle, start, end, strict), candidates);
}

void tst_Connection::pointToPointPath_data()
{
    QTest::addColumn<QList<QRectF>>("obstacles");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<Points>("route");

    const QRectF box(100, 0, 100, 100);
    QTest::newRow("clear way") << QList<QRectF> { box } << QPointF(0, 150) << QPointF(300, 150)
                               << Points { { 0, 150 }, { 300, 150 } };
    // The target lies inside the box, so a line to it has to enter. Only a box that the line
    // passes right through is in the way here.
    QTest::newRow("only entering a box is not in the way")
            << QList<QRectF> { box } << QPointF(0, 50) << QPointF(150, 50) << Points { { 0, 50 }, { 150, 50 } };
    // The last leg, (216, -16) to (300, 50), is slanted: this overload joins points and does not
    // promise axis-parallel routes, so routeFault is not applied to its results.
    QTest::newRow("around a box, shortest and first of equals")
            << QList<QRectF> { box } << QPointF(0, 50) << QPointF(300, 50)
            << Points { { 0, 50 }, { 0, -16 }, { 216, -16 }, { 300, 50 } };
    // The corner at 216 comes from the first box and the one at 416 from the second, each 16 past
    // its right side.
    QTest::newRow("around two boxes in a row")
            << QList<QRectF> { box, QRectF(300, 0, 100, 100) } << QPointF(0, 50) << QPointF(500, 50)
            << Points { { 0, 50 }, { 0, -16 }, { 216, -16 }, { 416, -16 }, { 500, 50 } };
    // Detours around these overlapping boxes lead back to where they started, without end;
    // the depth bound cuts those branches and the one that arrives wins.
    QTest::newRow("detours that go round in circles")
            << QList<QRectF> { QRectF(10, 100, 70, 30), QRectF(30, 110, 40, 110) } << QPointF(40, 130)
            << QPointF(180, 120) << Points { { 40, 130 }, { 40, 146 }, { 96, 146 }, { 180, 120 } };
}

void tst_Connection::pointToPointPath()
{
    QFETCH(QList<QRectF>, obstacles);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(Points, route);

    QCOMPARE(geom::path(obstacles, from, to), route);
}

void tst_Connection::routesOnRandomLayouts_data()
{
    QTest::addColumn<int>("boxes");
    QTest::addColumn<bool>("apart");
    QTest::addColumn<bool>("cornerToCorner");
    QTest::addColumn<int>("firstSeed");

    // Each row uses up to 60 seeds counted from its firstSeed, so the rows draw from separate
    // ranges.
    QTest::newRow("10 boxes apart") << 10 << true << false << 1000;
    QTest::newRow("30 boxes apart") << 30 << true << false << 2000;
    QTest::newRow("50 boxes apart") << 50 << true << false << 3000;
    QTest::newRow("20 boxes overlapping") << 20 << false << false << 4000;
    QTest::newRow("50 boxes overlapping") << 50 << false << false << 5000;
    QTest::newRow("100 boxes apart, corner to corner") << 100 << true << true << 6000;
    QTest::newRow("100 boxes overlapping, corner to corner") << 100 << false << true << 7000;
}

void tst_Connection::routesOnRandomLayouts()
{
    QFETCH(int, boxes);
    QFETCH(bool, apart);
    QFETCH(bool, cornerToCorner);
    QFETCH(int, firstSeed);

    // A third of the layouts under the sanitizers; the optimised build routes all of them.
    const int layouts = testsupport::kSanitized ? 20 : 60;
    int routed = 0;
    for (int seed = firstSeed; seed < firstSeed + layouts; ++seed) {
        QRandomGenerator rng { quint32(seed) };
        connection::ConnectionEnvInfo info;
        if (cornerToCorner) {
            info = cornerField(rng, boxes, apart);
        } else {
            const QList<QRectF> rects = randomLayout(rng, boxes, apart);
            // Boxes 0 and 1 hold the interfaces, and 2 and 3 are used for the point-to-point check
            // below.
            QVERIFY(rects.size() >= 4);
            info = { rects.at(0), pointOnBorder(rng, rects.at(0)), rects.at(1), pointOnBorder(rng, rects.at(1)),
                rects };
        }
        const QString where = QStringLiteral("seed %1: ").arg(seed);

        const Points result = connection::createConnectionPath(info);
        // These inputs are all valid, so an empty route is not allowed, even when the search finds
        // nothing.
        QVERIFY2(result.size() >= 2, qPrintable(where));
        QVERIFY2(result.first() == info.startPoint && result.last() == info.endPoint,
                qPrintable(where + describe(result)));

        // The point-to-point router ends on every input; what it returns joins the two points.
        const QPointF from = pointOnBorder(rng, info.obstacles.at(2));
        const QPointF to = pointOnBorder(rng, info.obstacles.at(3));
        const Points detour = geom::path(info.obstacles, from, to);
        // An empty detour is a permitted answer; this test demands only that a returned one joins
        // the two points.
        if (!detour.isEmpty()) {
            QVERIFY2(detour.first() == from && detour.last() == to, qPrintable(where + describe(detour)));
        }

        // Whether a route was found, the search itself says; the straight pair can look like one.
        const QLineF startStub = geom::ifaceSegment(info.startRect, info.startPoint, info.endPoint);
        const QLineF endStub = geom::ifaceSegment(info.endRect, info.endPoint, info.startPoint);
        const Points raw = geom::path(info.obstacles, startStub, endStub);
        // Either the search found nothing or it stalled short of the end. In both cases the final
        // route must be the bare pair, which may run through boxes, so routeFault is skipped.
        if (raw.isEmpty() || !(raw.last() == info.endPoint)) {
            QCOMPARE(result, (Points { info.startPoint, info.endPoint }));
            continue;
        }
        ++routed;
        // Both forms are checked. A fault in the raw route lies in the search; one that shows up
        // only in the result comes from the steps after it, such as dropping points.
        const QString rawFault = routeFault(info, raw);
        QVERIFY2(rawFault.isEmpty(), qPrintable(where + QStringLiteral("search: ") + rawFault));
        const QString fault = routeFault(info, result);
        QVERIFY2(fault.isEmpty(), qPrintable(where + fault));
    }
    // Layouts with room between the boxes are nearly always routed.
    if (apart) {
        // At least 48 of 60, or 16 of 20. Without this floor a router that always gave up would
        // pass the checks above.
        QVERIFY2(routed >= layouts * 8 / 10, qPrintable(QStringLiteral("routed %1 of %2").arg(routed).arg(layouts)));
    }
}

void tst_Connection::workedRoutesOfThePlainSearch_data()
{
    QTest::addColumn<QRectF>("endRect");
    QTest::addColumn<QPointF>("endPoint");
    QTest::addColumn<Points>("route");

    QTest::newRow("facing interfaces") << QRectF(300, 0, 100, 50) << QPointF(300, 25)
                                       << Points { { 100, 25 }, { 100, 25 }, { 116, 25 }, { 116, 25 }, { 200, 25 },
                                              { 200, 25 }, { 284, 25 }, { 300, 25 } };
    // With the interfaces at different heights the bends (200, 25) and (200, 125) are distinct, so
    // the start point and the stub's end are the two points that stay doubled.
    QTest::newRow("offset interfaces") << QRectF(300, 100, 100, 50) << QPointF(300, 125)
                                       << Points { { 100, 25 }, { 100, 25 }, { 116, 25 }, { 116, 25 }, { 200, 25 },
                                              { 200, 125 }, { 284, 125 }, { 300, 125 } };
}

void tst_Connection::workedRoutesOfThePlainSearch()
{
    QFETCH(QRectF, endRect);
    QFETCH(QPointF, endPoint);
    QFETCH(Points, route);

    const QRectF startRect(0, 0, 100, 50);
    const QPointF startPoint(100, 25);
    const QList<QRectF> obstacles { startRect, endRect };
    const QLineF startStub = geom::ifaceSegment(startRect, startPoint, endPoint);
    const QLineF endStub = geom::ifaceSegment(endRect, endPoint, startPoint);
    Points plain;
    // Checks the reference itself against routes worked out by hand, before the random test below
    // relies on it. The budget of 1000 is more than these two boxes need.
    QVERIFY(plainRouteSearch(obstacles, startStub, endStub, 1000, &plain));
    QCOMPARE(plain, route);
    // The router must give the same points with the same repeats, not merely an equivalent route.
    QCOMPARE(geom::path(obstacles, startStub, endStub), route);
}

void tst_Connection::searchAgreesWithThePlainSearch_data()
{
    QTest::addColumn<int>("fewestBoxes");
    QTest::addColumn<int>("mostBoxes");
    QTest::addColumn<bool>("apart");
    QTest::addColumn<bool>("withEmptyBoxes");
    QTest::addColumn<int>("firstSeed");

    QTest::newRow("10 to 30 boxes apart") << 10 << 30 << true << false << 10000;
    QTest::newRow("30 to 50 boxes apart") << 30 << 50 << true << false << 11000;
    QTest::newRow("10 to 30 boxes overlapping") << 10 << 30 << false << false << 12000;
    QTest::newRow("30 to 50 boxes overlapping") << 30 << 50 << false << false << 13000;
    // Boxes of no area hide those behind them from the hit test.
    QTest::newRow("overlapping, some of no area") << 10 << 50 << false << true << 14000;
}

// Every result of the router's search, completed or partial, is the plain search's; so is
// the straight pair that createConnectionPath falls back to.
void tst_Connection::searchAgreesWithThePlainSearch()
{
    QFETCH(int, fewestBoxes);
    QFETCH(int, mostBoxes);
    QFETCH(bool, apart);
    QFETCH(bool, withEmptyBoxes);
    QFETCH(int, firstSeed);

    // A third of the layouts under the sanitizers, as in routesOnRandomLayouts.
    const int layouts = testsupport::kSanitized ? 50 : 150;
    int finished = 0;
    int completed = 0;
    for (int seed = firstSeed; seed < firstSeed + layouts; ++seed) {
        QRandomGenerator rng { quint32(seed) };
        // The + 1 makes mostBoxes itself possible, as bounded() leaves out its upper limit.
        QList<QRectF> rects = randomLayout(rng, fewestBoxes + rng.bounded(mostBoxes - fewestBoxes + 1), apart);
        QVERIFY(rects.size() >= 2);
        // Drawn before any box loses its area, because pointOnBorder needs a box wider than 10.
        const QPointF startPoint = pointOnBorder(rng, rects.at(0));
        const QPointF endPoint = pointOnBorder(rng, rects.at(1));
        if (withEmptyBoxes) {
            // Starts at 2 so that the two connected boxes keep their area, then changes each third
            // box. Even indexes get a negative width and odd ones width 0: box 2 is turned inside
            // out, box 5 becomes a line.
            for (int i = 2; i < rects.size(); i += 3) {
                rects[i].setWidth(i % 2 ? 0 : -rects.at(i).width());
            }
        }
        const QLineF startStub = geom::ifaceSegment(rects.at(0), startPoint, endPoint);
        const QLineF endStub = geom::ifaceSegment(rects.at(1), endPoint, startPoint);
        const QString where = QStringLiteral("seed %1: ").arg(seed);

        // A search that stalls is run plainly by the router too, within its bound on partial
        // routes; what the plain search finishes with half that much work stays within it.
        Points plain;
        // When the plain search gives up there is nothing to compare with; the count below limits
        // how often that may happen.
        if (!plainRouteSearch(rects, startStub, endStub, 8192, &plain)) {
            continue;
        }
        ++finished;
        // Compared raw, so stalled partial routes and empty results have to agree too, not just
        // completed ones.
        const Points route = geom::path(rects, startStub, endStub);
        QVERIFY2(
                route == plain, qPrintable(where + describe(route) + QStringLiteral(" instead of ") + describe(plain)));

        // The size check comes first because plain may be empty, and last() must not be called
        // then.
        const bool reachesEnd = plain.size() >= 2 && plain.last() == endPoint;
        // Adds 1 for true and 0 for false.
        completed += reachesEnd;
        if (!reachesEnd) {
            QCOMPARE(connection::createConnectionPath({ rects.at(0), startPoint, rects.at(1), endPoint, rects }),
                    (Points { startPoint, endPoint }));
        }
    }
    // The plain search gives up on few layouts of this size, and most of them have a route.
    QVERIFY2(finished >= layouts * 9 / 10, qPrintable(QStringLiteral("plain search ended on %1").arg(finished)));
    // At least half of the compared results must be real routes; agreement on empty or stalled
    // ones alone would prove little.
    QVERIFY2(completed >= finished / 2, qPrintable(QStringLiteral("%1 routes completed").arg(completed)));
}

QTEST_GUILESS_MAIN(tst_Connection)

#include "tst_connection.moc"
