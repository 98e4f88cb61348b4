/*
 * Keeps a library's name and path as plain members on a model object; the setters only assign and
 * emit no signal.
 */
#include "ivmodel/ivarchetypelibraryreference.h"

namespace ivm {

IVArchetypeLibraryReference::IVArchetypeLibraryReference(
        const QString &archetypeLibrary, const QString &path, QObject *parent)
    : IVObject(IVObject::Type::ArchetypeLibraryReference, parent, shared::InvalidId)
    , m_libraryName(archetypeLibrary)
    , m_libraryPath(path)
{
}

IVArchetypeLibraryReference::~IVArchetypeLibraryReference() = default;

QString IVArchetypeLibraryReference::getLibraryName() const
{
    return m_libraryName;
}

void IVArchetypeLibraryReference::setLibraryName(const QString &libraryName)
{
    m_libraryName = libraryName;
}

QString IVArchetypeLibraryReference::getLibraryPath() const
{
    return m_libraryPath;
}

void IVArchetypeLibraryReference::setLibraryPath(const QString &libraryPath)
{
    m_libraryPath = libraryPath;
}

bool IVArchetypeLibraryReference::operator==(const IVArchetypeLibraryReference &other) const
{
    // One match is enough, so equality is not transitive: (A, x) equals (A, y), and (A, y) equals
    // (B, y), yet (A, x) differs from (B, y).
    return m_libraryName == other.m_libraryName || m_libraryPath == other.m_libraryPath;
}

} // namespace ivm
