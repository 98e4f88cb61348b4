#pragma once

#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivobject.h"

#include "entitycore/veobject.h"

#include <QList>
#include <QString>

namespace ivtest {

// An interface created and registered as the reader does it; the kind is the direction's
// natural default unless one is given.
inline ivm::IVInterface *addIface(ivm::IVFunctionType *function, ivm::IVInterface::InterfaceType type,
        const QString &name, const QList<int> &coordinates = {})
{
    ivm::IVInterface::CreationInfo info;
    info.function = function;
    info.type = type;
    info.name = name;
    info.resetKind();
    ivm::IVInterface *iface = ivm::IVInterface::createIface(info);
    function->addChild(iface);
    if (!coordinates.isEmpty()) {
        iface->setCoordinates(coordinates);
    }
    return iface;
}

inline ivm::IVInterface *addPi(ivm::IVFunctionType *function, const QString &name, const QList<int> &coordinates = {})
{
    return addIface(function, ivm::IVInterface::InterfaceType::Provided, name, coordinates);
}

inline ivm::IVInterface *addRi(ivm::IVFunctionType *function, const QString &name, const QList<int> &coordinates = {})
{
    return addIface(function, ivm::IVInterface::InterfaceType::Required, name, coordinates);
}

// Loads a view built in code as the reader's caller does: the top-level objects and everything
// below them, children listed before their parents, sorted, then added in one batch (which
// calls postInit on each).
inline void load(ivm::IVModel &model, const QList<ivm::IVObject *> &topLevel)
{
    QList<ivm::IVObject *> objects;
    for (ivm::IVObject *object : topLevel) {
        const QList<shared::VEObject *> below = object->descendants();
        for (shared::VEObject *child : below) {
            if (auto ivObject = qobject_cast<ivm::IVObject *>(child)) {
                objects.append(ivObject);
            }
        }
        objects.append(object);
    }
    ivm::IVObject::sortObjectList(objects);
    model.addObjects(objects);
}

} // namespace ivtest
