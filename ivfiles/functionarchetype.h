#pragma once

#include "ivfiles/archetypeobject.h"

#include <QList>

namespace ivm {

class InterfaceArchetype;

// A function of an archetype library: the interfaces a function following it must have.
class FunctionArchetype : public ArchetypeObject
{
    Q_OBJECT
public:
    explicit FunctionArchetype(const QString &title = QString(), QObject *parent = nullptr);
    ~FunctionArchetype() override;

    QList<InterfaceArchetype *> getInterfaces() const;
    // Makes this archetype the interface's parent (owner); an interface added twice is listed twice.
    void addInterface(InterfaceArchetype *interfaceArchetype);
    // Drops every entry of the interface and clears its parent: the caller owns it.
    void removeInterface(InterfaceArchetype *interfaceArchetype);

    // Detaches every interface; none is deleted.
    bool aboutToBeRemoved() override;

private:
    QList<InterfaceArchetype *> m_interfaces; // not owned: the object tree owns them
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::FunctionArchetype *)
