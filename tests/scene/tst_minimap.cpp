/*
 * Checks the overview map that lies on top of a QGraphicsView: how it sizes and places itself, how
 * its location is stored, how mouse input on it scrolls the view or moves the map, and what it
 * paints. Most cases build a fixture with scene, view and bound map, send mouse events to the
 * map's viewport and then compare the source view's centre or the map's geometry. The stored
 * location and the override cursor outlive a single case, so both are cleared before each one.
 * Event delivery is synchronous, which lets results be compared right after a move.
 */
#include "entitycore/settingsmanager.h"
#include "scene/minimap.h"
#include "testhome.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using shared::SettingsManager;
using shared::ui::MiniMap;
using Location = MiniMap::Location;

namespace {

// Has to match the key the map uses, since the cases both plant values under it and look for what
// the map wrote.
const QString kLocationKey = QStringLiteral("Common/MinimapLocation");

// The same storage object the map works with, so a value set here is seen by the next map
// constructed.
QSettings *settings()
{
    return SettingsManager::instance()->storage();
}

// The cast gives null for a widget without an opacity effect, so this is only for maps that carry
// one.
double opacityOf(const MiniMap *map)
{
    return qobject_cast<QGraphicsOpacityEffect *>(map->graphicsEffect())->opacity();
}

// Grip points are drawn in the scene but not in its overview.
class FakeGripPoint : public QGraphicsRectItem
{
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    // The type number is all that tells this item from a plain rectangle. It must equal the one
    // the map leaves out, or the grip would be drawn like any other item.
    int type() const override { return QGraphicsItem::UserType + 255; }
};

// A 1200 x 600 view over a 2000 x 500 scene, shown, with a map bound to it.
struct Fixture {
    QGraphicsScene scene { 0, 0, 2000, 500 };
    QGraphicsView view;
    MiniMap *map = nullptr; // child of the view

    // A higher zoom shows less of the scene and so leaves the view room to scroll. At 4.0 a 1200
    // px wide view covers about 300 of the 2000 units.
    explicit Fixture(double zoom = 1.0, double sceneHeight = 500)
    {
        scene.setSceneRect(0, 0, 2000, sceneHeight);
        scene.setBackgroundBrush(Qt::white);
        view.setScene(&scene);
        view.resize(1200, 600);
        view.scale(zoom, zoom);
        view.show();
        // Created without a parent; binding it makes the view its parent, so the view deletes it.
        // The view in turn is destroyed before the scene, being declared after it.
        map = new MiniMap(nullptr);
        map->setupSourceView(&view);
        map->show();
        // Geometry and grabs are only dependable once the window is up and its viewport has been
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    QSize viewportSize() const { return view.viewport()->size(); }
    // QRect::center() works in whole pixels, so this can be off by a fraction of a pixel;
    // comparisons built on it allow a tolerance.
    QPointF sourceCentre() const { return view.mapToScene(view.viewport()->rect().center()); }

    // QTest::mouseMove() takes neither buttons nor modifiers, so the event is built by hand. Local
    // and global position can differ: a map that is being moved goes by the global one.
    void sendMove(const QPoint &mapPos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
            QPoint global = QPoint()) const
    {
        QWidget *viewport = map->viewport();
        // A null point means "derive it from mapPos", so screen position (0, 0) itself cannot be
        // asked for.
        if (global.isNull()) {
            global = viewport->mapToGlobal(mapPos);
        }
        QMouseEvent move(QEvent::MouseMove, mapPos, global, Qt::NoButton, buttons, modifiers);
        QApplication::sendEvent(viewport, &move);
    }
};

} // namespace

class tst_MiniMap : public QObject
{
    Q_OBJECT

    // Settings and data folders under a home of the test's own, also when it is run by hand.
    testsupport::TemporaryHome m_home;

private Q_SLOTS:
    void init();
    void sizeAndPlace_data();
    void sizeAndPlace();
    void storedLocation_data();
    void storedLocation();
    void setLocationSaves();
    void nearestAnchor_data();
    void nearestAnchor();
    void followsViewResize();
    void rebindingReleasesOldView();
    void clickCentresSourceView_data();
    void clickCentresSourceView();
    void dragMovesSourceViewStepByStep();
    void dragStepsDoNotDrift_data();
    void dragStepsDoNotDrift();
    void shiftDragRelocatesMap();
    void shiftLetGoBeforeTheButton();
    void modifierLetGoDuringAPress();
    void noOverrideCursorLeftBehind();
    void hoverOpacity();
    void cursorOverMappedViewport();
    void dimsOutsideVisibleArea();
    void leavesGripPointsOut();
};

// Runs before each case and before each data row, so a row never inherits the location stored by
// the one before.
void tst_MiniMap::init()
{
    settings()->remove(kLocationKey);
    // Override cursors form a stack, and a case that failed midway may have left more than one.
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
}

void tst_MiniMap::sizeAndPlace_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("horizontal"); // left, centre or right
    QTest::addColumn<QString>("vertical"); // top, centre or bottom

    QTest::newRow("North") << int(Location::North) << "centre" << "top";
    QTest::newRow("NorthEast") << int(Location::NorthEast) << "right" << "top";
    QTest::newRow("East") << int(Location::East) << "right" << "centre";
    QTest::newRow("SouthEast") << int(Location::SouthEast) << "right" << "bottom";
    QTest::newRow("South") << int(Location::South) << "centre" << "bottom";
    QTest::newRow("SouthWest") << int(Location::SouthWest) << "left" << "bottom";
    QTest::newRow("West") << int(Location::West) << "left" << "centre";
    QTest::newRow("NorthWest") << int(Location::NorthWest) << "left" << "top";
    // An unknown value is not rejected: the map falls back to the top-left corner.
    QTest::newRow("outside the enumeration") << 12 << "left" << "top";
}

void tst_MiniMap::sizeAndPlace()
{
    QFETCH(int, location);
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);

    Fixture f;
    QCOMPARE(f.map->parentWidget(), &f.view);
    f.map->setLocation(Location(location));
    f.map->adjustGeometry();

    const QRect geometry = f.map->geometry();
    const QSize viewport = f.viewportSize();
    // The sizes in these cases agree with a box of a sixth of the view each way, into which the
    // scene is fitted with its proportions kept. Here the box is 200 x 100, and the 4:1 scene
    // fills 200 x 50 of it.
    QCOMPARE(geometry.size(), QSize(200, 50));
    if (horizontal == "left") {
        QCOMPARE(geometry.left(), 0);
    } else if (horizontal == "right") {
        // QRect::right() is left + width - 1, so for a 200 px wide map this puts the left edge at
        // the viewport width minus 199. The bottom edge is compared in the same way.
        QCOMPARE(geometry.right(), viewport.width());
    } else {
        QCOMPARE(geometry.center().x(), qRound(viewport.width() / 2.0));
    }
    if (vertical == "top") {
        QCOMPARE(geometry.top(), 0);
    } else if (vertical == "bottom") {
        QCOMPARE(geometry.bottom(), viewport.height());
    } else {
        QCOMPARE(geometry.center().y(), qRound(viewport.height() / 2.0));
    }

    // The whole scene fits into the map, up to the few pixels of margin that fitting leaves.
    const QRectF shown = f.map->mapToScene(f.map->viewport()->rect()).boundingRect();
    // Nothing may be cut off, and the slack is bounded: at most 2200 units across and 600 down may
    // be shown.
    QVERIFY(shown.contains(f.scene.sceneRect()));
    QVERIFY(shown.width() < 2000 * 1.1);
    QVERIFY(shown.height() < 500 * 1.2);
}

void tst_MiniMap::storedLocation_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("absent") << QVariant() << int(Location::NorthEast);
    QTest::newRow("West") << QVariant(6) << int(Location::West);
    // Text that is no number converts to 0 in QVariant, and North is the location expected for it.
    QTest::newRow("not a number") << QVariant(QStringLiteral("left")) << int(Location::North);
    // Read back unchanged, not clamped; what such a value means is settled only when the map is
    // placed.
    QTest::newRow("outside the enumeration") << QVariant(12) << 12;
}

void tst_MiniMap::storedLocation()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);

    // The "absent" row carries an invalid QVariant and writes nothing, relying on init() having
    // removed the key.
    if (stored.isValid()) {
        settings()->setValue(kLocationKey, stored);
    }
    MiniMap map(nullptr);
    QCOMPARE(int(map.location()), expected);
}

void tst_MiniMap::setLocationSaves()
{
    MiniMap map(nullptr);
    QSignalSpy changed(SettingsManager::instance(), &SettingsManager::settingChanged);

    map.setLocation(Location::SouthEast);
    // Setting the same location again must not write or signal a second time, hence the count of 1
    // below.
    map.setLocation(Location::SouthEast);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), kLocationKey);
    QCOMPARE(changed.at(0).at(1).toInt(), int(Location::SouthEast));
    // The value must be visible beyond the object that wrote it: to another QSettings on the same
    // file, and to a map made later.
    QSettings reread(settings()->fileName(), QSettings::IniFormat);
    QCOMPARE(reread.value(kLocationKey).toInt(), int(Location::SouthEast));
    QCOMPARE(MiniMap(nullptr).location(), Location::SouthEast);
}

void tst_MiniMap::nearestAnchor_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("expected");

    // In an area of 100 x 50 at (0, 0).
    QTest::newRow("top centre") << QPointF(50, 3) << int(Location::North);
    QTest::newRow("top-right corner") << QPointF(98, 1) << int(Location::NorthEast);
    QTest::newRow("right centre") << QPointF(100, 25) << int(Location::East);
    QTest::newRow("bottom-right corner") << QPointF(110, 60) << int(Location::SouthEast);
    QTest::newRow("bottom centre") << QPointF(50, 49) << int(Location::South);
    QTest::newRow("bottom-left corner") << QPointF(-5, 52) << int(Location::SouthWest);
    QTest::newRow("left centre") << QPointF(2, 25) << int(Location::West);
    QTest::newRow("top-left corner") << QPointF(0, 0) << int(Location::NorthWest);
    // (75, 0) is 25 away from both (50, 0) and (100, 0). On a tie the anchor that comes first
    // clockwise from North wins, which also gives NorthEast over East in the next row.
    QTest::newRow("tie of top centre and top-right corner") << QPointF(75, 0) << int(Location::North);
    QTest::newRow("tie of top-right corner and right centre") << QPointF(100, 12.5) << int(Location::NorthEast);
    // North and South are both 25 away, East and West 50, so the tie again goes to North.
    QTest::newRow("middle") << QPointF(50, 25) << int(Location::North);
}

void tst_MiniMap::nearestAnchor()
{
    QFETCH(QPointF, point);
    QFETCH(int, expected);

    MiniMap map(nullptr);
    QCOMPARE(int(map.posToLocation(point, QRectF(0, 0, 100, 50))), expected);
}

void tst_MiniMap::followsViewResize()
{
    Fixture f;
    f.view.resize(600, 300);
    // A sixth of 600 x 300 is 100 x 50, which the 4:1 scene fills to 100 x 25. Polled, because the
    // resize may need the event loop.
    QTRY_COMPARE(f.map->size(), QSize(100, 25));
    QCOMPARE(f.map->geometry().right(), f.viewportSize().width());

    f.scene.setSceneRect(0, 0, 1000, 1000);
    // The square scene is now limited by the height of the 100 x 50 box. A changed scene rectangle
    // takes effect at once, so there is no polling.
    QCOMPARE(f.map->size(), QSize(50, 50));
}

void tst_MiniMap::rebindingReleasesOldView()
{
    Fixture f;
    QGraphicsScene otherScene(0, 0, 1000, 1000);
    QGraphicsView other(&otherScene);
    other.resize(600, 600);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    f.map->setupSourceView(&other);
    QCOMPARE(f.map->parentWidget(), &other);
    QCOMPARE(f.map->scene(), &otherScene);
    QCOMPARE(f.map->size(), QSize(100, 100));

    // Unbinding gives up the parent as well. The map then keeps its last size, as there is no view
    // to measure against.
    f.map->setupSourceView(nullptr);
    QVERIFY(!f.map->parentWidget());
    f.map->adjustGeometry(); // nothing to fit into
    QCOMPARE(f.map->size(), QSize(100, 100));
    delete f.map; // no parent takes it any more
}

void tst_MiniMap::clickCentresSourceView_data()
{
    QTest::addColumn<QList<QPoint>>("tremble"); // moves with the button held, the last is the release

    QTest::newRow("still") << QList<QPoint> {};
    QTest::newRow("1 px") << QList<QPoint> { QPoint(1, 0) };
    QTest::newRow("2 px there and back") << QList<QPoint> { QPoint(1, 1), QPoint(-1, 0), QPoint(0, 1) };
}

// Movement short of the drag distance leaves a click a click.
void tst_MiniMap::clickCentresSourceView()
{
    QFETCH(QList<QPoint>, tremble);
    // The largest offset in the table is (1, 1), 2 px in horizontal plus vertical distance, and
    // must stay below the drag threshold.
    QVERIFY(QApplication::startDragDistance() > 2);

    Fixture f(2.0);
    // About (1200, 300) in the scene. At zoom 2 the view can still centre there without running
    // into the scene's edge.
    const QPoint pos(120, 30);
    const QPointF target = f.map->mapToScene(pos);

    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    for (const QPoint &offset : qAsConst(tremble)) {
        f.sendMove(pos + offset, Qt::LeftButton, Qt::NoModifier);
    }
    // value() with index -1 on the empty list returns QPoint(0, 0), so the "still" row releases
    // exactly where it pressed.
    QTest::mouseRelease(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, pos + tremble.value(tremble.size() - 1));

    // The target is the point pressed, not the one released. One map pixel is about 10 scene
    // units, so centring on a release 1 px away would miss the tolerance of 2.
    QVERIFY(QLineF(f.sourceCentre(), target).length() < 2);
}

void tst_MiniMap::dragMovesSourceViewStepByStep()
{
    Fixture f(2.0);
    f.view.centerOn(1000, 250);
    const QPoint start(100, 25);
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // Read after the press, so that only the movement of the drag steps is measured.
    const QPointF before = f.sourceCentre();

    const QPoint step1(110, 28);
    f.sendMove(step1, Qt::LeftButton, Qt::NoModifier);
    const QPointF afterStep1 = before + (f.map->mapToScene(step1) - f.map->mapToScene(start));
    QVERIFY(QLineF(f.sourceCentre(), afterStep1).length() < 2);

    const QPoint step2(90, 22);
    f.sendMove(step2, Qt::LeftButton, Qt::NoModifier);
    const QPointF afterStep2 = afterStep1 + (f.map->mapToScene(step2) - f.map->mapToScene(step1));
    // Looser than after the first step because the rounding of two steps may add up.
    QVERIFY(QLineF(f.sourceCentre(), afterStep2).length() < 3);
    QCOMPARE(f.map->geometry().size(), QSize(200, 50)); // the map itself stays

    // The release where the last step left the mouse is no click: the view stays.
    const QPointF afterSteps = f.sourceCentre();
    QTest::mouseRelease(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, step2);
    QCOMPARE(f.sourceCentre(), afterSteps);

    // Nor after a drag that comes back to where it began.
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    f.sendMove(step1, Qt::LeftButton, Qt::NoModifier);
    // The release now falls on the press position, so comparing the two points would call it a
    // click; the map has to remember that a drag took place.
    f.sendMove(start, Qt::LeftButton, Qt::NoModifier);
    const QPointF afterReturn = f.sourceCentre();
    QTest::mouseRelease(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QCOMPARE(f.sourceCentre(), afterReturn);
}

void tst_MiniMap::dragStepsDoNotDrift_data()
{
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<int>("steps"); // as far as the view can scroll that way
    // The height also sets the map's scale. At 500 or 1000 the map is 200 px wide, about 10 units
    // a pixel; at 2000 it is 100 x 100, about 20 units a pixel.
    QTest::addColumn<double>("sceneHeight");

    QTest::newRow("30 px right") << QPoint(1, 0) << 30 << 500.0;
    QTest::newRow("12 px down") << QPoint(0, 1) << 12 << 500.0;
    QTest::newRow("12 px up and left") << QPoint(-1, -1) << 12 << 500.0;
    // Both axes scroll by whole pixels at each step, each up to a pixel short.
    QTest::newRow("35 px down and right") << QPoint(1, 1) << 35 << 2000.0;
    // At this scale 40 px come to at least 800 units, close to the roughly 850 the centre can
    // travel right from 1000 before the view meets the edge of the scene.
    QTest::newRow("40 px up and right") << QPoint(1, -1) << 40 << 2000.0;
    QTest::newRow("2 px right for 1 px down, 20 times") << QPoint(2, 1) << 20 << 2000.0;
    QTest::newRow("40 px down and right over a lower scene") << QPoint(1, 1) << 40 << 1000.0;
}

// A drag in 1 px steps moves the source view by the dragged distance and nothing across it:
// every step re-centres on the exact centre, so rounding does not add up step after step.
void tst_MiniMap::dragStepsDoNotDrift()
{
    QFETCH(QPoint, step);
    QFETCH(int, steps);
    QFETCH(double, sceneHeight);
    // With fewer steps than the drag distance the movement would remain a click, and the release
    // would centre the view instead.
    QVERIFY(QApplication::startDragDistance() < steps);

    Fixture f(4.0, sceneHeight);
    f.view.centerOn(1000, sceneHeight / 2);
    // Maps the viewport's centre as floating point, unlike sourceCentre(), whose whole-pixel
    // centre would add an error of its own to the small one measured here.
    const auto exactCentre = [&f] {
        return f.view.viewportTransform().inverted().map(QRectF(f.view.viewport()->rect()).center());
    };
    const QPointF before = exactCentre();
    QPoint pos = f.map->mapFromScene(before);
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    // Mapped back from the pixel pressed rather than taken from the exact centre, because
    // mapFromScene() has rounded to a whole pixel.
    const QPointF start = f.map->mapToScene(pos);
    for (int i = 0; i < steps; ++i) {
        pos += step;
        f.sendMove(pos, Qt::LeftButton, Qt::NoModifier);
    }
    QTest::mouseRelease(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, pos);

    const QPointF dragged = f.map->mapToScene(pos) - start;
    const QPointF moved = exactCentre() - before;
    // Three view pixels at this zoom: the view scrolls by whole pixels, cut towards zero.
    QVERIFY2(qAbs(moved.x() - dragged.x()) <= 0.75 && qAbs(moved.y() - dragged.y()) <= 0.75,
            qPrintable(QStringLiteral("moved (%1, %2), dragged (%3, %4)")
                            .arg(moved.x())
                            .arg(moved.y())
                            .arg(dragged.x())
                            .arg(dragged.y())));
}

void tst_MiniMap::shiftDragRelocatesMap()
{
    Fixture f;
    const QSize viewport = f.viewportSize();
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);

    // Along the left edge, away from its middle.
    const QPoint nearLeft(3, viewport.height() / 2 + 60);
    // The local position stays at (30, 30) through the whole drag; only the global one says where
    // over the view the mouse is.
    f.sendMove(QPoint(30, 30), Qt::LeftButton, Qt::ShiftModifier, f.view.mapToGlobal(nearLeft));
    QCOMPARE(f.map->location(), Location::West);
    // Stored while the button is still down, not just on release.
    QCOMPARE(settings()->value(kLocationKey).toInt(), 6);
    QCOMPARE(f.map->geometry().left(), 0);
    // During the drag the map slides along its edge with the mouse, so its centre is 60 px below
    // the anchor.
    QCOMPARE(f.map->geometry().center().y(), nearLeft.y());
    QCOMPARE(opacityOf(f.map), 0.5);

    // At the anchor itself the map shows that it would snap there.
    const QPoint atAnchor(3, qRound(viewport.height() / 2.0));
    f.sendMove(QPoint(30, 30), Qt::LeftButton, Qt::ShiftModifier, f.view.mapToGlobal(atAnchor));
    QCOMPARE(opacityOf(f.map), 0.75);

    // Moves off the anchor again, so that the snap checked below is the work of the release.
    f.sendMove(QPoint(30, 30), Qt::LeftButton, Qt::ShiftModifier, f.view.mapToGlobal(nearLeft));
    QTest::mouseRelease(f.map->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 30));

    QCOMPARE(f.map->geometry().left(), 0);
    QCOMPARE(f.map->geometry().center().y(), qRound(viewport.height() / 2.0));
    QCOMPARE(f.map->geometry().size(), QSize(200, 50));
    QCOMPARE(opacityOf(f.map), 0.5);
    QVERIFY(!QApplication::overrideCursor());
}

// Letting go of Shift before the button ends nothing early: the map goes on moving, the diagram
// stays where it is.
void tst_MiniMap::shiftLetGoBeforeTheButton()
{
    Fixture f(2.0);
    f.view.centerOn(1000, 250);
    const QPointF before = f.sourceCentre();
    const QSize viewport = f.viewportSize();
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));

    const QPoint nearLeft(3, viewport.height() / 2 + 60);
    f.sendMove(QPoint(30, 30), Qt::LeftButton, Qt::ShiftModifier, f.view.mapToGlobal(nearLeft));
    QCOMPARE(f.map->location(), Location::West);
    // 40 px off the bottom anchor, so the checks after the release can tell snapping from merely
    // staying put.
    const QPoint nearBottom(viewport.width() / 2 - 40, viewport.height() - 3);
    f.sendMove(QPoint(40, 30), Qt::LeftButton, Qt::NoModifier, f.view.mapToGlobal(nearBottom));
    QCOMPARE(f.map->location(), Location::South);
    QTest::mouseRelease(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));

    // Without Shift such a move would scroll the source view in an ordinary drag; the mode chosen
    // at the press has to win.
    QVERIFY(QLineF(f.sourceCentre(), before).length() < 1);
    QCOMPARE(f.map->geometry().bottom(), viewport.height());
    QCOMPARE(f.map->geometry().center().x(), qRound(viewport.width() / 2.0));
    QCOMPARE(opacityOf(f.map), 0.5);
    QVERIFY(!QApplication::overrideCursor());
}

// A press with another modifier starts no drag; once the modifier is let go the mouse drags, and
// the release that ends that drag is no click, wherever it is.
void tst_MiniMap::modifierLetGoDuringAPress()
{
    Fixture f(2.0);
    f.view.centerOn(1000, 250);
    const QPointF before = f.sourceCentre();
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(20, 20));
    f.sendMove(QPoint(30, 30), Qt::LeftButton, Qt::ControlModifier);
    // With Control held the move neither scrolls the view nor moves the map.
    QVERIFY(QLineF(f.sourceCentre(), before).length() < 1);
    // The first move without the modifier only starts the drag from its own position, so the view
    // has not scrolled yet.
    f.sendMove(QPoint(40, 30), Qt::LeftButton, Qt::NoModifier);
    QTest::mouseRelease(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    // A click here would have centred the view near (400, 300), far from the (1000, 250) it
    // started at.
    QVERIFY(QLineF(f.sourceCentre(), before).length() < 1);
}

void tst_MiniMap::noOverrideCursorLeftBehind()
{
    Fixture f;
    // A release that never arrives, then a plain press.
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
    // If this press pushed a second override cursor, the single plain press below would leave one
    // behind.
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
    QVERIFY(QApplication::overrideCursor());
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(!QApplication::overrideCursor());
    QTest::mouseRelease(f.map->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(!QApplication::overrideCursor());

    // Nor when the map goes away while it is being moved.
    QTest::mousePress(f.map->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
    // Deleting a child takes it out of its parent, so the view will not delete it a second time.
    delete f.map;
    QVERIFY(!QApplication::overrideCursor());
}

void tst_MiniMap::hoverOpacity()
{
    Fixture f;
    QCOMPARE(opacityOf(f.map), 0.5);
    QEvent enter(QEvent::Enter);
    // Sent to the map itself, whereas the mouse events go to its viewport.
    QApplication::sendEvent(f.map, &enter);
    QCOMPARE(opacityOf(f.map), 0.95);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.map, &leave);
    QCOMPARE(opacityOf(f.map), 0.5);
}

void tst_MiniMap::cursorOverMappedViewport()
{
    Fixture f(4.0);
    // The request is limited by the scene's edge, so the visible part ends up in the top-left
    // corner.
    f.view.centerOn(0, 0);
    const QRect mapped = f.map->mapFromScene(f.map->mappedViewportOnScene()).boundingRect();
    // About 30 px are expected at this zoom. The bound makes sure that (180, 40), used below, lies
    // outside.
    QVERIFY(mapped.width() < 100);

    // QApplication passes a move without buttons on only to a widget with mouse tracking, so this
    // also depends on the map's viewport having it on.
    f.sendMove(mapped.center(), Qt::NoButton, Qt::NoModifier);
    QCOMPARE(f.map->cursor().shape(), Qt::OpenHandCursor);
    f.sendMove(QPoint(180, 40), Qt::NoButton, Qt::NoModifier);
    QCOMPARE(f.map->cursor().shape(), Qt::ArrowCursor);
}

void tst_MiniMap::dimsOutsideVisibleArea()
{
    Fixture f(4.0);
    f.view.centerOn(0, 0);
    QCOMPARE(f.map->mappedViewportOnScene(), f.view.mapToScene(f.view.viewport()->rect()).boundingRect());
    // At this zoom the view shows about 300 x 150 units from the top-left corner: (20, 20) is
    // within them, (1800, 400) is not.
    const QPoint inside = f.map->mapFromScene(QPointF(20, 20));
    const QPoint outside = f.map->mapFromScene(QPointF(1800, 400));

    QImage image = f.map->viewport()->grab().toImage();
    QCOMPARE(image.pixelColor(inside), QColor(Qt::white));
    const QColor dimmed = image.pixelColor(outside);
    // Only a clear darkening of the white background is asked for, not an exact colour.
    QVERIFY2(dimmed.lightness() < 150, qPrintable(dimmed.name()));

    // Scrolling the source view moves the dimmed area.
    f.view.centerOn(2000, 500);
    image = f.map->viewport()->grab().toImage();
    QVERIFY(image.pixelColor(inside).lightness() < 150);
    QCOMPARE(image.pixelColor(outside), QColor(Qt::white));

    f.map->setDimColor(Qt::transparent);
    QCOMPARE(f.map->dimColor(), QColor(Qt::transparent));
    image = f.map->viewport()->grab().toImage();
    // This point is still outside the visible part, so white here shows that a transparent colour
    // turns dimming off.
    QCOMPARE(image.pixelColor(inside), QColor(Qt::white));
}

void tst_MiniMap::leavesGripPointsOut()
{
    Fixture f;
    // Keeps the sampled colours unmixed wherever the source view happens to be.
    f.map->setDimColor(Qt::transparent);
    // The three shapes lie side by side without overlapping, and their items stay at position (0,
    // 0), so rect().center() is also a scene point.
    auto box = f.scene.addRect(100, 100, 600, 300, QPen(Qt::NoPen), QBrush(Qt::blue));
    auto grip = new FakeGripPoint(1000, 100, 600, 300);
    grip->setBrush(Qt::red);
    grip->setPen(Qt::NoPen);
    f.scene.addItem(grip);
    auto hidden = f.scene.addRect(1700, 100, 200, 300, QPen(Qt::NoPen), QBrush(Qt::green));
    hidden->hide();

    const QImage image = f.map->viewport()->grab().toImage();
    QCOMPARE(image.pixelColor(f.map->mapFromScene(box->rect().center())), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(f.map->mapFromScene(grip->rect().center())), QColor(Qt::white));
    QCOMPARE(image.pixelColor(f.map->mapFromScene(hidden->rect().center())), QColor(Qt::white));

    // The source view itself draws the grip point.
    const QImage source = f.view.viewport()->grab().toImage();
    QCOMPARE(source.pixelColor(f.view.mapFromScene(grip->rect().center())), QColor(Qt::red));
}

// The application object is created before the test object, whose member sets up the temporary
// home, so the home is in place when init() first touches the settings.
QTEST_MAIN(tst_MiniMap)

#include "tst_minimap.moc"
