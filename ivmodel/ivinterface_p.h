#pragma once

// Shared by the units of the interface: its core and its clones and reflection.

#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"

#include "entitycore/entityattribute.h"
#include "entitycore/parameter.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <algorithm>

namespace ivm {

struct IVInterfacePrivate {
    IVInterface::InterfaceType direction = IVInterface::InterfaceType::Required;
    QList<shared::InterfaceParameter> params;
    QPointer<IVInterface> cloneOf;
    QList<QPointer<IVInterface>> clones;

    // The own state saved when the interface begins to mirror another one.
    QHash<QString, EntityAttribute> savedAttrs;
    QList<shared::InterfaceParameter> savedParams;
    bool hasSaved = false;
    // Set while a reflected table is stored: its name was read or derived, not given anew.
    bool reflecting = false;
};

namespace ifacedetail {

inline bool siblingHasTitle(const IVInterface *iface, const QString &title)
{
    const IVFunctionType *function = iface->function();
    return function && function->interfaceWithTitle(iface->isRequired(), title, iface);
}

} // namespace ifacedetail
} // namespace ivm
