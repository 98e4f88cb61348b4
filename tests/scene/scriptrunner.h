#pragma once

#include "gesturestep.h"

#include <QEvent>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QStringList>

namespace gestureharness {

class GestureDiagram;

// Runs steps on a diagram and checks what each leaves: one command per gesture, undo and redo
// giving back exactly what the model held before and after the gesture, and after every step a
// scene that shows what the model holds.
class ScriptRunner
{
public:
    explicit ScriptRunner(GestureDiagram *diagram);

    // Whether the last gesture committed a command.
    bool committed() const { return m_committed; }

    // Whether every step also checks that nested boxes keep inside their parents and apart from
    // their siblings wherever a place for that exists.
    bool checkPlaces = false;
    // Boxes found breaking those rules with no place that keeps them, once each.
    QStringList unplaceable() const { return m_unplaceable; }

    // What went wrong; empty when the step and its checks passed.
    QString run(const Step &step);

private:
    QString gesture(const Step &step);

    static bool isSlanted(const QList<int> &route);

    // What breaks in is not the gesture's business: what it changes is left out of the checks
    // of the gesture's undo and redo.
    void interrupt(const Step &step, const QPointF &at);
    // Nested boxes that the step leaves breaking the placement rules where a place keeping them
    // exists: any after opening the view, which places them; otherwise those the step broke.
    // What another editor leaves so the scene keeps as stored.
    QString placesBroken(const Step &step);

    // A press or release of another button, with the left one held, as the window system sends it.
    void sendButton(QEvent::Type type, Qt::MouseButton button, const QPointF &scenePos, Qt::MouseButtons held);

    void breakIn(const Step &step, const QPointF &at);

    // What the scene wrote while a command was applied: nothing beside a gesture's own command,
    // and around its undo and redo only objects made or changed outside commands after it.
    QString writtenBeside(const Step &step) const;

    // Whether what is still in the model and not changed outside the gesture is as before: an
    // interface whose box another editor moved goes with it, a route follows its interfaces.
    bool sameWhereKept(const QMap<QString, QList<int>> &before, const QMap<QString, QList<int>> &now) const;

    QString changedWhereKept(const QMap<QString, QList<int>> &before, const QMap<QString, QList<int>> &now) const;

    // A box whose place at the gesture another editor has taken since (a sibling moved into it)
    // is placed anew by undo and redo, with what it carries.
    void excuseTakenPlaces(const QMap<QString, QList<int>> &expected);

    // Objects made or changed outside commands after the gesture are not its business.
    QString compare(const QMap<QString, QList<int>> &expected) const;

    // Changed outside commands since the gesture: the object, for an interface its box, which
    // carries it, or for a route an interface it ends at, which it follows, the box that holds
    // it, whose resize routes it anew, or a box put onto it, which it is routed round.
    bool touched(const QString &name) const;

    bool crossesTouchedBox(const QList<QPointF> &route) const;

    GestureDiagram *m_diagram; // not owned
    QMap<QString, QList<int>> m_before;
    QMap<QString, QList<int>> m_after;
    QSet<QString> m_touched; // changed outside commands since the gesture
    bool m_committed = false;
    int m_shifted = 0; // steps undone or redone during the gesture
    QString m_midwayFailure; // what went wrong with the input that broke in
    QStringList m_unplaceable;
    QSet<QString> m_misplaced; // nested boxes breaking the placement rules after the last step
    bool m_othersMoved = false; // another editor moved a box during the last gesture
};

} // namespace gestureharness
