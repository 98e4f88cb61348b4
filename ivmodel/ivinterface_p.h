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
};

namespace ifacedetail {

inline QList<IVInterface *> sameDirectionSiblings(const IVInterface *iface)
{
    const IVFunctionType *function = iface->function();
    if (!function) {
        return {};
    }
    return iface->isRequired() ? function->ris() : function->pis();
}

inline bool siblingHasTitle(const IVInterface *iface, const QString &title)
{
    const QList<IVInterface *> siblings = sameDirectionSiblings(iface);
    return std::any_of(siblings.cbegin(), siblings.cend(),
            [iface, &title](const IVInterface *sibling) { return sibling != iface && sibling->title() == title; });
}

} // namespace ifacedetail
} // namespace ivm
