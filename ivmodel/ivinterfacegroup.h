#pragma once

#include "ivmodel/ivinterface.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace ivm {

struct IVInterfaceGroupPrivate;

/*!
  One end of a connection group: gathers the interfaces of a function whose connections are
  grouped. It never has a name; it is known by its group name, which it gives its members.
 */
class IVInterfaceGroup : public IVInterface
{
    Q_OBJECT
public:
    explicit IVInterfaceGroup(const CreationInfo &info = CreationInfo());
    ~IVInterfaceGroup() override;

    // The members, guarded; never owned.
    QList<QPointer<IVInterface>> entities() const;
    void addEntity(IVInterface *iface);
    void removeEntity(IVInterface *iface);

    QString ifaceLabel() const override;

protected:
    void setAttributeImpl(const QString &name, const QVariant &value, EntityAttribute::Type type) override;

private:
    std::unique_ptr<IVInterfaceGroupPrivate> const d;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVInterfaceGroup *)
