#pragma once

#include "templating/exportableivobject.h"

namespace ivm {
class IVArchetypeLibraryReference;
}

namespace ive {

// Template view of a model's reference to an archetype library file.
class ExportableIVArchetypeLibraryReference : public ExportableIVObject
{
    Q_GADGET
    Q_PROPERTY(QString archetypeLibrary READ archetypeLibraryName)
    Q_PROPERTY(QString archetypePath READ archetypeLibraryPath)

public:
    explicit ExportableIVArchetypeLibraryReference(const ivm::IVArchetypeLibraryReference *reference = nullptr);

    QString archetypeLibraryName() const;
    QString archetypeLibraryPath() const;
};

} // namespace ive

Q_DECLARE_METATYPE(ive::ExportableIVArchetypeLibraryReference)
