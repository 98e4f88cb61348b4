/*
 * Tells the scene's writes from a command's own by comparing two moments. The notifier's signal
 * stores the coordinates of the watched objects, and written() lists those that differ from them
 * now.
 */
#include "scenewrites.h"

#include "commands/geometrychangenotifier.h"
#include "ivmodel/ivobject.h"

namespace gestureharness {

SceneWrites::SceneWrites()
{
    // With m_context as receiver, the connection ends with this object, which the lambda points
    // to.
    QObject::connect(shared::cmd::GeometryChangeNotifier::instance(), &shared::cmd::GeometryChangeNotifier::applied,
            &m_context, [this]() {
                for (ivm::IVObject *object : qAsConst(m_objects)) {
                    m_atApplied.insert(object, object->coordinates());
                }
            });
}

QList<ivm::IVObject *> SceneWrites::written() const
{
    QList<ivm::IVObject *> changed;
    for (ivm::IVObject *object : m_objects) {
        // Without a signal since clear() there is no snapshot, and the object does not count.
        if (m_atApplied.contains(object) && m_atApplied.value(object) != object->coordinates()) {
            changed.append(object);
        }
    }
    return changed;
}

} // namespace gestureharness
