/*
 * Checks the two steps that lead a route round boxes in its way: crossingSections finds the
 * stretches that run through boxes, and detouredRoute replaces them with ways round a list of
 * obstacles. Routes are lists of corner points, and a section is a pair of points. The first step
 * is compared as text made by describe. The second is fed what crossingSections returns for the
 * row and not a section written by hand, so a change in the first step can show in both tests.
 */
#include "geometry/overlappedsections.h"

#include <QTest>

using Route = QVector<QPointF>;
using Rects = QList<QRectF>;
using Sections = QVector<topohelp::geom::RouteSection>;

// QTest keeps the cells of a data table as variants, so a column's type has to be known to Qt's
// meta-type system. Lists of QPointF and QRectF are known to it already; a vector of RouteSection
// has to be declared, outside any namespace.
Q_DECLARE_METATYPE(Sections)

namespace {

// Turns sections into one line of text, so that a failed comparison prints the coordinates. The
// default number format keeps six significant digits, which hides differences from rounding. An
// empty list gives an empty string.
QString describe(const Sections &sections)
{
    QStringList parts;
    for (const topohelp::geom::RouteSection &section : sections) {
        parts << QStringLiteral("(%1, %2)-(%3, %4)")
                         .arg(section.from.x())
                         .arg(section.from.y())
                         .arg(section.to.x())
                         .arg(section.to.y());
    }
    return parts.join(QLatin1String(", "));
}

} // namespace

// The routes, boxes and results are what the connection item met and gave in the scene's tests
// (boxes crossed in descending stacking order, the obstacles of its parent) before the search and
// the detours were taken out of it.
class tst_OverlappedSections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crossingSections_data();
    void crossingSections();
    void detouredRoute_data();
    void detouredRoute();
};

void tst_OverlappedSections::crossingSections_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<Rects>("crossed");
    QTest::addColumn<Sections>("expected");

    // The box spans x 300 to 400. The section holds both ends of the segment, 150 and 550, and not
    // the points where it meets the border.
    QTest::newRow("a segment through a box")
            << Route { { 100, 50 }, { 150, 50 }, { 150, 30 }, { 550, 30 }, { 550, 50 }, { 600, 50 } }
            << Rects { QRectF(300, 0, 100, 100) } << Sections { { { 150, 30 }, { 550, 30 } } };
    // The route enters at x 300 on the segment from (120, 40) and leaves at x 400 on the one to
    // (450, 60). The section joins the start of the first to the end of the second and covers the
    // two corners inside the box.
    QTest::newRow("in through one segment, out through a later one") << Route {
        { 100, 50 }, { 120, 50 }, { 120, 40 }, { 350, 40 }, { 350, 60 }, { 450, 60 }, { 450, 250 }, { 550, 250 }
    } << Rects { QRectF(300, 0, 100, 100) } << Sections { { { 120, 40 }, { 450, 60 } } };
    // The last point lies on the bottom edge, at 180 + 60 = 240, so the route has no way out that
    // could end a section.
    QTest::newRow("into a box that the route ends on: no section closes")
            << Route { { 600, 170 }, { 650, 140 }, { 683, 240 } } << Rects { QRectF(680, 180, 70, 60) } << Sections();
    // The first point lies on the right edge, at 690 + 10 = 700, so the route has no way in that
    // could begin a section.
    QTest::newRow("out of a box that the route starts on: no section closes")
            << Route { { 700, 260 }, { 516, 260 }, { 530.26289323293054, 199.00000000000006 }, { 300, 199 } }
            << Rects { QRectF(690, 210, 10, 70) } << Sections();
    QTest::newRow("no box") << Route { { 0, 0 }, { 100, 0 } } << Rects() << Sections();
}

void tst_OverlappedSections::crossingSections()
{
    QFETCH(Route, route);
    QFETCH(Rects, crossed);
    QFETCH(Sections, expected);
    QCOMPARE(describe(topohelp::geom::crossingSections(route, crossed)), describe(expected));
}

void tst_OverlappedSections::detouredRoute_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<Rects>("crossed");
    QTest::addColumn<Rects>("obstacles");
    QTest::addColumn<Route>("expected");

    // The route of the first row starts on the right edge of the box at 0 and ends on the left
    // edge of the box at 600, so the obstacles include the boxes it touches at its ends.
    const Rects threeInARow { QRectF(600, 0, 100, 100), QRectF(300, 0, 100, 100), QRectF(0, 0, 100, 100) };
    // The detour keeps 16 from the box: (416, -16) is the top right corner (400, 0) moved out by
    // 16 both ways. The old corner (150, 30) is gone, as it would lie on the straight line from
    // (150, 50) to (150, -16).
    QTest::newRow("a segment through a box goes round it")
            << Route { { 100, 50 }, { 150, 50 }, { 150, 30 }, { 550, 30 }, { 550, 50 }, { 600, 50 } }
            << Rects { QRectF(300, 0, 100, 100) } << threeInARow
            << Route { { 100, 50 }, { 150, 50 }, { 150, -16 }, { 416, -16 }, { 550, 30 }, { 550, 50 }, { 600, 50 } };
    // Both corners inside the box, (350, 40) and (350, 60), vanish together, while the end of the
    // section, (450, 60), stays as the point where the old route resumes.
    QTest::newRow("a section over two segments goes round as one")
            << Route { { 100, 50 }, { 120, 50 }, { 120, 40 }, { 350, 40 }, { 350, 60 }, { 450, 60 }, { 450, 250 },
                   { 550, 250 } }
            << Rects { QRectF(300, 0, 100, 100) }
            << Rects { QRectF(550, 200, 100, 100), QRectF(300, 0, 100, 100), QRectF(0, 0, 100, 100) }
            << Route { { 100, 50 }, { 120, 50 }, { 120, -16 }, { 416, -16 }, { 450, 60 }, { 450, 250 }, { 550, 250 } };
    // Here the crossed box is not among the obstacles; the way is sought round two smaller boxes
    // that lie within it. The corner (756, 306) is the first obstacle's bottom right corner (740,
    // 290) moved out by 16, and it replaces (740, 330).
    QTest::newRow("a detour among the parent's boxes")
            << Route { { 650, 290 }, { 650, 306 }, { 740, 330 }, { 765, 200 }, { 790, 200 } }
            << Rects { QRectF(600, 100, 300, 220) } << Rects { QRectF(640, 160, 100, 130), QRectF(790, 150, 80, 130) }
            << Route { { 650, 290 }, { 650, 306 }, { 756, 306 }, { 765, 200 }, { 790, 200 } };
    QTest::newRow("a loop cut by the detour")
            << Route { { 710, 150 }, { 670, 100 }, { 770, 134 }, { 770, 200 }, { 790, 200 } }
            << Rects { QRectF(600, 100, 300, 220) } << Rects { QRectF(790, 150, 80, 130), QRectF(670, 150, 80, 110) }
            << Route { { 710, 150 }, { 770, 134 }, { 770, 200 }, { 790, 200 } };
    // Neither crossed box is an obstacle, and the only obstacle lies far below at y 460, so the
    // detour is the straight line between the route's ends.
    QTest::newRow("two boxes crossed, the upper one first")
            << Route { { 710, 170 }, { 249.89131718690635, 169.99999999999994 }, { 210, 250 } }
            << Rects { QRectF(610, 70, 100, 130), QRectF(160, 200, 150, 50) } << Rects { QRectF(100, 460, 300, 100) }
            << Route { { 710, 170 }, { 210, 250 } };
    // The corner (730, 200) inside the box is dropped, and the route runs from (760, 180) straight
    // to its end.
    QTest::newRow("a crossed box that is an obstacle too")
            << Route { { 750, 180 }, { 760, 180 }, { 730, 200 }, { 790, 200 } } << Rects { QRectF(650, 150, 100, 130) }
            << Rects { QRectF(650, 150, 100, 130), QRectF(790, 150, 80, 130) }
            << Route { { 750, 180 }, { 760, 180 }, { 790, 200 } };
    // Without a section there is nothing to replace: this row and the next expect the route back
    // point for point, whatever the obstacles are.
    QTest::newRow("into a box that the route ends on: only simplified")
            << Route { { 600, 170 }, { 650, 140 }, { 683, 240 } } << Rects { QRectF(680, 180, 70, 60) }
            << Rects { QRectF(130, 50, 320, 230), QRectF(120, 430, 300, 100) }
            << Route { { 600, 170 }, { 650, 140 }, { 683, 240 } };
    QTest::newRow("out of a box that the route starts on: only simplified")
            << Route { { 700, 260 }, { 516, 260 }, { 530.26289323293054, 199.00000000000006 }, { 300, 199 } }
            << Rects { QRectF(690, 210, 10, 70) } << Rects { QRectF(140, 420, 340, 120), QRectF(0, 60, 300, 200) }
            << Route { { 700, 260 }, { 516, 260 }, { 530.26289323293054, 199.00000000000006 }, { 300, 199 } };
}

void tst_OverlappedSections::detouredRoute()
{
    QFETCH(Route, route);
    QFETCH(Rects, crossed);
    QFETCH(Rects, obstacles);
    QFETCH(Route, expected);
    // The sections hold points of this very route, so both calls must be given the same one.
    const Sections sections = topohelp::geom::crossingSections(route, crossed);
    QCOMPARE(topohelp::geom::detouredRoute(route, sections, obstacles), expected);
}

QTEST_GUILESS_MAIN(tst_OverlappedSections)
#include "tst_overlappedsections.moc"
