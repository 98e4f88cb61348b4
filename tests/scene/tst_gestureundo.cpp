#include "diagramchecks.h"
#include "geometry/geometry.h"
#include "gesturediagram.h"
#include "gesturestep.h"
#include "ivtestsupport.h"
#include "randomgestures.h"
#include "scene/grippoint.h"
#include "scriptrunner.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <tuple>

using gestureharness::BreakIn;
using gestureharness::GestureDiagram;
using gestureharness::ScriptRunner;
using gestureharness::Step;
using gestureharness::addConnection;
using gestureharness::boxMovedMidway;
using gestureharness::breakInName;
using gestureharness::disagreements;
using gestureharness::drag;
using gestureharness::dragGrip;
using gestureharness::drawBreakIn;
using gestureharness::gripOf;
using gestureharness::misplacedBoxes;
using gestureharness::pressPointOf;
using gestureharness::randomChange;
using gestureharness::randomGesture;
using gestureharness::simple;
using shared::ui::GripPoint;
using shared::ui::VEInteractiveObject;
using testsupport::setSnapping;

// Coordinates of named objects that replace the diagram's own.
using Overrides = QHash<QString, QList<int>>;

// Fails with the list of what the scene and the model disagree on.
#define VERIFY_SHOWS_THE_MODEL(diagram)                                                                                \
    do {                                                                                                               \
        const QStringList found = disagreements(diagram);                                                              \
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String("; "))));                                        \
    } while (false)

class tst_GestureUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void gestureUndoRedo_data();
    void gestureUndoRedo();
    void scripts_data();
    void scripts();
    void interruptedGestures_data();
    void interruptedGestures();
    void randomGesturesUndoRedo_data();
    void randomGesturesUndoRedo();
    void unsortedBatch_data();
    void unsortedBatch();

private:
    QTemporaryDir m_home;
};

void tst_GestureUndo::initTestCase()
{
    QVERIFY(m_home.isValid());
    ivtest::loadDefinitions(m_home.filePath(QStringLiteral("custom_attributes.xml")));
}

void tst_GestureUndo::init()
{
    setSnapping(true);
    VEInteractiveObject::s_mouseReleased = false;
}

void tst_GestureUndo::gestureUndoRedo_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("boxGrip"); // a grip location of a box, or -1
    QTest::addColumn<int>("lineGrip"); // the point index of a connection's grip (-1 the last), or -2
    // The press: a scene point, or the offset from the grip's centre (none: where the grip is on top).
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QList<QPointF>>("moves"); // offsets from the press
    QTest::addColumn<int>("commands");

    QTest::newRow("last end grip along the border")
            << QStringLiteral("near") << -1 << -1 << QPointF() << QList<QPointF> { { 0, 60 }, { 0, 130 } } << 1;
    QTest::newRow("first end grip along the border")
            << QStringLiteral("close") << -1 << 0 << QPointF() << QList<QPointF> { { 0, 20 }, { 0, 50 } } << 1;
    QTest::newRow("box move beside two close interfaces")
            << QStringLiteral("Controller") << -1 << -2 << QPointF(850, 300)
            << QList<QPointF> { { 0, -10 }, { 0, -20 } } << 1;
    QTest::newRow("box move with a nested box's connection to the outside")
            << QStringLiteral("Sensor") << -1 << -2 << QPointF(350, 280) << QList<QPointF> { { 20, 0 }, { 40, 0 } }
            << 1;
    QTest::newRow("grip resize growing the scene rectangle")
            << QStringLiteral("Logger") << int(GripPoint::BottomRight) << -2 << QPointF()
            << QList<QPointF> { { 0, 75 }, { 0, 150 } } << 1;
    QTest::newRow("click on a grip off the grid")
            << QStringLiteral("Controller") << int(GripPoint::Right) << -2 << QPointF(3, 3) << QList<QPointF> {} << 0;
    QTest::newRow("click on a connection's end grip off the grid")
            << QStringLiteral("near") << -1 << -1 << QPointF(-6, 3) << QList<QPointF> {} << 0;
}

void tst_GestureUndo::gestureUndoRedo()
{
    QFETCH(QString, item);
    QFETCH(int, boxGrip);
    QFETCH(int, lineGrip);
    QFETCH(QPointF, from);
    QFETCH(QList<QPointF>, moves);
    QFETCH(int, commands);

    GestureDiagram diagram;
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    VERIFY_SHOWS_THE_MODEL(diagram);
    const QStringList before = diagram.storedCoordinates();

    QPointF press = from;
    if (boxGrip >= 0 || lineGrip > -2) {
        VEInteractiveObject *target = diagram.item(item);
        QVERIFY(diagram.showGrips(target));
        GripPoint *grip = gripOf(target, boxGrip, lineGrip);
        QVERIFY(grip);
        press = from.isNull() ? pressPointOf(diagram, grip) : grip->scenePos() + from;
        QCOMPARE(diagram.pressedAt(press), grip);
    } else {
        QCOMPARE(diagram.pressedAt(press), diagram.item(item));
    }
    QList<QPointF> steps;
    for (const QPointF &offset : qAsConst(moves)) {
        steps << press + offset;
    }
    diagram.press(press);
    for (const QPointF &step : qAsConst(steps)) {
        diagram.move(step);
    }
    // Every route follows the drag.
    const QStringList detached = disagreements(diagram).filter(QStringLiteral("detached"));
    QVERIFY2(detached.isEmpty(), qPrintable(detached.join(QLatin1String("; "))));
    diagram.release(steps.isEmpty() ? press : steps.last());
    QCOMPARE(diagram.stack.undoStack()->count(), commands);
    VERIFY_SHOWS_THE_MODEL(diagram);
    if (commands == 0) {
        QCOMPARE(diagram.storedCoordinates(), before);
        return;
    }
    const QStringList after = diagram.storedCoordinates();

    diagram.stack.undoStack()->undo();
    QCOMPARE(diagram.storedCoordinates(), before);
    VERIFY_SHOWS_THE_MODEL(diagram);
    diagram.stack.undoStack()->redo();
    QCOMPARE(diagram.storedCoordinates(), after);
    VERIFY_SHOWS_THE_MODEL(diagram);
}

void tst_GestureUndo::scripts_data()
{
    QTest::addColumn<Overrides>("overrides");
    QTest::addColumn<QList<Step>>("steps");

    const Step undo = simple(Step::Undo);
    const Step redo = simple(Step::Redo);
    const Step reload = simple(Step::Reload);
    // Controller moved 40 down by its body.
    const Step controllerDown = drag({ { 850, 300 }, { 850, 320 }, { 850, 340 } });

    QTest::newRow("end grip dropped on another interface of its box")
            << Overrides {}
            << QList<Step> { dragGrip(QStringLiteral("close"), 0, { { 420, 190 }, { 410, 152 } }), reload, undo, reload,
                   redo, reload };
    QTest::newRow("two interfaces loaded closer than they keep apart")
            << Overrides { { QStringLiteral("Controller.close"), { 600, 156 } } }
            << QList<Step> { reload, controllerDown, undo, redo };
    QTest::newRow("end grip dropped on the other end of its connection")
            << Overrides {}
            << QList<Step> { dragGrip(QStringLiteral("close"), -1, { { 500, 200 }, { 400, 220 } }), undo, redo,
                   reload };
    // A click on the box's grip, and at once a drag of the end grip beneath its fading grips.
    QTest::newRow("end grip pressed while the box's grips still fade out")
            << Overrides { { QStringLiteral("Sensor"), { 100, 100, 400, 320 } } }
            << QList<Step> { dragGrip(QStringLiteral("Sensor"), int(GripPoint::Right), {}, 0),
                   dragGrip(QStringLiteral("close"), 0, { { 410, 240 }, { 410, 260 } }),
                   simple(Step::Expect, QStringLiteral("Sensor"), { 100, 100, 400, 320 }), undo, redo };
    QTest::newRow("box moved with a top-level connection between its nested boxes")
            << Overrides {} << QList<Step> { controllerDown, reload, undo, redo };
    QTest::newRow("undo after a connection was added outside commands")
            << Overrides {}
            << QList<Step> { dragGrip(QStringLiteral("close"), 0, { { 410, 240 }, { 410, 260 } }),
                   addConnection(QStringLiteral("extra"), QStringLiteral("Sensor.close"), QStringLiteral("Logger"),
                           { 350, 450 }),
                   undo, redo, undo };
    QTest::newRow("undo after the far end of a connection in the step moved outside commands")
            << Overrides {}
            << QList<Step> { drag({ { 350, 520 }, { 370, 520 }, { 390, 520 } }),
                   simple(Step::SetCoordinates, QStringLiteral("Filter.sample"), { 180, 250 }), undo, redo };
    QTest::newRow("box moved outside commands, then another box by the mouse")
            << Overrides {}
            << QList<Step> { simple(Step::SetCoordinates, QStringLiteral("Logger"), { 300, 450, 500, 550 }),
                   controllerDown, undo, redo };
    QTest::newRow("box moved with a user's route inside it")
            << Overrides {}
            << QList<Step> { controllerDown,
                   simple(Step::Expect, QStringLiteral("relay"), { 750, 220, 760, 220, 760, 240, 790, 240 }), undo,
                   simple(Step::Expect, QStringLiteral("relay"), { 750, 180, 760, 180, 760, 200, 790, 200 }), redo };
    QTest::newRow("box moved with a connection from a nested box to the outside")
            << Overrides {} << QList<Step> { drag({ { 350, 520 }, { 370, 520 }, { 390, 520 } }), undo, redo };
    const Step extra = addConnection(
            QStringLiteral("extra"), QStringLiteral("Sensor.close"), QStringLiteral("Logger"), { 350, 450 });
    for (const int location :
            { int(GripPoint::Right), int(GripPoint::Left), int(GripPoint::TopRight), int(GripPoint::BottomLeft) }) {
        const bool right = location == GripPoint::Right || location == GripPoint::TopRight;
        Step squeeze = dragGrip(QStringLiteral("Logger"), location,
                { { right ? -70.0 : 70.0, location == GripPoint::TopRight ? 30.0 : 0.0 },
                        { right ? -150.0 : 150.0, location == GripPoint::TopRight ? 40.0 : 0.0 } },
                -1);
        squeeze.relative = true;
        QTest::newRow(qPrintable(QStringLiteral("resize squeezing interfaces together, grip %1").arg(location)))
                << Overrides {} << QList<Step> { extra, squeeze, undo, redo, reload, undo, reload, redo };
    }
    // A nested box left closer to its parent's border than the margin by another editor (an
    // opened file gets a parent grown around it): the boxes of that chain still move and resize,
    // and are taken back only for a rule they kept.
    const QList<Step> tooClose { simple(Step::SetCoordinates, QStringLiteral("Filter"), { 110, 110, 390, 290 }),
        simple(Step::SetCoordinates, QStringLiteral("Filter.sample"), { 220, 290 }) };
    QTest::newRow("too close to its parent: the parent moves")
            << Overrides {}
            << tooClose + QList<Step> { drag({ { 104, 200 }, { 124, 200 }, { 144, 200 } }), undo, redo, reload };
    Step parentWider = dragGrip(QStringLiteral("Sensor"), int(GripPoint::Right), { { 20, 0 }, { 40, 0 } });
    parentWider.relative = true;
    QTest::newRow("too close to its parent: the parent grows")
            << Overrides {} << tooClose + QList<Step> { parentWider, undo, redo };
    // Resized by a grip, smaller or by the edge kept apart from the parent's border.
    Step filterSmaller =
            dragGrip(QStringLiteral("Filter"), int(GripPoint::BottomRight), { { -20, -20 }, { -40, -40 } });
    filterSmaller.relative = true;
    Step filterLeftIn = dragGrip(QStringLiteral("Filter"), int(GripPoint::Left), { { 10, 0 }, { 20, 0 } });
    filterLeftIn.relative = true;
    QTest::newRow("too close to its parent: resized smaller")
            << Overrides {} << tooClose + QList<Step> { filterSmaller, undo, redo, reload, undo };
    QTest::newRow("too close to its parent: resized by its left edge inwards")
            << Overrides {} << tooClose + QList<Step> { filterLeftIn, undo, redo, reload };
    QTest::newRow("too close to its parent: dropped on a sibling, taken back") << Overrides {}
                                                                               << tooClose
                    + QList<Step> { drag({ { 104, 200 }, { 104, 300 }, { 104, 340 } }, 0),
                          simple(Step::Expect, QStringLiteral("Sensor"), { 100, 100, 400, 300 }) };
    // Nested boxes left too close to one side of their parent by another editor give the
    // parent no leave to come closer than the margin on another side: each grip's shrink is
    // taken back.
    const QList<QPair<int, QPointF>> shrinks { { int(GripPoint::Right), { -10, 0 } },
        { int(GripPoint::Left), { 30, 0 } }, { int(GripPoint::Bottom), { 0, -20 } }, { int(GripPoint::Top), { 0, 30 } },
        { int(GripPoint::TopLeft), { 30, 30 } }, { int(GripPoint::TopRight), { -10, 30 } },
        { int(GripPoint::BottomLeft), { 30, -20 } }, { int(GripPoint::BottomRight), { -10, -20 } } };
    for (const auto &shrink : shrinks) {
        Step smaller = dragGrip(QStringLiteral("Controller"), shrink.first, { shrink.second / 2, shrink.second }, 0);
        smaller.relative = true;
        // 10 from Parser and Store on the side the grip leaves where it is.
        const QList<int> controller =
                shrink.second.y() > 0 ? QList<int> { 600, 100, 900, 290 } : QList<int> { 600, 140, 900, 320 };
        QTest::addRow("nested boxes too close on another side: the parent shrunk by grip %d", shrink.first)
                << Overrides {}
                << QList<Step> { simple(Step::SetCoordinates, QStringLiteral("Controller"), controller), smaller,
                       simple(Step::Expect, QStringLiteral("Controller"), controller) };
    }

    // The same for a nested box grown towards its parent's border: Parser and Store keep from
    // the parent's sides that the grip leaves alone only 10, and the grip takes one 20 from it.
    const QList<std::tuple<QString, int, QPointF>> grown { { QStringLiteral("Parser"), int(GripPoint::Left),
                                                                   { -30, 0 } },
        { QStringLiteral("Parser"), int(GripPoint::Top), { 0, -30 } },
        { QStringLiteral("Parser"), int(GripPoint::Bottom), { 0, 20 } },
        { QStringLiteral("Parser"), int(GripPoint::TopLeft), { -30, -30 } },
        { QStringLiteral("Parser"), int(GripPoint::BottomLeft), { -30, 20 } },
        { QStringLiteral("Store"), int(GripPoint::Right), { 10, 0 } },
        { QStringLiteral("Store"), int(GripPoint::TopRight), { 10, -30 } },
        { QStringLiteral("Store"), int(GripPoint::BottomRight), { 10, 20 } } };
    for (const auto &grow : grown) {
        const QString &name = std::get<0>(grow);
        const QPointF by = std::get<2>(grow);
        Step larger = dragGrip(name, std::get<1>(grow), { by / 2, by }, 0);
        larger.relative = true;
        const QList<int> controller =
                by.y() < 0 ? QList<int> { 600, 100, 900, 290 } : QList<int> { 600, 140, 900, 320 };
        QTest::addRow(
                "too close to its parent on another side: %s grown by grip %d", qPrintable(name), std::get<1>(grow))
                << Overrides {}
                << QList<Step> { simple(Step::SetCoordinates, QStringLiteral("Controller"), controller), larger,
                       simple(Step::Expect, QStringLiteral("Parser"), { 650, 150, 750, 280 }),
                       simple(Step::Expect, QStringLiteral("Store"), { 790, 150, 870, 280 }) };
    }

    // A nested box holding one of its own keeps the margin around it as a top-level box does:
    // Inner stands 30 from Filter's left, top and bottom and 50 from its right, and each grip
    // that brings Filter within 22 of Inner, or past it, is taken back. (The bottom grip lies
    // under Filter.sample.)
    const QList<QPair<int, QPointF>> overInner { { int(GripPoint::Right), { -40, 0 } },
        { int(GripPoint::Left), { 20, 0 } }, { int(GripPoint::Top), { 0, 20 } },
        { int(GripPoint::BottomLeft), { 20, -20 } }, { int(GripPoint::TopRight), { -40, 20 } },
        { int(GripPoint::TopLeft), { 40, 40 } }, { int(GripPoint::BottomRight), { -40, -40 } } };
    const Step addInner =
            simple(Step::AddBox, QStringLiteral("Inner"), { 180, 180, 250, 220 }, QStringLiteral("Filter"));
    for (const auto &shrink : overInner) {
        Step smaller = dragGrip(QStringLiteral("Filter"), shrink.first, { shrink.second / 2, shrink.second }, 0);
        smaller.relative = true;
        QTest::addRow("box nested twice too close: its parent shrunk by grip %d", shrink.first)
                << Overrides {}
                << QList<Step> { addInner, smaller,
                       simple(Step::Expect, QStringLiteral("Filter"), { 150, 150, 300, 250 }),
                       simple(Step::Expect, QStringLiteral("Inner"), { 180, 180, 250, 220 }) };
    }
    // Another editor moves Inner where the redone resize would leave Filter too close to it.
    Step filterNarrower = dragGrip(QStringLiteral("Filter"), int(GripPoint::Right), { { -10, 0 }, { -20, 0 } });
    filterNarrower.relative = true;
    QTest::newRow("box nested twice: moved outside commands within reach of its parent's redone resize")
            << Overrides {}
            << QList<Step> { addInner, filterNarrower, simple(Step::Undo),
                   simple(Step::SetCoordinates, QStringLiteral("Inner"), { 200, 180, 270, 220 }), simple(Step::Redo),
                   simple(Step::Undo) };

    // Undo and redo over boxes moved or resized outside commands since the step.
    const Step sampleAlong = drag({ { 220, 250 }, { 240, 250 }, { 260, 250 } });
    QTest::newRow("interface dragged along its box, box resized outside commands, undo")
            << Overrides {}
            << QList<Step> { sampleAlong,
                   simple(Step::SetCoordinates, QStringLiteral("Filter"), { 150, 150, 300, 210 }), undo, redo, reload };
    QTest::newRow("end grip dragged, undone, a box moved near its sibling outside commands, redo")
            << Overrides {}
            << QList<Step> { dragGrip(QStringLiteral("close"), 0, { { 410, 240 }, { 410, 260 } }), undo,
                   simple(Step::SetCoordinates, QStringLiteral("Logger"), { 100, 320, 400, 420 }), redo, undo, reload };
    QTest::newRow("nested interface dragged, parent moved outside commands, undo")
            << Overrides {}
            << QList<Step> { sampleAlong, simple(Step::SetCoordinates, QStringLiteral("Sensor"), { 140, 80, 440, 280 }),
                   undo, redo, reload };
    QTest::newRow("nested box dragged, parent moved outside commands, undo")
            << Overrides {}
            << QList<Step> { drag({ { 200, 200 }, { 210, 190 }, { 220, 180 } }),
                   simple(Step::SetCoordinates, QStringLiteral("Sensor"), { 140, 80, 440, 280 }), undo, redo, reload };
    // Undo and redo of a nested box's step after another editor moved its parent: the box takes
    // the step's place relative to the parent, beside its sibling as the step left it, with its
    // routes on its interfaces.
    const Step controllerRight = simple(Step::SetCoordinates, QStringLiteral("Controller"), { 640, 100, 940, 320 });
    const Step storeLeft = drag({ { 830, 220 }, { 825, 220 }, { 820, 220 } });
    Step parserWider = dragGrip(QStringLiteral("Parser"), int(GripPoint::Right), { { 5, 0 }, { 10, 0 } });
    parserWider.relative = true;
    QTest::newRow("nested box dragged towards its sibling, parent moved outside commands, undo")
            << Overrides {}
            << QList<Step> { storeLeft, controllerRight, undo,
                   simple(Step::Expect, QStringLiteral("Store"), { 830, 150, 910, 280 }), redo,
                   simple(Step::Expect, QStringLiteral("Store"), { 820, 150, 900, 280 }), reload };
    QTest::newRow("nested box dragged towards its sibling, undone, parent moved outside commands, redo")
            << Overrides {}
            << QList<Step> { storeLeft, undo, controllerRight, redo,
                   simple(Step::Expect, QStringLiteral("Store"), { 820, 150, 900, 280 }), undo,
                   simple(Step::Expect, QStringLiteral("Store"), { 830, 150, 910, 280 }), reload };
    QTest::newRow("nested box resized towards its sibling, parent moved outside commands, undo")
            << Overrides {}
            << QList<Step> { parserWider, controllerRight, undo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 690, 150, 790, 280 }), redo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 690, 150, 800, 280 }), reload };
    // A route between the nested boxes, held at the top level, goes along with them, its bends
    // as the user made them.
    const QList<int> bypassBent { 750, 250, 770, 250, 770, 300, 780, 300, 780, 250, 790, 250 };
    Step storeUp = drag({ { 830, 220 }, { 830, 215 }, { 830, 210 } });
    QTest::newRow("nested box dragged, parent moved down outside commands, undo")
            << Overrides { { QStringLiteral("bypass"), bypassBent } }
            << QList<Step> { storeUp,
                   simple(Step::SetCoordinates, QStringLiteral("Controller"), { 600, 110, 900, 330 }), undo,
                   simple(Step::Expect, QStringLiteral("Store"), { 790, 160, 870, 290 }),
                   simple(Step::Expect, QStringLiteral("bypass"),
                           { 750, 260, 770, 260, 770, 310, 780, 310, 780, 260, 790, 260 }),
                   redo, reload };
    Step storeNarrower = dragGrip(QStringLiteral("Store"), int(GripPoint::Left), { { 15, 0 }, { 30, 0 } });
    storeNarrower.relative = true;
    QTest::newRow("nested box narrowed, its sibling widened into its old place outside commands, undo")
            << Overrides { { QStringLiteral("Controller"), { 600, 100, 1000, 320 } } }
            << QList<Step> { storeNarrower,
                   simple(Step::SetCoordinates, QStringLiteral("Parser"), { 650, 150, 790, 280 }), undo,
                   simple(Step::Expect, QStringLiteral("Store"), { 812, 150, 892, 280 }), redo, reload };
    // A nested box left partly outside its parent by a change outside commands shows its stored
    // place; a drag of it taken back leaves it there, as stored, with its interfaces.
    const Step controllerShorter = simple(Step::SetCoordinates, QStringLiteral("Controller"), { 600, 100, 900, 240 });
    QTest::newRow("nested box out of its shrunk parent, dropped on a sibling, taken back")
            << Overrides {}
            << QList<Step> { controllerShorter, drag({ { 830, 200 }, { 780, 200 }, { 730, 200 } }, 0),
                   simple(Step::Expect, QStringLiteral("Store"), { 790, 150, 870, 280 }) };
    // Another editor moves the parent while a nested box's resize goes too far: the resize is
    // taken back, and the box stays where the parent's move took it.
    Step parserTaller = dragGrip(QStringLiteral("Parser"), int(GripPoint::Bottom), { { -15, 20 }, { -30, 40 } }, 0);
    parserTaller.relative = true;
    parserTaller = boxMovedMidway(parserTaller, QStringLiteral("Controller"), { 560, 110, 860, 330 });
    QTest::newRow("nested box resized too far while its parent is moved outside commands")
            << Overrides {}
            << QList<Step> { parserTaller, simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 290 }),
                   simple(Step::Expect, QStringLiteral("Parser.bypass"), { 710, 260 }), reload };
    // Another editor leaves a box lower than a box may be; a resize by a grip that would turn it
    // inside out keeps it where the user sees it, its interfaces on its border.
    Step loggerFlipped = dragGrip(QStringLiteral("Logger"), int(GripPoint::BottomLeft), { { 20, -10 }, { 40, -20 } });
    loggerFlipped.relative = true;
    loggerFlipped.commits = -1;
    QTest::newRow("box left too low outside commands, resized past its own top")
            << Overrides {}
            << QList<Step> { simple(Step::SetCoordinates, QStringLiteral("Logger"), { 100, 450, 350, 460 }),
                   loggerFlipped, undo, redo, reload };
    // Another editor moves the box being resized, with its nested box and that box's connection.
    Step sensorTaller = dragGrip(QStringLiteral("Sensor"), int(GripPoint::Top), { { 10, 5 }, { 20, 10 } });
    sensorTaller.relative = true;
    sensorTaller.commits = -1;
    sensorTaller = boxMovedMidway(sensorTaller, QStringLiteral("Sensor"), { 140, 70, 440, 260 });
    QTest::newRow("box moved outside commands while resized by its top grip")
            << Overrides {} << QList<Step> { sensorTaller, undo, redo, reload };
    // Another editor moves the box at the far end of a connection of the box being resized.
    Step filterLower = dragGrip(QStringLiteral("Filter"), int(GripPoint::Bottom), { { -10, -20 }, { -20, -40 } });
    filterLower.relative = true;
    filterLower.commits = -1;
    filterLower = boxMovedMidway(filterLower, QStringLiteral("Controller"), { 610, 100, 910, 320 });
    QTest::newRow("box resized while the far end's parent is moved outside commands, undo")
            << Overrides {}
            << QList<Step> { addConnection(QStringLiteral("added1"), QStringLiteral("Parser.bypass"),
                                     QStringLiteral("Filter"), { 210, 250 }),
                   filterLower, undo, redo, reload };
    // Another editor moves the box at one end while a grip of the connection is held: an end
    // grip carrying its interface over its own box, or a bend point. The route is not laid anew
    // under the held grip (which would take the grip away with the surplus points), and the
    // release commits.
    Step nearCarried = dragGrip(QStringLiteral("near"), -1, { { 747.405, 120 }, { 894.811, 90 } });
    Step nearBent = dragGrip(QStringLiteral("near"), 2, { { 10, -10 }, { 20, -20 } });
    nearBent.relative = true;
    for (const Step &grip : { nearCarried, nearBent }) {
        const Step step = boxMovedMidway(grip, QStringLiteral("Sensor"), { 60, 110, 400, 350 });
        QTest::addRow("%s grip of a connection held while the box at its start is moved outside commands",
                step.grip < 0 ? "end" : "bend point")
                << Overrides {} << QList<Step> { step, undo, redo, reload };
    }
    // A resize by a grip taken back while another editor moves a box beside (not across) a route
    // of the resized box, which the router would lay elsewhere now: nothing is written at the
    // release beside that editor's change and the routes it moved.
    Step controllerNarrower =
            dragGrip(QStringLiteral("Controller"), int(GripPoint::Right), { { -15, 15 }, { -30, 30 } }, 0);
    controllerNarrower.relative = true;
    Step controllerLower =
            dragGrip(QStringLiteral("Controller"), int(GripPoint::BottomRight), { { 5, -10 }, { 10, -20 } }, -1);
    controllerLower.relative = true;
    const Step toLogger = addConnection(
            QStringLiteral("added1"), QStringLiteral("Controller.close"), QStringLiteral("Logger"), { 200, 550 });
    for (const Step &step : { boxMovedMidway(controllerNarrower, QStringLiteral("Sensor"), { 100, 100, 430, 280 }),
                 boxMovedMidway(controllerLower, QStringLiteral("Sensor"), { 90, 110, 390, 310 }) }) {
        QTest::addRow("route beside a box moved outside commands, %s", qPrintable(step.toString()))
                << Overrides {} << QList<Step> { toLogger, step, undo, redo, reload };
    }
    // Another editor gives a route more points, or fewer, while a grip of it is held: an end
    // grip keeps the end it carries, and the release stores that interface on its box's border,
    // the route ending there; a bend grip keeps its bend while the route has one there, and its
    // drag ends, storing nothing, once the route has none.
    const QList<int> longer { 400, 150, 450, 150, 450, 80, 520, 80, 520, 40, 560, 40, 560, 150, 600, 150 };
    const QList<int> straight { 400, 150, 600, 150 };
    for (const int end : { 0, -1 }) {
        Step carried = dragGrip(QStringLiteral("near"), end, { { 0, 30 }, { 0, 60 }, { 0, 80 } });
        carried.relative = true;
        for (const QList<int> &route : { longer, straight }) {
            QTest::addRow("%s grip held while another editor gives its route %d points", end ? "end" : "start",
                    int(route.size() / 2))
                    << Overrides {}
                    << QList<Step> { boxMovedMidway(carried, QStringLiteral("near"), route),
                           simple(Step::Expect, end ? QStringLiteral("Controller.near") : QStringLiteral("Sensor.near"),
                                   end ? QList<int> { 600, 230 } : QList<int> { 400, 251 }),
                           undo, redo, reload };
        }
    }
    Step nearBend = dragGrip(QStringLiteral("near"), 2, { { 10, -10 }, { 20, -20 }, { 30, -30 } });
    nearBend.relative = true;
    QTest::newRow("bend grip held while another editor gives its route more points")
            << Overrides {}
            << QList<Step> { boxMovedMidway(nearBend, QStringLiteral("near"), longer), undo, redo, reload };
    nearBend.commits = 0;
    QTest::newRow("bend grip held while another editor makes its route straight")
            << Overrides {}
            << QList<Step> { boxMovedMidway(nearBend, QStringLiteral("near"), straight),
                   simple(Step::Expect, QStringLiteral("near"), straight), reload };
    // Another editor gives the box being dragged a new rectangle: the drag goes on from there,
    // and the interfaces stay on the new border.
    const Step filterUp = boxMovedMidway(
            drag({ { 220, 220 }, { 210, 200 }, { 200, 180 } }, -1), QStringLiteral("Filter"), { 170, 130, 320, 230 });
    QTest::newRow("box dragged while another editor gives it a new rectangle")
            << Overrides {} << QList<Step> { filterUp, undo, redo, reload };
    // Another editor moves the box being dragged so that two of its interfaces, left where the
    // old rectangle had them, land on one spot of the new border: the drag's command, its undo
    // and its redo keep them apart.
    const Step filterDown = boxMovedMidway(
            drag({ { 170, 200 }, { 200, 215 }, { 230, 230 } }, -1), QStringLiteral("Filter"), { 190, 190, 340, 290 });
    QTest::newRow("box dragged while another editor moves it onto two of its interfaces")
            << Overrides { { QStringLiteral("Sensor"), { 100, 100, 400, 320 } } }
            << QList<Step> { addConnection(QStringLiteral("added1"), QStringLiteral("Store.relay"),
                                     QStringLiteral("Filter"), { 200, 250 }),
                   filterDown, undo, redo, reload };
    // Another editor renames an interface while an end grip is held by another interface of its
    // far end's box: the rename reaches that far end too, which stays where the model has it,
    // whatever the grip passes over.
    for (const bool doubleClick : { false, true }) {
        Step nearStart = dragGrip(QStringLiteral("near"), 0, { { 392.349, 230 }, { 384.698, 310 } });
        nearStart.midway = BreakIn::Rename;
        nearStart.other = QStringLiteral("Controller.close");
        nearStart.doubleClick = doubleClick;
        QTest::newRow(qPrintable(QStringLiteral("connected interface renamed while %1").arg(nearStart.toString())))
                << Overrides {} << QList<Step> { nearStart, undo, redo, reload };
    }
    // Another editor moves the parent during a nested box's drag or resize: undo puts the box
    // back where it stood relative to the parent, redo where the gesture left it.
    const Step parserDown = boxMovedMidway(
            drag({ { 700, 220 }, { 700, 225 }, { 700, 230 } }), QStringLiteral("Controller"), { 560, 110, 860, 330 });
    Step parserShorter = dragGrip(QStringLiteral("Parser"), int(GripPoint::Bottom), { { 0, -5 }, { 0, -10 } });
    parserShorter.relative = true;
    parserShorter = boxMovedMidway(parserShorter, QStringLiteral("Controller"), { 560, 110, 860, 330 });
    QTest::newRow("nested box dragged while its parent is moved outside commands, undo")
            << Overrides {}
            << QList<Step> { parserDown, simple(Step::Expect, QStringLiteral("Parser"), { 610, 170, 710, 300 }), undo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 290 }), redo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 610, 170, 710, 300 }), reload };
    QTest::newRow("nested box resized while its parent is moved outside commands, undo")
            << Overrides {}
            << QList<Step> { parserShorter, simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 280 }),
                   undo, simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 290 }), redo,
                   simple(Step::Expect, QStringLiteral("Parser"), { 610, 160, 710, 280 }), reload };
    // Another editor moves a nested box while its parent is dragged or resized, so that two of
    // its interfaces, one beside and one below its corner, fall onto that corner: undo and redo
    // keep them apart.
    const QList<Step> cornerInterfaces {
        addConnection(QStringLiteral("added1"), QStringLiteral("Sensor.near"), QStringLiteral("Parser"), { 650, 270 }),
        addConnection(QStringLiteral("added2"), QStringLiteral("Sensor.close"), QStringLiteral("Parser"), { 660, 280 })
    };
    Step controllerTaller = dragGrip(QStringLiteral("Controller"), int(GripPoint::Bottom), { { 0, 10 }, { 0, 20 } });
    controllerTaller.relative = true;
    for (const Step &gesture : { drag({ { 850, 300 }, { 850, 310 }, { 850, 320 } }), controllerTaller }) {
        QTest::addRow("nested box moved outside commands onto two interfaces while %s", qPrintable(gesture.toString()))
                << Overrides {}
                << (cornerInterfaces
                           + QList<Step> { boxMovedMidway(gesture, QStringLiteral("Parser"), { 660, 140, 760, 270 }),
                                   undo, redo, undo, reload, redo });
    }
    // An interface added outside commands after a resize, which undo brings onto the spot of one
    // of the step's own interfaces: the newcomer is placed anew, the step's own keeps where the
    // step has it.
    Step filterTaller = dragGrip(QStringLiteral("Filter"), int(GripPoint::BottomRight), { { 0, 10 }, { 0, 20 } });
    filterTaller.relative = true;
    for (const int x : { 150, 200 }) {
        QTest::addRow("interface added after a resize onto the step's own at undo, at x %d", x)
                << Overrides {}
                << QList<Step> { addConnection(QStringLiteral("added1"), QStringLiteral("Sensor.close"),
                                         QStringLiteral("Filter"), { 150, 250 }),
                       filterTaller,
                       addConnection(QStringLiteral("added2"), QStringLiteral("Parser.relay"), QStringLiteral("Filter"),
                               { x, 270 }),
                       undo, redo, undo, reload, redo };
    }
    // An end grip that ends where it was pressed (brought back, or the mouse taken by a popup
    // after a move within the grid) commits nothing, and the routes its interface took along
    // on the way show what the model holds again: here "near", a route of the user's own.
    Step cameBack = dragGrip(QStringLiteral("added1"), 0, { { 0, 30 }, { 0, 0 } }, 0);
    cameBack.relative = true;
    Step popupAtPress = dragGrip(QStringLiteral("added1"), 0, { { 2, 2 }, { 0, 40 } }, 0);
    popupAtPress.relative = true;
    popupAtPress.midway = BreakIn::Ungrab;
    for (const Step &gesture : { cameBack, popupAtPress }) {
        QTest::addRow("%s", qPrintable(gesture.toString()))
                << Overrides {}
                << QList<Step> { addConnection(QStringLiteral("added1"), QStringLiteral("Sensor.near"),
                                         QStringLiteral("Logger"), { 300, 450 }),
                       gesture,
                       simple(Step::Expect, QStringLiteral("near"),
                               { 400, 150, 480, 150, 480, 60, 540, 60, 540, 150, 600, 150 }),
                       reload };
    }
    // A bend released within the snapping angle of both its neighbours' axes takes the corner
    // between them: the route stays orthogonal.
    const QList<int> nearRoute { 400, 150, 480, 150, 480, 60, 540, 60, 540, 150, 600, 150 };
    for (const QPointF &by : { QPointF(-10, 10), QPointF(-10, -10) }) {
        Step bent = dragGrip(QStringLiteral("near"), 2, { by / 2, by }, -1);
        bent.relative = true;
        QTest::addRow("bend released near both neighbours' axes, by %g,%g", by.x(), by.y())
                << Overrides {}
                << QList<Step> { bent, simple(Step::Expect, QStringLiteral("near"), nearRoute), undo, redo,
                       simple(Step::Expect, QStringLiteral("near"), nearRoute), reload };
    }
    QTest::newRow("connection to a nested interface loaded in one batch, in any order")
            << Overrides {}
            << QList<Step> { reload, simple(Step::ReloadConnectionsFirst),
                   simple(Step::Rename, QStringLiteral("Filter.sample"), {}, QStringLiteral("probe")) };
}

// Scripts of gestures, undo, redo and changes outside commands; every step leaves the scene
// showing what the model holds, every stored route on its interfaces.
void tst_GestureUndo::scripts()
{
    QFETCH(Overrides, overrides);
    QFETCH(QList<Step>, steps);

    GestureDiagram diagram(overrides);
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    const QStringList loaded = disagreements(diagram);
    QVERIFY2(loaded.isEmpty(), qPrintable(QLatin1String("load: ") + loaded.join(QLatin1String("; "))));
    ScriptRunner runner(&diagram);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    for (int i = 0; i < steps.size(); ++i) {
        const QString failure = runner.run(steps.at(i));
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("step %1, %2").arg(i).arg(failure)));
        if (steps.at(i).isGesture() || steps.at(i).kind == Step::Undo) {
            diagram.picture(
                    QStringLiteral("%1 %2 %3").arg(row).arg(i).arg(steps.at(i).isGesture() ? "gesture" : "undo"));
        }
    }
}

void tst_GestureUndo::interruptedGestures_data()
{
    QTest::addColumn<QList<Step>>("before");
    QTest::addColumn<Step>("gesture");

    Step boxMove = drag({ { 850, 300 }, { 850, 320 }, { 850, 340 }, { 850, 360 } }, -1);
    Step endGrip = dragGrip(QStringLiteral("close"), 0, { { 410, 240 }, { 410, 260 }, { 410, 270 } }, -1);
    Step bend = dragGrip(QStringLiteral("near"), 2, { { 0, -10 }, { 0, -20 }, { 0, -30 } }, -1);
    bend.relative = true;
    Step resize = dragGrip(
            QStringLiteral("Controller"), int(GripPoint::BottomRight), { { 10, 10 }, { 20, 20 }, { 30, 30 } }, -1);
    resize.relative = true;
    Step nestedOut = drag({ { 200, 200 }, { 200, 260 }, { 200, 330 }, { 200, 380 } }, -1);
    const QList<QPair<QString, Step>> gestures { { "box move", boxMove }, { "end grip", endGrip },
        { "bend point", bend }, { "resize", resize }, { "nested box out", nestedOut } };
    for (const BreakIn midway : { BreakIn::None, BreakIn::Wheel, BreakIn::Zoom, BreakIn::Focus, BreakIn::Ungrab,
                 BreakIn::Grab, BreakIn::RightClick, BreakIn::MiddleClick, BreakIn::RightHeld, BreakIn::MenuKey,
                 BreakIn::Reload, BreakIn::Rename }) {
        for (const auto &gesture : gestures) {
            Step step = gesture.second;
            step.midway = midway;
            step.other = QStringLiteral("Controller.close");
            QTest::newRow(qPrintable(gesture.first + QLatin1String(", ")
                    + (midway == BreakIn::None ? QStringLiteral("plain") : breakInName(midway))))
                    << QList<Step> {} << step;
        }
    }
    // The dragged item, an end of the dragged connection, or a connection or interface the
    // dragged box carries, renamed.
    const Step parserMove = drag({ { 700, 220 }, { 680, 240 }, { 660, 260 }, { 640, 280 } }, -1);
    for (const QPair<Step, QString> &renamed : QList<QPair<Step, QString>> { { boxMove, QStringLiteral("Controller") },
                 { resize, QStringLiteral("Controller") }, { endGrip, QStringLiteral("Sensor.close") },
                 { bend, QStringLiteral("near") }, { nestedOut, QStringLiteral("Filter") },
                 { parserMove, QStringLiteral("bypass") }, { parserMove, QStringLiteral("Parser.bypass") },
                 { parserMove, QStringLiteral("Store.bypass") }, { boxMove, QStringLiteral("bypass") },
                 { boxMove, QStringLiteral("Parser.bypass") } }) {
        Step step = renamed.first;
        step.midway = BreakIn::Rename;
        step.other = renamed.second;
        QTest::newRow(qPrintable(QStringLiteral("%1 renamed while %2").arg(renamed.second, step.toString())))
                << QList<Step> {} << step;
    }
    Step extraGrip = dragGrip(QStringLiteral("extra"), -1, { { 330, 470 }, { 320, 480 }, { 310, 490 } }, -1);
    Step loggerMove = drag({ { 150, 520 }, { 160, 520 }, { 170, 520 }, { 180, 520 } }, -1);
    Step sensorMove = drag({ { 350, 280 }, { 360, 280 }, { 370, 280 }, { 380, 280 } }, -1);
    // Its first grip carries an interface that another connection ends at, too.
    Step extraStartGrip = dragGrip(QStringLiteral("extra"), 0, { { 420, 240 }, { 430, 260 }, { 440, 280 } }, -1);
    for (Step step : { extraGrip, extraStartGrip, loggerMove, sensorMove }) {
        step.midway = BreakIn::Remove;
        step.other = QStringLiteral("extra");
        QTest::addRow("remove while %s", qPrintable(step.toString())) << QList<Step> { addConnection(
                QStringLiteral("extra"), QStringLiteral("Sensor.close"), QStringLiteral("Logger"), { 350, 450 }) }
                                                                      << step;
    }
    // Ctrl+Z pressed while an end grip carries an interface off its box, released in empty space.
    Step carried = dragGrip(QStringLiteral("near"), -1, { { 0, 60 }, { -40, 150 }, { -80, 250 } }, -1);
    carried.relative = true;
    carried.midway = BreakIn::Undo;
    QTest::newRow("end grip released in empty space, undo on the way, after a box move")
            << QList<Step> { drag({ { 350, 280 }, { 370, 270 }, { 390, 260 } }) } << carried;
    carried.doubleClick = true;
    QTest::newRow("end grip begun by a double click, released in empty space, undo on the way, after a box move")
            << QList<Step> { drag({ { 350, 280 }, { 370, 270 }, { 390, 260 } }) } << carried;
    // A popup or another widget takes the mouse mid-gesture; before any other click, another
    // editor moves the box that holds the far end of the dragged connection, or the dragged box's
    // neighbour.
    for (const BreakIn taker : { BreakIn::Ungrab, BreakIn::Grab }) {
        for (const auto &gesture : gestures) {
            Step step = gesture.second;
            step.midway = taker;
            step.other = QStringLiteral("Controller");
            step.coordinates = { 620, 80, 920, 300 };
            QTest::newRow(qPrintable(gesture.first + QLatin1String(", mouse taken by ") + breakInName(taker)
                    + QLatin1String(", then a box moved outside commands")))
                    << QList<Step> {} << step;
        }
    }
    // Another editor puts a box too close to its sibling during a drag: it is placed anew,
    // near the diagram.
    for (const auto &gesture : gestures) {
        const Step step = boxMovedMidway(gesture.second, QStringLiteral("Logger"), { 100, 310, 400, 410 });
        QTest::newRow(qPrintable(gesture.first + QLatin1String(", a box put beside another outside commands")))
                << QList<Step> {} << step;
    }
    // Another editor moves the parent of the box being resized or moved: the nested boxes go
    // with it, outside commands, whatever becomes of the gesture.
    Step parserTaller = dragGrip(QStringLiteral("Parser"), int(GripPoint::Bottom), { { -15, 20 }, { -30, 40 } }, -1);
    parserTaller.relative = true;
    for (const Step &gesture : { parserTaller, parserMove }) {
        const Step step = boxMovedMidway(gesture, QStringLiteral("Controller"), { 560, 110, 860, 330 });
        QTest::newRow(qPrintable(QStringLiteral("parent moved outside commands while %1").arg(step.toString())))
                << QList<Step> {} << step;
    }
    // Another editor narrows a nested box while it or its parent is dragged: the routes it
    // left off its interfaces go into the gesture's command routed anew.
    for (const Step &gesture : { parserMove, boxMove }) {
        const Step step = boxMovedMidway(gesture, QStringLiteral("Parser"), { 650, 150, 710, 260 });
        QTest::newRow(qPrintable(QStringLiteral("box narrowed outside commands while %1").arg(step.toString())))
                << QList<Step> {} << step;
    }
    // Undo during a resize of the box whose interfaces the undone step laid out.
    Step sensorResize =
            dragGrip(QStringLiteral("Sensor"), int(GripPoint::BottomRight), { { 10, 15 }, { 20, 30 }, { 30, 40 } }, -1);
    sensorResize.relative = true;
    sensorResize.midway = BreakIn::Undo;
    Step closeBend = dragGrip(QStringLiteral("close"), 2, { { 10, 20 }, { 20, 40 } });
    closeBend.relative = true;
    QTest::newRow("undo during a resize of the box the undone step laid out")
            << QList<Step> { dragGrip(QStringLiteral("near"), 0, { { 382, 230 }, { 364, 310 } }), closeBend }
            << sensorResize;
    // The shortcut of undo or redo pressed during a gesture, after another gesture.
    const Step loggerRight = drag({ { 150, 520 }, { 170, 520 }, { 190, 520 } });
    for (const BreakIn midway : { BreakIn::Undo, BreakIn::Redo }) {
        for (const auto &gesture : gestures) {
            Step step = gesture.second;
            step.midway = midway;
            QList<Step> before { loggerRight };
            if (step.midway == BreakIn::Redo) {
                before << simple(Step::Undo);
            }
            QTest::newRow(qPrintable(gesture.first + QLatin1String(", ") + breakInName(midway))) << before << step;
            step.doubleClick = true;
            QTest::newRow(qPrintable(gesture.first + QLatin1String(" begun by a double click, ") + breakInName(midway)))
                    << before << step;
        }
    }
}

// Gestures that something else breaks into after their first move: the wheel, the focus, the
// mouse taken, the scene reloaded, a rename or a removal outside commands.
void tst_GestureUndo::interruptedGestures()
{
    QFETCH(QList<Step>, before);
    QFETCH(Step, gesture);

    GestureDiagram diagram;
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    ScriptRunner runner(&diagram);
    QList<Step> steps = before;
    steps << gesture << simple(Step::Undo) << simple(Step::Redo) << simple(Step::Reload) << simple(Step::Undo)
          << simple(Step::Redo);
    const QString row = QString::fromLatin1(QTest::currentDataTag()).left(60);
    for (int i = 0; i < steps.size(); ++i) {
        const QString failure = runner.run(steps.at(i));
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("step %1, %2").arg(i).arg(failure)));
        if (i >= before.size() && i <= before.size() + 1) {
            diagram.picture(QStringLiteral("%1 %2 %3").arg(row).arg(i).arg(i == before.size() ? "gesture" : "undo"));
        }
    }
}

void tst_GestureUndo::randomGesturesUndoRedo_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("breakIns"); // things breaking into some gestures
    // Every input a user has: gestures begun by double clicks, other buttons, popups and grabs
    // breaking in, undo and redo by their shortcuts.
    QTest::addColumn<bool>("allInputs");
    // More seeds, off the suite: VELMORA_GESTURE_SEEDS=first:count, with break-ins when
    // VELMORA_GESTURE_BREAKINS=1, with every input when VELMORA_GESTURE_INPUTS=1.
    const QStringList range = qEnvironmentVariable("VELMORA_GESTURE_SEEDS").split(QLatin1Char(':'));
    if (range.size() == 2) {
        const bool allInputs = qEnvironmentVariableIntValue("VELMORA_GESTURE_INPUTS") != 0;
        const bool breakIns = allInputs || qEnvironmentVariableIntValue("VELMORA_GESTURE_BREAKINS") != 0;
        for (quint32 seed = range.at(0).toUInt(); seed < range.at(0).toUInt() + range.at(1).toUInt(); ++seed) {
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << breakIns << allInputs;
        }
        return;
    }
    for (quint32 seed : { 7u, 42u, 107u, 156u, 199u, 1234u }) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << false << false;
    }
    // Seeds whose break-ins once threw a box 9,800 units away, left detached routes or took
    // the held grip of a connection away, one that reaches a layout the router's search finds
    // no way through, one whose moved box takes a route round it, two whose resize taken back
    // wrote a route the router laid on the way, one whose grip pulls a nested box flat, and one
    // whose outside change moved the interfaces of a box at a far end.
    for (quint32 seed : { 50u, 215u, 1137u, 2060u, 2072u, 2120u, 2265u, 2685u, 5287u, 5453u, 7713u, 30855u }) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1 with break-ins").arg(seed))) << seed << true << false;
    }
    // The last two move a box whose snapped rectangle is shorter than the stored one onto a
    // place that takes the move back: its nested boxes must go back where they are stored.
    for (quint32 seed : { 3u, 64u, 311u, 4096u, 201292u, 901073u, 901860u }) {
        QTest::newRow(qPrintable(QStringLiteral("seed %1 with every input").arg(seed))) << seed << true << true;
    }
}

// Random box moves, resizes, end-grip drags and bend-point drags, some with Escape pressed on
// the way (which cancels nothing) or something else breaking in, each followed by its undo and
// its redo, mixed with changes outside commands (boxes moved and resized among them); after every
// step the scene shows what the model holds.
void tst_GestureUndo::randomGesturesUndoRedo()
{
    QFETCH(quint32, seed);
    QFETCH(bool, breakIns);
    QFETCH(bool, allInputs);
    constexpr int kGestures = 24;
    QRandomGenerator random(seed);
    // Apart, so that a seed draws its gestures as without them.
    QRandomGenerator breakInRandom(seed ^ 0x5bd1e995u);
    QRandomGenerator inputRandom(seed ^ 0x2545f491u);
    GestureDiagram diagram;
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    QCOMPARE(disagreements(diagram), QStringList());
    QCOMPARE(misplacedBoxes(diagram, nullptr), QStringList());
    ScriptRunner runner(&diagram);
    runner.checkPlaces = true;
    int added = 0;
    int done = 0;
    const auto run = [&](const Step &step) {
        const QString failure = runner.run(step);
        return failure.isEmpty() ? QString()
                                 : QStringLiteral("seed %1, step %2: %3\n  model: %4")
                                           .arg(seed)
                                           .arg(done)
                                           .arg(failure, diagram.storedCoordinates().join(QLatin1String("; ")));
    };
    for (int i = 0; i < kGestures; ++i, ++done) {
        if (random.bounded(3) == 0) {
            const Step change = randomChange(diagram, random, &added);
            const QString failure = change.name.isEmpty() && change.kind == Step::Expect ? QString() : run(change);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        Step gesture = randomGesture(diagram, random);
        gesture.escape = random.bounded(5) == 0;
        gesture.doubleClick = allInputs && inputRandom.bounded(5) == 0;
        if (breakIns) {
            drawBreakIn(&gesture, diagram, breakInRandom, allInputs);
        }
        if (!gesture.isGesture()) {
            continue;
        }
        QString failure = run(gesture);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (!runner.committed()) {
            continue;
        }
        if (random.bounded(6) == 0) { // a connection to an interface the gesture may have moved
            const QStringList interfaces = diagram.ownInterfaceNames();
            const QString from = interfaces.at(random.bounded(interfaces.size()));
            QStringList others = diagram.boxNames();
            others.removeOne(from.section(QLatin1Char('.'), 0, 0));
            const QString function = others.at(random.bounded(others.size()));
            const QRectF rect = diagram.box(function)->sceneBoundingRect();
            failure = run(addConnection(QStringLiteral("added%1").arg(++added), from, function,
                    topohelp::geom::coordinates(QPointF(rect.left() + rect.width() / 3, rect.bottom()))));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        Step undo = simple(Step::Undo);
        Step redo = simple(Step::Redo);
        undo.keys = allInputs && inputRandom.bounded(2) == 0;
        redo.keys = allInputs && inputRandom.bounded(2) == 0;
        failure = run(undo);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        failure = run(redo);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    for (const QString &entry : runner.unplaceable()) {
        qInfo("seed %u: left as stored, no place keeps the rules: %s", seed, qPrintable(entry));
    }
}

void tst_GestureUndo::unsortedBatch_data()
{
    QTest::addColumn<QList<int>>("order"); // of the box, its interface and the connection

    QTest::newRow("parents first") << QList<int> { 0, 1, 2 };
    QTest::newRow("connection, interface, box") << QList<int> { 2, 1, 0 };
    QTest::newRow("interface before its box") << QList<int> { 1, 0, 2 };
}

// A batch handed to the model in any order is added parents first: the new box and its interface
// keep what they were given, the connection ends at the interface.
void tst_GestureUndo::unsortedBatch()
{
    QFETCH(QList<int>, order);

    GestureDiagram diagram;
    QVERIFY(QTest::qWaitForWindowExposed(&diagram.view));
    const QMap<QString, QList<int>> before = diagram.stored();
    diagram.addProbe(order);
    QCoreApplication::processEvents();
    VERIFY_SHOWS_THE_MODEL(diagram);
    QCOMPARE(diagram.byName(QStringLiteral("Probe"))->coordinates(), (QList<int> { 150, 475, 250, 525 }));
    QCOMPARE(diagram.byName(QStringLiteral("Probe.probe"))->coordinates(), (QList<int> { 150, 500 }));
    for (const QString &box : diagram.boxNames()) {
        QCOMPARE(diagram.byName(box)->coordinates(), before.value(box, diagram.byName(box)->coordinates()));
    }
}

QTEST_MAIN(tst_GestureUndo)

#include "tst_gestureundo.moc"
