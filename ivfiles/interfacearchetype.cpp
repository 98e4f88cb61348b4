/*
 * Describes one interface archetype, with its data in different places: interface type and
 * operation kind are plain members, the layer is an entity attribute, and the parameters form a
 * list kept by the shared entry helpers. The static converters translate both enumerations to and
 * from their key names, which is how the XML reader turns attribute texts into constructor
 * arguments.
 */
#include "ivfiles/interfacearchetype.h"

#include "ivfiles/archetypecommonprops.h"
#include "ivfiles/archetypeutils.h"
#include "ivfiles/parameterarchetype.h"

namespace ivm {

InterfaceArchetype::InterfaceArchetype(const QString &title, QObject *parent, const InterfaceType &interfaceType,
        const OperationKind &operationKind, const QString &layer)
    : ArchetypeObject(title, Type::InterfaceArchetype, parent)
    , m_interfaceType(interfaceType)
    , m_operationKind(operationKind)
{
    // The layer has no member to initialise, so it is written once the base object exists, even
    // when it is empty.
    setLayer(layer);
}

InterfaceArchetype::~InterfaceArchetype() = default;

InterfaceArchetype::InterfaceType InterfaceArchetype::getInterfaceType() const
{
    return m_interfaceType;
}

void InterfaceArchetype::setInterfaceType(const InterfaceType &interfaceType)
{
    // Changes the member only; no entity attribute is written and no signal is emitted.
    m_interfaceType = interfaceType;
}

InterfaceArchetype::OperationKind InterfaceArchetype::getOperationKind() const
{
    return m_operationKind;
}

void InterfaceArchetype::setOperationKind(const OperationKind &operationKind)
{
    m_operationKind = operationKind;
}

QString InterfaceArchetype::getLayer() const
{
    return entityAttributeValue(meta::ArchetypeProps::token(meta::ArchetypeProps::Token::layer)).toString();
}

void InterfaceArchetype::setLayer(const QString &layer)
{
    setEntityAttribute(meta::ArchetypeProps::token(meta::ArchetypeProps::Token::layer), layer);
}

QList<ParameterArchetype *> InterfaceArchetype::getParameters() const
{
    return m_parameters;
}

void InterfaceArchetype::addParameter(ParameterArchetype *parameter)
{
    archetypeutils::addEntry(this, m_parameters, parameter);
}

void InterfaceArchetype::removeParameter(ParameterArchetype *parameter)
{
    archetypeutils::removeEntry(this, m_parameters, parameter);
}

bool InterfaceArchetype::aboutToBeRemoved()
{
    // The parameters are left without a parent, so they no longer die with this interface.
    archetypeutils::detachAll(this, m_parameters);
    return true;
}

QString InterfaceArchetype::interfaceTypeToString(const InterfaceType &interfaceType)
{
    return archetypeutils::toString(interfaceType);
}

QString InterfaceArchetype::operationKindToString(const OperationKind &operationKind)
{
    return archetypeutils::toString(operationKind);
}

InterfaceArchetype::InterfaceType InterfaceArchetype::interfaceTypeFromString(
        const QString &text, const InterfaceType &defaultValue)
{
    // "REQUIRED" gives REQUIRED, whereas "required" or an empty text gives the default.
    return archetypeutils::fromString(text, defaultValue);
}

InterfaceArchetype::OperationKind InterfaceArchetype::operationKindFromString(
        const QString &text, const OperationKind &defaultValue)
{
    // A scoped name such as "OperationKind::SPORADIC" matches no key and also gives the default.
    return archetypeutils::fromString(text, defaultValue);
}

} // namespace ivm
