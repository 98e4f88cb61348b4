/*
 * Checks the geometry, item search, text and snapping helpers of shared::graphicsviewutils, and
 * shared::Animation::createLinearAnimation, against values worked out by hand. A function ending
 * in _data fills a table; Qt Test then runs the function of the same base name once per row, and
 * QFETCH reads the row by column name. Shapes are compared point by point, text through a paint
 * device that records strings and baselines, and searches on small scenes built for one run.
 * initTestCase has to come first, because it sets the home folder before any test touches the
 * settings.
 */
#include "childprocess.h"
#include "entitycore/settingsmanager.h"
#include "recordingpaintdevice.h"
#include "scene/animation.h"
#include "scene/graphicsviewbase.h"
#include "scene/graphicsviewutils.h"
#include "testsettings.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace gvu = shared::graphicsviewutils;
using gvu::DistanceCondition;

// Lets the enum travel inside a QVariant, which is how the "condition" column carries it from the
// data table to QFETCH.
Q_DECLARE_METATYPE(DistanceCondition)

namespace {

// Each element is reduced to its coordinates, so its kind (move, line or curve) is lost. A test
// that cares about the kind has to ask the path itself, as lineShape does for element 0.
QList<QPointF> pathPoints(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        points.append(path.elementAt(i));
    }
    return points;
}

// Target for linearAnimation, which addresses the property by its name. MEMBER gives the
// meta-object read and write access straight to m_opacity, so no accessors are needed. Q_OBJECT in
// a .cpp file depends on the .moc include at the end.
class Animated : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity MEMBER m_opacity)

public:
    qreal m_opacity = 0;
};

} // namespace

class tst_GraphicsViewUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lineShape_data();
    void lineShape();
    void edgeCuttedRectShape();
    void helperLines();
    void nearestItemInArea_data();
    void nearestItemInArea();
    void nearestItemAtPoint();
    void findGeometryForPoint_data();
    void findGeometryForPoint();
    void drawTextElidesTheLastVisibleLine();
    void drawTextKeepsEmptyLines();
    void snappingGoesThroughTheFirstView();
    void linearAnimation();

private:
    // Lives as long as the test object, so the folder outlasts the test functions; its destructor
    // removes it from disk.
    QTemporaryDir m_home;
};

// When a check fails here, Qt Test skips the test functions, so none of them runs without a usable
// folder.
void tst_GraphicsViewUtils::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
}

void tst_GraphicsViewUtils::lineShape_data()
{
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<QPointF>>("points");

    // The width is the distance to each side of the line, not the full thickness: 2.0 gives edges
    // at y = 2 and y = -2, a band 4 thick.
    QTest::newRow("horizontal") << QLineF(0, 0, 10, 0) << 2.0
                                << QList<QPointF> { { 0, 2 }, { 10, 2 }, { 10, -2 }, { 0, -2 } };
    // The outline starts on the side found by turning the direction (dx, dy) into (-dy, dx). Here
    // (0, 1) becomes (-1, 0), so the first corner has x = 5 - 1 = 4.
    QTest::newRow("vertical") << QLineF(5, 0, 5, 10) << 1.0
                              << QList<QPointF> { { 4, 0 }, { 4, 10 }, { 6, 10 }, { 6, 0 } };
    // QPainterPath drops line segments of no length: the four equal points leave one element.
    QTest::newRow("zero length") << QLineF(3, 4, 3, 4) << 2.0 << QList<QPointF> { { 3, 4 } };
}

void tst_GraphicsViewUtils::lineShape()
{
    QFETCH(QLineF, line);
    QFETCH(double, width);
    QFETCH(QList<QPointF>, points);

    const QPainterPath path = gvu::lineShape(line, width);
    // The exact list also fixes that the start is not repeated: four corners, whereas
    // edgeCuttedRectShape ends on its first point again.
    QCOMPARE(pathPoints(path), points);
    QVERIFY(path.elementAt(0).isMoveTo());
}

void tst_GraphicsViewUtils::edgeCuttedRectShape()
{
    // A cut replaces each corner by two points 5 away from it: the corner (100, 0) becomes (95, 0)
    // and (100, 5). Four corners give eight points, and the repeated start makes nine.
    const QList<QPointF> expected { { 5, 0 }, { 95, 0 }, { 100, 5 }, { 100, 45 }, { 95, 50 }, { 5, 50 }, { 0, 45 },
        { 0, 5 }, { 5, 0 } };
    QCOMPARE(pathPoints(gvu::edgeCuttedRectShape(QRectF(0, 0, 100, 50), 5)), expected);
}

void tst_GraphicsViewUtils::helperLines()
{
    // The parent on the stack owns both lines and deletes them with itself, so the test must not
    // delete them.
    QGraphicsRectItem parent(0, 0, 10, 10);
    QGraphicsLineItem *horizontal = gvu::horizontalHelper(12.5, &parent);
    QGraphicsLineItem *vertical = gvu::verticalHelper(-3, &parent);
    QCOMPARE(horizontal->parentItem(), &parent);
    QCOMPARE(vertical->parentItem(), &parent);
    QCOMPARE(horizontal->line(), QLineF(-9999, 12.5, 9999, 12.5));
    QCOMPARE(vertical->line(), QLineF(-3, -9999, -3, 9999));

    const QPen pen = horizontal->pen();
    QCOMPARE(pen.color(), QColor(Qt::gray));
    QCOMPARE(pen.widthF(), 1.0);
    QCOMPARE(pen.style(), Qt::DashLine);
    QCOMPARE(pen.capStyle(), Qt::SquareCap);
    QCOMPARE(pen.joinStyle(), Qt::BevelJoin);
    QCOMPARE(vertical->pen(), pen);
}

void tst_GraphicsViewUtils::nearestItemInArea_data()
{
    QTest::addColumn<QList<QRectF>>("items"); // bottom to top
    QTest::addColumn<QList<int>>("zValues");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<DistanceCondition>("condition");
    QTest::addColumn<int>("expected"); // index into items, -1 for none

    const int rectType = QGraphicsRectItem::Type;
    const QList<int> rects { rectType };
    const QRectF big(0, 0, 100, 100);
    // The area's centre (98, 45) is 2 from big's right edge and 1 above the small box.
    const QRectF smallNextToIt(90, 46, 20, 10);
    const QRectF nearBoth(93, 40, 10, 10);
    const QRectF area(95, 40, 10, 10);

    QTest::newRow("containing first: the big box containing the centre")
            << QList<QRectF> { big, smallNextToIt } << QList<int> { 0, 0 } << nearBoth << rects
            << DistanceCondition::ContainingFirst << 0;
    QTest::newRow("edge distance: the small box whose edge is nearer")
            << QList<QRectF> { big, smallNextToIt } << QList<int> { 0, 0 } << nearBoth << rects
            << DistanceCondition::EdgeDistance << 1;
    // The centre (50, 50) lies in both boxes, 50 from the nearest edge of the big one and 10 from
    // that of the inner one. Among containing boxes the larger of these distances wins, hence
    // index 0.
    QTest::newRow("two containing boxes: the farther nearest edge")
            << QList<QRectF> { big, QRectF(40, 40, 20, 20) } << QList<int> { 0, 0 } << QRectF(45, 45, 10, 10) << rects
            << DistanceCondition::ContainingFirst << 0;
    // Both boxes have the same edges, so distance cannot decide; the one with z value 1 lies on
    // top and is taken.
    QTest::newRow("equal distance: the upper one")
            << QList<QRectF> { QRectF(0, 0, 20, 20), QRectF(0, 0, 20, 20) } << QList<int> { 0, 1 }
            << QRectF(5, 5, 10, 10) << rects << DistanceCondition::EdgeDistance << 1;
    // This area's centre is (100, 45), exactly on the right edge of the big box, and that still
    // counts as containing it.
    QTest::newRow("single candidate containing the centre")
            << QList<QRectF> { big } << QList<int> { 0 } << area << rects << DistanceCondition::EdgeDistance << 0;
    // The box reaches x = 96 and so overlaps the area, which begins at 95, but the centre at x =
    // 100 lies 4 beyond it. Overlap alone is not enough for a lone candidate.
    QTest::newRow("single candidate beside the centre") << QList<QRectF> { QRectF(0, 0, 96, 100) } << QList<int> { 0 }
                                                        << area << rects << DistanceCondition::ContainingFirst << -1;
    QTest::newRow("single candidate of another type")
            << QList<QRectF> { big } << QList<int> { 0 } << area << QList<int> { rectType + 1 }
            << DistanceCondition::EdgeDistance << -1;
    // What an empty type list means depends on the number of candidates: a lone one is refused
    // here, while several are all considered in the row below.
    QTest::newRow("single candidate, no types") << QList<QRectF> { big } << QList<int> { 0 } << area << QList<int>()
                                                << DistanceCondition::EdgeDistance << -1;
    QTest::newRow("several candidates, no types: all count")
            << QList<QRectF> { big, smallNextToIt } << QList<int> { 0, 0 } << nearBoth << QList<int>()
            << DistanceCondition::EdgeDistance << 1;
    QTest::newRow("several candidates, none acceptable")
            << QList<QRectF> { big, smallNextToIt } << QList<int> { 0, 0 } << nearBoth << QList<int> { rectType + 1 }
            << DistanceCondition::EdgeDistance << -1;
    QTest::newRow("nothing in the area") << QList<QRectF> { big } << QList<int> { 0 } << QRectF(200, 200, 5, 5) << rects
                                         << DistanceCondition::EdgeDistance << -1;
}

void tst_GraphicsViewUtils::nearestItemInArea()
{
    QFETCH(QList<QRectF>, items);
    QFETCH(QList<int>, zValues);
    QFETCH(QRectF, area);
    QFETCH(QList<int>, types);
    QFETCH(DistanceCondition, condition);
    QFETCH(int, expected);

    QGraphicsScene scene;
    QList<QGraphicsItem *> created;
    for (int i = 0; i < items.size(); ++i) {
        QGraphicsRectItem *item = scene.addRect(items.at(i));
        item->setZValue(zValues.at(i));
        created.append(item);
    }
    // The rows name items by index because the items exist only once the scene is built; -1 stands
    // for a null result.
    QGraphicsItem *wanted = expected < 0 ? nullptr : created.at(expected);
    QCOMPARE(gvu::nearestItem(&scene, area, types, condition), wanted);
    // The overload taking a centre and one size must agree with the one taking an area. This works
    // because the areas in the table are square; a row with unequal sides could not be expressed
    // by its width alone.
    QCOMPARE(gvu::nearestItem(&scene, area.center(), area.width(), types, condition), wanted);
}

void tst_GraphicsViewUtils::nearestItemAtPoint()
{
    QGraphicsScene scene;
    QGraphicsRectItem *below = scene.addRect(0, 0, 100, 100);
    QGraphicsEllipseItem *above = scene.addEllipse(0, 0, 100, 100);
    above->setZValue(1);

    QCOMPARE(gvu::nearestItem(&scene, QPointF(50, 50), { QGraphicsRectItem::Type, QGraphicsEllipseItem::Type }), above);
    // The type filter looks through the ellipse on top and finds the rectangle under it.
    QCOMPARE(gvu::nearestItem(&scene, QPointF(50, 50), { QGraphicsRectItem::Type }), below);
    // By shape: the ellipse does not reach the corner.
    QCOMPARE(gvu::nearestItem(&scene, QPointF(2, 2), { QGraphicsEllipseItem::Type }), nullptr);
    // At a point, too, an empty type list finds nothing although two items lie there.
    QCOMPARE(gvu::nearestItem(&scene, QPointF(50, 50), QList<int>()), nullptr);
    QCOMPARE(gvu::nearestItem(nullptr, QPointF(50, 50), { QGraphicsRectItem::Type }), nullptr);
    QCOMPARE(gvu::nearestItem(nullptr, QRectF(0, 0, 5, 5), { QGraphicsRectItem::Type }), nullptr);
}

void tst_GraphicsViewUtils::findGeometryForPoint_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QList<QRectF>>("existing");
    QTest::addColumn<QPointF>("expected");

    const QRectF area(0, 0, 200, 100);
    // The other rectangle starts at y = 61, 11 below the point, and that leaves enough room for
    // the point to stay.
    QTest::newRow("free point stays") << QPointF(0, 50) << area << QList<QRectF> { QRectF(-10, 61, 20, 20) }
                                      << QPointF(0, 50);
    // An empty list of rectangles does not mean that the point stays: the origin is moved along
    // the left side to y = 17.
    QTest::newRow("origin with nothing around is placed on the border")
            << QPointF(0, 0) << area << QList<QRectF>() << QPointF(0, 17);
    // The rectangle covers the point, which goes 33 up the left side, from 50 to 17. That is
    // clockwise there, just as 50 to 83 is clockwise on the right side in the row below.
    QTest::newRow("taken place moves along the border")
            << QPointF(0, 50) << area << QList<QRectF> { QRectF(-10, 40, 20, 20) } << QPointF(0, 17);
    // Clockwise runs down the right side and wins within the pass.
    QTest::newRow("point inside the area goes to its nearest side")
            << QPointF(190, 50) << area << QList<QRectF> { QRectF(180, 40, 20, 20) } << QPointF(200, 83);
    QTest::newRow("empty area leaves the point")
            << QPointF(0, 50) << QRectF(0, 0, 0, 100) << QList<QRectF> { QRectF(-10, 40, 20, 20) } << QPointF(0, 50);
    // Grown by 50 on each side, the rectangle covers the whole border, so the search fails and
    // must not leave a half-moved point behind.
    QTest::newRow("no free place leaves the point")
            << QPointF(0, 50) << area << QList<QRectF> { area.adjusted(-50, -50, 50, 50) } << QPointF(0, 50);
}

void tst_GraphicsViewUtils::findGeometryForPoint()
{
    QFETCH(QPointF, point);
    QFETCH(QRectF, area);
    QFETCH(QList<QRectF>, existing);
    QFETCH(QPointF, expected);

    // The point is both input and output: the helper changes the fetched local variable in place.
    gvu::findGeometryForPoint(point, area, existing, QMarginsF(100, 100, 100, 100));
    QCOMPARE(point, expected);
}

void tst_GraphicsViewUtils::drawTextElidesTheLastVisibleLine()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    const QFontMetricsF metrics(font);
    const qreal margin = 4;
    const qreal lineHeight = metrics.height();
    // Room for three lines and a half.
    const QRectF rect(10, 20, 200, margin + 3.5 * lineHeight + margin);

    testsupport::RecordingPaintDevice device;
    {
        // The inner block ends the painter before the recorded texts are read and before the
        // device goes away.
        QPainter painter(&device);
        painter.setFont(font);
        gvu::drawText(&painter, rect, QStringLiteral("first\nsecond\nthird\nfourth line that is long\nfifth"), margin);
    }
    const QList<testsupport::DrawnText> texts = device.texts();
    // A line is drawn when its top lies inside the margins. With room for 3.5 lines, those
    // starting at 0, 1, 2 and 3 line heights appear, the last one only half visible, and the
    // fifth, at 4, does not.
    QCOMPARE(texts.size(), 4);
    QCOMPARE(texts.at(0).text, QStringLiteral("first"));
    QCOMPARE(texts.at(2).text, QStringLiteral("third"));
    // The last visible line is elided only when it is too wide; this one fits into the 200 - 2 * 4
    // = 192 available, so it stays whole although more text follows.
    QCOMPARE(texts.at(3).text, QStringLiteral("fourth line that is long"));
    QCOMPARE(texts.at(0).baseline.x(), rect.left() + margin);
    QCOMPARE(texts.at(3).baseline.y(), rect.top() + margin + 3 * lineHeight + metrics.ascent());

    // Too narrow for the rest: the last visible line ends in an ellipsis, nothing below it.
    testsupport::RecordingPaintDevice narrow;
    {
        QPainter painter(&narrow);
        painter.setFont(font);
        gvu::drawText(&painter, QRectF(0, 0, 60, margin + 1.5 * lineHeight + margin),
                QStringLiteral("one two three four five six seven eight"), margin);
    }
    // Room for 1.5 lines admits the lines starting at 0 and 1 line heights, so the long text wraps
    // once and the rest must fit into the second line.
    QCOMPARE(narrow.texts().size(), 2);
    QVERIFY2(narrow.texts().last().text.endsWith(QChar(0x2026)), qPrintable(narrow.texts().last().text));
    // The ellipsis counts towards the width: 60 less two margins of 4 leaves 52 for the whole
    // string.
    QVERIFY(metrics.horizontalAdvance(narrow.texts().last().text) <= 60 - 2 * margin);
}

void tst_GraphicsViewUtils::drawTextKeepsEmptyLines()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    const qreal lineHeight = QFontMetricsF(font).height();
    testsupport::RecordingPaintDevice device;
    {
        QPainter painter(&device);
        painter.setFont(font);
        gvu::drawText(&painter, QRectF(0, 0, 200, 200), QStringLiteral("a\n\n\nb"), 0);
    }
    QCOMPARE(device.texts().size(), 2);
    QCOMPARE(device.texts().at(0).text, QStringLiteral("a"));
    QCOMPARE(device.texts().at(1).text, QStringLiteral("b"));
    // The empty lines record no text but still take up height. "b" is the line with index 3, so it
    // sits 3 line heights below "a"; with the empty lines dropped it would be 1.
    QCOMPARE(device.texts().at(1).baseline.y() - device.texts().at(0).baseline.y(), 3 * lineHeight);
}

void tst_GraphicsViewUtils::snappingGoesThroughTheFirstView()
{
    using shared::SettingsManager;
    // An invalid QVariant stands for an unset value, so the test starts from the defaults,
    // whatever was stored before.
    testsupport::setSetting(SettingsManager::Common::SnapToGrid, QVariant());
    testsupport::setSetting(SettingsManager::Common::ViewGridSize, QVariant());

    const QPointF point(14, 15);
    QGraphicsScene scene;
    QCOMPARE(gvu::snappedPoint(nullptr, point), point);
    QCOMPARE(gvu::snappedPoint(&scene, point), point);

    {
        // The plain view is the first one of the scene, and the snapping view after it is not
        // consulted. Both leave the scene at the end of the block, which makes the view created
        // next the first.
        QGraphicsView plain(&scene);
        shared::ui::GraphicsViewBase second(&scene);
        QCOMPARE(gvu::snappedPoint(&scene, point), point);
    }

    shared::ui::GraphicsViewBase view(&scene);
    // On the default grid of 10, 14 goes down to 10 and 15, exactly halfway, goes up to 20.
    QCOMPARE(gvu::snappedPoint(&scene, point), QPointF(10, 20));
    // The corners are snapped, not the size: (3, 3) goes to (0, 0) and (17, 17) to (20, 20), so a
    // rectangle 14 wide becomes 20 wide.
    QCOMPARE(gvu::snappedRect(&scene, QRectF(3, 3, 14, 14)), QRectF(0, 0, 20, 20));
    QCOMPARE(gvu::snappedRect(&scene, QRectF(3, 3, 14, 14)), view.snappedRect(QRectF(3, 3, 14, 14)));

    SettingsManager::store(SettingsManager::Common::SnapToGrid, false);
    QCOMPARE(gvu::snappedPoint(&scene, point), point);
    // Stored settings outlive this function, so the value is unset again for whatever runs next.
    testsupport::setSetting(SettingsManager::Common::SnapToGrid, QVariant());
}

void tst_GraphicsViewUtils::linearAnimation()
{
    Animated target;
    QPropertyAnimation *animation =
            shared::Animation::createLinearAnimation(&target, QStringLiteral("opacity"), 0.0, 1.0, 350);
    QVERIFY(animation);
    // Without a parent the animation belongs to the caller, which is why the test deletes it at
    // the end.
    QCOMPARE(animation->parent(), nullptr);
    QCOMPARE(animation->targetObject(), &target);
    QCOMPARE(animation->propertyName(), QByteArray("opacity"));
    QCOMPARE(animation->duration(), 350);
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::Linear);
    QCOMPARE(animation->startValue(), QVariant(0.0));
    QCOMPARE(animation->endValue(), QVariant(1.0));
    // The factory only configures the animation; starting it is left to the caller.
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    delete animation;
}

// Creates the application object before the test object; the fonts and views used above need one.
QTEST_MAIN(tst_GraphicsViewUtils)

#include "tst_graphicsviewutils.moc"
