#pragma once

#include "ivfiles/archetypeobject.h"

namespace ivm {

// A communication layer type named by an archetype library.
class LayerArchetype : public ArchetypeObject
{
    Q_OBJECT
public:
    explicit LayerArchetype(const QString &title = QString(), QObject *parent = nullptr);
    ~LayerArchetype() override;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::LayerArchetype *)
