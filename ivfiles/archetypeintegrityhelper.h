#pragma once

#include "entitycore/parameter.h"

#include <QList>
#include <QObject>
#include <QString>

namespace shared {
class VEObject;
}

namespace ivm {

class ArchetypeModel;
class InterfaceArchetype;
class IVFunctionType;
class IVInterface;
class ParameterArchetype;

/*!
  Checks functions against the archetypes their archetype references name and lists every
  archetype interface a function lacks. Changes nothing; the model given must not be null.
 */
class ArchetypeIntegrityHelper : public QObject
{
    Q_OBJECT
public:
    ArchetypeIntegrityHelper() = delete;

    static QList<QString> checkArchetypeIntegrity(const QList<shared::VEObject *> &objects, ArchetypeModel *model);
    static QList<QString> checkFunctionArchetypeIntegrity(IVFunctionType *function, ArchetypeModel *model);
    static bool checkInterfaceArchetypeIntegrity(IVInterface *iface, InterfaceArchetype *interfaceArchetype);
    static bool checkParameterArchetypeIntegrity(
            const shared::InterfaceParameter &parameter, ParameterArchetype *parameterArchetype);
};

} // namespace ivm
