/*
 * Drives the border search of `PositionLookupHelper` and the clamping function
 * `alignPosWithinRect` through data tables. Rows place a 12 x 12 square on the border of a box,
 * put obstacles in its way and state where the search must end, on which side, and whether it left
 * its start side. The expected numbers combine two distances: 17 kept from corners and obstacles,
 * and 6 for half the square. The last test feeds infinities and NaN to the search on a separate
 * thread, where the concern is that it returns at all and reports a consistent state.
 */
#include "scene/positionlookuphelper.h"

#include <QStringList>
#include <QTest>
#include <QThread>

#include <cmath>
#include <limits>
#include <memory>

using shared::PositionLookupHelper;
using topohelp::LookupDirection;

// Qt Test keeps table cells as `QVariant`, so types used as columns are registered here, ahead of
// the `addColumn` and `QFETCH` calls that name them.
Q_DECLARE_METATYPE(LookupDirection)
Q_DECLARE_METATYPE(Qt::Alignment)

namespace {

using SidePaths = QList<std::pair<Qt::Alignment, QPainterPath>>;

// The item as a 12 x 12 square centred on its position, on the sides in clockwise order.
SidePaths squarePaths(const QList<Qt::Alignment> &sides = topohelp::kRectSides)
{
    QPainterPath square;
    // The square reaches 6 to either side of the position. A place 17 clear of an obstacle
    // therefore lies 17 + 6 = 23 from the obstacle's edge, which is where 67 and 133 come from in
    // the tables below.
    square.addRect(-6, -6, 12, 12);
    SidePaths paths;
    for (const Qt::Alignment side : sides) {
        paths.append({ side, square });
    }
    return paths;
}

} // namespace

// The alias is needed because the preprocessor would split the `std::pair` at its comma. The macro
// specialises a template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SidePaths)

class tst_PositionLookupHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: `alignPos_data` fills the table, then `alignPos` runs once
    // per row. Renaming one slot without the other breaks that link.
    void alignPos_data();
    void alignPos();
    void lookup_data();
    void lookup();
    void nonFiniteInputEnds();
};

void tst_PositionLookupHelper::alignPos_data()
{
    QTest::addColumn<QRectF>("rect");
    // Held as `int`, so that a single side and a combination such as `AlignLeft | AlignTop` fit
    // the same column; the test converts it back.
    QTest::addColumn<int>("side");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QPointF>("expected");

    // The edges are left 10, top 20, right 210 and bottom 120. With margins of 17 the free
    // coordinate is kept within y 37 to 103 on the left and right sides, and within x 27 to 193 on
    // the top and bottom.
    const QRectF box(10, 20, 200, 100);
    QTest::newRow("left, inside") << box << int(Qt::AlignLeft) << QPointF(50, 70) << QPointF(10, 70);
    QTest::newRow("left, near the top corner") << box << int(Qt::AlignLeft) << QPointF(12, 25) << QPointF(10, 37);
    QTest::newRow("right, below the box") << box << int(Qt::AlignRight) << QPointF(300, 500) << QPointF(210, 103);
    QTest::newRow("top, left of the box") << box << int(Qt::AlignTop) << QPointF(-50, 0) << QPointF(27, 20);
    QTest::newRow("bottom, right corner") << box << int(Qt::AlignBottom) << QPointF(209, 119) << QPointF(193, 120);
    // Two margins of 17 need 34, more than the height of 20, so they shrink to 10 each and leave
    // the middle as the one possible place.
    QTest::newRow("height 20 halves the margins")
            << QRectF(0, 0, 200, 20) << int(Qt::AlignLeft) << QPointF(0, 2) << QPointF(0, 10);
    // Half of 25 is 12.5, but the expected margin is the whole number 12, which leaves y 12 to 13
    // as the allowed range.
    QTest::newRow("height 25 keeps 12 from each end")
            << QRectF(0, 0, 200, 25) << int(Qt::AlignRight) << QPointF(0, 0) << QPointF(200, 12);
    QTest::newRow("narrow box on the top side")
            << QRectF(0, 0, 30, 100) << int(Qt::AlignTop) << QPointF(29, 5) << QPointF(15, 0);
    // A value that is not exactly one of the four sides names no border to move to, so the point
    // must come back unchanged.
    QTest::newRow("centre leaves the point") << box << int(Qt::AlignCenter) << QPointF(1, 2) << QPointF(1, 2);
    QTest::newRow("two sides leave the point")
            << box << int(Qt::AlignLeft | Qt::AlignTop) << QPointF(1, 2) << QPointF(1, 2);
}

void tst_PositionLookupHelper::alignPos()
{
    QFETCH(QRectF, rect);
    QFETCH(int, side);
    QFETCH(QPointF, pos);
    QFETCH(QPointF, expected);

    // `pos` is both input and output: the call moves it in place, and the comparison below reads
    // the moved point.
    alignPosWithinRect(rect, Qt::Alignment(side), pos, QMarginsF(17, 17, 17, 17));
    QCOMPARE(pos, expected);
}

void tst_PositionLookupHelper::lookup_data()
{
    QTest::addColumn<SidePaths>("paths");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QList<QRectF>>("obstacles");
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<LookupDirection>("direction");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPointF>("place");
    // Qt Test checks the type of a streamed value against its column. Rows therefore wrap
    // enumerators in `Qt::Alignment(...)`, as a bare `Qt::AlignLeft` has a different type.
    QTest::addColumn<Qt::Alignment>("side");
    QTest::addColumn<bool>("sideChanged");

    const QRectF box(0, 0, 200, 200);
    const QRectF wide(0, 0, 200, 100);
    const SidePaths square = squarePaths();
    const QRectF overStart(-10, 90, 20, 20); // on the left side, around y 100
    // `AlignCenter` is the side reported when nothing was found; such rows pair it with a default
    // `QPointF()`.
    const Qt::Alignment none = Qt::AlignCenter;

    QTest::newRow("free start") << square << wide << QList<QRectF>() << QPointF(3, 50) << LookupDirection::Clockwise
                                << true << QPointF(0, 50) << Qt::Alignment(Qt::AlignLeft) << false;
    QTest::newRow("start kept 17 from the corner")
            << square << wide << QList<QRectF>() << QPointF(2, 5) << LookupDirection::Bidirectional << true
            << QPointF(0, 17) << Qt::Alignment(Qt::AlignLeft) << false;
    QTest::newRow("box 20 high") << square << QRectF(0, 0, 200, 20) << QList<QRectF>() << QPointF(1, 3)
                                 << LookupDirection::Clockwise << true << QPointF(0, 10) << Qt::Alignment(Qt::AlignLeft)
                                 << false;
    // The obstacle covers y 90 to 110. Clockwise on the left side means upwards, so the square's
    // centre goes to 90 - 23 = 67; the counter-clockwise row below gets 110 + 23 = 133.
    QTest::newRow("clockwise goes 17 above the obstacle")
            << square << box << QList<QRectF> { overStart } << QPointF(0, 100) << LookupDirection::Clockwise << true
            << QPointF(0, 67) << Qt::Alignment(Qt::AlignLeft) << false;
    QTest::newRow("counter-clockwise goes 17 below the obstacle")
            << square << box << QList<QRectF> { overStart } << QPointF(0, 100) << LookupDirection::CounterClockwise
            << true << QPointF(0, 133) << Qt::Alignment(Qt::AlignLeft) << false;
    QTest::newRow("bidirectional: clockwise wins within a pass")
            << square << box << QList<QRectF> { overStart } << QPointF(0, 100) << LookupDirection::Bidirectional << true
            << QPointF(0, 67) << Qt::Alignment(Qt::AlignLeft) << false;
    // The obstacle covers y -10 to 110. Going up would lead to -33, past the corner, whereas going
    // down gives 133 on the same side, so the counter-clockwise step is the first to find a place.
    QTest::newRow("bidirectional: counter-clockwise finds first")
            << square << box << QList<QRectF> { QRectF(-10, -10, 20, 120) } << QPointF(0, 100)
            << LookupDirection::Bidirectional << true << QPointF(0, 133) << Qt::Alignment(Qt::AlignLeft) << false;
    // Above this obstacle the centre would need y 10 - 23 = -13, outside the box. The walk turns
    // onto the top side and enters it 17 from the corner, at x 17, where the square covers x 11 to
    // 23 and is free.
    QTest::newRow("clockwise over the corner onto the top side")
            << square << box << QList<QRectF> { QRectF(-10, 10, 20, 40) } << QPointF(0, 30)
            << LookupDirection::Clockwise << true << QPointF(17, 0) << Qt::Alignment(Qt::AlignTop) << true;
    // The second obstacle covers x 10 to 40 and blocks the entry point at x 17, so the walk goes
    // on to 40 + 23 = 63.
    QTest::newRow("clockwise on along the top side, moving right")
            << square << box << QList<QRectF> { QRectF(-10, 10, 20, 40), QRectF(10, -10, 30, 20) } << QPointF(0, 30)
            << LookupDirection::Clockwise << true << QPointF(63, 0) << Qt::Alignment(Qt::AlignTop) << true;
    // Ascending moves towards growing coordinates. Along the bottom that would need x 210 + 23 =
    // 233, beyond the width of 200, so the left side follows and is entered at its upper end, y
    // 17, and not at the lower end as a clockwise walk would.
    QTest::newRow("ascending on the bottom continues down the left side")
            << square << wide << QList<QRectF> { QRectF(100, 90, 110, 20) } << QPointF(150, 100)
            << LookupDirection::Ascending << true << QPointF(0, 17) << Qt::Alignment(Qt::AlignLeft) << true;
    QTest::newRow("ascending on the left moves down")
            << square << box << QList<QRectF> { overStart } << QPointF(0, 100) << LookupDirection::Ascending << true
            << QPointF(0, 133) << Qt::Alignment(Qt::AlignLeft) << false;
    QTest::newRow("ascending on the top moves right")
            << square << box << QList<QRectF> { QRectF(90, -10, 20, 20) } << QPointF(100, 0)
            << LookupDirection::Ascending << true << QPointF(133, 0) << Qt::Alignment(Qt::AlignTop) << false;
    QTest::newRow("fully covered border")
            << square << box << QList<QRectF> { box.adjusted(-50, -50, 50, 50) } << QPointF(0, 100)
            << LookupDirection::Bidirectional << false << QPointF() << none << false;
    QTest::newRow("covered border, ascending")
            << square << box << QList<QRectF> { box.adjusted(-50, -50, 50, 50) } << QPointF(0, 100)
            << LookupDirection::Ascending << false << QPointF() << none << false;
    QTest::newRow("empty side paths") << SidePaths() << box << QList<QRectF>() << QPointF(0, 100)
                                      << LookupDirection::Bidirectional << false << QPointF() << none << false;
    // The start is free here and there are no obstacles, so the failure in this row and the next
    // comes from the direction value alone.
    QTest::newRow("direction 0") << square << box << QList<QRectF>() << QPointF(0, 100) << LookupDirection(0) << false
                                 << QPointF() << none << false;
    QTest::newRow("direction 5") << square << box << QList<QRectF>() << QPointF(0, 100) << LookupDirection(5) << false
                                 << QPointF() << none << false;
    // The start side is not listed: the walk starts from index -1, the last listed side.
    QTest::newRow("start side missing from the side paths")
            << squarePaths({ Qt::AlignLeft, Qt::AlignTop, Qt::AlignRight }) << wide << QList<QRectF>()
            << QPointF(100, 99) << LookupDirection::Clockwise << true << QPointF(200, 83)
            << Qt::Alignment(Qt::AlignRight) << false;
    // A side whose path is empty has an empty shape, which meets no obstacle.
    QTest::newRow("empty path on a side")
            << SidePaths { { Qt::AlignLeft, QPainterPath() }, { Qt::AlignTop, QPainterPath() },
                   { Qt::AlignRight, QPainterPath() }, { Qt::AlignBottom, QPainterPath() } }
            << box << QList<QRectF> { overStart } << QPointF(0, 100) << LookupDirection::Clockwise << true
            << QPointF(0, 100) << Qt::Alignment(Qt::AlignLeft) << false;
}

void tst_PositionLookupHelper::lookup()
{
    QFETCH(SidePaths, paths);
    QFETCH(QRectF, area);
    QFETCH(QList<QRectF>, obstacles);
    QFETCH(QPointF, origin);
    QFETCH(LookupDirection, direction);
    QFETCH(bool, found);
    QFETCH(QPointF, place);
    QFETCH(Qt::Alignment, side);
    QFETCH(bool, sideChanged);

    PositionLookupHelper helper(paths, area, obstacles, origin, direction);
    // Before `lookup()` runs the helper has no place to report. The getters below are read after
    // it, as they describe its result.
    QCOMPARE(helper.mappedOriginPoint(), QPointF());
    QCOMPARE(helper.lookup(), found);
    QCOMPARE(helper.mappedOriginPoint(), place);
    QCOMPARE(helper.side(), side);
    QCOMPARE(helper.isSideChanged(), sideChanged);
}

void tst_PositionLookupHelper::nonFiniteInputEnds()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first obstacle has a top of -inf and a height of inf, so its bottom is -inf + inf, which
    // is NaN. Comparisons with NaN are false, and a step computed from it may not advance the
    // search.
    const QList<QRectF> obstacles { QRectF(-10, -inf, 20, inf), QRectF(nan, nan, 5, 5), QRectF(0, 0, inf, 30) };
    const QList<QRectF> areas { QRectF(0, 0, 200, 200), QRectF(0, 0, inf, inf), QRectF(nan, 0, 100, 100) };
    const QList<QPointF> origins { QPointF(0, 100), QPointF(nan, nan), QPointF(inf, 5) };

    // A search that makes no progress would never return: it runs on a thread of its own, so that
    // a hang fails here instead of at the runner's time-out. The thread gets copies of its input
    // and writes only its own answers, as it may outlive this function on a failure.
    const auto answers = std::make_shared<QStringList>();
    // Three areas, three origins and four directions make 36 searches. Mismatches are collected as
    // text and compared later on the test's own thread, because a `QCOMPARE` in here would return
    // from the lambda and not from the test.
    QThread *search = QThread::create([=] {
        for (const QRectF &area : areas) {
            for (const QPointF &origin : origins) {
                for (const LookupDirection direction : { LookupDirection::Clockwise, LookupDirection::CounterClockwise,
                             LookupDirection::Bidirectional, LookupDirection::Ascending }) {
                    PositionLookupHelper helper(squarePaths(), area, obstacles, origin, direction);
                    const bool found = helper.lookup();
                    // What is reported must agree with the answer: a side of the item and a place
                    // when found, neither when not.
                    const bool consistent = found
                            ? topohelp::kRectSides.contains(helper.side()) && !helper.mappedOriginPoint().isNull()
                            : helper.side() == Qt::AlignCenter && helper.mappedOriginPoint() == QPointF();
                    if (!consistent) {
                        answers->append(QStringLiteral("inconsistent answer for direction %1").arg(int(direction)));
                    }
                }
            }
        }
    });
    search->start();
    // `QFAIL` returns from the function, so a thread that is still running is not deleted;
    // destroying a running `QThread` ends the program. The shared pointer keeps the list alive for
    // it.
    if (!search->wait(10000)) {
        QFAIL("The search on non-finite input did not return within 10 s");
    }
    delete search;
    // Reading the list without a lock is correct here because `wait()` has returned true, so the
    // thread has finished writing.
    QCOMPARE(*answers, QStringList());
}

QTEST_GUILESS_MAIN(tst_PositionLookupHelper)

#include "tst_positionlookuphelper.moc"
