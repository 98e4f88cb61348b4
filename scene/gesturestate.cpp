/*
 * Remembers which scene has a mouse gesture underway and keeps undo and redo actions disabled
 * meanwhile. Scenes report through setUnderway(), whose signal reruns the check that
 * holdDuringGestures() ties to an action.
 */
#include "scene/gesturestate.h"

#include <QAction>
#include <QPointer>
#include <QUndoStack>

namespace shared {
namespace ui {

GestureState *GestureState::instance()
{
    static GestureState *state = new GestureState; // lives as long as the process
    return state;
}

bool GestureState::isUnderway() const
{
    return m_scene != nullptr;
}

void GestureState::setUnderway(const QObject *scene, bool underway)
{
    const bool was = isUnderway();
    if (underway) {
        m_scene = scene;
    } else if (m_scene == scene) {
        // Only the scene that holds the gesture ends it; another scene's release or destruction
        // changes nothing.
        m_scene = nullptr;
    }
    if (was != isUnderway()) {
        Q_EMIT underwayChanged(isUnderway());
    }
}

void GestureState::holdDuringGestures(QAction *action, QUndoStack *stack, bool redo)
{
    if (!action || !stack) {
        qWarning("GestureState::holdDuringGestures(): no action or no stack");
        return;
    }
    // The gesture signal can outlive the stack; the guard then turns null and the action is
    // disabled.
    const QPointer<QUndoStack> guarded(stack);
    const auto update = [action, guarded, redo]() {
        const bool possible = guarded && (redo ? guarded->canRedo() : guarded->canUndo());
        action->setEnabled(possible && !instance()->isUnderway());
    };
    // After the stack's own connection, which enables the action as the stack allows.
    auto *context = new QObject(action);
    connect(stack, redo ? &QUndoStack::canRedoChanged : &QUndoStack::canUndoChanged, context, update);
    connect(instance(), &GestureState::underwayChanged, context, update);
    // Neither signal has fired yet, so the present state is applied here.
    update();
}

} // namespace ui
} // namespace shared
