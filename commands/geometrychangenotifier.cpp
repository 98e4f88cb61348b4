#include "commands/geometrychangenotifier.h"

namespace shared {
namespace cmd {

GeometryChangeNotifier *GeometryChangeNotifier::instance()
{
    static GeometryChangeNotifier notifier;
    return &notifier;
}

bool GeometryChangeNotifier::isApplying() const
{
    return m_depth > 0;
}

GeometryChangeNotifier::Scope::Scope()
{
    ++instance()->m_depth;
}

GeometryChangeNotifier::Scope::~Scope()
{
    GeometryChangeNotifier *notifier = instance();
    // Still applying while the views catch up, so that what they do counts as part of the step.
    if (notifier->m_depth == 1) {
        Q_EMIT notifier->applied();
    }
    --notifier->m_depth;
}

} // namespace cmd
} // namespace shared
