/*
 * Tells templates the direction, parameters and far ends of an interface. The chains behind the
 * far ends are built again at each call, so they follow the current state of the model.
 */
#include "templating/exportableivinterface.h"

#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacechain.h"

namespace ive {

ExportableIVInterface::ExportableIVInterface(const ivm::IVInterface *iface)
    : ExportableIVObject(iface)
{
}

bool ExportableIVInterface::isProvided() const
{
    const ivm::IVInterface *iface = exportedObject<ivm::IVInterface>();
    // With no interface both this and isRequired answer false, so a template cannot take "not
    // provided" to mean "required".
    return iface && iface->isProvided();
}

bool ExportableIVInterface::isRequired() const
{
    const ivm::IVInterface *iface = exportedObject<ivm::IVInterface>();
    return iface && iface->isRequired();
}

QVariantList ExportableIVInterface::paramList() const
{
    const ivm::IVInterface *iface = exportedObject<ivm::IVInterface>();
    QVariantList result;
    if (!iface) {
        return result;
    }
    const QList<shared::InterfaceParameter> params = iface->params();
    for (const shared::InterfaceParameter &param : params) {
        result.append(QVariant::fromValue(param));
    }
    return result;
}

QVariantList ExportableIVInterface::connectedInterfaces() const
{
    const ivm::IVInterface *iface = exportedObject<ivm::IVInterface>();
    QVariantList result;
    if (!iface) {
        return result;
    }
    const QList<ivm::IVInterfaceChain> chains = ivm::IVInterfaceChain::build(iface);
    for (const ivm::IVInterfaceChain &chain : chains) {
        // Adds one entry per chain and removes no duplicates; each path stays a single nested
        // list.
        result.append(QVariant::fromValue(chain.targetEndPointPath()));
    }
    return result;
}

} // namespace ive
