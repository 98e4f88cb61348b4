/*
 * Checks an index that narrows down which obstacles a box or a path may meet, and the router that
 * keeps such an index up to date. The first test names obstacles that must or must not be handed
 * out for a box. The other two draw random layouts and compare the quick way with a slow
 * reference: a scan without a grid, and a route computed from a fresh list. Both count the cases
 * that matter, so that they cannot pass on empty results alone.
 */
#include "geometry/connection.h"
#include "geometry/obstacleindex_p.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace topohelp;
using geom::detail::ObstacleIndex;

namespace {

// 48 boxes of 20 × 20 in rows of 8, 100 apart: enough for the index to lay a grid over them.
QList<QRectF> field()
{
    QList<QRectF> rects;
    for (int i = 0; i < 48; ++i) {
        // Columns come from i % 8 and rows from i / 8, so obstacle 10 sits at (200, 100) and the
        // last, 47, at (700, 500).
        rects << QRectF((i % 8) * 100, (i / 8) * 100, 20, 20);
    }
    return rects;
}

// The index takes its bounds as left, right, top, bottom, not in the order of a QRectF.
QList<int> candidates(const ObstacleIndex &index, const QRectF &box)
{
    std::vector<int> out;
    index.candidates(box.left(), box.right(), box.top(), box.bottom(), &out);
    return QList<int>(out.cbegin(), out.cend());
}

} // namespace

class tst_ObstacleIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void candidates_data();
    void candidates();
    void nearestHitAsPlainScan_data();
    void nearestHitAsPlainScan();
    void routerAsFreshList_data();
    void routerAsFreshList();
};

void tst_ObstacleIndex::candidates_data()
{
    QTest::addColumn<QList<QRectF>>("rects");
    QTest::addColumn<QRectF>("box");
    // Every obstacle whose border the box reaches must be handed out; the far ones must not.
    QTest::addColumn<QList<int>>("near");
    // Obstacles named in neither column may go either way, since the index may hand out more than
    // the box reaches.
    QTest::addColumn<QList<int>>("far");

    const QList<QRectF> few { QRectF(0, 0, 10, 10), QRectF(500, 500, 10, 10), QRectF(900, 0, 10, 10) };
    QTest::newRow("few obstacles: no grid, all of them")
            << few << QRectF(0, 0, 5, 5) << QList<int> { 0, 1, 2 } << QList<int>();
    QTest::newRow("a box around one obstacle")
            << field() << QRectF(205, 105, 10, 10) << QList<int> { 10 } << QList<int> { 0, 7, 40, 47 };
    // The box spans y from 305 to 315 and so cuts row 3, which holds obstacles 24 to 31 at y = 300
    // to 320.
    QTest::newRow("a box over a row") << field() << QRectF(-10, 305, 800, 10) << QList<int> { 24, 25, 28, 31 }
                                      << QList<int> { 0, 16, 32, 47 };
    // The box begins at x = 20, exactly where obstacle 0 ends; a shared border is enough to be
    // handed out.
    QTest::newRow("a box touching a border")
            << field() << QRectF(20, 0, 10, 10) << QList<int> { 0 } << QList<int> { 47 };
    QTest::newRow("a box beyond the grid falls into its border cells")
            << field() << QRectF(5000, 5000, 10, 10) << QList<int> { 47 } << QList<int> { 0 };
    QTest::newRow("a box that is not finite: all of them")
            << field() << QRectF(qInf(), 0, 10, 10) << QList<int> { 0, 23, 47 } << QList<int>();

    QList<QRectF> withNaN = field();
    // Inserting at 5 moves the later obstacles up by one, so the one at (700, 500) is now 48
    // instead of 47.
    withNaN.insert(5, QRectF(qQNaN(), 0, 10, 10));
    QTest::newRow("an obstacle that is not finite is near everywhere")
            << withNaN << QRectF(705, 505, 10, 10) << QList<int> { 5, 48 } << QList<int> { 0 };
}

void tst_ObstacleIndex::candidates()
{
    QFETCH(QList<QRectF>, rects);
    QFETCH(QRectF, box);
    QFETCH(QList<int>, near);
    QFETCH(QList<int>, far);

    const ObstacleIndex index(rects);
    // The leading :: is needed because the test slot of the same name hides the helper.
    const QList<int> found = ::candidates(index, box);
    // Strictly ascending order also rules out duplicates, which an obstacle lying in several cells
    // could otherwise cause.
    for (int i = 1; i < found.size(); ++i) {
        QVERIFY2(found.at(i - 1) < found.at(i), "ascending and each once");
    }
    for (const int i : near) {
        QVERIFY2(found.contains(i), qPrintable(QStringLiteral("obstacle %1 missing").arg(i)));
    }
    for (const int i : far) {
        QVERIFY2(!found.contains(i), qPrintable(QStringLiteral("obstacle %1 handed out").arg(i)));
    }

    // A second question of the same index answers alike: what the first left behind is reset.
    QCOMPARE(::candidates(index, box), found);
}

void tst_ObstacleIndex::nearestHitAsPlainScan_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("edge") << int(IntersectionType::Edge);
    QTest::newRow("single") << int(IntersectionType::Single);
    QTest::newRow("multiple") << int(IntersectionType::Multiple);
}

// The grid walks a segment from its start and stops at the first hit; a plain scan of the same
// obstacles must name the same one.
void tst_ObstacleIndex::nearestHitAsPlainScan()
{
    QFETCH(int, type);

    // The fixed seed repeats the same draws from run to run, so a failure can be reproduced.
    QRandomGenerator rng(7);
    QList<QRectF> rects;
    for (int i = 0; i < 80; ++i) {
        rects << QRectF(rng.bounded(1000), rng.bounded(1000), 20 + rng.bounded(80), 20 + rng.bounded(80));
    }
    const ObstacleIndex gridded(rects);
    // Passing false leaves out the grid, which makes this index the reference.
    const ObstacleIndex plain(rects, false);
    std::vector<int> scratch;
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        const QPointF from(rng.bounded(1100), rng.bounded(1100));
        // Odd rounds go sideways first and then up or down, even rounds the reverse, so both
        // segments are parallel to an axis.
        const QPointF corner = i % 2 ? QPointF(rng.bounded(1100), from.y()) : QPointF(from.x(), rng.bounded(1100));
        const QPointF to = i % 2 ? QPointF(corner.x(), rng.bounded(1100)) : QPointF(rng.bounded(1100), corner.y());
        const geom::detail::Polyline points { from, corner, to };
        const QRectF expected = geom::detail::nearestHit(plain, points, IntersectionType(type), &scratch);
        QCOMPARE(geom::detail::nearestHit(gridded, points, IntersectionType(type), &scratch), expected);
        if (expected.isValid()) {
            ++hits;
        }
    }
    // Two misses compare equal as well, so at least 101 of the 300 paths must really hit
    // something.
    QVERIFY2(hits > 100, qPrintable(QStringLiteral("only %1 hits").arg(hits)));
}

void tst_ObstacleIndex::routerAsFreshList_data()
{
    // The u suffix in the rows matters: Qt Test checks the type of a value against its column.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("reach"); // how far an obstacle moves at most
    QTest::addColumn<bool>("ignoring"); // whether the ends' own boxes are left out
    QTest::newRow("obstacles moved nearby") << 3u << 60 << false;
    QTest::newRow("obstacles moved across the field") << 4u << 1500 << false;
    QTest::newRow("obstacles moved beyond the grid") << 5u << 6000 << false;
    QTest::newRow("the ends' boxes left out") << 6u << 60 << true;
    QTest::newRow("moved and left out") << 7u << 1500 << true;
}

// A router keeps its index while obstacles move and while some are left out of a route; each
// route must be the one of a router built afresh on the list as it then stands.
void tst_ObstacleIndex::routerAsFreshList()
{
    QFETCH(quint32, seed);
    QFETCH(int, reach);
    QFETCH(bool, ignoring);

    QRandomGenerator rng(seed);
    QList<QRectF> rects;
    for (int i = 0; i < 64; ++i) {
        // The random shifts stay below 60 and 40, so neighbours start at least 220 - 59 - 100 = 61
        // apart sideways and 160 - 39 - 70 = 51 vertically.
        rects << QRectF((i % 8) * 220 + rng.bounded(60), (i / 8) * 160 + rng.bounded(40), 100, 70);
    }
    connection::ConnectionRouter router(rects);
    int routed = 0;
    for (int step = 0; step < 60; ++step) {
        const int moved = rng.bounded(rects.size());
        // The shift runs from -reach to reach: with 60, bounded(121) gives 0 to 120, less 60.
        // Moves add up over the steps, and the router has to be told of each one.
        rects[moved].translate(rng.bounded(2 * reach + 1) - reach, rng.bounded(2 * reach + 1) - reach);
        router.moveObstacle(moved, rects.at(moved));
        QCOMPARE(router.obstacles(), rects);

        const int from = rng.bounded(rects.size());
        // The offset is 1 to 63 on a ring of 64, so the two ends never coincide: from 60 with a
        // draw of 10 leads to 71 % 64 = 7.
        const int to = (from + 1 + rng.bounded(rects.size() - 1)) % rects.size();
        const QRectF start = rects.at(from);
        const QRectF end = rects.at(to);
        const QPointF startPoint(start.right(), start.center().y());
        const QPointF endPoint(end.left(), end.center().y());
        QList<int> ignored;
        QList<QRectF> listed = rects;
        if (ignoring) {
            ignored = { qMax(from, to), qMin(from, to) };
            // The larger index goes first, because removing the smaller one would shift the
            // larger.
            listed.removeAt(qMax(from, to));
            listed.removeAt(qMin(from, to));
        }
        const QList<QPointF> expected = connection::createConnectionPath({ start, startPoint, end, endPoint, listed });
        QCOMPARE(router.path(start, startPoint, end, endPoint, ignored), expected);
        // A path of more than two points has at least one intermediate point; a direct line would
        // say little about the obstacles.
        routed += expected.size() > 2 ? 1 : 0;
    }
    QVERIFY2(routed > 20, qPrintable(QStringLiteral("only %1 routes around obstacles").arg(routed)));
}

QTEST_GUILESS_MAIN(tst_ObstacleIndex)
#include "tst_obstacleindex.moc"
