#pragma once

#include "ivfiles/archetypeobject.h"

#include <QList>

namespace ivm {

class ParameterArchetype;

// An interface that a function following the archetype must have.
class InterfaceArchetype : public ArchetypeObject
{
    Q_OBJECT
public:
    enum class InterfaceType
    {
        PROVIDED = 0,
        REQUIRED,
    };
    Q_ENUM(InterfaceType)

    enum class OperationKind
    {
        CYCLIC = 0,
        SPORADIC,
        PROTECTED,
        UNPROTECTED,
    };
    Q_ENUM(OperationKind)

    explicit InterfaceArchetype(const QString &title = QString(), QObject *parent = nullptr,
            const InterfaceType &interfaceType = InterfaceType::PROVIDED,
            const OperationKind &operationKind = OperationKind::CYCLIC, const QString &layer = QString());
    ~InterfaceArchetype() override;

    InterfaceType getInterfaceType() const;
    void setInterfaceType(const InterfaceType &interfaceType);
    OperationKind getOperationKind() const;
    void setOperationKind(const OperationKind &operationKind);
    QString getLayer() const;
    void setLayer(const QString &layer);

    QList<ParameterArchetype *> getParameters() const;
    // Makes this archetype the parameter's parent (owner); a parameter added twice is listed twice.
    void addParameter(ParameterArchetype *parameter);
    // Drops every entry of \a parameter and clears its parent: the caller owns it.
    void removeParameter(ParameterArchetype *parameter);

    // Detaches every parameter; none is deleted.
    bool aboutToBeRemoved() override;

    static QString interfaceTypeToString(const InterfaceType &interfaceType);
    static QString operationKindToString(const OperationKind &operationKind);
    static InterfaceType interfaceTypeFromString(const QString &text, const InterfaceType &defaultValue);
    static OperationKind operationKindFromString(const QString &text, const OperationKind &defaultValue);

private:
    InterfaceType m_interfaceType;
    OperationKind m_operationKind;
    QList<ParameterArchetype *> m_parameters; // not owned: the object tree owns them
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::InterfaceArchetype *)
