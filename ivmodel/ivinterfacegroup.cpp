/*
 * Keeps a guarded list of member interfaces, giving each one the group's name when it joins and
 * clearing that name when it leaves.
 */
#include "ivmodel/ivinterfacegroup.h"

#include "ivmodel/ivcommonprops.h"

namespace ivm {

struct IVInterfaceGroupPrivate {
    // An entry turns null when its interface is destroyed but keeps its place, so check it before
    // use.
    QList<QPointer<IVInterface>> entities; // never owned
};

IVInterfaceGroup::IVInterfaceGroup(const CreationInfo &info)
    : IVInterface(IVObject::Type::InterfaceGroup, info)
    , d(std::make_unique<IVInterfaceGroupPrivate>())
{
}

IVInterfaceGroup::~IVInterfaceGroup() = default;

QList<QPointer<IVInterface>> IVInterfaceGroup::entities() const
{
    return d->entities;
}

void IVInterfaceGroup::addEntity(IVInterface *iface)
{
    Q_ASSERT(iface);
    if (!iface) {
        return;
    }
    // Done for a known member too: adding it again renews its group name without a second entry.
    iface->setGroupName(groupName());
    if (!d->entities.contains(iface)) {
        d->entities.append(QPointer<IVInterface>(iface));
    }
}

void IVInterfaceGroup::removeEntity(IVInterface *iface)
{
    Q_ASSERT(iface);
    if (!iface) {
        return;
    }
    d->entities.removeAll(iface);
    // Cleared even when the interface was not in the list.
    iface->setGroupName(QString());
}

QString IVInterfaceGroup::ifaceLabel() const
{
    return QString();
}

void IVInterfaceGroup::setAttributeImpl(const QString &name, const QVariant &value, EntityAttribute::Type type)
{
    // A group is known by its group name only.
    if (name.isEmpty() || name == meta::Props::token(meta::Props::Token::name)) {
        return;
    }
    IVInterface::setAttributeImpl(name, value, type);
}

} // namespace ivm
