/*
 * Checks how a stored route is fitted to ends that have moved. Along an axis, points between the
 * stored ends are scaled to the new distance, and points outside them keep their offset from the
 * nearer end. In the rows where points move, the distance changes on one axis alone, so the other
 * coordinate shows that it is left as it was. The first and last points of an expected route are
 * still the stored ones, even where the ends passed in differ. An empty result means that there
 * was nothing to stretch.
 */
#include "geometry/routestretch.h"

#include <QTest>

using Route = QVector<QPointF>;

// The rows are what the connection item gave for these routes and ends before the stretch was
// taken out of it.
class tst_RouteStretch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stretchedRoute_data();
    void stretchedRoute();
};

void tst_RouteStretch::stretchedRoute_data()
{
    QTest::addColumn<Route>("stored");
    QTest::addColumn<QPointF>("first");
    QTest::addColumn<QPointF>("last");
    QTest::addColumn<Route>("expected");

    const Route down { { 100, 0 }, { 100, 150 }, { 300, 150 }, { 300, 300 } };
    // The x distance shrinks from 100 to 50, a factor of 0.5, so 150 becomes 150 + (150 - 100) *
    // 0.5 = 175.
    QTest::newRow("start moved right: x between the ends scales about it, y stays") << Route { { 100, 0 }, { 150, 20 },
        { 200, 100 } } << QPointF(150, 0) << QPointF(200, 100) << Route { { 100, 0 }, { 175, 20 }, { 200, 100 } };
    QTest::newRow("end moved closer") << down << QPointF(100, 0) << QPointF(200, 300)
                                      << Route { { 100, 0 }, { 100, 150 }, { 200, 150 }, { 300, 300 } };
    // The distance turns from 200 to -50, a factor of -0.25: the bend at 300 goes to 100 + 200 *
    // -0.25 = 50, on the other side of the start.
    QTest::newRow("end moved past the start: the bend at the far end follows it")
            << down << QPointF(100, 0) << QPointF(50, 300)
            << Route { { 100, 0 }, { 100, 150 }, { 50, 150 }, { 300, 300 } };
    QTest::newRow("both ends moved across each other") << down << QPointF(350, 0) << QPointF(50, 300)
                                                       << Route { { 100, 0 }, { 350, 150 }, { 50, 150 }, { 300, 300 } };

    const Route around { { 100, 0 }, { 100, 20 }, { 30, 20 }, { 30, 200 }, { 380, 200 }, { 380, 250 }, { 300, 250 },
        { 300, 300 } };
    // The x of 380 lies 80 beyond the stored end at 300 and becomes 200 + 80 = 280. The x of 30
    // lies before the start, which has not moved, and stays.
    QTest::newRow("points beyond the last end keep their offset from it")
            << around << QPointF(100, 0) << QPointF(200, 300)
            << Route { { 100, 0 }, { 100, 20 }, { 30, 20 }, { 30, 200 }, { 280, 200 }, { 280, 250 }, { 200, 250 },
                   { 300, 300 } };
    // Now the start moves from 100 to 150 as well, and 30, which is 70 before it, becomes 150 - 70
    // = 80.
    QTest::newRow("points before the first end keep their offset from it")
            << around << QPointF(150, 0) << QPointF(200, 300)
            << Route { { 100, 0 }, { 150, 20 }, { 80, 20 }, { 80, 200 }, { 280, 200 }, { 280, 250 }, { 200, 250 },
                   { 300, 300 } };

    const Route vertical { { 100, 0 }, { 100, 100 }, { 160, 100 }, { 160, 200 }, { 100, 200 }, { 100, 300 } };
    // The stored x distance is 0, which cannot be divided by. The x of 160 is 60 beyond the last
    // end and becomes 180 + 60 = 240; points at 100 count as lying at the first end and stay, even
    // (100, 200) next to the last.
    QTest::newRow("stored ends on one vertical: x scales by the new distance itself")
            << vertical << QPointF(100, 0) << QPointF(180, 300)
            << Route { { 100, 0 }, { 100, 100 }, { 240, 100 }, { 240, 200 }, { 100, 200 }, { 100, 300 } };
    // The distances are unchanged here too, yet the stored route is expected and not an empty one,
    // unlike in the row below with both ends shifted by the same step.
    QTest::newRow("stored ends and new ends on one vertical: the stored route")
            << vertical << QPointF(100, 0) << QPointF(100, 300) << vertical;

    const Route across { { 0, 100 }, { 200, 100 }, { 200, 300 }, { 400, 300 } };
    QTest::newRow("start moved down: y scales") << across << QPointF(0, 250) << QPointF(400, 300)
                                                << Route { { 0, 100 }, { 200, 250 }, { 200, 300 }, { 400, 300 } };
    // The y distance goes from 200 to -50, so 100 becomes 350 while 300 stays at 350 + 200 * -0.25
    // = 300.
    QTest::newRow("start moved below the end") << across << QPointF(0, 350) << QPointF(400, 300)
                                               << Route { { 0, 100 }, { 200, 350 }, { 200, 300 }, { 400, 300 } };
    QTest::newRow("ends as far apart as stored: nothing to stretch")
            << across << QPointF(10, 120) << QPointF(410, 320) << Route();
    QTest::newRow("one point: nothing to stretch")
            << Route { { 0, 100 } } << QPointF(0, 0) << QPointF(50, 50) << Route();
}

void tst_RouteStretch::stretchedRoute()
{
    QFETCH(Route, stored);
    QFETCH(QPointF, first);
    QFETCH(QPointF, last);
    QFETCH(Route, expected);
    QCOMPARE(topohelp::geom::stretchedRoute(stored, first, last), expected);
}

QTEST_GUILESS_MAIN(tst_RouteStretch)
#include "tst_routestretch.moc"
