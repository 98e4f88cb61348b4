/*
 * Links attribute definitions to the kinds of interface-view objects: one method exposes the scope
 * enum, the other reduces an object to a single value of that enum.
 */
#include "ivmodel/ivpropertytemplate.h"

#include "ivmodel/ivobject.h"

namespace ivm {

IVPropertyTemplate::IVPropertyTemplate()
    : shared::PropertyTemplate()
{
}

IVPropertyTemplate::~IVPropertyTemplate() = default;

QMetaEnum IVPropertyTemplate::scopeMetaEnum() const
{
    // The lookup by name runs once, on the first call; the string must match the flag type
    // registered with Q_FLAG in the header.
    static const QMetaEnum metaEnum = staticMetaObject.enumerator(staticMetaObject.indexOfEnumerator("Scopes"));
    return metaEnum;
}

int IVPropertyTemplate::objectScope(const shared::VEObject *object) const
{
    const auto ivObject = qobject_cast<const IVObject *>(object);
    if (!ivObject) {
        return static_cast<int>(Scope::None);
    }

    switch (ivObject->type()) {
    case IVObject::Type::Function:
    case IVObject::Type::FunctionType:
        return static_cast<int>(Scope::Function);
    case IVObject::Type::RequiredInterface:
        return static_cast<int>(Scope::Required_Interface);
    case IVObject::Type::ProvidedInterface:
        return static_cast<int>(Scope::Provided_Interface);
    case IVObject::Type::Comment:
        return static_cast<int>(Scope::Comment);
    case IVObject::Type::Connection:
        return static_cast<int>(Scope::Connection);
    // Groups, layers and archetype references end up here; None is 0, so it shares no bit with any
    // scope.
    default:
        return static_cast<int>(Scope::None);
    }
}

} // namespace ivm
