/*
 * Plays a script step by step on a diagram and reports the first thing found wrong with each.
 * run() carries out the step, then checks the commands made, the stored coordinates and the
 * diagram's geometry; gesture() sends the mouse input and interrupt() the disturbance in its
 * midst. The coordinates kept around the latest gesture, m_before and m_after, are what later undo
 * and redo steps are measured against, so the steps of a script must go through one runner in
 * order. m_touched holds the names changed by something other than that gesture's command, which
 * the comparisons then excuse.
 */
#include "scriptrunner.h"

#include "diagramchecks.h"
#include "geometry/connection.h"
#include "geometry/geometry.h"
#include "gesturediagram.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivfunction.h"
#include "ivmodel/ivinterface.h"
#include "scene/gesturestate.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <QWheelEvent>
#include <qtestspontaneevent.h>

#include <algorithm>

using shared::ui::GripPoint;
using shared::ui::VEInteractiveObject;
using testsupport::TestRect;

namespace gestureharness {

ScriptRunner::ScriptRunner(GestureDiagram *diagram)
    : m_diagram(diagram)
{
}

// Returns an empty string when the step went well, otherwise the step's text and the failure.
// Later checks run or count just while no earlier one has failed, so the message names the first
// cause.
QString ScriptRunner::run(const Step &step)
{
    GestureDiagram &diagram = *m_diagram;
    QUndoStack *undoStack = diagram.stack.undoStack();
    const int index = undoStack->index();
    // Must come before any input, so that writtenBeside() sees the writes of this step alone.
    diagram.sceneWrites.clear();
    const QMap<QString, QList<int>> storedBefore = diagram.stored();
    QString failure;
    switch (step.kind) {
    case Step::Drag:
    case Step::DragGrip: {
        m_before = diagram.stored();
        // Excuses last from one gesture to the next: the changes between them add to the set, and
        // the undo and redo steps read it.
        m_touched.clear();
        m_shifted = 0;
        m_othersMoved = false;
        m_midwayFailure.clear();
        failure = gesture(step);
        if (failure.isEmpty()) {
            failure = m_midwayFailure;
        }
        // Takes out what the break-in itself did to the index. If it stood at 5, a break-in
        // brought it to 0 and the gesture then pushed one command, 1 - 5 - (-5) gives 1.
        const int made = undoStack->index() - index - m_shifted;
        // Remembered for the undo and redo steps that follow: without a command they have nothing
        // of this gesture to give back, and compare() is skipped.
        m_committed = made > 0;
        // A count of zero or more must be met exactly. A negative one refuses just more than one
        // command.
        if (failure.isEmpty() && (step.commits >= 0 ? made != step.commits : made > 1)) {
            failure = QStringLiteral("%1 commands").arg(made);
        }
        // A gesture without a command must leave the stored coordinates alone, as undo could not
        // bring them back.
        if (failure.isEmpty() && made == 0 && !sameWhereKept(m_before, diagram.stored())) {
            failure = QStringLiteral("changed, no command: ") + changedWhereKept(m_before, diagram.stored());
        }
        m_after = diagram.stored();
        break;
    }
    // After a gesture that made no command they take an earlier step: only the checks below.
    case Step::Undo:
    case Step::Redo: {
        const bool undo = step.kind == Step::Undo;
        // Read before the keys are pressed, since the step itself changes the answer. With nothing
        // to undo or redo, an index that stays put is no failure.
        const bool possible = undo ? undoStack->canUndo() : undoStack->canRedo();
        if (step.keys) {
            // The shortcut, as the user presses it: its action must be enabled between gestures.
            // A double click opens a name's editor, which takes the shortcut for its own text:
            // the user leaves it first.
            diagram.items.scene()->setFocusItem(nullptr);
            QApplication::setActiveWindow(&diagram.view);
            diagram.view.setFocus();
            QTest::keySequence(&diagram.view, undo ? QKeySequence::Undo : QKeySequence::Redo);
            if (possible && undoStack->index() != index + (undo ? -1 : 1)) {
                failure = QStringLiteral("the shortcut did nothing, its action %1")
                                  .arg((undo ? diagram.undoAction : diagram.redoAction)->isEnabled()
                                                  ? QStringLiteral("enabled")
                                                  : QStringLiteral("disabled"));
            }
        } else if (undo) {
            undoStack->undo();
        } else {
            undoStack->redo();
        }
        // Has to precede compare(), which passes over the names it adds.
        excuseTakenPlaces(undo ? m_before : m_after);
        if (failure.isEmpty() && m_committed) {
            failure = compare(undo ? m_before : m_after);
        }
        break;
    }
    case Step::Reload:
    case Step::ReloadConnectionsFirst:
        diagram.reload(step.kind == Step::ReloadConnectionsFirst);
        break;
    case Step::SetCoordinates:
        diagram.byName(step.name)->setCoordinates(step.coordinates);
        break;
    case Step::Rename:
        diagram.byName(step.name)->setTitle(step.other);
        break;
    case Step::AddConnection:
        diagram.addConnection(step.name, step.other, step.target, step.coordinates);
        break;
    case Step::RemoveConnection:
        diagram.removeConnection(step.name);
        break;
    case Step::AddBox:
        diagram.addBox(step.name, step.other, step.coordinates);
        break;
    case Step::Expect:
        if (diagram.byName(step.name)->coordinates() != step.coordinates) {
            failure = QStringLiteral("stored %1").arg(diagram.storedCoordinates().filter(step.name).join(' '));
        }
        break;
    }
    // These steps change the model outside commands, so what they changed is excused in later
    // comparisons. A name that is new has no earlier value, and the empty list it yields differs
    // from its coordinates.
    if (!step.isGesture() && step.kind != Step::Undo && step.kind != Step::Redo && step.kind != Step::Expect) {
        const QMap<QString, QList<int>> now = diagram.stored();
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (storedBefore.value(it.key()) != it.value()) {
                m_touched.insert(it.key());
            }
        }
    }
    if (failure.isEmpty()) {
        failure = writtenBeside(step);
    }
    if (failure.isEmpty()) {
        failure = disagreements(diagram).join(QLatin1String("; "));
    }
    if (checkPlaces) {
        // Called even after a failure, because it also records which boxes are misplaced now, and
        // the next step is judged by that record.
        const QString broken = placesBroken(step);
        if (failure.isEmpty()) {
            failure = broken;
        }
    }
    return failure.isEmpty() ? QString() : step.toString() + QLatin1String(": ") + failure;
}

// Finds the press point, sends the mouse events with any disturbance after the first move, then
// lets the event loop run and sorts out what was written late. Returns a failure or an empty
// string; what interrupt() finds goes to m_midwayFailure instead.
QString ScriptRunner::gesture(const Step &step)
{
    GestureDiagram &diagram = *m_diagram;
    QPointF press;
    QList<QPointF> moves = step.points;
    if (step.kind == Step::Drag) {
        // A plain drag carries its press point as the first of its points. For a grip the press
        // point is looked up, and all the points are moves.
        press = moves.takeFirst();
    } else {
        VEInteractiveObject *target = diagram.item(step.name);
        if (!target || !diagram.showGrips(target)) {
            return QStringLiteral("no grips");
        }
        const bool box = dynamic_cast<TestRect *>(target);
        // For a box, step.grip is a location such as GripPoint::Top. For other items it is the
        // index of a point, and -1 is passed as the location.
        GripPoint *grip = gripOf(target, box ? step.grip : -1, step.grip);
        press = grip ? pressPointOf(diagram, grip) : QPointF();
        if (press.isNull()) {
            // A random gesture may pick a grip that another item covers.
            return step.commits < 0 ? QString() : QStringLiteral("no grip to press");
        }
        // Offsets become scene points: with a press at (100, 50), the offsets (20, 10) and (40,
        // 20) become (120, 60) and (140, 70).
        if (step.relative) {
            for (QPointF &move : moves) {
                move += press;
            }
        }
    }
    diagram.contextMenus = 0;
    // A wheel or zoom break-in changes the view, so its state is kept to be put back at the end.
    const double zoom = diagram.view.zoom();
    const QPoint scrolled(diagram.view.horizontalScrollBar()->value(), diagram.view.verticalScrollBar()->value());
    if (step.doubleClick) {
        diagram.press(press);
        diagram.release(press);
        QTest::mouseDClick(diagram.view.viewport(), Qt::LeftButton, Qt::NoModifier, diagram.at(press));
    } else if (step.escape || step.midway != BreakIn::None) {
        diagram.press(press);
    }
    // The input is sent piece by piece here, since something must happen between two moves or no
    // fresh press may follow a double click. A plain gesture goes to diagram.drag() as a whole.
    if ((step.escape || step.midway != BreakIn::None || step.doubleClick) && !moves.isEmpty()) {
        diagram.move(moves.first());
        if (step.escape) {
            QTest::keyClick(diagram.view.viewport(), Qt::Key_Escape);
        }
        interrupt(step, moves.first());
        // Once a popup or another widget has taken the mouse, the moves and the release go there.
        if (!step.midwayTakesTheMouse()) {
            for (int i = 1; i < moves.size(); ++i) {
                diagram.move(moves.at(i));
            }
            diagram.release(moves.last());
        }
        // breakIn() pressed the right button and left it down. It comes up after the left one,
        // with no button held any more.
        if (step.midway == BreakIn::RightHeld) {
            sendButton(QEvent::MouseButtonRelease, Qt::RightButton, moves.last(), Qt::NoButton);
        }
    } else if (step.doubleClick || step.escape || step.midway != BreakIn::None) {
        diagram.release(press);
    } else {
        diagram.drag(press, moves);
    }
    // A gesture that never ends would spoil the steps after it, so this is checked before the
    // event loop gets a chance to run.
    if (shared::ui::GestureState::instance()->isUnderway()) {
        return QStringLiteral("the gesture is still underway after its release");
    }
    if (diagram.contextMenus != 0) {
        return QStringLiteral("%1 context menus opened during the gesture").arg(diagram.contextMenus);
    }
    // What the event loop does once the release is handled: the layout that what broke in
    // changed is written then, outside commands as that change was.
    const QMap<QString, QList<int>> released = diagram.stored();
    QCoreApplication::processEvents();
    QStringList unexplained;
    if (step.midway != BreakIn::None) {
        const QMap<QString, QList<int>> now = diagram.stored();
        QStringList changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (released.value(it.key()) != it.value()) {
                changed << it.key();
            }
        }
        // Another editor's move or resize of a box: what that change itself carries (the
        // boxes and interfaces it holds, the routes of those) or makes cross one of those
        // boxes, and nothing else, is written as its layout.
        if (step.midway == BreakIn::Move) {
            // This loop must finish before the next. touched() finds a nested box through its
            // holder, but crossesTouchedBox() reads m_touched directly, so a route across a nested
            // box is explained once that box's own name is in the set.
            for (const QString &name : qAsConst(changed)) {
                if (diagram.byName(name)->type() == ivm::IVObject::Type::Function && touched(name)) {
                    m_touched.insert(name);
                }
            }
            for (const QString &name : qAsConst(changed)) {
                // A route stored askew (a bend released within the snapping angle, or an
                // older fault) may be straightened by any layout near it.
                if (released.contains(name) && !touched(name) && !isSlanted(released.value(name))) {
                    unexplained << name;
                }
            }
        }
        // Comes after the search for unexplained names. Earlier, it would have explained every one
        // of them.
        for (const QString &name : qAsConst(changed)) {
            m_touched.insert(name);
        }
        // The next gesture finds the view as this one did.
        diagram.view.setZoom(zoom);
        diagram.view.horizontalScrollBar()->setValue(scrolled.x());
        diagram.view.verticalScrollBar()->setValue(scrolled.y());
    }
    diagram.items.scene()->clearSelection();
    return unexplained.isEmpty() ? QString()
                                 : QStringLiteral("written after the gesture beside the other editor's change: ")
                    + unexplained.join(QLatin1Char(' '));
}

// A route is a flat list of x and y, and a segment is askew when both differ between its ends. {0,
// 0, 50, 0, 50, 40} is not slanted, {0, 0, 50, 5} is. Fewer than two points give false.
bool ScriptRunner::isSlanted(const QList<int> &route)
{
    for (int i = 2; i + 1 < route.size(); i += 2) {
        if (route.at(i) != route.at(i - 2) && route.at(i + 1) != route.at(i - 1)) {
            return true;
        }
    }
    return false;
}

// Runs the break-in between two moves and compares the state around it: the undo index, the
// gesture and the stored coordinates. A failure is kept in m_midwayFailure, so the gesture can
// still be played to its end and the mouse released.
void ScriptRunner::interrupt(const Step &step, const QPointF &at)
{
    const QMap<QString, QList<int>> before = m_diagram->stored();
    const int index = m_diagram->stack.undoStack()->index();
    breakIn(step, at);
    const bool underway = shared::ui::GestureState::instance()->isUnderway();
    // A lost mouse ends the gesture: its command is the gesture's own.
    if (!step.midwayTakesTheMouse()) {
        // run() subtracts this from the commands it counts for the gesture.
        m_shifted += m_diagram->stack.undoStack()->index() - index;
    }
    // Undo and redo wait for the gesture's end, their actions disabled.
    if ((step.midway == BreakIn::Undo || step.midway == BreakIn::Redo)
            && m_diagram->stack.undoStack()->index() != index) {
        m_midwayFailure = QStringLiteral("%1 done during the gesture").arg(breakInName(step.midway));
    } else if (step.midwayKeepsTheGesture() && !underway) {
        m_midwayFailure = QStringLiteral("the gesture ended at the %1").arg(breakInName(step.midway));
    } else if (step.midwayKeepsTheGesture()
            && (m_diagram->undoAction->isEnabled() || m_diagram->redoAction->isEnabled())) {
        m_midwayFailure = QStringLiteral("undo or redo enabled after the %1").arg(breakInName(step.midway));
    }
    // What changed during the break-in is not held against the gesture's command, nor expected
    // back from an undo.
    const QMap<QString, QList<int>> after = m_diagram->stored();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value()) {
            m_touched.insert(it.key());
        }
    }
    // Coordinates on the step mean that another editor placed a box, perhaps where the scene would
    // not. placesBroken() then does not blame the gesture for it.
    if (!step.coordinates.isEmpty()) {
        m_othersMoved = true;
    }
}

// Reports boxes standing where the rules do not allow, unless the step is not to blame, and
// siblings that overlap. It compares with the misplaced names of the step before, so it has to run
// after each step to stay current.
QString ScriptRunner::placesBroken(const Step &step)
{
    QStringList unplaceable;
    const QStringList misplaced = misplacedBoxes(*m_diagram, &unplaceable);
    for (const QString &entry : qAsConst(unplaceable)) {
        if (!m_unplaceable.contains(entry)) {
            m_unplaceable << entry;
        }
    }
    const bool opened = step.kind == Step::Reload || step.kind == Step::ReloadConnectionsFirst;
    const bool undoOrRedo = step.kind == Step::Undo || step.kind == Step::Redo;
    // A gesture answers for its places unless another editor moved a box during it. Other steps
    // are excused, except reloads, undo and redo, which have rules of their own below.
    const bool byOthers = step.isGesture() ? m_othersMoved : !opened && !undoOrRedo;
    const QMap<QString, QList<int>> &restored = step.kind == Step::Undo ? m_before : m_after;
    // Those without a place count too: a parent grown since may make room for them.
    QSet<QString> now;
    for (const QString &entry : unplaceable) {
        // An entry starts with the box's name, and the text after the first space is detail.
        now.insert(entry.section(QLatin1Char(' '), 0, 0));
    }
    QStringList broken;
    for (const QString &entry : misplaced) {
        const QString name = entry.section(QLatin1Char(' '), 0, 0);
        now.insert(name);
        // Undo and redo give back what another editor left, too.
        if (byOthers || (!opened && m_misplaced.contains(name))
                || (undoOrRedo && (touched(name) || restored.value(name) == m_diagram->byName(name)->coordinates()))) {
            continue;
        }
        broken << entry;
    }
    // Stored before the returns below, so a failing step still leaves the record up to date.
    m_misplaced = now;
    // Overlap has no excuses and is reported ahead of misplaced boxes, whoever caused it.
    const QStringList overlapping = overlappingSiblings(*m_diagram);
    if (!overlapping.isEmpty()) {
        return QStringLiteral("siblings overlap: ") + overlapping.join(QLatin1String("; "));
    }
    return broken.isEmpty() ? QString() : QStringLiteral("out of place: ") + broken.join(QLatin1String("; "));
}

// held is the state after the event, as Qt reports it: a press includes its own button, a release
// no longer does. The spontaneous flag makes the event look as if it came from the window system.
void ScriptRunner::sendButton(QEvent::Type type, Qt::MouseButton button, const QPointF &scenePos, Qt::MouseButtons held)
{
    QWidget *viewport = m_diagram->view.viewport();
    const QPoint pos = m_diagram->at(scenePos);
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, held, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::instance()->notify(viewport, &event);
    // On this desktop a right press asks for a context menu too.
    if (type == QEvent::MouseButtonPress && button == Qt::RightButton) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos), Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&menu);
        QCoreApplication::instance()->notify(viewport, &menu);
    }
}

// Carries out the disturbance alone; interrupt() judges most of its effects. Each known kind
// returns from the switch, so reaching the end means a kind that is not handled.
void ScriptRunner::breakIn(const Step &step, const QPointF &at)
{
    GestureDiagram &diagram = *m_diagram;
    switch (step.midway) {
    case BreakIn::None:
        return;
    case BreakIn::Wheel:
    case BreakIn::Zoom: {
        if (step.midway == BreakIn::Wheel) {
            // Scroll bars to scroll.
            diagram.view.setZoom(250);
        }
        const QPoint pos = diagram.view.viewport()->rect().center();
        // One notch down, with the left button still held as in a real drag. Control is what sets
        // a zoom apart from a scroll.
        QWheelEvent wheel(pos, diagram.view.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::LeftButton,
                step.midway == BreakIn::Zoom ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QCoreApplication::instance()->notify(diagram.view.viewport(), &wheel);
        return;
    }
    case BreakIn::Focus: {
        // A second window takes the focus and gives it back. The events are processed in between,
        // so the view notices the loss before the focus returns.
        QLineEdit other;
        other.show();
        QApplication::setActiveWindow(&other);
        other.setFocus();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(&diagram.view);
        diagram.view.setFocus();
        return;
    }
    case BreakIn::Ungrab:
    case BreakIn::Grab: {
        // A real popup menu, or another widget grabbing the mouse: neither sends anything
        // to the view here.
        QMenu menu;
        menu.addAction(QStringLiteral("Properties"));
        QWidget grabber;
        if (step.midway == BreakIn::Ungrab) {
            menu.popup(diagram.view.viewport()->mapToGlobal(diagram.at(at)));
        } else {
            grabber.resize(50, 50);
            grabber.show();
            grabber.grabMouse();
        }
        // The gesture has to end by itself within two seconds. The menu and the grabber are locals
        // of this block, so they keep the mouse throughout the wait.
        if (!QTest::qWaitFor([]() { return !shared::ui::GestureState::instance()->isUnderway(); }, 2000)) {
            m_midwayFailure = QStringLiteral("the gesture is still underway once the mouse is taken");
        } else if (diagram.stack.undoStack()->canUndo() && !diagram.undoAction->isEnabled()) {
            m_midwayFailure = QStringLiteral("undo disabled once the mouse is taken");
        }
        if (!step.coordinates.isEmpty()) { // and another editor then moves a box
            diagram.byName(step.other)->setCoordinates(step.coordinates);
        }
        grabber.releaseMouse();
        menu.close();
        return;
    }
    case BreakIn::RightClick:
    case BreakIn::MiddleClick: {
        const Qt::MouseButton button = step.midway == BreakIn::RightClick ? Qt::RightButton : Qt::MiddleButton;
        // The left button stays in the held state for both events, so the drag goes on around the
        // click.
        sendButton(QEvent::MouseButtonPress, button, at, Qt::LeftButton | button);
        sendButton(QEvent::MouseButtonRelease, button, at, Qt::LeftButton);
        return;
    }
    case BreakIn::MenuKey: {
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), diagram.view.mapToGlobal(QPoint(5, 5)));
        QSpontaneKeyEvent::setSpontaneous(&menuKey);
        QCoreApplication::instance()->notify(&diagram.view, &menuKey);
        return;
    }
    case BreakIn::RightHeld:
        // Only the press: gesture() sends the matching release after the left button's.
        sendButton(QEvent::MouseButtonPress, Qt::RightButton, at, Qt::LeftButton | Qt::RightButton);
        return;
    case BreakIn::Reload:
        diagram.reload(false);
        return;
    case BreakIn::Rename:
        diagram.byName(step.other)->setTitle(QStringLiteral("renamed"));
        return;
    case BreakIn::Undo:
    case BreakIn::Redo:
        // The shortcut, as the user presses it.
        QApplication::setActiveWindow(&diagram.view);
        diagram.view.setFocus();
        QTest::keySequence(&diagram.view, step.midway == BreakIn::Undo ? QKeySequence::Undo : QKeySequence::Redo);
        return;
    case BreakIn::Remove:
        diagram.removeConnection(step.other);
        return;
    case BreakIn::Move:
        // Another editor of the model moves or resizes the box named in other.
        diagram.byName(step.other)->setCoordinates(step.coordinates);
        return;
    }
    // Not an input at all: the row must not pass as a plain gesture.
    m_midwayFailure = breakInName(step.midway);
}

// Names what the scene wrote after a command's own writes were done. For a gesture, any untouched
// name counts. For undo and redo, it must also have existed before the gesture. Other steps report
// nothing here.
QString ScriptRunner::writtenBeside(const Step &step) const
{
    QStringList names;
    const QList<ivm::IVObject *> written = m_diagram->sceneWrites.written();
    for (const ivm::IVObject *object : written) {
        const QString name = m_diagram->nameOf(object);
        if ((step.isGesture() && !touched(name))
                || ((step.kind == Step::Undo || step.kind == Step::Redo) && m_before.contains(name)
                        && !touched(name))) {
            names << name;
        }
    }
    return names.isEmpty() ? QString() : QStringLiteral("written beside the command: ") + names.join(QLatin1Char(' '));
}

// Compares just names present in both maps and not touched. Objects added or removed since do not
// make a difference.
bool ScriptRunner::sameWhereKept(const QMap<QString, QList<int>> &before, const QMap<QString, QList<int>> &now) const
{
    return std::all_of(now.keyBegin(), now.keyEnd(), [&](const QString &name) {
        return !before.contains(name) || touched(name) || before.value(name) == now.value(name);
    });
}

// Lists the names for which sameWhereKept() is false. The two conditions must stay in step, or the
// message would not match the check.
QString ScriptRunner::changedWhereKept(
        const QMap<QString, QList<int>> &before, const QMap<QString, QList<int>> &now) const
{
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (before.contains(it.key()) && !touched(it.key()) && before.value(it.key()) != it.value()) {
            changed << it.key();
        }
    }
    return changed.join(QLatin1Char(' '));
}

// A box cannot go back to a place that something else has taken since. Marking it as touched
// excuses the box itself and, through touched(), what it holds and the routes that cross it.
void ScriptRunner::excuseTakenPlaces(const QMap<QString, QList<int>> &expected)
{
    for (const QString &name : m_diagram->boxNames()) {
        const QList<int> rect = expected.value(name);
        // A box missing from the expected map yields an empty list, which the size test passes
        // over.
        if (!touched(name) && rect.size() == 4 && m_diagram->byName(name)->coordinates() != rect
                && !mayTake(*m_diagram, name, topohelp::geom::rect(rect))) {
            m_touched.insert(name);
        }
    }
}

// Goes through the expected names and skips those that no longer exist or are touched. Objects
// added since are not looked at.
QString ScriptRunner::compare(const QMap<QString, QList<int>> &expected) const
{
    const QMap<QString, QList<int>> now = m_diagram->stored();
    QStringList differ;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (now.contains(it.key()) && !touched(it.key()) && now.value(it.key()) != it.value()) {
            differ << it.key();
        }
    }
    return differ.isEmpty() ? QString() : QStringLiteral("not as at the gesture: ") + differ.join(QLatin1Char(' '));
}

// Says whether a name may differ for reasons other than the gesture's command: by itself, through
// the box that holds it, or, for a connection, through its ends, its parent or a box on its way.
// If B is touched and holds A, then A, its interfaces and their connections are touched too.
bool ScriptRunner::touched(const QString &name) const
{
    if (m_touched.contains(name)) {
        return true;
    }
    const ivm::IVObject *object = m_diagram->byName(name);
    if (const auto *link = dynamic_cast<const ivm::IVConnection *>(object)) {
        return touched(m_diagram->nameOf(link->sourceInterface()))
                || touched(m_diagram->nameOf(link->targetInterface()))
                || (link->parentObject() && m_touched.contains(m_diagram->nameOf(link->parentObject())))
                || crossesTouchedBox(topohelp::geom::polygon(m_before.value(name)));
    }
    // A box or interface goes with the box that holds it, at any depth.
    const ivm::IVObject *holder = object ? object->parentObject() : nullptr;
    // The recursion climbs one holder at a time and ends at an object without a parent. An unknown
    // name has no holder and is not touched.
    return holder && (dynamic_cast<const ivm::IVInterface *>(object) || dynamic_cast<const ivm::IVFunction *>(object))
            && touched(m_diagram->nameOf(holder));
}

// Checks the route against the present rectangles of the touched boxes. Touched names that are
// gone or are not functions are passed over.
bool ScriptRunner::crossesTouchedBox(const QList<QPointF> &route) const
{
    return std::any_of(m_touched.cbegin(), m_touched.cend(), [this, &route](const QString &name) {
        const ivm::IVObject *box = m_diagram->byName(name);
        if (!box || box->type() != ivm::IVObject::Type::Function) {
            return false;
        }
        const QRectF rect = topohelp::geom::rect(box->coordinates());
        // A route wholly inside a box never meets its border, so its points are tested as well:
        // from (20, 20) to (60, 20) in a box from (0, 0) to (100, 100) counts by the second test.
        return !topohelp::geom::intersectionPoints(rect, route).isEmpty()
                || std::any_of(
                        route.cbegin(), route.cend(), [&rect](const QPointF &point) { return rect.contains(point); });
    });
}

} // namespace gestureharness
