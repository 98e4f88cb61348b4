/*
 * Describes the steps of a gesture script and puts them into words for row names and failures. The
 * free functions at the end fill in a Step for the common cases, leaving the other fields at their
 * defaults. The same fields carry different things depending on the kind, so a step is read by its
 * kind first. The two midway questions sort the break-ins by what becomes of the gesture under
 * way.
 */
#include "gesturestep.h"

#include <QStringList>

namespace gestureharness {

QString breakInName(BreakIn breakIn)
{
    switch (breakIn) {
    case BreakIn::None:
        return QString();
    case BreakIn::Wheel:
        return QStringLiteral("wheel");
    case BreakIn::Zoom:
        return QStringLiteral("zoom");
    case BreakIn::Focus:
        return QStringLiteral("focus");
    case BreakIn::Ungrab:
        return QStringLiteral("ungrab");
    case BreakIn::Grab:
        return QStringLiteral("grab");
    case BreakIn::RightClick:
        return QStringLiteral("right click");
    case BreakIn::MiddleClick:
        return QStringLiteral("middle click");
    case BreakIn::RightHeld:
        return QStringLiteral("right held");
    case BreakIn::MenuKey:
        return QStringLiteral("menu key");
    case BreakIn::Undo:
        return QStringLiteral("undo");
    case BreakIn::Redo:
        return QStringLiteral("redo");
    case BreakIn::Reload:
        return QStringLiteral("reload");
    case BreakIn::Rename:
        return QStringLiteral("rename");
    case BreakIn::Remove:
        return QStringLiteral("remove");
    case BreakIn::Move:
        return QStringLiteral("move");
    }
    return QStringLiteral("unknown break-in %1").arg(int(breakIn));
}

bool Step::midwayTakesTheMouse() const
{
    return midway == BreakIn::Ungrab || midway == BreakIn::Grab;
}

// Not the opposite of midwayTakesTheMouse(): None, Reload and Remove answer false to both. A new
// break-in has to be placed here and in breakInName().
bool Step::midwayKeepsTheGesture() const
{
    switch (midway) {
    case BreakIn::Wheel:
    case BreakIn::Zoom:
    case BreakIn::Focus:
    case BreakIn::RightClick:
    case BreakIn::MiddleClick:
    case BreakIn::RightHeld:
    case BreakIn::MenuKey:
    case BreakIn::Undo:
    case BreakIn::Redo:
    case BreakIn::Rename:
    case BreakIn::Move:
        return true;
    case BreakIn::None:
    case BreakIn::Ungrab:
    case BreakIn::Grab:
    case BreakIn::Reload:
    case BreakIn::Remove:
        return false;
    }
    return false;
}

QString Step::toString() const
{
    // Indexed by Step::Kind, so the order must match the enumeration, and a new kind needs its
    // text at the same position.
    static const QStringList kinds { "drag", "drag grip", "undo", "redo", "reload", "reload connections first",
        "set coordinates", "rename", "add connection", "remove connection", "expect", "add box" };
    QStringList where;
    for (const QPointF &point : points) {
        where << QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
    }
    QStringList values;
    for (int value : coordinates) {
        values << QString::number(value);
    }
    // One arg() call fills in the six parts together, so a percent sign in a name is not taken for
    // a placeholder. simplified() removes the gaps that empty parts leave: grip 2 of near moved by
    // (0, 40) reads "drag grip near 2 0,40". The target, commits, relative and escape do not
    // appear.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(kinds.at(kind), name, kind == DragGrip ? QString::number(grip) : QString(),
                           where.join(QLatin1Char(' ')), values.join(QLatin1Char(',')), other)
                   .simplified()
            + (doubleClick ? QLatin1String(", begun by a double click") : QLatin1String(""))
            + (keys ? QLatin1String(" by keys") : QLatin1String(""))
            + (midway == BreakIn::None ? QString()
                                       : QLatin1String(", ") + breakInName(midway) + QLatin1String(" on the way"));
}

Step drag(const QList<QPointF> &points, int commits)
{
    Step step;
    step.kind = Step::Drag;
    step.points = points;
    step.commits = commits;
    return step;
}

Step dragGrip(const QString &name, int grip, const QList<QPointF> &moves, int commits)
{
    Step step;
    step.kind = Step::DragGrip;
    step.name = name;
    step.grip = grip;
    step.points = moves;
    step.commits = commits;
    return step;
}

// Leaves commits at its default of 1, also for kinds that are not gestures.
Step simple(Step::Kind kind, const QString &name, const QList<int> &coordinates, const QString &other)
{
    Step step;
    step.kind = kind;
    step.name = name;
    step.coordinates = coordinates;
    step.other = other;
    return step;
}

Step addConnection(const QString &name, const QString &from, const QString &function, const QList<int> &at)
{
    // The source interface travels in other and the new interface's point in coordinates; only the
    // function needs a field of its own.
    Step step = simple(Step::AddConnection, name, at, from);
    step.target = function;
    return step;
}

// Changes a copy of the gesture and replaces its other and coordinates, which name the box and its
// new rectangle from then on. A step has one midway, so an earlier break-in is replaced too.
Step boxMovedMidway(Step step, const QString &box, const QList<int> &rect)
{
    step.midway = BreakIn::Move;
    step.other = box;
    step.coordinates = rect;
    return step;
}

} // namespace gestureharness
