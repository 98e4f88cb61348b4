#pragma once

#include "ivmodel/ivfunctiontype.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace ivm {

struct IVFunctionPrivate;

/*!
  A function of the interface view. When its "instance_of" names a function type it is bound to
  that type as an instance and mirrors it; it also keeps a list of implementations.
 */
class IVFunction : public IVFunctionType
{
    Q_OBJECT
    Q_PROPERTY(QList<EntityAttribute> implementations READ implementations)
    Q_PROPERTY(QString defaultImplementation READ defaultImplementation WRITE setDefaultImplementation)

public:
    explicit IVFunction(QObject *parent = nullptr, const shared::Id &id = shared::InvalidId);
    ~IVFunction() override;

    // The bound function type; null when unbound or when that type was destroyed.
    IVFunctionType *instanceOf() const;
    // Binds to \a type or, with null, unbinds.
    void setInstanceOf(IVFunctionType *type);
    bool inheritsFunctionType() const;

    bool postInit() override;

    void reflectAttrs(const QHash<QString, EntityAttribute> &attrs);
    void reflectContextParams(const QList<shared::ContextParameter> &params);
    void cloneInternals();
    void restoreInternals();

    const QList<EntityAttribute> &implementations() const;
    void addImplementation(const QString &name, const QString &language);
    void insertImplementation(int index, const EntityAttribute &value);
    void setImplementation(int index, const EntityAttribute &value);
    void removeImplementation(int index);
    bool hasImplementationName(const QString &name) const;

    QString defaultImplementation() const;
    void setDefaultImplementation(const QString &name);
    void checkDefaultFunctionImplementation();

    bool isPseudoFunction() const;

Q_SIGNALS:
    void implemntationListChanged();

protected Q_SLOTS:
    void reflectAttr(const QString &attrName);
    void reflectContextParam();

private:
    // The bound type; when a type that is no longer bound still signals, warns and gives null.
    IVFunctionType *boundTypeForSlot() const;

    std::unique_ptr<IVFunctionPrivate> const d;
};

QDebug operator<<(QDebug debug, const IVFunction &function);
// The debug output of the function meta type; also reached through a shared::VEObject pointer.
QDebug operator<<(QDebug debug, const IVFunction *function);

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVFunction *)
