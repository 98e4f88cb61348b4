#pragma once

#include "ivfiles/archetypeobject.h"

namespace ivm {

// A typed, directed parameter that an interface archetype asks for.
class ParameterArchetype : public ArchetypeObject
{
    Q_OBJECT
public:
    enum class ParameterDirection
    {
        IN = 0,
        OUT,
    };
    Q_ENUM(ParameterDirection)

    explicit ParameterArchetype(const QString &title = QString(), QObject *parent = nullptr,
            const QString &type = QString(), const ParameterDirection &direction = ParameterDirection::IN);
    ~ParameterArchetype() override;

    ParameterDirection getDirection() const;
    void setDirection(const ParameterDirection &direction);

    QString getType() const;
    void setType(const QString &type);

    // The key name; empty for a value outside the enumeration.
    static QString directionToString(const ParameterDirection &direction);
    // The enumerator whose key name is exactly \a text, else \a defaultValue.
    static ParameterDirection directionFromString(const QString &text, const ParameterDirection &defaultValue);

private:
    ParameterDirection m_direction;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::ParameterArchetype *)
