/*
 * Tests a graphics view and its scene by sending synthetic wheel, key, mouse, drag and context
 * menu events to them and checking the resulting state, signals and painted lines. TestView opens
 * up protected parts of the view and lets a test steer its overrides, while RecordingBox logs the
 * mouse events that reach an item. Tests that depend on viewport geometry show the view first and
 * then map scene points to viewport pixels. Grid settings live outside the views, so they are
 * cleared before each test and written before the view that is to use them does its work. The
 * gesture tests also read a shared GestureState instance, which has to be idle again once a
 * gesture is over.
 */
#include "childprocess.h"
#include "mouseevents.h"
#include "entitycore/settingsmanager.h"
#include "recordingpaintdevice.h"
#include "scene/dropdata.h"
#include "scene/gesturestate.h"
#include "scene/graphicsscenebase.h"
#include "scene/graphicsviewbase.h"
#include "testsettings.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using shared::DropData;
using shared::SettingsManager;
using shared::ui::GraphicsSceneBase;
using shared::ui::GraphicsViewBase;
using testsupport::sendMouseMove;
using testsupport::setSetting;

namespace {

// The two public members stand in for what a real subclass would decide. Both overrides read them
// at call time, so a test can change them on a live view and see the effect on the next call.
class TestView : public GraphicsViewBase
{
public:
    using GraphicsViewBase::GraphicsViewBase;

    bool snapping = true;
    // Pairs of scene point and label, which the view appends to its mouse position text in list
    // order.
    QList<std::pair<QPointF, QString>> extraCoordinates;

    // The arguments are ignored, so the same extra coordinates come back wherever the mouse is.
    QList<std::pair<QPointF, QString>> mouseMoveCoordinates(
            QGraphicsScene *, const QPoint &, const QPointF &) const override
    {
        return extraCoordinates;
    }
    bool gridSnapSupported() const override { return snapping; }
    // drawBackground is protected in QGraphicsView. Calling it directly lets a test choose the
    // exposed rectangle itself instead of depending on what a real repaint would expose.
    void paintBackground(QPainter *painter, const QRectF &rect) { drawBackground(painter, rect); }
    // Qt delivers no drop where the enter was refused, so a test hands one over directly.
    void deliverDrop(QDropEvent *event) { dropEvent(event); }
};

// Sends one wheel event with Ctrl held to the viewport, whose coordinates pos uses. The delta goes
// in as the vertical angle delta and the pixel delta stays empty, so the view has only the angle
// to go by.
void ctrlWheel(QWidget *viewport, const QPointF &pos, int delta)
{
    QWheelEvent wheel(pos, viewport->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// Enters, then drops, as a drag does: Qt delivers a drop only to the widget that took the enter.
// Returns whether the drop was accepted.
bool drop(QWidget *viewport, const QPoint &pos, QMimeData *data)
{
    QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    // Both events start out refused, so an accepted state afterwards can only come from a handler.
    // A false result does not tell whether the enter or the drop was refused, as the drop is sent
    // in either case.
    enter.setAccepted(false);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent event(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

// A movable box that records the mouse events it gets, by button, as "press L", "move",
// "release L", "double L".
class RecordingBox : public QGraphicsRectItem
{
public:
    explicit RecordingBox(const QRectF &rect)
        : QGraphicsRectItem(rect)
    {
        // QGraphicsItem's press handler ignores the press of an item that is neither movable nor
        // selectable, and the item then loses the mouse grab. Being movable lets the box receive
        // the moves and the release, and lets a test read the drag distance from its position.
        setFlag(QGraphicsItem::ItemIsMovable);
    }

    QStringList events;
    // Optional, and run at the end of the double click handler. It may block, for example in a
    // menu's event loop, and the double click then stays in handling until it returns.
    std::function<void()> onDoubleClick;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        events << QStringLiteral("press ") + name(event->button());
        QGraphicsRectItem::mousePressEvent(event);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        // Moves in a row are logged once, so an expected list does not depend on how many move
        // events a drag was split into. The empty check has to come first, as last() may not be
        // called on an empty list.
        if (events.isEmpty() || events.last() != QLatin1String("move")) {
            events << QStringLiteral("move");
        }
        QGraphicsRectItem::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        events << QStringLiteral("release ") + name(event->button());
        QGraphicsRectItem::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override
    {
        events << QStringLiteral("double ") + name(event->button());
        // The base implementation calls mousePressEvent, which is virtual, so a double click logs
        // "double L" followed by "press L". The callback runs after that, when the box has already
        // taken the press.
        QGraphicsRectItem::mouseDoubleClickEvent(event);
        if (onDoubleClick) {
            onDoubleClick();
        }
    }

private:
    // Any button other than left and right is logged as "M", so the log cannot tell the middle
    // button from the extra ones.
    static QString name(Qt::MouseButton button)
    {
        return button == Qt::LeftButton     ? QStringLiteral("L")
                : button == Qt::RightButton ? QStringLiteral("R")
                                            : QStringLiteral("M");
    }
};

// A press or release as the window system sends it, with the buttons held after it.
void sendButton(QWidget *viewport, QEvent::Type type, Qt::MouseButton button, const QPoint &pos, Qt::MouseButtons held)
{
    // The held argument follows Qt's rule for buttons(): a press includes its own button and a
    // release leaves it out. Releasing left while right is down therefore passes only the right
    // button.
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
    // A mouse event sent straight to a widget brings no context menu event with it, so the helper
    // adds one after a right press. Without it the tests could not tell whether a menu request was
    // held back.
    if (type == QEvent::MouseButtonPress && button == Qt::RightButton) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos), Qt::NoModifier);
        QApplication::sendEvent(viewport, &menu);
    }
}

// A 400x300 scene with one recording box at (50, 50), 100x60; the scene owns the box.
RecordingBox *addRecordingBox(QGraphicsScene &scene)
{
    // A fixed scene rectangle does not grow when the box is dragged, so the view has no reason to
    // scroll and mapped positions stay valid through a gesture.
    scene.setSceneRect(0, 0, 400, 300);
    // The rectangle starts at the item's own origin, so pos() is also the box's top left corner in
    // the scene. It covers x 50 to 150 and y 50 to 110, which is why the tests press at (80, 70).
    auto *box = new RecordingBox(QRectF(0, 0, 100, 60));
    box->setPos(50, 50);
    scene.addItem(box);
    return box;
}

} // namespace

// Qt Test calls the private slots itself: initTestCase once at the start, then init before each
// test function and each data row. A slot ending in _data fills the table for the test of the same
// name.
class tst_GraphicsViewBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void zoomIsBounded();
    void zoomRangeSetters();
    void ctrlWheelZoomsAroundTheCursor_data();
    void ctrlWheelZoomsAroundTheCursor();
    void wheelWithoutCtrlKeepsTheZoom();
    void ctrlPlusAndMinus();
    void editKeysBecomeSignals();
    void cutAndPasteWaitForAGesturesEnd();
    void snapping_data();
    void snapping();
    void snappingNeedsSupport();
    void gridLines_data();
    void gridLines();
    void middleButtonPans();
    void coordinateText();
    void drops();
    void nonInteractiveView();
    void sceneTracksMouseButtons();
    void otherButtonsDuringAGesture_data();
    void otherButtonsDuringAGesture();
    void doubleClickOpeningAPopupEndsItsGesture();

private:
    void showView(TestView &view);
    // The folder is removed when the test object is destroyed, so it outlasts all the tests that
    // use it.
    QTemporaryDir m_home;
};

void tst_GraphicsViewBase::initTestCase()
{
    // The folder has to be set before init writes the first setting, and Qt Test runs this slot
    // ahead of init. A failure here stops the whole run, so no test goes on without the temporary
    // folder.
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
}

// An invalid QVariant leaves a setting absent, which makes the view use its defaults: snapping on
// and a grid of 10. Since this runs before each data row too, a row that turns snapping off cannot
// affect the next one.
void tst_GraphicsViewBase::init()
{
    setSetting(SettingsManager::Common::SnapToGrid, QVariant());
    setSetting(SettingsManager::Common::ViewGridSize, QVariant());
}

void tst_GraphicsViewBase::showView(TestView &view)
{
    view.resize(400, 300);
    view.show();
    // Mapping between viewport and scene depends on the final viewport size and the scroll bar
    // ranges, so the tests wait until the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

void tst_GraphicsViewBase::zoomIsBounded()
{
    GraphicsViewBase view;
    QSignalSpy zoomed(&view, &GraphicsViewBase::zoomChanged);
    QCOMPARE(view.zoom(), 100.0);

    // A value beyond the limit is clamped, not rejected: 1000 becomes 400, and the signal carries
    // the clamped 400. The transform scale is the zoom divided by 100, hence 4.0.
    view.setZoom(1000);
    QCOMPARE(view.zoom(), 400.0);
    QCOMPARE(zoomed.count(), 1);
    QCOMPARE(zoomed.first().first().toDouble(), 400.0);
    QCOMPARE(view.transform().m11(), 4.0);

    // The clamped result equals the current zoom, so nothing changes and no second signal may be
    // sent.
    view.setZoom(1000);
    QCOMPARE(zoomed.count(), 1);

    // Goes through the Qt property to check that it is bound to the same clamping setter. The
    // lower limit of 5 percent gives a scale of 0.05.
    view.setProperty("zoom", 1.0);
    QCOMPARE(view.zoom(), 5.0);
    QCOMPARE(view.transform().m22(), 0.05);
    QCOMPARE(zoomed.count(), 2);
}

void tst_GraphicsViewBase::zoomRangeSetters()
{
    GraphicsViewBase view;
    QSignalSpy minChanged(&view, &GraphicsViewBase::minZoomPercentChanged);
    QSignalSpy maxChanged(&view, &GraphicsViewBase::maxZoomPercentChanged);
    QSignalSpy stepChanged(&view, &GraphicsViewBase::zoomStepPercentChanged);
    QSignalSpy zoomed(&view, &GraphicsViewBase::zoomChanged);

    view.setMinZoomPercent(150);
    view.setMaxZoomPercent(300);
    view.setZoomStepPercent(10);
    QCOMPARE(minChanged.takeFirst().first().toDouble(), 150.0);
    QCOMPARE(maxChanged.takeFirst().first().toDouble(), 300.0);
    QCOMPARE(stepChanged.takeFirst().first().toDouble(), 10.0);
    QCOMPARE(view.property("minZoomPercent").toDouble(), 150.0);
    QCOMPARE(view.property("maxZoomPercent").toDouble(), 300.0);
    QCOMPARE(view.property("zoomStepPercent").toDouble(), 10.0);
    // The zoom comes into the new range only at the next setZoom.
    QCOMPARE(view.zoom(), 100.0);
    QCOMPARE(zoomed.count(), 0);
    // Asking for the value the view already has must still apply the new range, so 100 is raised
    // to the minimum of 150. An early return that compared the unclamped value would leave the
    // zoom at 100.
    view.setZoom(100);
    QCOMPARE(view.zoom(), 150.0);
}

void tst_GraphicsViewBase::ctrlWheelZoomsAroundTheCursor_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("zoom");

    // Only the sign of the delta counts: a positive one adds a single step of 25, and zero or a
    // negative one takes a single step away. So 1 zooms as far as 120, and -480 goes down to 75,
    // not four steps.
    QTest::newRow("up zooms in") << 120 << 125.0;
    QTest::newRow("small delta, one step") << 1 << 125.0;
    QTest::newRow("zero zooms out") << 0 << 75.0;
    QTest::newRow("down zooms out") << -480 << 75.0;
}

void tst_GraphicsViewBase::ctrlWheelZoomsAroundTheCursor()
{
    QFETCH(int, delta);
    QFETCH(double, zoom);

    // The scene is far larger than the view, so the scroll bars have room to move. In a scene that
    // fits the view, the point under the cursor could not be held in place by scrolling.
    QGraphicsScene scene(-2000, -2000, 4000, 4000);
    TestView view(&scene);
    showView(view);
    const QPoint cursor(300, 80);
    const QPointF before = view.mapToScene(cursor);

    ctrlWheel(view.viewport(), cursor, delta);
    QCOMPARE(view.zoom(), zoom);
    const QPointF after = view.mapToScene(cursor);
    // Scroll bars move in whole pixels, so the point cannot be held exactly. At 75 percent one
    // pixel is about 1.33 scene units, which the tolerance of 1.5 just covers.
    QVERIFY2(QLineF(before, after).length() <= 1.5,
            qPrintable(QStringLiteral("(%1, %2) -> (%3, %4)")
                            .arg(before.x())
                            .arg(before.y())
                            .arg(after.x())
                            .arg(after.y())));
}

void tst_GraphicsViewBase::wheelWithoutCtrlKeepsTheZoom()
{
    QGraphicsScene scene(-2000, -2000, 4000, 4000);
    TestView view(&scene);
    showView(view);
    // The same event that ctrlWheel sends, but without the modifier. The view may scroll, so only
    // the zoom is checked.
    QWheelEvent wheel(QPointF(100, 100), view.viewport()->mapToGlobal(QPoint(100, 100)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    QCOMPARE(view.zoom(), 100.0);
}

void tst_GraphicsViewBase::ctrlPlusAndMinus()
{
    GraphicsViewBase view;
    QSignalSpy zoomed(&view, &GraphicsViewBase::zoomChanged);
    // A step from 390 would give 415, which is clamped to 400. That makes two signals, one for
    // setZoom and one for the key, and the next Ctrl+Plus at the limit adds none.
    view.setZoom(390);
    QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view.zoom(), 400.0);
    QCOMPARE(zoomed.count(), 2);

    QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(view.zoom(), 400.0);
    QCOMPARE(zoomed.count(), 2);

    // An added Shift must not stop the shortcut, and 400 less one step is 375. The plus key
    // without Ctrl then has to leave the zoom alone.
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(view.zoom(), 375.0);
    QTest::keyClick(&view, Qt::Key_Plus);
    QCOMPARE(view.zoom(), 375.0);
}

void tst_GraphicsViewBase::editKeysBecomeSignals()
{
    GraphicsViewBase view;
    QSignalSpy cut(&view, &GraphicsViewBase::cutItems);
    QSignalSpy copy(&view, &GraphicsViewBase::copyItems);
    QSignalSpy paste(&view, &GraphicsViewBase::pasteItems);

    QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    // V without Ctrl must not paste, so the paste count stays at one.
    QTest::keyClick(&view, Qt::Key_V);
    QCOMPARE(cut.count(), 1);
    QCOMPARE(copy.count(), 2);
    QCOMPARE(paste.count(), 1);
}

// A cut or paste during a drag would take away or add to what the drag is about to commit: the
// keys are dropped until the release, as held undo and redo drop theirs; copy changes nothing.
void tst_GraphicsViewBase::cutAndPasteWaitForAGesturesEnd()
{
    GraphicsSceneBase scene;
    RecordingBox *box = addRecordingBox(scene);
    TestView view(&scene);
    showView(view);
    QSignalSpy cut(&view, &GraphicsViewBase::cutItems);
    QSignalSpy copy(&view, &GraphicsViewBase::copyItems);
    QSignalSpy paste(&view, &GraphicsViewBase::pasteItems);
    QWidget *viewport = view.viewport();
    const QPoint start = view.mapFromScene(QPointF(80, 70));
    // The keys go in by their standard meaning, so the platform's own bindings are used. Each call
    // sends cut, copy and paste once, and the counts below rise by at most one per call.
    const auto editKeys = [&view]() {
        for (const QKeySequence::StandardKey key : { QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste }) {
            QTest::keySequence(&view, key);
        }
    };

    sendButton(viewport, QEvent::MouseButtonPress, Qt::LeftButton, start, Qt::LeftButton);
    sendMouseMove(viewport, start + QPoint(10, 0), Qt::LeftButton);
    // The keys are sent only once the gesture is known to be underway. Without this check the
    // counts of zero would not show that the gesture is what held the keys back.
    QVERIFY(shared::ui::GestureState::instance()->isUnderway());
    editKeys();
    QCOMPARE(cut.count(), 0);
    QCOMPARE(copy.count(), 1);
    QCOMPARE(paste.count(), 0);
    sendMouseMove(viewport, start + QPoint(20, 0), Qt::LeftButton);
    sendButton(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, start + QPoint(20, 0), Qt::NoButton);
    // The held back keys must not disturb the drag, so the box sees one whole gesture from press
    // to release.
    QCOMPARE(box->events, (QStringList { "press L", "move", "release L" }));
    QCOMPARE(cut.count(), 0);
    QCOMPARE(paste.count(), 0);

    // The keys work again right after the release. Cut and paste count one and not two, which
    // shows that the earlier presses were dropped and not queued.
    editKeys();
    QCOMPARE(cut.count(), 1);
    QCOMPARE(copy.count(), 2);
    QCOMPARE(paste.count(), 1);
}

void tst_GraphicsViewBase::snapping_data()
{
    QTest::addColumn<QVariant>("snapToGrid");
    QTest::addColumn<QVariant>("gridSize");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("expected");

    const QVariant absent;
    QTest::newRow("defaults") << absent << absent << QPointF(14, 15) << QPointF(10, 20);
    // Halves round away from zero: -15 is one and a half cells of 10 and goes to -20, where
    // rounding upwards would give -10.
    QTest::newRow("defaults, negative half away from zero") << absent << absent << QPointF(-15, 4.9) << QPointF(-20, 0);
    QTest::newRow("snapping on") << QVariant(true) << absent << QPointF(14, 15) << QPointF(10, 20);
    QTest::newRow("snapping on, as text") << QVariant("true") << absent << QPointF(14, 15) << QPointF(10, 20);
    QTest::newRow("snapping off") << QVariant(false) << absent << QPointF(14, 15) << QPointF(14, 15);
    QTest::newRow("snapping off, as text") << QVariant("false") << absent << QPointF(14, 15) << QPointF(14, 15);
    // Text that is no bool turns snapping off, unlike an absent setting, which leaves it on.
    // QVariant::toBool would make true of "sometimes", so the setting cannot simply be converted
    // that way.
    QTest::newRow("snapping not a bool") << QVariant("sometimes") << absent << QPointF(14, 15) << QPointF(14, 15);
    // 37.5 is one and a half cells of 25 and rounds up to 50, while 12 is just under half a cell
    // and goes to 0.
    QTest::newRow("grid 25") << absent << QVariant(25) << QPointF(37.5, 12) << QPointF(50, 0);
    QTest::newRow("grid 25 as text") << absent << QVariant("25") << QPointF(37.5, 12) << QPointF(50, 0);
    QTest::newRow("grid 0 counts as 10") << absent << QVariant(0) << QPointF(14, 15) << QPointF(10, 20);
    QTest::newRow("grid 0.5 counts as 10") << absent << QVariant(0.5) << QPointF(14, 15) << QPointF(10, 20);
    QTest::newRow("grid not a number counts as 10") << absent << QVariant("wide") << QPointF(14, 15) << QPointF(10, 20);
    QTest::newRow("grid negative counts as 10") << absent << QVariant(-25) << QPointF(14, 15) << QPointF(10, 20);
    // One is the smallest grid size in this table that is used as it stands. The sizes below it,
    // 0.5, 0 and -25, all fall back to 10.
    QTest::newRow("grid 1") << absent << QVariant(1) << QPointF(14.5, -0.5) << QPointF(15, -1);
}

void tst_GraphicsViewBase::snapping()
{
    QFETCH(QVariant, snapToGrid);
    QFETCH(QVariant, gridSize);
    QFETCH(QPointF, point);
    QFETCH(QPointF, expected);

    setSetting(SettingsManager::Common::SnapToGrid, snapToGrid);
    setSetting(SettingsManager::Common::ViewGridSize, gridSize);
    GraphicsViewBase view;
    QCOMPARE(view.snappedPoint(point), expected);
    // Both corners of an empty rectangle are the point itself, so it has to land where
    // snappedPoint puts the point and stay empty.
    QCOMPARE(view.snappedRect(QRectF(point, QSizeF(0, 0))), QRectF(expected, QSizeF(0, 0)));
}

void tst_GraphicsViewBase::snappingNeedsSupport()
{
    TestView view;
    // The corners are snapped, not the size: (3, 3) goes to (0, 0) and (17, 17) to (20, 20).
    // Snapping the size of 14 by itself would give 10.
    QCOMPARE(view.snappedRect(QRectF(3, 3, 14, 14)), QRectF(0, 0, 20, 20));
    view.snapping = false;
    QCOMPARE(view.snappedPoint(QPointF(14, 15)), QPointF(14, 15));
    // Even an explicit setting to snap does not override a view that reports no support.
    setSetting(SettingsManager::Common::SnapToGrid, true);
    QCOMPARE(view.snappedRect(QRectF(3, 3, 14, 14)), QRectF(3, 3, 14, 14));
}

void tst_GraphicsViewBase::gridLines_data()
{
    QTest::addColumn<QVariant>("gridSize");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRectF>("exposed");
    QTest::addColumn<double>("firstVertical");
    QTest::addColumn<double>("firstHorizontal");
    QTest::addColumn<double>("step");

    const QVariant absent;
    // Lines are two grid cells apart, so the default grid of 10 gives a step of 20. The first line
    // lies at or before the exposed edge: 35 goes back to 20, and -35 goes back to -40, not
    // towards zero.
    QTest::newRow("x 35") << absent << 100.0 << QRectF(35, 10, 100, 50) << 20.0 << 0.0 << 20.0;
    QTest::newRow("x -35") << absent << 100.0 << QRectF(-35, -10, 100, 50) << -40.0 << -20.0 << 20.0;
    // The fraction of the grid size is cut off before doubling, so 15.7 counts as 15 and the step
    // is 30.
    QTest::newRow("grid 15 steps 30") << QVariant(15.7) << 100.0 << QRectF(35, 10, 100, 50) << 30.0 << 0.0 << 30.0;
    // Lines are placed in screen pixels: at 200 percent the left edge 35 becomes 70, whose line is
    // 60, and the top 10 becomes 20, which is itself a line. The step stays 20 pixels.
    QTest::newRow("zoom 200 keeps the screen spacing")
            << absent << 200.0 << QRectF(35, 10, 100, 50) << 60.0 << 20.0 << 20.0;
    QTest::newRow("grid 0.5 counts as 10") << QVariant(0.5) << 100.0 << QRectF(35, 10, 100, 50) << 20.0 << 0.0 << 20.0;
}

void tst_GraphicsViewBase::gridLines()
{
    QFETCH(QVariant, gridSize);
    QFETCH(double, zoom);
    QFETCH(QRectF, exposed);
    QFETCH(double, firstVertical);
    QFETCH(double, firstHorizontal);
    QFETCH(double, step);

    setSetting(SettingsManager::Common::ViewGridSize, gridSize);
    TestView view;
    view.setZoom(zoom);
    testsupport::RecordingPaintDevice device;
    {
        // The inner block ends the painter before the recorded lines are read from the device.
        QPainter painter(&device);
        view.paintBackground(&painter, exposed);
    }

    // These are the expected far edges in screen pixels, one past the exposed area. In the first
    // row they are int(35 + 100 + 1) = 136 and int(10 + 50 + 1) = 61.
    const double factor = zoom / 100.0;
    const double right = int(exposed.left() * factor + exposed.width() * factor + 1);
    const double bottom = int(exposed.top() * factor + exposed.height() * factor + 1);
    QList<QLineF> vertical;
    QList<QLineF> horizontal;
    for (const QLineF &line : device.lines()) {
        (line.x1() == line.x2() ? vertical : horizontal).append(line);
    }
    QVERIFY(!vertical.isEmpty());
    QVERIFY(!horizontal.isEmpty());
    QCOMPARE(vertical.first().x1(), firstVertical);
    QCOMPARE(horizontal.first().y1(), firstHorizontal);
    for (int i = 1; i < vertical.size(); ++i) {
        QCOMPARE(vertical.at(i).x1() - vertical.at(i - 1).x1(), step);
    }
    // The last line must lie within the bound and one more step must pass it, so no line is
    // missing at the end. For a right edge of 136 and a step of 20 the last line is 120. A line
    // may fall on the right bound itself but not on the bottom one.
    QVERIFY(vertical.last().x1() <= right);
    QVERIFY(vertical.last().x1() + step > right);
    QVERIFY(horizontal.last().y1() < bottom);
    QVERIFY(horizontal.last().y1() + step >= bottom);
    // Vertical lines begin at the exposed top and not at the first horizontal line: with a top of
    // -10 they start at -10, although that horizontal line is at -20.
    QCOMPARE(vertical.first().y1(), double(int(exposed.top() * factor)));
    QCOMPARE(vertical.first().y2(), bottom);
}

void tst_GraphicsViewBase::middleButtonPans()
{
    QGraphicsScene scene(-2000, -2000, 4000, 4000);
    TestView view(&scene);
    showView(view);
    const QPoint probe(200, 150);
    const QPointF before = view.mapToScene(probe);

    QTest::mousePress(view.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    sendMouseMove(view.viewport(), QPointF(130, 120), Qt::MiddleButton);
    sendMouseMove(view.viewport(), QPointF(140, 130), Qt::MiddleButton);
    QTest::mouseRelease(view.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(140, 130));
    // The mouse went from (100, 100) to (140, 130) and the content follows it, so a fixed viewport
    // point now shows what was 40 to the left and 30 above. Pixels equal scene units here because
    // the zoom is 100.
    QCOMPARE(view.mapToScene(probe), before - QPointF(40, 30));

    // After the release, moves pan no more.
    sendMouseMove(view.viewport(), QPointF(180, 180), Qt::NoButton);
    QCOMPARE(view.mapToScene(probe), before - QPointF(40, 30));
}

void tst_GraphicsViewBase::coordinateText()
{
    QGraphicsScene scene(-2000, -2000, 4000, 4000);
    TestView view(&scene);
    showView(view);
    QSignalSpy moved(&view, &GraphicsViewBase::mouseMoved);

    // Fractional positions are rounded, not cut off: 44.6 becomes 45. The scene part of the text
    // is worked out from that rounded pixel.
    sendMouseMove(view.viewport(), QPointF(120.4, 44.6), Qt::NoButton);
    QCOMPARE(moved.count(), 1);
    const QPointF scenePoint = view.mapToScene(QPoint(120, 45));
    const QString expected =
            QStringLiteral("Screen: [120;45]; Scene: [%1;%2]; ")
                    .arg(QString::number(scenePoint.x(), 'g', 6), QString::number(scenePoint.y(), 'g', 6));
    QCOMPARE(moved.takeFirst().first().toString(), expected);

    // Extra coordinates follow the fixed part in the same format. Six significant digits in 'g'
    // form turn -1e7 into -1e+07 and leave 1.25 as it is.
    view.extraCoordinates = { { QPointF(0, 0), QStringLiteral("Origin") }, { QPointF(1.25, -1e7), "Far" } };
    sendMouseMove(view.viewport(), QPointF(120.4, 44.6), Qt::NoButton);
    QCOMPARE(moved.takeFirst().first().toString(), expected + QStringLiteral("Origin: [0;0]; Far: [1.25;-1e+07]; "));
}

void tst_GraphicsViewBase::drops()
{
    QGraphicsScene scene(-2000, -2000, 4000, 4000);
    TestView view(&scene);
    showView(view);
    QSignalSpy imported(&view, &GraphicsViewBase::importEntity);
    QSignalSpy instantiated(&view, &GraphicsViewBase::instantiateEntity);
    const QPoint pos(50, 60);
    const QPointF scenePos = view.mapToScene(pos);

    DropData importable;
    QCOMPARE(importable.type, DropData::Type::ImportableType);
    QVERIFY(importable.entityId.isNull());
    importable.entityId = shared::createId();
    // The payloads live on the stack and the events hold only a pointer to them, so each must stay
    // alive until drop returns. The signal has to carry the entity's id and the drop position in
    // scene coordinates.
    QVERIFY(drop(view.viewport(), pos, &importable));
    QCOMPARE(imported.count(), 1);
    QCOMPARE(imported.first().at(0).value<shared::Id>(), importable.entityId);
    QCOMPARE(imported.first().at(1).toPointF(), scenePos);

    DropData instantiatable;
    instantiatable.type = DropData::Type::InstantiatableType;
    instantiatable.entityId = shared::createId();
    QVERIFY(drop(view.viewport(), pos, &instantiatable));
    QCOMPARE(instantiated.count(), 1);
    QCOMPARE(instantiated.first().at(0).value<shared::Id>(), instantiatable.entityId);
    QCOMPARE(instantiated.first().at(1).toPointF(), scenePos);

    // A type of None is refused at the drop itself and must send neither signal.
    DropData none;
    none.type = DropData::Type::None;
    QVERIFY(!drop(view.viewport(), pos, &none));
    QMimeData text;
    // Text in the form of an id is still not a DropData, so it may not be read as an entity. Only
    // the signal counts are checked here, not whether the drop was accepted.
    text.setText(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    drop(view.viewport(), pos, &text);
    QCOMPARE(imported.count(), 1);
    QCOMPARE(instantiated.count(), 1);

    // Any payload may be dragged over an interactive view.
    QDragEnterEvent enter(pos, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(view.viewport(), &enter);
    QVERIFY(enter.isAccepted());
}

void tst_GraphicsViewBase::nonInteractiveView()
{
    QGraphicsScene scene(-2000, -2000, 4000, 4000);
    TestView view(&scene);
    showView(view);
    view.setInteractive(false);
    QVERIFY(view.isInteractive()); // QGraphicsView's own state stays

    QSignalSpy moved(&view, &GraphicsViewBase::mouseMoved);
    QSignalSpy cut(&view, &GraphicsViewBase::cutItems);
    QSignalSpy imported(&view, &GraphicsViewBase::importEntity);

    const QPoint probe(200, 150);
    const QPointF before = view.mapToScene(probe);
    QTest::mousePress(view.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    sendMouseMove(view.viewport(), QPointF(110, 105), Qt::MiddleButton);
    QTest::mouseRelease(view.viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(110, 105));
    // Panning and the mouse position signal go on working in a non-interactive view: the move of
    // (10, 5) shifts the content and is reported once.
    QCOMPARE(view.mapToScene(probe), before - QPointF(10, 5));
    QCOMPARE(moved.count(), 1);

    QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(cut.count(), 0);
    QCOMPARE(view.zoom(), 100.0);

    DropData importable;
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &importable, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(view.viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent dropped(QPoint(50, 50), Qt::CopyAction, &importable, Qt::LeftButton, Qt::NoModifier);
    dropped.setAccepted(false);
    // Handing the drop over directly checks that the drop handler refuses by itself and does not
    // rely on the refused enter.
    view.deliverDrop(&dropped);
    QVERIFY(!dropped.isAccepted());
    QCOMPARE(imported.count(), 0);

    // Ctrl+wheel still zooms: only keys, presses and drops are held back.
    ctrlWheel(view.viewport(), QPointF(100, 100), 120);
    QCOMPARE(view.zoom(), 125.0);
}

void tst_GraphicsViewBase::sceneTracksMouseButtons()
{
    GraphicsSceneBase scene;
    scene.setSceneRect(0, 0, 400, 300);
    TestView view(&scene);
    showView(view);
    QSignalSpy changed(&scene, &GraphicsSceneBase::mousePressedChanged);
    QCOMPARE(scene.property("mousePressed").toBool(), false);

    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(scene.mousePressed(), true);
    // A second button while the first is held is no new change, so the count stays at one. The
    // release of the left button then resets the state although the right one was never released.
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(changed.count(), 1);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(scene.mousePressed(), false);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).first().toBool(), true);
    QCOMPARE(changed.at(1).first().toBool(), false);

    // Setting the value it already has must not send the signal again.
    scene.setMousePressed(false);
    QCOMPARE(changed.count(), 2);
}

void tst_GraphicsViewBase::otherButtonsDuringAGesture_data()
{
    QTest::addColumn<int>("other");
    QTest::addColumn<bool>("releasedFirst"); // the other button before the left one

    // Each button is tried in both release orders, because the gesture must end with the left
    // button whether the other one goes up before it or after it.
    QTest::newRow("right clicked") << int(Qt::RightButton) << true;
    QTest::newRow("right held past the release") << int(Qt::RightButton) << false;
    QTest::newRow("middle clicked") << int(Qt::MiddleButton) << true;
    QTest::newRow("middle held past the release") << int(Qt::MiddleButton) << false;
}

// Only the release of the button that began a gesture ends it: another button's press, release
// and context menu reach neither the item nor the scene's gesture, and the view does not pan.
void tst_GraphicsViewBase::otherButtonsDuringAGesture()
{
    QFETCH(int, other);
    QFETCH(bool, releasedFirst);
    const auto button = Qt::MouseButton(other);

    GraphicsSceneBase scene;
    RecordingBox *box = addRecordingBox(scene);
    TestView view(&scene);
    // Under this policy a widget answers a context menu event with customContextMenuRequested, so
    // the spy counts the menu requests that got through.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy menus(&view, &QWidget::customContextMenuRequested);
    showView(view);
    // The viewport transform includes the scroll position, so comparing it at the end shows that a
    // middle button pressed during the drag did not pan the view.
    const QTransform panned = view.viewportTransform();
    QWidget *viewport = view.viewport();
    const QPoint start = view.mapFromScene(QPointF(80, 70));

    sendButton(viewport, QEvent::MouseButtonPress, Qt::LeftButton, start, Qt::LeftButton);
    sendMouseMove(viewport, start + QPoint(10, 0), Qt::LeftButton);
    sendButton(viewport, QEvent::MouseButtonPress, button, start + QPoint(10, 0), Qt::LeftButton | button);
    sendMouseMove(viewport, start + QPoint(20, 0), Qt::LeftButton | button);
    // A menu asked for by keyboard comes with another reason than the one sendButton sends, and
    // goes to the view itself. It has to be held back during the gesture as well.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&view, &menuKey);
    if (releasedFirst) {
        sendButton(viewport, QEvent::MouseButtonRelease, button, start + QPoint(20, 0), Qt::LeftButton);
        QVERIFY(scene.mousePressed());
        QVERIFY(shared::ui::GestureState::instance()->isUnderway());
        sendMouseMove(viewport, start + QPoint(30, 0), Qt::LeftButton);
        sendButton(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, start + QPoint(30, 0), Qt::NoButton);
    } else {
        sendMouseMove(viewport, start + QPoint(30, 0), Qt::LeftButton | button);
        sendButton(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, start + QPoint(30, 0), button);
        QVERIFY(!scene.mousePressed());
        // The item let the mouse go, although the other button is still held.
        QCOMPARE(scene.mouseGrabberItem(), nullptr);
        // The box was let go at an offset of 30, so this move to 60 must not carry it. Its final x
        // is therefore 50 + 30 = 80 in both release orders.
        sendMouseMove(viewport, start + QPoint(60, 0), button);
        sendButton(viewport, QEvent::MouseButtonRelease, button, start + QPoint(60, 0), Qt::NoButton);
    }
    QCOMPARE(box->events, (QStringList { "press L", "move", "release L" }));
    QCOMPARE(box->pos(), QPointF(80, 50));
    QVERIFY(!scene.mousePressed());
    QVERIFY(!shared::ui::GestureState::instance()->isUnderway());
    QCOMPARE(menus.count(), 0);
    QCOMPARE(view.viewportTransform(), panned);

    // Between gestures the other button is a gesture of its own again, and asks for its menu.
    sendButton(viewport, QEvent::MouseButtonPress, button, start, button);
    sendButton(viewport, QEvent::MouseButtonRelease, button, start, Qt::NoButton);
    QVERIFY(!scene.mousePressed());
    // Only a right press sends a menu event, so one request is expected for the right button and
    // none for the middle one.
    QCOMPARE(menus.count(), button == Qt::RightButton ? 1 : 0);
}

// A double click whose handler opens a popup menu (as one asking what to do with the item): the
// popup takes the mouse, so the gesture the double click began ends once the handler returns,
// as a release would end it.
void tst_GraphicsViewBase::doubleClickOpeningAPopupEndsItsGesture()
{
    GraphicsSceneBase scene;
    RecordingBox *box = addRecordingBox(scene);
    TestView view(&scene);
    showView(view);
    QStringList inMenu;
    box->onDoubleClick = [&view, box, &inMenu]() {
        QMenu menu;
        menu.addAction(QStringLiteral("Properties"));
        // The zero timer fires inside the event loop that exec starts. It copies the log while the
        // menu is open and then closes the menu, without which exec would not return.
        QTimer::singleShot(0, &menu, [&menu, box, &inMenu]() {
            inMenu = box->events;
            menu.close();
        });
        menu.exec(view.viewport()->mapToGlobal(QPoint(10, 10)));
    };
    QWidget *viewport = view.viewport();
    const QPoint at = view.mapFromScene(QPointF(80, 70));

    // As the window system delivers a double click.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    // The first click gives "press L" and "release L", and the double click gives "double L" and
    // the "press L" that comes from the base handler. No button has been released since, so the
    // last "release L" comes from the view ending the gesture.
    QCOMPARE(box->events, (QStringList { "press L", "release L", "double L", "press L", "release L" }));
    // Not within the double click's handling, which the item does not expect to be re-entered.
    QCOMPARE(inMenu, (QStringList { "press L", "release L", "double L", "press L" }));
    QVERIFY(!scene.mousePressed());
    QVERIFY(!shared::ui::GestureState::instance()->isUnderway());
    QCOMPARE(scene.mouseGrabberItem(), nullptr);

    // The release that follows, and a drag after it, find no gesture to end or item to carry.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    sendMouseMove(viewport, at + QPoint(40, 0), Qt::LeftButton);
    QCOMPARE(box->pos(), QPointF(50, 50));
    QCOMPARE(box->events.size(), 5);
}

// Supplies a main function with the QApplication that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_GraphicsViewBase)

#include "tst_graphicsviewbase.moc"
