#pragma once

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QString>

namespace gestureharness {

// What happens after the first move of a gesture, before the others.
enum class BreakIn : int
{
    None,
    Wheel,
    Zoom, // a wheel turn with Control
    Focus, // another window takes the focus
    Ungrab, // a popup menu takes the mouse
    Grab, // another widget grabs the mouse
    RightClick,
    MiddleClick,
    RightHeld, // pressed, released after the gesture's release
    MenuKey, // the keyboard's context menu key
    Undo, // by its shortcut
    Redo,
    Reload,
    Rename, // of the object named in other
    Remove, // of the connection named in other
    Move, // another editor gives the box named in other the coordinates
};

// As row names and failures give it ("right click"); empty for None. A value outside the
// enumeration, which no input stands for, is named as unknown.
QString breakInName(BreakIn breakIn);

// One step of a script: a gesture made with the mouse, an undo or a redo, or a change made
// outside commands.
struct Step {
    enum Kind
    {
        Drag, // by an item's body: points are the press, then the moves
        DragGrip, // by a grip of the named item: a box's grip location or a connection's point index
        Undo,
        Redo,
        Reload,
        ReloadConnectionsFirst,
        SetCoordinates, // of the named object
        Rename, // the named object gets the title in other
        AddConnection, // named; from the interface in other to a new one on the function in target
        RemoveConnection,
        Expect, // the named object stores the coordinates
        AddBox, // named, at the coordinates, nested in the function named in other
    };
    Kind kind = Undo;
    QString name;
    int grip = -1;
    QList<QPointF> points; // DragGrip: the moves, as offsets from the press when relative
    bool relative = false;
    QList<int> coordinates;
    QString other;
    QString target;
    int commits = 1; // -1: one or none
    bool escape = false; // Escape pressed after the first move of a gesture
    // The gesture's press is the second of a double click, as the window system delivers it:
    // press, release, double click.
    bool doubleClick = false;
    // Undo and Redo by their shortcuts on the view, not on the stack.
    bool keys = false;
    BreakIn midway = BreakIn::None;

    // Whether the midway input takes the mouse from the gesture, which then ends.
    bool midwayTakesTheMouse() const;
    // Whether the gesture goes on after the midway input, the scene waiting for its release.
    bool midwayKeepsTheGesture() const;

    bool isGesture() const { return kind == Drag || kind == DragGrip; }
    QString toString() const;
};

Step drag(const QList<QPointF> &points, int commits = 1);
Step dragGrip(const QString &name, int grip, const QList<QPointF> &moves, int commits = 1);
Step simple(Step::Kind kind, const QString &name = {}, const QList<int> &coordinates = {}, const QString &other = {});
Step addConnection(const QString &name, const QString &from, const QString &function, const QList<int> &at);
// The gesture, with another editor giving the box the rectangle after the first move.
Step boxMovedMidway(Step step, const QString &box, const QList<int> &rect);

} // namespace gestureharness

Q_DECLARE_METATYPE(gestureharness::Step)
