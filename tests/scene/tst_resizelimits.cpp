/*
 * Checks how `ResizeLimits` turns the drag of a grip on a 100 x 50 box into moving edges, a
 * resized rectangle and a description in text. The grip's location decides which edges take part,
 * the movement from start to end decides whether they grow or shrink the box, and optional limits
 * stop an edge at a coordinate. "Horizontal" refers to the top and bottom edges, which move in y,
 * and "vertical" to the left and right edges, which move in x. Further tests cover the corner
 * areas gained by growing, the exceptions thrown when there is none, and the edges of another
 * rectangle that the drag line crosses.
 */
#include "scene/grippoint.h"
#include "scene/resizelimits.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

using shared::ui::GripPoint;
using shared::ui::ResizeLimits;
using HEdge = ResizeLimits::HorizontalEdge;
using VEdge = ResizeLimits::VerticalEdge;
using RType = ResizeLimits::ResizeType;

// Registration lets these enums be table columns. The aliases above spell the same types, so they
// serve in the macro as well as in `addColumn`.
Q_DECLARE_METATYPE(HEdge)
Q_DECLARE_METATYPE(VEdge)
Q_DECLARE_METATYPE(RType)
Q_DECLARE_METATYPE(GripPoint::Location)

namespace {
// NaN marks "set no limit" in the tables, because ordinary numbers, negative ones included, are
// valid limits. It has to be tested with `std::isnan`, as NaN does not compare equal even to
// itself.
const double kNoLimit = std::numeric_limits<double>::quiet_NaN();
// Its edges are left 0, top 0, right 100 and bottom 50. The expected rectangles in the tables are
// worked out from these numbers, so changing the box means recalculating the rows.
const QRectF kBox(0, 0, 100, 50);
} // namespace

class tst_ResizeLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot once for each row of the `_data` slot of the same name.
    // `missingCornersThrow` has no such partner and runs once.
    void classifyAndResize_data();
    void classifyAndResize();
    void cornerRects_data();
    void cornerRects();
    void missingCornersThrow();
    void textForm_data();
    void textForm();
    void intersectedEdges_data();
    void intersectedEdges();
    void isNotBetween_data();
    void isNotBetween();
};

void tst_ResizeLimits::classifyAndResize_data()
{
    QTest::addColumn<GripPoint::Location>("location");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    // A limit is a coordinate, not a distance: the horizontal limit is a y for the top or bottom
    // edge, the vertical limit an x for the left or right edge.
    QTest::addColumn<double>("horizontalLimit");
    QTest::addColumn<double>("verticalLimit");
    QTest::addColumn<HEdge>("hEdge");
    QTest::addColumn<RType>("hType");
    QTest::addColumn<VEdge>("vEdge");
    QTest::addColumn<RType>("vType");
    // `unlimited` is the box with its edges moved by the full distance. `limited` also takes into
    // account the limits and whether the drag's end has reached the edge yet.
    QTest::addColumn<QRectF>("unlimited");
    QTest::addColumn<QRectF>("limited");
    QTest::addColumn<QLineF>("resizeLine");

    QTest::newRow("bottom-right grows") << GripPoint::BottomRight << QPointF(100, 50) << QPointF(130, 70) << kNoLimit
                                        << kNoLimit << HEdge::BottomEdge << RType::Max << VEdge::RightEdge << RType::Max
                                        << QRectF(0, 0, 130, 70) << QRectF(0, 0, 130, 70) << QLineF(100, 50, 130, 70);
    // The bottom edge would go to 50 + 20 = 70 but stops at y 60. The right edge has no limit and
    // still reaches 130.
    QTest::newRow("bottom-right with horizontal limit 60")
            << GripPoint::BottomRight << QPointF(100, 50) << QPointF(130, 70) << 60.0 << kNoLimit << HEdge::BottomEdge
            << RType::Max << VEdge::RightEdge << RType::Max << QRectF(0, 0, 130, 70) << QRectF(0, 0, 130, 60)
            << QLineF(100, 50, 130, 70);
    // The drag moves up by 10, so the unlimited top is -10. Its end at y 10 is still inside the
    // box, below the top at 0, so the limited rectangle stays as it was. The line starts on the
    // edge, at (50, 0), and not where the drag began.
    QTest::newRow("top drag ending below the top")
            << GripPoint::Top << QPointF(50, 20) << QPointF(50, 10) << kNoLimit << kNoLimit << HEdge::TopEdge
            << RType::Max << VEdge::NoEdge << RType::None << QRectF(0, -10, 100, 60) << kBox << QLineF(50, 0, 50, -10);
    // The left edge lands at 120, past the right edge at 100. The width becomes 100 - 120 = -20,
    // and the rectangle is expected in that form, without being normalised.
    QTest::newRow("left past the right edge")
            << GripPoint::Left << QPointF(0, 25) << QPointF(120, 25) << kNoLimit << kNoLimit << HEdge::NoEdge
            << RType::None << VEdge::LeftEdge << RType::Min << QRectF(120, 0, -20, 50) << QRectF(120, 0, -20, 50)
            << QLineF(0, 25, 120, 25);
    // The limit holds the left edge at x 80, which leaves a width of 100 - 80 = 20; the unlimited
    // rectangle keeps its negative width.
    QTest::newRow("left past the right edge, vertical limit 80")
            << GripPoint::Left << QPointF(0, 25) << QPointF(120, 25) << kNoLimit << 80.0 << HEdge::NoEdge << RType::None
            << VEdge::LeftEdge << RType::Min << QRectF(120, 0, -20, 50) << QRectF(80, 0, 20, 50)
            << QLineF(0, 25, 120, 25);
    // The edge follows from the grip and the type from the distance. Moving sideways gives a y
    // distance of 0, so the type is `None` although the edge is still `TopEdge`.
    QTest::newRow("top sideways") << GripPoint::Top << QPointF(50, 0) << QPointF(80, 0) << kNoLimit << kNoLimit
                                  << HEdge::TopEdge << RType::None << VEdge::NoEdge << RType::None << kBox << kBox
                                  << QLineF(50, 0, 80, 0);
    // A centre grip belongs to no edge, so the box stays unchanged. Its line starts at (0, 0) and
    // holds just the movement: 70 - 50 = 20 and 35 - 25 = 10.
    QTest::newRow("centre") << GripPoint::Center << QPointF(50, 25) << QPointF(70, 35) << kNoLimit << kNoLimit
                            << HEdge::NoEdge << RType::None << VEdge::NoEdge << RType::None << kBox << kBox
                            << QLineF(0, 0, 20, 10);
    // Both limits are set here, yet neither changes the rectangle, since there is no edge for them
    // to stop.
    QTest::newRow("absolute") << GripPoint::Absolute << QPointF(5, 5) << QPointF(0, 0) << 3.0 << 3.0 << HEdge::NoEdge
                              << RType::None << VEdge::NoEdge << RType::None << kBox << kBox << QLineF(0, 0, -5, -5);
    // The top is dragged up to -20 while the limit is at y 10, inside the box. The limit still
    // decides the position, so the result has a height of 50 - 10 = 40, less than the original,
    // although the type is `Max`.
    QTest::newRow("top limit on the wrong side is applied as stated")
            << GripPoint::Top << QPointF(50, 0) << QPointF(50, -20) << 10.0 << kNoLimit << HEdge::TopEdge << RType::Max
            << VEdge::NoEdge << RType::None << QRectF(0, -20, 100, 70) << QRectF(0, 10, 100, 40)
            << QLineF(50, 0, 50, -20);
    QTest::newRow("top-left grows") << GripPoint::TopLeft << QPointF(0, 0) << QPointF(-10, -20) << kNoLimit << kNoLimit
                                    << HEdge::TopEdge << RType::Max << VEdge::LeftEdge << RType::Max
                                    << QRectF(-10, -20, 110, 70) << QRectF(-10, -20, 110, 70) << QLineF(0, 0, -10, -20);
    // The top stops at -5 rather than -20 and the left edge at -4 rather than -10. The opposite
    // edges stay put, giving a width of 100 + 4 = 104 and a height of 50 + 5 = 55.
    QTest::newRow("top-left grows, both limits")
            << GripPoint::TopLeft << QPointF(0, 0) << QPointF(-10, -20) << -5.0 << -4.0 << HEdge::TopEdge << RType::Max
            << VEdge::LeftEdge << RType::Max << QRectF(-10, -20, 110, 70) << QRectF(-4, -5, 104, 55)
            << QLineF(0, 0, -10, -20);
    QTest::newRow("bottom shrinks") << GripPoint::Bottom << QPointF(50, 50) << QPointF(50, 30) << kNoLimit << kNoLimit
                                    << HEdge::BottomEdge << RType::Min << VEdge::NoEdge << RType::None
                                    << QRectF(0, 0, 100, 30) << QRectF(0, 0, 100, 30) << QLineF(50, 50, 50, 30);
    // When an edge shrinks the box the limit works from the other direction: the bottom would go
    // up to 30 and is held at 40.
    QTest::newRow("bottom shrinks, stopped by a limit")
            << GripPoint::Bottom << QPointF(50, 50) << QPointF(50, 30) << 40.0 << kNoLimit << HEdge::BottomEdge
            << RType::Min << VEdge::NoEdge << RType::None << QRectF(0, 0, 100, 30) << QRectF(0, 0, 100, 40)
            << QLineF(50, 50, 50, 30);
    // The movement of -20 would put the bottom at 30, but the drag ends at y 60, still outside the
    // edge at 50. The limited rectangle therefore does not shrink yet.
    QTest::newRow("bottom shrink from outside not yet at the edge")
            << GripPoint::Bottom << QPointF(50, 80) << QPointF(50, 60) << kNoLimit << kNoLimit << HEdge::BottomEdge
            << RType::Min << VEdge::NoEdge << RType::None << QRectF(0, 0, 100, 30) << kBox << QLineF(50, 50, 50, 30);
    // The drag also moves 25 up, which has no effect on the rectangle because a right grip has no
    // horizontal edge. The line does show it, ending at y 0.
    QTest::newRow("right shrinks") << GripPoint::Right << QPointF(100, 25) << QPointF(90, 0) << kNoLimit << kNoLimit
                                   << HEdge::NoEdge << RType::None << VEdge::RightEdge << RType::Min
                                   << QRectF(0, 0, 90, 50) << QRectF(0, 0, 90, 50) << QLineF(100, 25, 90, 0);
    // The two axes are classified separately: moving down by 10 shrinks the box at the top, while
    // moving right by 10 grows it on the right.
    QTest::newRow("top-right: top shrinks, right grows")
            << GripPoint::TopRight << QPointF(100, 0) << QPointF(110, 10) << kNoLimit << kNoLimit << HEdge::TopEdge
            << RType::Min << VEdge::RightEdge << RType::Max << QRectF(0, 10, 110, 40) << QRectF(0, 10, 110, 40)
            << QLineF(100, 0, 110, 10);
    QTest::newRow("bottom-left: left shrinks")
            << GripPoint::BottomLeft << QPointF(0, 50) << QPointF(10, 50) << kNoLimit << kNoLimit << HEdge::BottomEdge
            << RType::None << VEdge::LeftEdge << RType::Min << QRectF(10, 0, 90, 50) << QRectF(10, 0, 90, 50)
            << QLineF(0, 50, 10, 50);
}

void tst_ResizeLimits::classifyAndResize()
{
    QFETCH(GripPoint::Location, location);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(double, horizontalLimit);
    QFETCH(double, verticalLimit);
    QFETCH(HEdge, hEdge);
    QFETCH(RType, hType);
    QFETCH(VEdge, vEdge);
    QFETCH(RType, vType);
    QFETCH(QRectF, unlimited);
    QFETCH(QRectF, limited);
    QFETCH(QLineF, resizeLine);

    // The grip is declared before the `ResizeLimits` that receives its address, so it is destroyed
    // after it.
    GripPoint grip(location, nullptr);
    ResizeLimits limits(&grip, start, end, kBox);
    // The distances are signed and follow the edge's naming: horizontal is the change in y,
    // vertical the change in x.
    QCOMPARE(limits.getHorizontalDistance(), end.y() - start.y());
    QCOMPARE(limits.getVerticalDistance(), end.x() - start.x());
    QCOMPARE(limits.isHorizontalLimitSet(), false);
    // An unset limit reads as 42.0, so the value alone does not tell whether one was set; callers
    // need `isHorizontalLimitSet()` for that. These checks must come before the setters below.
    QCOMPARE(limits.getHorizontalLimit(), 42.0);
    QCOMPARE(limits.getVerticalLimit(), 42.0);
    if (!std::isnan(horizontalLimit)) {
        limits.setHorizontalLimit(horizontalLimit);
        QCOMPARE(limits.isHorizontalLimitSet(), true);
        QCOMPARE(limits.getHorizontalLimit(), horizontalLimit);
    }
    if (!std::isnan(verticalLimit)) {
        limits.setVerticalLimit(verticalLimit);
        QCOMPARE(limits.isVerticalLimitSet(), true);
    }

    QCOMPARE(limits.getHorizontalEdge(), hEdge);
    QCOMPARE(limits.getHorizontalResizeType(), hType);
    QCOMPARE(limits.getVerticalEdge(), vEdge);
    QCOMPARE(limits.getVerticalResizeType(), vType);
    // The limits must have been set by now, since `getLimitedRect()` depends on them; the
    // unlimited rectangle and the line are expected to be the same with or without them.
    QCOMPARE(limits.getUnlimitedRect(), unlimited);
    QCOMPARE(limits.getLimitedRect(), limited);
    QCOMPARE(limits.getResizeLine(), resizeLine);

    // The one-axis rectangles combine to the unlimited one.
    const QRectF horizontal = limits.getUnlimitedHorizontalRect();
    const QRectF vertical = limits.getUnlimitedVerticalRect();
    QCOMPARE(horizontal.left(), kBox.left());
    QCOMPARE(horizontal.width(), kBox.width());
    // The horizontal rectangle supplies top and height, the vertical one left and width. For a
    // top-left drag by (-10, -20) that is top -20 with height 70 and left -10 with width 110.
    QCOMPARE(QRectF(vertical.left(), horizontal.top(), vertical.width(), horizontal.height()), unlimited);

    // The eight yes/no queries are derived from the edge and type columns, so a row need not list
    // them. At most one of the four for each axis is true, and with `NoEdge` or `None` on an axis
    // its four are false.
    const bool topMax = hEdge == HEdge::TopEdge && hType == RType::Max;
    const bool topMin = hEdge == HEdge::TopEdge && hType == RType::Min;
    const bool bottomMax = hEdge == HEdge::BottomEdge && hType == RType::Max;
    const bool bottomMin = hEdge == HEdge::BottomEdge && hType == RType::Min;
    const bool leftMax = vEdge == VEdge::LeftEdge && vType == RType::Max;
    const bool leftMin = vEdge == VEdge::LeftEdge && vType == RType::Min;
    const bool rightMax = vEdge == VEdge::RightEdge && vType == RType::Max;
    const bool rightMin = vEdge == VEdge::RightEdge && vType == RType::Min;
    QCOMPARE(limits.isTopEdgeMaximizing(), topMax);
    QCOMPARE(limits.isTopEdgeMinimizing(), topMin);
    QCOMPARE(limits.isBottomEdgeMaximizing(), bottomMax);
    QCOMPARE(limits.isBottomEdgeMinimizing(), bottomMin);
    QCOMPARE(limits.isLeftEdgeMaximizing(), leftMax);
    QCOMPARE(limits.isLeftEdgeMinimizing(), leftMin);
    QCOMPARE(limits.isRightEdgeMaximizing(), rightMax);
    QCOMPARE(limits.isRightEdgeMinimizing(), rightMin);
}

void tst_ResizeLimits::cornerRects_data()
{
    QTest::addColumn<GripPoint::Location>("location");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QRectF>("corner");

    // The corner area lies between the old corner and the new one. Here that is from (100, 50) to
    // (130, 70), so 30 wide and 20 high. In these rows both edges of the corner grow.
    QTest::newRow("bottom-right") << GripPoint::BottomRight << QPointF(100, 50) << QPointF(130, 70)
                                  << QRectF(100, 50, 30, 20);
    QTest::newRow("top-left") << GripPoint::TopLeft << QPointF(0, 0) << QPointF(-10, -20) << QRectF(-10, -20, 10, 20);
    QTest::newRow("top-right") << GripPoint::TopRight << QPointF(100, 0) << QPointF(120, -10)
                               << QRectF(100, -10, 20, 10);
    QTest::newRow("bottom-left") << GripPoint::BottomLeft << QPointF(0, 50) << QPointF(-5, 60) << QRectF(-5, 50, 5, 10);
}

void tst_ResizeLimits::cornerRects()
{
    QFETCH(GripPoint::Location, location);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(QRectF, corner);

    GripPoint grip(location, nullptr);
    const ResizeLimits limits(&grip, start, end, kBox);
    QRectF result;
    switch (location) {
    case GripPoint::BottomRight:
        result = limits.getUnlimitedBottomRightRect();
        break;
    case GripPoint::TopLeft:
        result = limits.getUnlimitedTopLeftRect();
        break;
    case GripPoint::TopRight:
        result = limits.getUnlimitedTopRightRect();
        break;
    // The bottom-left row is served by `default`. A row with a further location would end up here
    // too and needs a case of its own.
    default:
        result = limits.getUnlimitedBottomLeftRect();
        break;
    }
    QCOMPARE(result, corner);
}

void tst_ResizeLimits::missingCornersThrow()
{
    GripPoint grip(GripPoint::BottomRight, nullptr);
    const ResizeLimits limits(&grip, QPointF(100, 50), QPointF(130, 70), kBox);
    // `ResizeLimits` converts to `QString`, and the same text ends the exception messages. It is
    // taken from the object under test, so its wording is checked in `textForm` and not here.
    const QString text = limits;

    // Returns the text of the exception. When nothing is thrown it returns a marker that equals
    // none of the expected messages, so a missing exception shows up as a readable mismatch.
    // Exceptions not derived from `std::runtime_error` pass through.
    const auto message = [](const std::function<void()> &query) -> QString {
        try {
            query();
        } catch (const std::runtime_error &error) {
            return QString::fromStdString(error.what());
        }
        return QStringLiteral("<no exception>");
    };
    // Both edges of the bottom-right corner grow, so that area exists and the other three queries
    // must throw. The messages are compared character by character, spelling included.
    QCOMPARE(message([&] { limits.getUnlimitedTopLeftRect(); }),
            "ResizeLimits::getUnilimitedTopLeftRect: TopLeftRect does not exist. " + text);
    QCOMPARE(message([&] { limits.getUnlimitedTopRightRect(); }),
            "ResizeLimits::getUnlimitedTopRightRect: TopRightRect does not exist. " + text);
    QCOMPARE(message([&] { limits.getUnlimitedBottomLeftRect(); }),
            "ResizeLimits::getUnlimitedBottomLeftRect: BottomLeftRect does not exists. " + text);

    GripPoint top(GripPoint::TopLeft, nullptr);
    // The movement is (10, -10): up by 10 grows the top, right by 10 shrinks the left side. The
    // grip sits on the top-left corner, but its area still does not exist, because both edges have
    // to grow for that.
    const ResizeLimits shrinking(&top, QPointF(0, 0), QPointF(10, -10), kBox); // top grows, left shrinks
    QCOMPARE(message([&] { shrinking.getUnlimitedBottomRightRect(); }),
            "ResizeLimits::getUnlimitedBottomRightRect: BottomRightRect does not exist. " + QString(shrinking));
    QVERIFY(message([&] { shrinking.getUnlimitedTopLeftRect(); }).startsWith("ResizeLimits::getUnilimitedTopLeftRect"));
}

void tst_ResizeLimits::textForm_data()
{
    QTest::addColumn<GripPoint::Location>("location");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("horizontalLimit");
    QTest::addColumn<double>("verticalLimit");
    // The rows stream plain string literals into this column; Qt Test turns them into `QString`.
    QTest::addColumn<QString>("text");

    QTest::newRow("bottom-right, horizontal limit")
            << GripPoint::BottomRight << QPointF(100, 50) << QPointF(130, 70) << 60.0 << kNoLimit
            << "ResizeLimits: OriginalRect=(0, 0), (100, 50)  GripPoint=BottomRigth   ResizeType: (vertical=Max, "
               "horizontal=Max) Movement: (start=(100, 50) stop=(130, 70)) Horizontal: Edge=BottomEdge Limit=60 "
               "(No vertical limit) horizontalDistance=20 verticalDistance=30";
    // Numbers appear with six significant digits, so 1234567 becomes 1.23457e+06 while 80.25 stays
    // whole. Neighbouring literals are joined as they stand, so spaces at their ends are part of
    // the expected text. The horizontal limit is printed although a left grip has no horizontal
    // edge, hence the empty name after `Edge=`.
    QTest::newRow("left, both limits")
            << GripPoint::Left << QPointF(0, 25) << QPointF(120.5, 25) << 1234567.0 << 80.25
            << "ResizeLimits: OriginalRect=(0, 0), (100, 50)  GripPoint=Left   ResizeType: (vertical=Min, "
               "horizontal=None) Movement: (start=(0, 25) stop=(120.5, 25)) Horizontal: Edge= Limit=1.23457e+06"
               "Vertical: Edge=LeftEdge Limit=80.25 horizontalDistance=0 verticalDistance=120.5";
    // The movement is printed as (0, 0) to (20, 10), not as the start and end passed in, which
    // matches the resize line expected for a centre grip in `classifyAndResize_data`.
    QTest::newRow("centre, no limits")
            << GripPoint::Center << QPointF(50, 25) << QPointF(70, 35) << kNoLimit << kNoLimit
            << "ResizeLimits: OriginalRect=(0, 0), (100, 50)  GripPoint=   ResizeType: (vertical=None, "
               "horizontal=None) Movement: (start=(0, 0) stop=(20, 10))  (No horizontal limit) (No vertical limit) "
               "horizontalDistance=10 verticalDistance=20";
}

void tst_ResizeLimits::textForm()
{
    QFETCH(GripPoint::Location, location);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    QFETCH(double, horizontalLimit);
    QFETCH(double, verticalLimit);
    QFETCH(QString, text);

    GripPoint grip(location, nullptr);
    ResizeLimits limits(&grip, start, end, kBox);
    // The limits go in before the conversion, because the text states for each axis either the
    // limit or that there is none.
    if (!std::isnan(horizontalLimit)) {
        limits.setHorizontalLimit(horizontalLimit);
    }
    if (!std::isnan(verticalLimit)) {
        limits.setVerticalLimit(verticalLimit);
    }
    QCOMPARE(QString(limits), text);
}

void tst_ResizeLimits::intersectedEdges_data()
{
    QTest::addColumn<GripPoint::Location>("location");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<HEdge>("horizontal");
    QTest::addColumn<VEdge>("vertical");

    // Top grip of kBox: the line runs down from (50, 0); Left grip: right from (0, 25).
    QTest::newRow("crosses top and bottom")
            << GripPoint::Top << QPointF(50, 100) << QRectF(0, 20, 100, 30) << HEdge::BottomEdge << VEdge::NoEdge;
    // The bottom is now at 220, beyond the line's end at 100, which leaves the top at 20 as the
    // one crossing.
    QTest::newRow("crosses the top only")
            << GripPoint::Top << QPointF(50, 100) << QRectF(0, 20, 100, 200) << HEdge::TopEdge << VEdge::NoEdge;
    QTest::newRow("crosses left and right")
            << GripPoint::Left << QPointF(200, 25) << QRectF(50, 0, 50, 50) << HEdge::NoEdge << VEdge::RightEdge;
    QTest::newRow("crosses the left only")
            << GripPoint::Left << QPointF(200, 25) << QRectF(50, 0, 500, 50) << HEdge::NoEdge << VEdge::LeftEdge;
    // The line ends at x 20, before the rectangle begins at 50. No crossing is reported as
    // `NoEdge` on both axes.
    QTest::newRow("short of the rectangle")
            << GripPoint::Left << QPointF(20, 25) << QRectF(50, 0, 50, 50) << HEdge::NoEdge << VEdge::NoEdge;
}

void tst_ResizeLimits::intersectedEdges()
{
    QFETCH(GripPoint::Location, location);
    QFETCH(QPointF, end);
    QFETCH(QRectF, rect);
    QFETCH(HEdge, horizontal);
    QFETCH(VEdge, vertical);

    GripPoint grip(location, nullptr);
    // The start is the grip's own place on `kBox`, so the drag line ends exactly at `end`.
    // Locations other than `Top` get the left grip's start, so a row for another grip needs its
    // start added here.
    const QPointF start = location == GripPoint::Top ? QPointF(50, 0) : QPointF(0, 25);
    const ResizeLimits limits(&grip, start, end, kBox);
    const auto edges = limits.getIntersectedEdges(rect);
    // The pair holds the horizontal edge first and the vertical edge second.
    QCOMPARE(edges.first, horizontal);
    QCOMPARE(edges.second, vertical);
}

void tst_ResizeLimits::isNotBetween_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("outside");

    // Both bounds count as inside. The range of 5 to 10 is fixed in the test function, so these
    // values make sense only together with it.
    QTest::newRow("lower bound") << 5.0 << false;
    QTest::newRow("upper bound") << 10.0 << false;
    QTest::newRow("inside") << 7.5 << false;
    QTest::newRow("just below") << 4.9 << true;
    QTest::newRow("just above") << 10.0001 << true;
}

void tst_ResizeLimits::isNotBetween()
{
    QFETCH(double, value);
    QFETCH(bool, outside);
    QCOMPARE(shared::ui::isNotBetween(value, 5, 10), outside);
}

QTEST_MAIN(tst_ResizeLimits)

#include "tst_resizelimits.moc"
