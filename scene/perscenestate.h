#pragma once

#include <QGraphicsScene>
#include <QObject>

#include <unordered_map>

namespace shared {
namespace ui {

// What one job keeps for a scene: an object child of the scene so that it goes with it, found
// again by the scene's address (GUI thread only). State derives from PerSceneState<State> and
// takes the scene in its constructor.
template<typename State>
class PerSceneState : public QObject
{
public:
    static State *find(const QGraphicsScene *scene)
    {
        const auto it = registry().find(scene);
        // Kept as the base: a downcast is only made once the state is whole.
        return it == registry().end() ? nullptr : static_cast<State *>(it->second);
    }

    // The scene's state, made on the first call; the scene owns it.
    static State *of(QGraphicsScene *scene)
    {
        State *found = find(scene);
        return found ? found : new State(scene);
    }

protected:
    explicit PerSceneState(QGraphicsScene *scene)
        : QObject(scene)
        , m_scene(scene)
    {
        registry().emplace(scene, this);
    }
    ~PerSceneState() override { registry().erase(m_scene); }

    QGraphicsScene *const m_scene; // not owned: the parent

private:
    // Every box move asks for its scene's state: a look-up that does not grow with the scene.
    static std::unordered_map<const QGraphicsScene *, PerSceneState *> &registry()
    {
        static std::unordered_map<const QGraphicsScene *, PerSceneState *> scenes;
        return scenes;
    }
};

} // namespace ui
} // namespace shared
