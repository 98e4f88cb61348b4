#pragma once

#include <QHash>
#include <QList>
#include <QObject>

namespace ivm {
class IVObject;
}

namespace gestureharness {

// The objects whose coordinates the scene changes while it catches up with a geometry command:
// connected to the notifier before any view, so it knows when the command's own writes end.
class SceneWrites
{
public:
    SceneWrites();
    void watch(ivm::IVObject *object) { m_objects.append(object); }
    void forget(ivm::IVObject *object) { m_objects.removeOne(object); }
    // Starts a new step.
    void clear() { m_atApplied.clear(); }
    QList<ivm::IVObject *> written() const;

private:
    QObject m_context;
    QList<ivm::IVObject *> m_objects;
    QHash<ivm::IVObject *, QList<int>> m_atApplied;
};

} // namespace gestureharness
