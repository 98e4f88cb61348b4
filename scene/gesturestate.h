#pragma once

#include <QObject>

class QAction;
class QUndoStack;

namespace shared {
namespace ui {

/*!
 * Whether a mouse gesture (a press held on a diagram scene) is underway in this process, and the
 * undo and redo actions that wait for its end: a gesture takes what it changes from the model
 * when it ends, so a step undone or redone under it would be half shown and half stored. There
 * is one mouse: one gesture at a time, whichever scene it is in.
 */
class GestureState : public QObject
{
    Q_OBJECT

public:
    static GestureState *instance();

    bool isUnderway() const;
    // Called by a scene at a press, at the release and at a lost grab.
    void setUnderway(const QObject *scene, bool underway);

    /*!
     * Keeps the action, made by the stack's createUndoAction (redo false) or createRedoAction
     * (redo true), disabled from a gesture's press to its release or lost grab, and as the stack
     * says otherwise. The hold is a child of the action; the stack is not owned.
     */
    static void holdDuringGestures(QAction *action, QUndoStack *stack, bool redo);

Q_SIGNALS:
    void underwayChanged(bool underway);

private:
    GestureState() = default;

    const QObject *m_scene = nullptr; // not owned; the scene of the gesture underway
};

} // namespace ui
} // namespace shared
