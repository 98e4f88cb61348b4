/*
 * Keeps the names of a library and of a function in it as plain members on a model object, with
 * setters that assign without a signal.
 */
#include "ivmodel/ivarchetypereference.h"

namespace ivm {

// The parent comes first here, before the two names.
IVArchetypeReference::IVArchetypeReference(
        QObject *parent, const QString &archetypeLibrary, const QString &archetypeFunction)
    : IVObject(IVObject::Type::ArchetypeReference, parent, shared::InvalidId)
    , m_libraryName(archetypeLibrary)
    , m_functionName(archetypeFunction)
{
}

IVArchetypeReference::~IVArchetypeReference() = default;

QString IVArchetypeReference::getLibraryName() const
{
    return m_libraryName;
}

void IVArchetypeReference::setLibraryName(const QString &libraryName)
{
    m_libraryName = libraryName;
}

QString IVArchetypeReference::getFunctionName() const
{
    return m_functionName;
}

void IVArchetypeReference::setFunctionName(const QString &functionName)
{
    m_functionName = functionName;
}

bool IVArchetypeReference::operator==(const IVArchetypeReference &other) const
{
    // Both names must match; id and parent are ignored, so separate objects can compare equal.
    return m_libraryName == other.m_libraryName && m_functionName == other.m_functionName;
}

} // namespace ivm
