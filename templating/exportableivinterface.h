#pragma once

#include "templating/exportableivobject.h"

namespace ivm {
class IVInterface;
}

namespace ive {

// Template view of a provided or required interface.
class ExportableIVInterface : public ExportableIVObject
{
    Q_GADGET
    Q_PROPERTY(bool isProvided READ isProvided)
    Q_PROPERTY(bool isRequired READ isRequired)
    Q_PROPERTY(QVariantList params READ paramList)
    Q_PROPERTY(QVariantList connectedInterfaces READ connectedInterfaces)

public:
    explicit ExportableIVInterface(const ivm::IVInterface *iface = nullptr);

    bool isProvided() const;
    bool isRequired() const;
    QVariantList paramList() const;
    // The path of the far end of every chain through this interface.
    QVariantList connectedInterfaces() const;
};

} // namespace ive

Q_DECLARE_METATYPE(ive::ExportableIVInterface)
