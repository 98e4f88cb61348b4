/*
 * Draws random steps and break-ins from what the diagram holds at that moment, in the form
 * ScriptRunner::run() takes. Each choice comes from the generator passed in, so a sequence depends
 * just on its seed and on the diagram's state. randomGesture() draws mouse gestures,
 * randomChange() the changes made outside commands, and drawBreakIn() adds a disturbance to a
 * gesture already drawn. Both of the latter take box rectangles from randomPlace(), which may give
 * none.
 */
#include "randomgestures.h"

#include "diagramchecks.h"
#include "geometry/geometry.h"
#include "gesturediagram.h"

#include <QRandomGenerator>

using shared::ui::GripPoint;
using testsupport::TestConnection;
using testsupport::TestEndPoint;
using testsupport::TestRect;

namespace gestureharness {

Step randomGesture(GestureDiagram &diagram, QRandomGenerator &random)
{
    // bounded() leaves out its upper end, hence reach + 1. A reach of 6 gives multiples of 10 from
    // -60 to 60 on each axis, zero included.
    const auto offset = [&random](int reach) {
        return QPointF(10 * random.bounded(-reach, reach + 1), 10 * random.bounded(-reach, reach + 1));
    };
    const QStringList boxes = diagram.boxNames();
    const QStringList lines = diagram.lineNames();
    Step none = simple(Step::Expect);
    switch (random.bounded(4)) {
    case 0: { // move a box by its body
        TestRect *box = diagram.box(boxes.at(random.bounded(boxes.size())));
        const QRectF rect = box->sceneBoundingRect();
        QList<QPointF> free;
        // Tries a grid of 10 inside the box and keeps the points where a press would reach the box
        // itself. Those covered by a child or another item would start some other gesture.
        for (qreal x = rect.left() + 10; x < rect.right() - 5; x += 10) {
            for (qreal y = rect.top() + 10; y < rect.bottom() - 5; y += 10) {
                if (diagram.pressedAt(QPointF(x, y)) == box) {
                    free << QPointF(x, y);
                }
            }
        }
        if (free.isEmpty()) {
            return none;
        }
        const QPointF press = free.at(random.bounded(free.size()));
        const QPointF to = press + offset(6);
        // The first point is where the button goes down, the others are moves. The -1 leaves the
        // number of commands open: ScriptRunner::run() then accepts a gesture that makes none, but
        // not one that makes two.
        return drag({ press, (press + to) / 2, to }, -1);
    }
    case 1: { // resize a box by one of its grips
        const int location = QList<int> { GripPoint::Top, GripPoint::Left, GripPoint::Bottom, GripPoint::Right,
            GripPoint::TopLeft, GripPoint::BottomLeft, GripPoint::TopRight, GripPoint::BottomRight }
                                     .at(random.bounded(8));
        const QPointF to = offset(5);
        Step step = dragGrip(boxes.at(random.bounded(boxes.size())), location, { to / 2, to }, -1);
        // The grip's place is not known here, so the points are offsets. ScriptRunner::gesture()
        // adds the press point to them once it has found the grip.
        step.relative = true;
        return step;
    }
    case 2: { // drag the first or last point of a connection past its box's border
        const QString name = lines.at(random.bounded(lines.size()));
        TestConnection *line = diagram.line(name);
        if (!line->isVisible()) {
            return none;
        }
        const bool first = random.bounded(2) == 0;
        auto *endPoint = static_cast<TestEndPoint *>(first ? line->startItem() : line->endItem());
        const QRectF border = endPoint->targetItem()->sceneBoundingRect();
        // A fraction from 0 up to, not including, 1 along the chosen side. With the border's left
        // at 100, top at 50, height 80 and a fraction of 0.25, the left side gives (90, 70): 10
        // outside the box.
        const qreal along = random.bounded(1.0);
        QPointF to;
        switch (random.bounded(4)) {
        case 0:
            to = QPointF(border.left() - 10, border.top() + along * border.height());
            break;
        case 1:
            to = QPointF(border.right() + 10, border.top() + along * border.height());
            break;
        case 2:
            to = QPointF(border.left() + along * border.width(), border.top() - 10);
            break;
        default:
            to = QPointF(border.left() + along * border.width(), border.bottom() + 10);
            break;
        }
        // Index 0 stands for the first point and -1 for the last. The target is in scene
        // coordinates, so this step stays absolute, unlike the resize and the bend drag.
        return dragGrip(name, first ? 0 : -1, { (endPoint->scenePos() + to) / 2, to }, -1);
    }
    default: { // drag a bend point
        const QString name = lines.at(random.bounded(lines.size()));
        TestConnection *line = diagram.line(name);
        // Without a third point there is no bend, and the bound drawn below would not be positive.
        if (!line->isVisible() || line->points().size() < 3) {
            return none;
        }
        const QPointF to = offset(4);
        // Leaves out both end points: a route of 5 points gives an index from 1 to 3.
        Step step = dragGrip(name, 1 + random.bounded(line->points().size() - 2), { to / 2, to }, -1);
        step.relative = true;
        return step;
    }
    }
}

QList<int> randomPlace(const GestureDiagram &diagram, QRandomGenerator &random, const QString &name)
{
    // The four numbers are left, top, right and bottom. A resize keeps the first two, a move
    // shifts all four. From {100, 100, 300, 200} with dx 20 and dy -10, a move gives {120, 90,
    // 320, 190} and a resize {100, 100, 320, 190}.
    QList<int> rect = diagram.byName(name)->coordinates();
    const int dx = 10 * random.bounded(-4, 5);
    const int dy = 10 * random.bounded(-4, 5);
    const bool resize = random.bounded(2);
    const bool close = random.bounded(4) == 0;
    rect[0] += resize ? 0 : dx;
    rect[1] += resize ? 0 : dy;
    rect[2] += dx;
    rect[3] += dy;
    // One draw in four is held to a distance of 8 instead of 22. A refused rectangle is not drawn
    // again, so callers must handle the empty list.
    return mayTake(diagram, name, topohelp::geom::rect(rect), close ? 8 : 22) ? rect : QList<int>();
}

Step randomChange(GestureDiagram &diagram, QRandomGenerator &random, int *added)
{
    const QStringList boxes = diagram.boxNames();
    switch (random.bounded(5)) {
    case 0:
        return simple(random.bounded(2) ? Step::Reload : Step::ReloadConnectionsFirst);
    case 1: {
        const QStringList names = boxes + diagram.interfaceNames();
        return simple(Step::Rename, names.at(random.bounded(names.size())), {},
                QStringLiteral("renamed%1").arg(random.bounded(1000)));
    }
    case 2: {
        // Picks among connections whose name contains "added", the word case 3 puts in the names
        // it makes, so the diagram's other connections stay. With none left to remove, one is
        // added instead.
        const QStringList lines = diagram.lineNames().filter(QStringLiteral("added"));
        if (!lines.isEmpty()) {
            return simple(Step::RemoveConnection, lines.at(random.bounded(lines.size())));
        }
        Q_FALLTHROUGH();
    }
    case 3: { // a new interface somewhere on the border of another box, connected from an interface
        const QStringList interfaces = diagram.ownInterfaceNames();
        const QString from = interfaces.at(random.bounded(interfaces.size()));
        QStringList others = boxes;
        // The part before the dot names the interface's own box. Taking it out makes the
        // connection lead to another box, so the diagram needs at least two.
        others.removeOne(from.section(QLatin1Char('.'), 0, 0));
        const QString function = others.at(random.bounded(others.size()));
        const QRectF rect = diagram.box(function)->sceneBoundingRect();
        const QList<QPointF> corners { rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft() };
        const int side = random.bounded(4);
        // Walks from one corner towards the next, the modulo closing the ring after the fourth.
        // For a box from (0, 0) to (200, 100), side 1 and a fraction of 0.3 give (200, 30) on the
        // right edge.
        const QPointF at = corners.at(side) + (corners.at((side + 1) % 4) - corners.at(side)) * random.bounded(1.0);
        // The caller's counter goes up before use, which keeps the names apart as long as the same
        // counter is passed each time.
        return addConnection(QStringLiteral("added%1").arg(++*added), from, function, topohelp::geom::coordinates(at));
    }
    default: { // another editor moves or resizes a box
        const QString name = boxes.at(random.bounded(boxes.size()));
        const QList<int> rect = randomPlace(diagram, random, name);
        return rect.isEmpty() ? simple(Step::Expect) : simple(Step::SetCoordinates, name, rect);
    }
    }
}

void drawBreakIn(Step *gesture, const GestureDiagram &diagram, QRandomGenerator &random, bool allInputs)
{
    // One gesture in three gets a break-in with allInputs, otherwise one in five. The others keep
    // the step as it was.
    if (random.bounded(allInputs ? 3 : 5) != 0) {
        return;
    }
    // Among every input, undo, redo and the popup stand twice: they are drawn twice as often.
    static const QList<BreakIn> kinds { BreakIn::Wheel, BreakIn::Zoom, BreakIn::Focus, BreakIn::Ungrab, BreakIn::Reload,
        BreakIn::Rename, BreakIn::Undo, BreakIn::Redo, BreakIn::Remove, BreakIn::Move };
    static const QList<BreakIn> allKinds = kinds
            + QList<BreakIn> { BreakIn::Grab, BreakIn::RightClick, BreakIn::MiddleClick, BreakIn::RightHeld,
                  BreakIn::MenuKey, BreakIn::Undo, BreakIn::Redo, BreakIn::Ungrab };
    const QList<BreakIn> &drawn = allInputs ? allKinds : kinds;
    gesture->midway = drawn.at(random.bounded(drawn.size()));
    const QStringList names = diagram.boxNames() + diagram.interfaceNames() + diagram.lineNames();
    // A first choice among all names, good enough for a rename. Remove and Move need a certain
    // sort of object and replace it below.
    gesture->other = names.at(random.bounded(names.size()));
    const QStringList addedLines = diagram.lineNames().filter(QStringLiteral("added"));
    if (gesture->midway == BreakIn::Remove) {
        if (addedLines.isEmpty()) {
            // With no added connection to remove, the break-in becomes a rename of the object
            // already drawn.
            gesture->midway = BreakIn::Rename;
        } else {
            gesture->other = addedLines.at(random.bounded(addedLines.size()));
        }
    } else if (gesture->midway == BreakIn::Move) {
        const QStringList boxes = diagram.boxNames();
        gesture->other = boxes.at(random.bounded(boxes.size()));
        gesture->coordinates = randomPlace(diagram, random, gesture->other);
        if (gesture->coordinates.isEmpty()) {
            // The place drawn was refused, so there is no rectangle to set. A wheel turn needs
            // neither a name nor coordinates.
            gesture->midway = BreakIn::Wheel;
        }
    }
}

} // namespace gestureharness
