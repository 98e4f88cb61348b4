/*
 * Declares a small copyable value whose two read-only properties fetch their names through the
 * getters at each access. The metatype declaration lets it travel to a template inside a QVariant.
 */
#pragma once

#include "templating/exportableivobject.h"

namespace ivm {
class IVArchetypeReference;
}

namespace ive {

// Template view of a function's reference to an archetype.
class ExportableIVArchetypeReference : public ExportableIVObject
{
    Q_GADGET
    Q_PROPERTY(QString archetypeLibrary READ archetypeLibraryName)
    Q_PROPERTY(QString archetypeFunction READ archetypeFunctionName)

public:
    explicit ExportableIVArchetypeReference(const ivm::IVArchetypeReference *reference = nullptr);

    QString archetypeLibraryName() const;
    QString archetypeFunctionName() const;
};

} // namespace ive

Q_DECLARE_METATYPE(ive::ExportableIVArchetypeReference)
