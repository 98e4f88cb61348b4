/*
 * Builds an archetype object whose type tag is fixed to LayerArchetype.
 */
#include "ivfiles/layerarchetype.h"

namespace ivm {

LayerArchetype::LayerArchetype(const QString &title, QObject *parent)
    : ArchetypeObject(title, Type::LayerArchetype, parent)
{
}

LayerArchetype::~LayerArchetype() = default;

} // namespace ivm
