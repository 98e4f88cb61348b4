#pragma once

#include "templating/exportableivobject.h"

namespace ivm {
class IVFunctionType;
}

namespace ive {

// Template view of a function type, and the base of the view of a function.
class ExportableIVFunctionType : public ExportableIVObject
{
    Q_GADGET
    Q_PROPERTY(QVariantList interfaces READ interfaces)
    Q_PROPERTY(QVariantList functions READ functions)
    Q_PROPERTY(QVariantList comments READ comments)
    Q_PROPERTY(QVariantList connections READ connections)
    Q_PROPERTY(QVariantList connectionGroups READ connectionGroups)
    Q_PROPERTY(QVariantList connectedFunctions READ connectedFunctions)
    Q_PROPERTY(QVariantList contextParameters READ contextParameters)
    Q_PROPERTY(QVariantList archetypeReferences READ archetypeReferences)
    // Always empty: answering it spares the engine a warning for every function type that
    // a template asks for implementations.
    Q_PROPERTY(QVariantList implementations READ implementations)

public:
    explicit ExportableIVFunctionType(const ivm::IVFunctionType *function = nullptr);

    // Provided interfaces first, then required ones; interface groups are left out.
    QVariantList interfaces() const;
    // Nested function types first, then nested functions.
    QVariantList functions() const;
    QVariantList comments() const;
    QVariantList connections() const;
    QVariantList connectionGroups() const;
    QVariantList connectedFunctions() const;
    QVariantList contextParameters() const;
    QVariantList archetypeReferences() const;
    QVariantList implementations() const;
};

} // namespace ive

Q_DECLARE_METATYPE(ive::ExportableIVFunctionType)
