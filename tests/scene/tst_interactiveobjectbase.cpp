/*
 * Drives an interactive scene item through layout updates, grip drags, highlights and painting,
 * and checks the state and signals that result. A small subclass stands in for a real item: it
 * counts layout rebuilds and logs the drag hooks as text, so that a whole drag can be compared
 * with one list. The home folder is redirected before the first case, ahead of the creation of the
 * first item. Scheduled updates, fades and the removal of hidden grips need a running event loop,
 * so those checks poll or pass a timer barrier, while checks of immediate effects compare at once.
 */
#include "childprocess.h"
#include "mouseevents.h"
#include "timerbarrier.h"
#include "scene/graphicsviewbase.h"
#include "scene/grippointshandler.h"
#include "scene/highlightrectitem.h"
#include "scene/interactiveobjectbase.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using shared::ui::GripPoint;
using shared::ui::GripPointsHandler;
using shared::ui::HighlightRectItem;
using shared::ui::InteractiveObjectBase;
using testsupport::moveWithLeftButton;

namespace {

// Records instead of acting: the drag hooks change nothing on the item, and a rebuild touches the
// rectangle only when a test has asked for it through nextRect.
class TestItem : public InteractiveObjectBase
{
public:
    using InteractiveObjectBase::InteractiveObjectBase;

    shared::ColorManager::HandledColors handledColorType() const override { return shared::ColorManager::Comment; }

    // The base call comes first because the handler is used straight after it. The three points
    // chosen here are what later checks rely on: a count of 3, and no item for GripPoint::Top.
    void initGripPoints() override
    {
        InteractiveObjectBase::initGripPoints();
        gripPointsHandler()->setUsedPoints({ GripPoint::Center, GripPoint::TopLeft, GripPoint::BottomRight });
    }

    int rebuilds = 0;
    // The rectangle the next rebuild applies. The default has zero width and height, so isNull()
    // holds and rebuilds leave the item as it is.
    QRectF nextRect;
    QStringList hooks;

protected:
    void rebuildLayout() override
    {
        ++rebuilds;
        if (!nextRect.isNull()) {
            setBoundingRect(nextRect);
        }
    }
    void onManualMoveStart(GripPoint *, const QPointF &at) override { hooks << record("moveStart", at); }
    void onManualMoveProgress(GripPoint *, const QPointF &, const QPointF &to) override
    {
        hooks << record("moveProgress", to);
    }
    void onManualMoveFinish(GripPoint *, const QPointF &, const QPointF &releasedAt) override
    {
        hooks << record("moveFinish", releasedAt);
    }
    void onManualResizeStart(GripPoint *, const QPointF &at) override { hooks << record("resizeStart", at); }
    void onManualResizeProgress(GripPoint *, const QPointF &, const QPointF &to) override
    {
        hooks << record("resizeProgress", to);
    }
    void onManualResizeFinish(GripPoint *, const QPointF &, const QPointF &releasedAt) override
    {
        hooks << record("resizeFinish", releasedAt);
    }

private:
    // Produces lines such as "moveProgress 200 170 m", with m the numeric mode. The mode is read
    // while the hook runs, so the log also proves that it is set before the start hook and not
    // reset until after the finish hook.
    QString record(const char *name, const QPointF &point) const
    {
        return QStringLiteral("%1 %2 %3 %4")
                .arg(QLatin1String(name))
                .arg(point.x())
                .arg(point.y())
                .arg(interactionMode());
    }
};

// Looks at direct children only. toGraphicsObject() gives null for plain items such as a
// QGraphicsRectItem, and qobject_cast passes that null on, so they are skipped.
QList<HighlightRectItem *> highlighters(const QGraphicsItem *item)
{
    QList<HighlightRectItem *> result;
    const QList<QGraphicsItem *> children = item->childItems();
    for (QGraphicsItem *child : children) {
        if (auto *highlighter = qobject_cast<HighlightRectItem *>(child->toGraphicsObject())) {
            result.append(highlighter);
        }
    }
    return result;
}

} // namespace

// Qt Test runs the private slots as cases in the order declared; a slot ending in _data fills the
// table for its namesake.
class tst_InteractiveObjectBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layoutUpdatesAreMerged();
    void instantUpdateCancelsTheScheduledOne();
    void boundingRectUnderTheFuzzyRule_data();
    void boundingRectUnderTheFuzzyRule();
    void rebuildThatChangesTheRectangle();
    void gripDragsDriveTheHooks_data();
    void gripDragsDriveTheHooks();
    void positionAndSelectionChanges();
    void highlight();
    void handlerGoesWhenHidden();
    void selectionFrameAndDebugFrame();

private:
    // Lives as long as the test object, so the folder outlasts the cases and is removed with it.
    QTemporaryDir m_home;
};

void tst_InteractiveObjectBase::initTestCase()
{
    QVERIFY(m_home.isValid());
    testsupport::useHomeFolder(m_home.path());
}

void tst_InteractiveObjectBase::layoutUpdatesAreMerged()
{
    TestItem item;
    item.scheduleLayoutUpdate();
    item.scheduleLayoutUpdate();
    // Still zero because scheduling only queues the work; nothing has returned to the event loop
    // yet.
    QCOMPARE(item.rebuilds, 0);
    QTRY_COMPARE(item.rebuilds, 1);
    // The polling above stops at the first rebuild. The barrier gives a second one, if both
    // requests had been queued, time to show up.
    QVERIFY(testsupport::passTimerBarrier());
    QCOMPARE(item.rebuilds, 1);

    // A request made after a rebuild must count again, which would fail if the first one left the
    // item marked as pending.
    item.scheduleLayoutUpdate();
    QTRY_COMPARE(item.rebuilds, 2);
}

void tst_InteractiveObjectBase::instantUpdateCancelsTheScheduledOne()
{
    TestItem item;
    item.scheduleLayoutUpdate();
    item.instantLayoutUpdate();
    QCOMPARE(item.rebuilds, 1);
    // The instant update has already run synchronously; a scheduled one that was not cancelled
    // would raise the count to 2 here.
    QVERIFY(testsupport::passTimerBarrier());
    QCOMPARE(item.rebuilds, 1);
}

void tst_InteractiveObjectBase::boundingRectUnderTheFuzzyRule_data()
{
    QTest::addColumn<QRectF>("first");
    QTest::addColumn<QRectF>("second");
    QTest::addColumn<bool>("changed");

    // These rows agree with a relative tolerance of 1e-12, and an absolute one of 1e-12 near zero.
    // For 5 against 5 + 1e-13, the difference times 1e12 is 0.1, below 5: equal. For 10 against 10
    // + 1e-10 it is 100, above 10: changed.
    QTest::newRow("x differs by 1e-13") << QRectF(5, 5, 10, 10) << QRectF(5 + 1e-13, 5, 10, 10) << false;
    QTest::newRow("width differs by 1e-10") << QRectF(5, 5, 10, 10) << QRectF(5, 5, 10 + 1e-10, 10) << true;
    QTest::newRow("0 to 2e-12") << QRectF(0, 5, 10, 10) << QRectF(2e-12, 5, 10, 10) << true;
    // Qt 5's QRectF comparison calls these different; the rule calls them equal.
    QTest::newRow("0 to 1e-13") << QRectF(0, 5, 10, 10) << QRectF(1e-13, 5, 10, 10) << false;
    QTest::newRow("height 0 to -1e-12") << QRectF(1, 5, 10, 0) << QRectF(1, 5, 10, -1e-12) << false;
    QTest::newRow("same") << QRectF(1, 2, 3, 4) << QRectF(1, 2, 3, 4) << false;
    QTest::newRow("moved") << QRectF(1, 2, 3, 4) << QRectF(2, 2, 3, 4) << true;
}

void tst_InteractiveObjectBase::boundingRectUnderTheFuzzyRule()
{
    QFETCH(QRectF, first);
    QFETCH(QRectF, second);
    QFETCH(bool, changed);

    TestItem item;
    item.setBoundingRect(first);
    // Attached after the first rectangle is set, so that the signal for that one is not counted.
    QSignalSpy spy(&item, &InteractiveObjectBase::boundingBoxChanged);
    item.setBoundingRect(second);
    QCOMPARE(spy.count(), changed ? 1 : 0);
    // An ignored change must leave the first rectangle stored, not swap in the second without a
    // signal.
    QCOMPARE(item.boundingRect(), changed ? second : first);
}

void tst_InteractiveObjectBase::rebuildThatChangesTheRectangle()
{
    TestItem item;
    item.setBoundingRect(QRectF(0, 0, 10, 10));
    QSignalSpy spy(&item, &InteractiveObjectBase::boundingBoxChanged);
    item.instantLayoutUpdate();
    QCOMPARE(spy.count(), 0);

    item.nextRect = QRectF(0, 0, 20, 10);
    item.instantLayoutUpdate();
    // Once from setBoundingRect, once from the layout update that saw the change.
    QCOMPARE(spy.count(), 2);
}

void tst_InteractiveObjectBase::gripDragsDriveTheHooks_data()
{
    // Enumerators travel as int, which spares declaring them as metatypes for the data table.
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");

    QTest::newRow("centre grip moves") << int(GripPoint::Center) << "move" << int(InteractiveObjectBase::Moving);
    QTest::newRow("corner grip resizes") << int(GripPoint::TopLeft) << "resize" << int(InteractiveObjectBase::Resizing);
}

void tst_InteractiveObjectBase::gripDragsDriveTheHooks()
{
    QFETCH(int, location);
    QFETCH(QString, kind);
    QFETCH(int, mode);

    QGraphicsScene scene(-100, -100, 600, 400);
    // The scene takes ownership in addItem and deletes the item when it goes out of scope.
    auto *item = new TestItem;
    scene.addItem(item);
    item->setBoundingRect(QRectF(0, 0, 100, 60));
    item->setPos(40, 30);
    shared::ui::GraphicsViewBase view(&scene);
    view.resize(500, 400);
    view.show();

    item->showGripPoints();
    QVERIFY(item->gripPointsHandler());
    // Waits for the fade-in to finish before the mouse is used on a grip.
    QTRY_COMPARE(item->gripPointsHandler()->opacity(), 1.0);
    GripPoint *grip = item->gripPointItem(GripPoint::Location(location));
    QVERIFY(grip);

    QSignalSpy modeChanged(item, &InteractiveObjectBase::interactionModeChanged);
    const QPoint pressAt = view.mapFromScene(grip->scenePos());
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, pressAt);
    // The mode changes on the press itself, before any movement.
    QCOMPARE(item->interactionMode(), InteractiveObjectBase::UserInteraction(mode));
    QCOMPARE(item->property("interactionMode").toInt(), mode);
    moveWithLeftButton(view.viewport(), view.mapFromScene(QPointF(200, 170)));
    // Off the grid on purpose: coordinates reach the hooks rounded to multiples of 10, so 231
    // becomes 230 and 189 becomes 190.
    moveWithLeftButton(view.viewport(), view.mapFromScene(QPointF(231, 189)));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(QPointF(231, 189)));

    // Read after the release, which works because the recording hooks leave the item, and with it
    // the grip, in place.
    const QPointF snappedPress(std::round(grip->scenePos().x() / 10) * 10, std::round(grip->scenePos().y() / 10) * 10);
    QCOMPARE(item->hooks,
            (QStringList {
                    QStringLiteral("%1Start %2 %3 %4").arg(kind).arg(snappedPress.x()).arg(snappedPress.y()).arg(mode),
                    QStringLiteral("%1Progress 200 170 %2").arg(kind).arg(mode),
                    QStringLiteral("%1Progress 230 190 %2").arg(kind).arg(mode),
                    QStringLiteral("%1Finish 230 190 %2").arg(kind).arg(mode) }));
    QCOMPARE(item->interactionMode(), InteractiveObjectBase::None);
    // One change into the drag mode and one back to None; the two progress steps add none.
    QCOMPARE(modeChanged.count(), 2);
}

void tst_InteractiveObjectBase::positionAndSelectionChanges()
{
    struct SelectionItem : TestItem {
        QList<bool> selections;
        void onSelectionChanged(bool isSelected) override { selections.append(isSelected); }
    };

    QGraphicsScene scene;
    auto *item = new SelectionItem;
    scene.addItem(item);
    // Qt reports position changes to an item only with ItemSendsGeometryChanges, and setSelected()
    // has no effect without ItemIsSelectable.
    item->setFlags(QGraphicsItem::ItemSendsGeometryChanges | QGraphicsItem::ItemIsSelectable);
    // Gives the item a position other than the origin before the spy exists, so the old position
    // in the signal can be told from a default point.
    item->setPos(3, 4);
    QSignalSpy relocated(item, &InteractiveObjectBase::relocated);
    item->setPos(10, 20);
    QCOMPARE(relocated.count(), 1);
    QCOMPARE(relocated.first().at(0).toPointF(), QPointF(3, 4));
    QCOMPARE(relocated.first().at(1).toPointF(), QPointF(10, 20));

    item->setSelected(true);
    item->setSelected(false);
    QCOMPARE(item->selections, (QList<bool> { true, false }));
}

void tst_InteractiveObjectBase::highlight()
{
    QGraphicsScene scene;
    auto *item = new TestItem;
    scene.addItem(item);
    item->setBoundingRect(QRectF(0, 0, 50, 30));

    // Without the highlightable switch the request is dropped: no overlay is created.
    item->enableHighlight();
    QVERIFY(!item->isHighlighting());
    QVERIFY(highlighters(item).isEmpty());

    item->setHighlightable(true);
    QVERIFY(item->isHighlightable());
    item->doHighlighting(Qt::blue, false, 120);
    QCOMPARE(highlighters(item).size(), 1);
    // A QPointer turns null when the overlay is deleted, which is how the checks below see it go.
    QPointer<HighlightRectItem> first = highlighters(item).first();
    QCOMPARE(first->opacity(), 1.0);
    QCOMPARE(first->boundingRect(), item->shape().boundingRect().adjusted(-0.5, -0.5, 0.5, 0.5));
    // The null test guards the dereference, as the overlay deletes itself once the fade is over.
    QTRY_VERIFY(first && first->opacity() < 1.0);
    QTRY_VERIFY(first.isNull());
    QVERIFY(!item->isHighlighting());

    // A second highlight replaces the first at once.
    item->enableHighlight();
    QPointer<HighlightRectItem> green = highlighters(item).first();
    // Switching off puts up an overlay of its own. The green one is deleted at once, yet one
    // highlighter child remains.
    item->disableHighlight();
    QVERIFY(green.isNull());
    QCOMPARE(highlighters(item).size(), 1);

    // A kept overlay stays until the switch goes off.
    item->doHighlighting(Qt::yellow, true, 50);
    QPointer<HighlightRectItem> kept = highlighters(item).first();
    QVERIFY(testsupport::passTimerBarrier(120)); // past the end of the fade such an overlay would run
    QVERIFY(kept);
    QCOMPARE(kept->opacity(), 1.0);
    item->setHighlightable(false);
    QVERIFY(kept.isNull());
    QVERIFY(!item->isHighlighting());
}

void tst_InteractiveObjectBase::handlerGoesWhenHidden()
{
    QGraphicsScene scene;
    auto *item = new TestItem;
    scene.addItem(item);
    item->setBoundingRect(QRectF(0, 0, 100, 60));
    // Both calls must cope with an item that has no handler, and must not create one as a side
    // effect.
    item->hideGripPoints(); // nothing to hide
    item->updateGripPoints();
    QCOMPARE(item->gripPointsHandler(), nullptr);

    QPointer<GripPointsHandler> first = item->gripPointsHandler();
    item->showGripPoints();
    first = item->gripPointsHandler();
    QVERIFY(first);
    QCOMPARE(first->gripPoints().size(), 3);
    QTRY_COMPARE(first->opacity(), 1.0);

    // The grips follow the rectangle.
    item->setBoundingRect(QRectF(0, 0, 200, 100));
    // No updateGripPoints() call is needed in between; setting the rectangle moves the grips
    // itself.
    QCOMPARE(first->gripPoint(GripPoint::BottomRight)->pos(), QPointF(200, 100));

    item->hideGripPoints();
    // Polled, since hiding need not drop the handler at once. The next line checks that the object
    // is deleted too, not just forgotten.
    QTRY_COMPARE(item->gripPointsHandler(), nullptr);
    QTRY_VERIFY(first.isNull());

    item->showGripPoints();
    QVERIFY(item->gripPointsHandler());
    QVERIFY(item->gripPointsHandler()->isVisible());

    // Asking for a grip builds the grips of an item that has none.
    TestItem other;
    QVERIFY(other.gripPointItem(GripPoint::Center));
    QVERIFY(other.gripPointsHandler());
    QCOMPARE(other.gripPointItem(GripPoint::Top), nullptr);
}

void tst_InteractiveObjectBase::selectionFrameAndDebugFrame()
{
    QGraphicsScene scene(0, 0, 200, 120);
    auto *item = new TestItem;
    scene.addItem(item);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setBoundingRect(QRectF(0, 0, 100, 60));
    item->setPos(40, 30);
    QCOMPARE(item->selectedPen().widthF(), 2.0);
    // Position (40, 30) plus half of 100 x 60 gives (90, 60).
    QCOMPARE(item->centerInScene(), QPointF(90, 60));

    item->showBoundingBox();
    QGraphicsRectItem *frame = nullptr;
    const QList<QGraphicsItem *> children = item->childItems();
    for (QGraphicsItem *child : children) {
        if (child->type() == QGraphicsRectItem::Type) {
            frame = static_cast<QGraphicsRectItem *>(child);
        }
    }
    QVERIFY(frame);
    QCOMPARE(frame->rect(), QRectF(0, 0, 100, 60));
    item->setBoundingRect(QRectF(0, 0, 50, 50));
    QCOMPARE(frame->rect(), QRectF(0, 0, 50, 50));

    // The same size as the scene, so one scene unit is one pixel when rendered.
    QImage unselected(200, 120, QImage::Format_ARGB32);
    unselected.fill(Qt::white);
    QImage selected = unselected;
    // Taken away before rendering so that its outline cannot colour the sampled pixel.
    delete frame;
    {
        QPainter painter(&unselected);
        scene.render(&painter);
    }
    item->setSelected(true);
    {
        QPainter painter(&selected);
        scene.render(&painter);
    }
    // The item covers (40, 30) to (90, 80), so this pixel lies on its left edge, where the
    // selection frame is drawn.
    QCOMPARE(unselected.pixelColor(40, 50), QColor(Qt::white));
    QCOMPARE(selected.pixelColor(40, 50), QColor(Qt::black));
}

// Supplies the main function with a QApplication, which the views and painting need.
QTEST_MAIN(tst_InteractiveObjectBase)

#include "tst_interactiveobjectbase.moc"
