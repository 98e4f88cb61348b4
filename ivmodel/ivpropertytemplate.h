#pragma once

#include "entitycore/propertytemplate.h"

#include <QFlags>
#include <QMetaEnum>
#include <QObject>

namespace ivm {

// An attribute definition of interface-view objects: adds the interface-view scopes.
class IVPropertyTemplate : public shared::PropertyTemplate
{
    Q_GADGET
public:
    // The key names are the element names inside a definition's "Scopes" element.
    enum class Scope
    {
        None = 0,
        Function = 1,
        Required_Interface = 2,
        Provided_Interface = 4,
        Comment = 8,
        Connection = 16,
    };
    Q_ENUM(Scope)
    Q_DECLARE_FLAGS(Scopes, Scope)
    Q_FLAG(Scopes)

    IVPropertyTemplate();
    ~IVPropertyTemplate() override;

    QMetaEnum scopeMetaEnum() const override;
    // Function for functions and function types, the interface and comment and connection
    // scopes for their kinds, None for everything else.
    int objectScope(const shared::VEObject *object) const override;
};

} // namespace ivm

Q_DECLARE_OPERATORS_FOR_FLAGS(ivm::IVPropertyTemplate::Scopes)
Q_DECLARE_METATYPE(ivm::IVPropertyTemplate *)
