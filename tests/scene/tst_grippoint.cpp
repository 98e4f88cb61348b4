/*
 * Drives resize and move grips through real mouse events and checks what GripPointsHandler
 * reports, where its grips sit, and how they fade in and out. Most mouse tests build a GripScene,
 * press at a scene position mapped to viewport pixels, and read the handler's start, progress and
 * finish signals with QSignalSpy. Scene positions in those signals depend on the view's grid
 * snapping, and the helper lines on a setting that init() clears before each run. The look of the
 * grips is static and shared by the whole process, so a test that changes it has to restore it.
 */
#include "childprocess.h"
#include "mouseevents.h"
#include "entitycore/settingsmanager.h"
#include "scene/drawrectinfo.h"
#include "scene/graphicsviewbase.h"
#include "scene/grippoint.h"
#include "scene/grippointshandler.h"
#include "testsettings.h"
#include "timerbarrier.h"

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using shared::SettingsManager;
using shared::ui::DrawRectInfo;
using shared::ui::GripPoint;
using shared::ui::GripPointsHandler;
using testsupport::moveWithLeftButton;
using testsupport::setSetting;

Q_DECLARE_METATYPE(GripPoint::Location)

namespace {

// Center and Absolute are left out: these eight are the grips that resize, while the other two
// move the item, as newGrip checks.
const QSet<GripPoint::Location> kSidesAndCorners { GripPoint::Top, GripPoint::Left, GripPoint::Bottom, GripPoint::Right,
    GripPoint::TopLeft, GripPoint::BottomLeft, GripPoint::TopRight, GripPoint::BottomRight };

// Looks at direct children only, which is enough because the helper lines are created as children
// of the grip being pressed.
int helperLineCount(const QGraphicsItem *item)
{
    int count = 0;
    const QList<QGraphicsItem *> children = item->childItems();
    for (const QGraphicsItem *child : children) {
        count += child->type() == QGraphicsLineItem::Type ? 1 : 0;
    }
    return count;
}

// A box with a handler in a scene shown by a view that snaps to the default grid of 10.
struct GripScene {
    // The handler starts out hidden, so a test has to call show() or showAnimated() before its
    // grips can take a press.
    GripScene()
        : view(&scene)
    {
        // A fixed scene rectangle keeps the view's mapping steady. Left unset, it would grow with
        // the items, and helper lines reaching to 9999 would change what the view shows in the
        // middle of a drag.
        scene.setSceneRect(-100, -100, 600, 400);
        target = scene.addRect(QRectF(10, 20, 100, 50));
        handler = new GripPointsHandler(target);
        view.resize(500, 400);
        view.show();
    }

    // The result is rounded to whole pixels, so mapping it back may not give the exact scene
    // position; dragReportsThroughTheHandler maps the pixel back for that reason.
    QPoint viewportPos(const QPointF &scenePos) const { return view.mapFromScene(scenePos); }

    // Has to be declared before the view, which takes its address during construction and is
    // destroyed first. The scene owns the target, and through it the handler, so nothing here is
    // deleted by hand.
    QGraphicsScene scene;
    shared::ui::GraphicsViewBase view;
    QGraphicsRectItem *target = nullptr;
    GripPointsHandler *handler = nullptr; // child item of target
};

} // namespace

class tst_GripPoint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void drawRectInfo();
    void newGrip();
    void usedFlag();
    void gripWithoutHandler();
    void otherButtonsAreNotTaken();
    void dragReportsThroughTheHandler();
    void noMoveAfterTheRelease();
    void helperLines_data();
    void helperLines();
    void newHandler();
    void sidesAndCorners();
    void createAtIndex();
    void absoluteGripsStay();
    void removeGripPoint();
    void fadeIn();
    void hideOfANeverShownHandler();
    void hideThenShowBeforeTheFadeOutEnds();
    void fadingOutGripsLetPressesThrough();
    void sideSizeForLaterGrips();

private:
    QTemporaryDir m_home;
};

void tst_GripPoint::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
}

// Qt Test calls this before each test function and each data row, so a value stored by one
// helperLines row cannot reach the next run.
void tst_GripPoint::init()
{
    setSetting(SettingsManager::Common::ShowHelpLines, QVariant());
}

void tst_GripPoint::drawRectInfo()
{
    const DrawRectInfo look;
    QCOMPARE(look, DrawRectInfo(QSizeF(12, 12), 0.5, Qt::red, QColor::fromRgbF(0, 0, 0.5, 0.75)));
    QCOMPARE(look.border().color(), QColor(Qt::red));
    QCOMPARE(look.border().widthF(), 0.5);
    QCOMPARE(look.body().style(), Qt::SolidPattern);
    QCOMPARE(look.body().color(), QColor::fromRgbF(0, 0, 0.5, 0.75));

    DrawRectInfo changed = look;
    changed.setBorderColor(Qt::red);
    // The fuzzy rule is relative, to about 1 part in 10^12: a difference of 1e-14 on 0.5, or of
    // 1e-13 on 12, counts as no change, and the setter leaves the stored value alone.
    changed.setBorderWidth(0.5 + 1e-14); // equal under the fuzzy rule: keeps the old value
    changed.setRectSize(QSizeF(12 + 1e-13, 12));
    QCOMPARE(changed.borderWidth(), 0.5);
    QCOMPARE(changed.rectSize(), QSizeF(12, 12));
    QCOMPARE(changed, look);

    changed.setBorderColor(Qt::green);
    changed.setBorderWidth(2);
    changed.setBodyColor(Qt::yellow);
    QCOMPARE(changed.border().color(), QColor(Qt::green));
    QCOMPARE(changed.border().widthF(), 2.0);
    QCOMPARE(changed.body().color(), QColor(Qt::yellow));
    QVERIFY(changed != look);

    // Next to zero a size compares by an absolute margin.
    DrawRectInfo tiny(QSizeF(0, 1), 0, Qt::red, Qt::blue);
    tiny.setRectSize(QSizeF(1e-13, 1));
    QCOMPARE(tiny.rectSize().width(), 0.0);
    // 2e-12 is beyond the margin and gets stored, while 1e-13 above was still taken as equal to 0.
    // A purely relative rule would treat any nonzero value as different from 0.
    tiny.setRectSize(QSizeF(2e-12, 1));
    QCOMPARE(tiny.rectSize().width(), 2e-12);
}

void tst_GripPoint::newGrip()
{
    GripPointsHandler handler;
    GripPoint *grip = handler.createGripPoint(GripPoint::Center);
    QCOMPARE(grip->parentItem(), &handler);
    // 65791 is QGraphicsItem::UserType (65536) plus 255. Code that filters items by type depends
    // on this number staying the same.
    QCOMPARE(grip->type(), 65791);
    QCOMPARE(grip->boundingRect(), QRectF(-6, -6, 12, 12));
    // The shape includes the border, half of whose width lies outside the rectangle: 6 + 0.5 / 2 =
    // 6.25 on each side.
    QCOMPARE(grip->shape().boundingRect(), QRectF(-6.25, -6.25, 12.5, 12.5));
    // The comparison is exact, so it also shows that the grip is not movable: Qt must not drag it
    // by itself. Ignoring transformations keeps its size in pixels constant when the view zooms.
    QCOMPARE(grip->flags(), QGraphicsItem::GraphicsItemFlags(QGraphicsItem::ItemIgnoresTransformations));
    QVERIFY(grip->acceptHoverEvents());
    QVERIFY(grip->isUsed());
    QVERIFY(grip->isVisibleTo(&handler)); // shown as soon as its hidden handler is
    QCOMPARE(GripPoint::sideSize(), QSizeF(12, 12));

    const QList<std::pair<GripPoint::Location, bool>> movers { { GripPoint::Top, false }, { GripPoint::Left, false },
        { GripPoint::Bottom, false }, { GripPoint::Right, false }, { GripPoint::Center, true },
        { GripPoint::TopLeft, false }, { GripPoint::BottomLeft, false }, { GripPoint::TopRight, false },
        { GripPoint::BottomRight, false }, { GripPoint::Absolute, true } };
    // Center and Absolute drag the whole item and have grip type 0; the sides and corners resize
    // it and have type 1.
    for (const auto &entry : movers) {
        const GripPoint point(entry.first, nullptr);
        QCOMPARE(point.isMover(), entry.second);
        QCOMPARE(point.gripType(), entry.second ? 0 : 1);
    }
}

// The flag works in one direction on visibility: clearing it hides the grip, but setting it again
// does not show it.
void tst_GripPoint::usedFlag()
{
    GripPoint grip(GripPoint::Top, nullptr);
    grip.setIsUsed(false);
    QVERIFY(!grip.isUsed());
    QVERIFY(!grip.isVisible());
    grip.setIsUsed(true);
    QVERIFY(grip.isUsed());
    QVERIFY(!grip.isVisible());
}

// A grip without a handler has nobody to report to, yet it must survive the whole press, move and
// release sequence without moving or drawing helper lines.
void tst_GripPoint::gripWithoutHandler()
{
    GripScene setup;
    auto *grip = new GripPoint(GripPoint::Center, nullptr);
    QCOMPARE(grip->parentItem(), nullptr);
    // The scene takes ownership of the grip here; until then it has no owner, as it was created
    // without a parent.
    setup.scene.addItem(grip);
    grip->setPos(200, 150);

    QTest::mousePress(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.viewportPos(grip->pos()));
    QCOMPARE(setup.scene.mouseGrabberItem(), grip);
    QCOMPARE(helperLineCount(grip), 0);
    moveWithLeftButton(setup.view.viewport(), setup.viewportPos(QPointF(220, 160)));
    QCOMPARE(grip->pos(), QPointF(200, 150));
    QTest::mouseRelease(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.viewportPos(QPointF(220, 160)));
    QCOMPARE(helperLineCount(grip), 0);
}

void tst_GripPoint::otherButtonsAreNotTaken()
{
    GripScene setup;
    setup.handler->setUsedPoints({ GripPoint::TopLeft });
    setup.handler->show();
    GripPoint *grip = setup.handler->gripPoint(GripPoint::TopLeft);
    QSignalSpy started(setup.handler, &GripPointsHandler::manualGeometryChangeStart);
    for (const Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton }) {
        QTest::mousePress(setup.view.viewport(), button, Qt::NoModifier, setup.viewportPos(grip->scenePos()));
        // The grip must refuse the press, not just stay silent: an accepted press would make it
        // the mouse grabber and keep the event from the items below.
        QCOMPARE(setup.scene.mouseGrabberItem(), nullptr);
        QTest::mouseRelease(setup.view.viewport(), button, Qt::NoModifier, setup.viewportPos(grip->scenePos()));
    }
    QCOMPARE(started.count(), 0);
    QCOMPARE(helperLineCount(grip), 0);
}

void tst_GripPoint::dragReportsThroughTheHandler()
{
    GripScene setup;
    GripPoint *grip = setup.handler->createGripPoint(GripPoint::Absolute);
    // 13 and 16 are deliberately off the grid of 10, so snapped and raw positions can be told
    // apart in the signals.
    setup.handler->setGripPointPos(grip, QPointF(13, 16));
    setup.handler->show();
    QSignalSpy started(setup.handler, &GripPointsHandler::manualGeometryChangeStart);
    QSignalSpy progressed(setup.handler, &GripPointsHandler::manualGeometryChangeProgress);
    QSignalSpy finished(setup.handler, &GripPointsHandler::manualGeometryChangeFinish);

    const QPoint pressAt = setup.viewportPos(QPointF(13, 16));
    // Taken from the rounded pixel rather than from (13, 16), because this is the position that
    // the event really carries.
    const QPointF pressScene = setup.view.mapToScene(pressAt);
    QTest::mousePress(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, pressAt);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().at(0).value<GripPoint *>(), grip);
    // The start is reported snapped: 13 goes down to 10 and 16 up to 20.
    QCOMPARE(started.first().at(1).toPointF(), QPointF(10, 20));

    moveWithLeftButton(setup.view.viewport(), setup.viewportPos(QPointF(37, 44)));
    QCOMPARE(progressed.count(), 1);
    // Progress carries the snapped start as argument 1 and the snapped current position as
    // argument 2: (37, 44) becomes (40, 40).
    QCOMPARE(progressed.first().at(1).toPointF(), QPointF(10, 20));
    QCOMPARE(progressed.first().at(2).toPointF(), QPointF(40, 40));
    QCOMPARE(grip->scenePos(), QPointF(13, 16)); // the grip itself never moves

    QTest::mouseRelease(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.viewportPos(QPointF(37, 44)));
    QCOMPARE(finished.count(), 1);
    // Unlike start and progress, finish gives the raw press position as argument 1, while argument
    // 2 is still snapped. A receiver that computes an offset from both must allow for the
    // difference.
    QCOMPARE(finished.first().at(1).toPointF(), pressScene); // not snapped
    QCOMPARE(finished.first().at(2).toPointF(), QPointF(40, 40));
}

void tst_GripPoint::noMoveAfterTheRelease()
{
    GripScene setup;
    GripPoint *grip = setup.handler->createGripPoint(GripPoint::Absolute);
    setup.handler->setGripPointPos(grip, QPointF(13, 16));
    setup.handler->show();
    QSignalSpy progressed(setup.handler, &GripPointsHandler::manualGeometryChangeProgress);
    // A view that scrolls while the release is handled replays the last move to the grip that
    // still holds the mouse.
    connect(setup.handler, &GripPointsHandler::manualGeometryChangeFinish, this,
            [&setup]() { moveWithLeftButton(setup.view.viewport(), setup.viewportPos(QPointF(57, 64))); });

    QTest::mousePress(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.viewportPos(QPointF(13, 16)));
    moveWithLeftButton(setup.view.viewport(), setup.viewportPos(QPointF(37, 44)));
    QTest::mouseRelease(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.viewportPos(QPointF(37, 44)));
    // A count of 2 would mean that the move sent from inside the finish signal was still treated
    // as part of the drag.
    QCOMPARE(progressed.count(), 1);

    // The next press takes moves again.
    QTest::mousePress(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.viewportPos(QPointF(13, 16)));
    moveWithLeftButton(setup.view.viewport(), setup.viewportPos(QPointF(37, 44)));
    QCOMPARE(progressed.count(), 2);
}

void tst_GripPoint::helperLines_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<int>("lines");

    QTest::newRow("setting unset") << QVariant() << true << 2;
    QTest::newRow("setting true") << QVariant(true) << true << 2;
    QTest::newRow("setting false") << QVariant(false) << true << 0;
    // QVariant's own toBool() turns "often" into true, so the 0 here shows that a value that is no
    // real bool switches the lines off.
    QTest::newRow("setting not a bool") << QVariant("often") << true << 0;
    // The handler can veto the lines: with the setting unset they would appear, but without
    // support there are none.
    QTest::newRow("handler without help lines") << QVariant() << false << 0;
}

void tst_GripPoint::helperLines()
{
    QFETCH(QVariant, setting);
    QFETCH(bool, supported);
    QFETCH(int, lines);

    setSetting(SettingsManager::Common::ShowHelpLines, setting);
    GripScene setup;
    setup.handler->setSupportHelpLines(supported);
    QCOMPARE(setup.handler->helpLinesSupported(), supported);
    setup.handler->setUsedPoints({ GripPoint::BottomRight });
    setup.handler->show();
    GripPoint *grip = setup.handler->gripPoint(GripPoint::BottomRight);
    QSignalSpy started(setup.handler, &GripPointsHandler::manualGeometryChangeStart);

    const QPoint at = setup.viewportPos(grip->scenePos());
    QTest::mousePress(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // A second press without a release between them reports a second start but must not add a
    // second pair of lines; the count below stays at 2.
    QTest::mousePress(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(started.count(), 2);
    QCOMPARE(helperLineCount(grip), lines);
    if (lines) {
        const QList<QGraphicsItem *> children = grip->childItems();
        for (QGraphicsItem *child : children) {
            const QLineF line = static_cast<QGraphicsLineItem *>(child)->line();
            // The lines cross at the grip's own origin, one horizontal and one vertical. Their
            // order among the children is left open.
            QVERIFY(line == QLineF(-9999, 0, 9999, 0) || line == QLineF(0, -9999, 0, 9999));
        }
    }
    // The lines exist only while the button is held, so the release has to remove them again.
    QTest::mouseRelease(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(helperLineCount(grip), 0);
}

void tst_GripPoint::newHandler()
{
    QGraphicsRectItem target(QRectF(10, 20, 100, 50));
    // The target on the stack deletes the handler as its child, so the raw pointer needs no
    // delete.
    GripPointsHandler *handler = new GripPointsHandler(&target);
    QVERIFY(handler->gripPoints().isEmpty());
    QVERIFY(handler->usedPoints().isEmpty());
    QVERIFY(!handler->isVisible());
    QVERIFY(handler->helpLinesSupported());
    QCOMPARE(handler->targetBoundingRect(), target.boundingRect());
    // The handler paints nothing itself, hence the empty rectangle together with
    // ItemHasNoContents; only its grips are drawn.
    QCOMPARE(handler->boundingRect(), QRectF());
    QVERIFY(handler->flags().testFlag(QGraphicsItem::ItemHasNoContents));
    QVERIFY(handler->flags().testFlag(QGraphicsItem::ItemSendsGeometryChanges));
    // The minimum follows the grip size: side 12 gives 40 here, and side 20 gives 64 in
    // sideSizeForLaterGrips, which both fit 3 * side + 4.
    QCOMPARE(handler->minSize(), QSizeF(40, 40));

    // Without a target the handler falls back to an empty rectangle, and asking for a grip it does
    // not have yields null.
    const GripPointsHandler orphan;
    QCOMPARE(orphan.targetBoundingRect(), QRectF());
    QCOMPARE(orphan.gripPoint(GripPoint::Top), nullptr);
}

void tst_GripPoint::sidesAndCorners()
{
    QGraphicsRectItem target(QRectF(10, 20, 100, 50));
    GripPointsHandler *handler = new GripPointsHandler(&target);
    // With the default pen of width 1 the rectangle grows by 0.5 on each side, to (9.5, 19.5) with
    // size 101 by 51. The Top grip therefore belongs at (60, 19.5), not at (60, 20).
    const QRectF r = handler->targetBoundingRect(); // the pen widens the rectangle item

    handler->setUsedPoints(kSidesAndCorners);
    // Repeating the call must not create the grips again: the list still holds 8 below.
    handler->setUsedPoints(kSidesAndCorners);
    const QList<GripPoint *> grips = handler->gripPoints();
    QCOMPARE(grips.size(), 8);
    QCOMPARE(handler->usedPoints(), kSidesAndCorners);

    struct Expected {
        GripPoint::Location location;
        QPointF anchor;
        Qt::CursorShape cursor;
    };
    // The order matters, as entry i is compared with grip i. The used set has no order of its own,
    // so the handler has to create the grips in this fixed sequence.
    const QList<Expected> expected {
        { GripPoint::Top, QPointF(r.center().x(), r.top()), Qt::SizeVerCursor },
        { GripPoint::Left, QPointF(r.left(), r.center().y()), Qt::SizeHorCursor },
        { GripPoint::Bottom, QPointF(r.center().x(), r.bottom()), Qt::SizeVerCursor },
        { GripPoint::Right, QPointF(r.right(), r.center().y()), Qt::SizeHorCursor },
        { GripPoint::TopLeft, r.topLeft(), Qt::SizeFDiagCursor },
        { GripPoint::BottomLeft, r.bottomLeft(), Qt::SizeBDiagCursor },
        { GripPoint::TopRight, r.topRight(), Qt::SizeBDiagCursor },
        { GripPoint::BottomRight, r.bottomRight(), Qt::SizeFDiagCursor },
    };
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(grips.at(i)->location(), expected.at(i).location);
        QCOMPARE(grips.at(i)->pos(), expected.at(i).anchor);
        // Position and drawn square must agree: the square is centred on the anchor rather than
        // starting there.
        QCOMPARE(grips.at(i)->mapRectToParent(grips.at(i)->boundingRect()).center(), expected.at(i).anchor);
        QCOMPARE(grips.at(i)->cursor().shape(), expected.at(i).cursor);
        QCOMPARE(handler->gripPoint(expected.at(i).location), grips.at(i));
    }

    // A grip made later joins the used set.
    handler->createGripPoint(GripPoint::Center);
    // The used set is extended by creation as well, so it can hold locations that were never
    // passed to setUsedPoints.
    QVERIFY(handler->usedPoints().contains(GripPoint::Center));
    QCOMPARE(handler->gripPoints().size(), 9);
}

void tst_GripPoint::createAtIndex()
{
    GripPointsHandler handler;
    handler.createGripPoint(GripPoint::Top);
    handler.createGripPoint(GripPoint::Left);
    handler.createGripPoint(GripPoint::Right);

    // Index 0 inserts in front of the existing grips and -1 appends, so the three earlier ones end
    // up in the middle.
    GripPoint *first = handler.createGripPoint(GripPoint::Absolute, 0);
    GripPoint *last = handler.createGripPoint(GripPoint::Absolute, -1);
    QCOMPARE(handler.gripPoints().size(), 5);
    QCOMPARE(handler.gripPoints().first(), first);
    QCOMPARE(handler.gripPoints().last(), last);
    // Absolute may occur more than once; the lookup by location returns the first in list order,
    // so the later ones are reachable only by pointer or through gripPoints().
    QCOMPARE(handler.gripPoint(GripPoint::Absolute), first);
    QVERIFY(handler.usedPoints().contains(GripPoint::Absolute));
    QVERIFY(!handler.usedPoints().contains(GripPoint::Center));
}

void tst_GripPoint::absoluteGripsStay()
{
    QGraphicsScene scene;
    QGraphicsRectItem *target = scene.addRect(QRectF(0, 0, 100, 50));
    target->setPos(5, 5);
    auto *handler = new GripPointsHandler(target);
    GripPoint *absolute = handler->createGripPoint(GripPoint::Absolute);
    // The position is given in scene coordinates. The target stands at (5, 5), so the same numbers
    // read as the target's own coordinates would end up at (47, 22).
    handler->setGripPointPos(GripPoint::Absolute, QPointF(42, 17));
    QCOMPARE(absolute->scenePos(), QPointF(42, 17));
    GripPoint *center = handler->createGripPoint(GripPoint::Center);

    handler->updateLayout();
    target->setRect(0, 0, 300, 300);
    // The layout follows the target's new size for the Center grip but passes over Absolute ones,
    // whose position belongs to whoever set it.
    handler->updateLayout();
    QCOMPARE(absolute->scenePos(), QPointF(42, 17));
    QCOMPARE(absolute->cursor().shape(), Qt::SizeAllCursor);
    QCOMPARE(center->pos(), handler->targetBoundingRect().center());

    // A null grip and a location without a grip are both ignored, and neither call creates a grip.
    handler->setGripPointPos(nullptr, QPointF(1, 1));
    handler->setGripPointPos(GripPoint::BottomRight, QPointF(1, 1)); // no such grip
    QCOMPARE(absolute->scenePos(), QPointF(42, 17));
}

void tst_GripPoint::removeGripPoint()
{
    GripPointsHandler handler;
    handler.setUsedPoints(kSidesAndCorners);
    GripPoint *top = handler.gripPoint(GripPoint::Top);
    handler.removeGripPoint(top);
    QCOMPARE(handler.gripPoints().size(), 7);
    // The count of child items shows that the grip is gone, not just unlisted, so the pointer in
    // top must not be used from here on.
    QCOMPARE(handler.childItems().size(), 7); // deleted
    QCOMPARE(handler.gripPoint(GripPoint::Top), nullptr);
    // Removing a grip leaves its location in the used set. The set and the list of grips can
    // therefore differ, and a check for an existing grip has to go through gripPoint().
    QVERIFY(handler.usedPoints().contains(GripPoint::Top));
    handler.removeGripPoint(nullptr);
    QCOMPARE(handler.gripPoints().size(), 7);
}

void tst_GripPoint::fadeIn()
{
    GripScene setup;
    setup.handler->setUsedPoints(kSidesAndCorners);
    QSignalSpy opacity(setup.handler, &QGraphicsObject::opacityChanged);

    setup.handler->showAnimated();
    // The handler is visible at once and only its opacity grows, so visibility does not tell
    // whether the fade-in is over.
    QVERIFY(setup.handler->isVisible());
    QTRY_COMPARE(setup.handler->opacity(), 1.0);
    // More than one change shows a gradual fade; a direct jump to 1.0 would emit the signal once.
    QVERIFY(opacity.count() > 1);

    // Shown already: no second animation. The barrier lies past the end of any fade a second show
    // could have started; the animation's ticks due before it have run by then.
    opacity.clear();
    setup.handler->showAnimated();
    QVERIFY(testsupport::passTimerBarrier(150));
    QCOMPARE(opacity.count(), 0);

    // The grips take presses once shown.
    QSignalSpy started(setup.handler, &GripPointsHandler::manualGeometryChangeStart);
    const QPointF at = setup.handler->gripPoint(GripPoint::Top)->scenePos();
    QTest::mousePress(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.viewportPos(at));
    QCOMPARE(started.count(), 1);
    QTest::mouseRelease(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, setup.viewportPos(at));

    setup.handler->hideAnimated();
    // Hiding works the other way round: the handler stays visible while it fades and is hidden
    // only afterwards.
    QVERIFY(setup.handler->isVisible());
    QTRY_VERIFY(!setup.handler->isVisible());
}

void tst_GripPoint::hideOfANeverShownHandler()
{
    GripScene setup;
    QSignalSpy visible(setup.handler, &QGraphicsObject::visibleChanged);
    QSignalSpy opacity(setup.handler, &QGraphicsObject::opacityChanged);
    // Hiding what is already hidden must not start a fade: it would make the opacity change, and
    // either spy would reveal it.
    setup.handler->hideAnimated();
    QVERIFY(testsupport::passTimerBarrier(200)); // past the end of a fade-out and its queued hide
    QCOMPARE(visible.count(), 0);
    QCOMPARE(opacity.count(), 0);
    QVERIFY(!setup.handler->isVisible());
}

void tst_GripPoint::hideThenShowBeforeTheFadeOutEnds()
{
    GripScene setup;
    setup.handler->showAnimated();
    QTRY_COMPARE(setup.handler->opacity(), 1.0);

    setup.handler->hideAnimated();
    QTRY_VERIFY(setup.handler->opacity() < 1.0); // the fade-out has begun
    // The new fade-in has to cancel the running fade-out together with the hide due at its end;
    // otherwise the handler would disappear after reaching full opacity again.
    setup.handler->showAnimated();
    QTRY_COMPARE(setup.handler->opacity(), 1.0);
    QVERIFY(testsupport::passTimerBarrier(250)); // past the end of the fade-out and its queued hide
    QVERIFY(setup.handler->isVisible());
    QCOMPARE(setup.handler->opacity(), 1.0);
}

// Another item's grips, shown at the corner the handler's grip takes: they lie on top while they
// fade out after a deselection, and a quick press there must still reach the grip beneath.
void tst_GripPoint::fadingOutGripsLetPressesThrough()
{
    GripScene setup;
    setup.handler->setUsedPoints({ GripPoint::TopLeft });
    setup.handler->show();
    // Shares the corner (10, 20) with the first target. It is added later at the same z value, so
    // it and its grips are stacked above.
    auto *other = setup.scene.addRect(QRectF(10, 20, 60, 30));
    auto *leaving = new GripPointsHandler(other);
    leaving->setUsedPoints({ GripPoint::TopLeft });
    leaving->showAnimated();
    QTRY_COMPARE(leaving->opacity(), 1.0);
    GripPoint *beneath = setup.handler->gripPoint(GripPoint::TopLeft);
    GripPoint *onTop = leaving->gripPoint(GripPoint::TopLeft);
    // Confirms the premise: as long as nothing fades, the later item's grip covers the other one.
    QCOMPARE(setup.scene.itemAt(QPointF(10, 20), QTransform()), onTop);
    QSignalSpy startedBeneath(setup.handler, &GripPointsHandler::manualGeometryChangeStart);
    QSignalSpy startedOnTop(leaving, &GripPointsHandler::manualGeometryChangeStart);
    QSignalSpy progressOnTop(leaving, &GripPointsHandler::manualGeometryChangeProgress);
    QSignalSpy finishedOnTop(leaving, &GripPointsHandler::manualGeometryChangeFinish);
    const QPoint at = setup.viewportPos(QPointF(10, 20));
    const QPoint to = setup.viewportPos(QPointF(40, 50));
    // A click at the grips' corner; the item that took its press.
    const auto clickTakenBy = [&setup, at]() {
        QTest::mousePress(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Has to be read between press and release, because releasing the button ends the grab and
        // would leave nothing to report.
        QGraphicsItem *grabber = setup.scene.mouseGrabberItem();
        QTest::mouseRelease(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return grabber;
    };

    // A drag begun before the fade-out keeps its grip to the release.
    QTest::mousePress(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Hidden in the middle of the drag: the grip already holds the mouse, so the move and the
    // release must still reach it, giving one signal of each kind.
    leaving->hideAnimated();
    moveWithLeftButton(setup.view.viewport(), to);
    QTest::mouseRelease(setup.view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(startedOnTop.count(), 1);
    QCOMPARE(progressOnTop.count(), 1);
    QCOMPARE(finishedOnTop.count(), 1);

    // Fading out, still drawn on top: the press goes to the grip beneath.
    QVERIFY(leaving->isVisible());
    // Qt sends no mouse events to a fully transparent item. With opacity still above 0, the press
    // passing through is the handler's own doing and not a side effect of that rule.
    QVERIFY(leaving->opacity() > 0.0);
    QCOMPARE(clickTakenBy(), static_cast<QGraphicsItem *>(beneath));
    QCOMPARE(startedOnTop.count(), 1);
    QCOMPARE(startedBeneath.count(), 1);

    // Shown again before the fade-out ends: its grips take presses again, once drawn.
    leaving->showAnimated();
    // For the same reason the click has to wait until the opacity has left 0; before that, the
    // grip on top could not receive it.
    QTRY_VERIFY(leaving->opacity() > 0.0);
    QCOMPARE(clickTakenBy(), static_cast<QGraphicsItem *>(onTop));
    QCOMPARE(startedOnTop.count(), 2);
    QCOMPARE(startedBeneath.count(), 1);
}

void tst_GripPoint::sideSizeForLaterGrips()
{
    GripPointsHandler handler;
    GripPoint *before = handler.createGripPoint(GripPoint::Top);
    GripPoint::setSideSize(20);
    GripPoint *after = handler.createGripPoint(GripPoint::Left);
    // A grip takes its size when it is created, so this one keeps 12 after the change, while
    // minSize() below already follows the new value.
    QCOMPARE(before->boundingRect(), QRectF(-6, -6, 12, 12));
    QCOMPARE(after->boundingRect(), QRectF(-10, -10, 20, 20));
    QCOMPARE(GripPoint::sideSize(), QSizeF(20, 20));
    QCOMPARE(handler.minSize(), QSizeF(64, 64));

    const QColor border = GripPoint::borderColor();
    // Setting the colour to its own value changes nothing, which is why the restoring lines at the
    // end leave the border colour out.
    GripPoint::setBorderColor(border);
    QCOMPARE(GripPoint::borderColor(), border);
    GripPoint::setBodyColor(Qt::cyan);
    GripPoint::setBorderWidth(1.5);
    QCOMPARE(GripPoint::bodyColor(), QColor(Qt::cyan));
    QCOMPARE(GripPoint::borderWidth(), 1.5);
    // The border width, unlike the size, also affects grips that already exist: this one was
    // created with a width of 0.5 and now reaches 10 + 1.5 / 2 = 10.75.
    QCOMPARE(after->shape().boundingRect(), QRectF(-10.75, -10.75, 21.5, 21.5));

    // The look is process-wide: put it back.
    GripPoint::setSideSize(12);
    GripPoint::setBodyColor(QColor::fromRgbF(0, 0, 0.5, 0.75));
    GripPoint::setBorderWidth(0.5);
}

// Provides the application object that the views, the timers behind the fades and the mouse events
// depend on.
QTEST_MAIN(tst_GripPoint)

#include "tst_grippoint.moc"
