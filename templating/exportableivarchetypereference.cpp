/*
 * Answers a template's questions about an archetype reference by asking the model object at each
 * call. The view holds no copy of the names, so a deleted reference reads as two empty strings.
 */
#include "templating/exportableivarchetypereference.h"

#include "ivmodel/ivarchetypereference.h"

namespace ive {

ExportableIVArchetypeReference::ExportableIVArchetypeReference(const ivm::IVArchetypeReference *reference)
    : ExportableIVObject(reference)
{
}

QString ExportableIVArchetypeReference::archetypeLibraryName() const
{
    const ivm::IVArchetypeReference *reference = exportedObject<ivm::IVArchetypeReference>();
    return reference ? reference->getLibraryName() : QString();
}

QString ExportableIVArchetypeReference::archetypeFunctionName() const
{
    const ivm::IVArchetypeReference *reference = exportedObject<ivm::IVArchetypeReference>();
    return reference ? reference->getFunctionName() : QString();
}

} // namespace ive
