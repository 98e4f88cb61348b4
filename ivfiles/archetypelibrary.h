#pragma once

#include "ivfiles/archetypeobject.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ivm {

class FunctionArchetype;

// One archetype library: its function archetypes, by name.
class ArchetypeLibrary : public ArchetypeObject
{
    Q_OBJECT
public:
    explicit ArchetypeLibrary(const QString &title = QString(), QObject *parent = nullptr);
    ~ArchetypeLibrary() override;

    QList<FunctionArchetype *> getFunctions() const;
    // The first function whose title is exactly \a name, with case; null when none.
    FunctionArchetype *getFunctionByName(const QString &name) const;
    QStringList getFunctionsNames() const;
    // Makes this library the function's parent (owner); a function added twice is listed twice.
    void addFunction(FunctionArchetype *functionArchetype);
    // Drops every entry of the function and clears its parent: the caller owns it.
    void removeFunction(FunctionArchetype *functionArchetype);

    // Detaches every function; none is deleted.
    bool aboutToBeRemoved() override;

private:
    QList<FunctionArchetype *> m_functions; // not owned: the object tree owns them
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::ArchetypeLibrary *)
