#pragma once

#include "templating/exportableivfunctiontype.h"

namespace ivm {
class IVFunction;
}

namespace ive {

// Template view of a function: a function type's view plus its implementations.
class ExportableIVFunction : public ExportableIVFunctionType
{
    Q_GADGET
    Q_PROPERTY(QVariantList implementations READ implementations)

public:
    explicit ExportableIVFunction(const ivm::IVFunction *function = nullptr);

    // Name and language of each implementation, in order.
    QVariantList implementations() const;
};

} // namespace ive

Q_DECLARE_METATYPE(ive::ExportableIVFunction)
