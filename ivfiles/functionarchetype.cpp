/*
 * Holds the interface archetypes of one function archetype and leaves each change of the list to
 * the shared entry helpers, which also set or clear the parent.
 */
#include "ivfiles/functionarchetype.h"

#include "ivfiles/archetypeutils.h"
#include "ivfiles/interfacearchetype.h"

namespace ivm {

FunctionArchetype::FunctionArchetype(const QString &title, QObject *parent)
    : ArchetypeObject(title, Type::FunctionArchetype, parent)
{
}

FunctionArchetype::~FunctionArchetype() = default;

QList<InterfaceArchetype *> FunctionArchetype::getInterfaces() const
{
    // Returns a copy, so a caller may remove interfaces while looping over it.
    return m_interfaces;
}

void FunctionArchetype::addInterface(InterfaceArchetype *interfaceArchetype)
{
    archetypeutils::addEntry(this, m_interfaces, interfaceArchetype);
}

void FunctionArchetype::removeInterface(InterfaceArchetype *interfaceArchetype)
{
    archetypeutils::removeEntry(this, m_interfaces, interfaceArchetype);
}

bool FunctionArchetype::aboutToBeRemoved()
{
    archetypeutils::detachAll(this, m_interfaces);
    return true;
}

} // namespace ivm
