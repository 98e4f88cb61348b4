/*
 * Holds a parameter's two properties in different places: the direction in a plain member, the
 * type as an entity attribute kept by the base object. Text conversion of directions is passed on
 * to the archetypeutils helpers.
 */
#include "ivfiles/parameterarchetype.h"

#include "ivfiles/archetypecommonprops.h"
#include "ivfiles/archetypeutils.h"

namespace ivm {

ParameterArchetype::ParameterArchetype(
        const QString &title, QObject *parent, const QString &type, const ParameterDirection &direction)
    : ArchetypeObject(title, Type::ParameterArchetype, parent)
    , m_direction(direction)
{
    // Goes through the setter because the type has no member of its own to initialise; the base
    // object must already be constructed.
    setType(type);
}

ParameterArchetype::~ParameterArchetype() = default;

ParameterArchetype::ParameterDirection ParameterArchetype::getDirection() const
{
    return m_direction;
}

void ParameterArchetype::setDirection(const ParameterDirection &direction)
{
    m_direction = direction;
}

QString ParameterArchetype::getType() const
{
    return entityAttributeValue(meta::ArchetypeProps::token(meta::ArchetypeProps::Token::type)).toString();
}

void ParameterArchetype::setType(const QString &type)
{
    // Uses the same token that getType() reads, so both must change together.
    setEntityAttribute(meta::ArchetypeProps::token(meta::ArchetypeProps::Token::type), type);
}

QString ParameterArchetype::directionToString(const ParameterDirection &direction)
{
    return archetypeutils::toString(direction);
}

ParameterArchetype::ParameterDirection ParameterArchetype::directionFromString(
        const QString &text, const ParameterDirection &defaultValue)
{
    return archetypeutils::fromString(text, defaultValue);
}

} // namespace ivm
