/*
 * Reads library name and path from the model's reference at each call, so a template gets the
 * current values. Nothing is cached here, and once the object is gone both getters answer with an
 * empty string.
 */
#include "templating/exportableivarchetypelibraryreference.h"

#include "ivmodel/ivarchetypelibraryreference.h"

namespace ive {

ExportableIVArchetypeLibraryReference::ExportableIVArchetypeLibraryReference(
        const ivm::IVArchetypeLibraryReference *reference)
    : ExportableIVObject(reference)
{
}

QString ExportableIVArchetypeLibraryReference::archetypeLibraryName() const
{
    // Null too for a view built without an object.
    const ivm::IVArchetypeLibraryReference *reference = exportedObject<ivm::IVArchetypeLibraryReference>();
    return reference ? reference->getLibraryName() : QString();
}

QString ExportableIVArchetypeLibraryReference::archetypeLibraryPath() const
{
    const ivm::IVArchetypeLibraryReference *reference = exportedObject<ivm::IVArchetypeLibraryReference>();
    return reference ? reference->getLibraryPath() : QString();
}

} // namespace ive
