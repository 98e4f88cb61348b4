/*
 * Sets the prototype anew on the required interfaces that already inherit from the given provided
 * interface, reaching them through the connections the model lists for it. Any other kind of
 * interface is left alone.
 */
#include "merger/mirroredcallers.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivinterfacerequired.h"
#include "ivmodel/ivmodel.h"

namespace fendrill {

void callersMirrorAgain(const ivm::IVModel &model, ivm::IVInterface *iface)
{
    auto provided = qobject_cast<const ivm::IVInterfaceProvided *>(iface);
    if (!provided) {
        return;
    }
    const QList<ivm::IVConnection *> connections = model.getConnectionsForIface(provided->id());
    for (const ivm::IVConnection *connection : connections) {
        for (ivm::IVInterface *end : { connection->sourceInterface(), connection->targetInterface() }) {
            auto caller = qobject_cast<ivm::IVInterfaceRequired *>(end);
            // A caller that is merely connected, without inheriting from this interface, keeps its
            // own state.
            if (caller && caller->hasPrototype(provided)) {
                caller->setPrototype(provided);
            }
        }
    }
}

} // namespace fendrill
