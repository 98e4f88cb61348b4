/*
 * Keeps the function archetypes of one library in a plain pointer list. Additions, removals and
 * the final detaching all go through the shared entry helpers, so the list, the parent link and
 * the watch for destroyed entries change together.
 */
#include "ivfiles/archetypelibrary.h"

#include "ivfiles/archetypeutils.h"
#include "ivfiles/functionarchetype.h"

namespace ivm {

ArchetypeLibrary::ArchetypeLibrary(const QString &title, QObject *parent)
    : ArchetypeObject(title, Type::ArchetypeLibrary, parent)
{
}

ArchetypeLibrary::~ArchetypeLibrary() = default;

QList<FunctionArchetype *> ArchetypeLibrary::getFunctions() const
{
    return m_functions;
}

FunctionArchetype *ArchetypeLibrary::getFunctionByName(const QString &name) const
{
    // The search runs in order of insertion, so of two functions with the same title only the one
    // added first can be found by name.
    for (FunctionArchetype *function : m_functions) {
        if (function->title() == name) {
            return function;
        }
    }
    return nullptr;
}

QStringList ArchetypeLibrary::getFunctionsNames() const
{
    QStringList names;
    for (const FunctionArchetype *function : m_functions) {
        names.append(function->title());
    }
    return names;
}

void ArchetypeLibrary::addFunction(FunctionArchetype *functionArchetype)
{
    archetypeutils::addEntry(this, m_functions, functionArchetype);
}

void ArchetypeLibrary::removeFunction(FunctionArchetype *functionArchetype)
{
    archetypeutils::removeEntry(this, m_functions, functionArchetype);
}

// Leaves the functions without a parent; ArchetypeModel::clear() therefore notes them beforehand
// and deletes them afterwards.
bool ArchetypeLibrary::aboutToBeRemoved()
{
    archetypeutils::detachAll(this, m_functions);
    return true;
}

} // namespace ivm
