#pragma once

#include "ivmodel/ivobject.h"

#include "entitycore/entityattribute.h"
#include "entitycore/parameter.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace ivm {

class IVConnectionLayerType;
class IVFunction;
class IVFunctionType;
class IVModel;
struct IVInterfacePrivate;

/*!
  A connection point on the border of a function or function type. Created only as one of its
  subclasses (provided, required, interface group), usually through createIface().
 */
class IVInterface : public IVObject
{
    Q_OBJECT
    Q_PROPERTY(ivm::IVInterface::InterfaceType direction READ direction)

public:
    enum class InterfaceType
    {
        Required = 0,
        Provided,
        Grouped,
    };
    Q_ENUM(InterfaceType)

    enum class OperationKind
    {
        Any = 0,
        Cyclic,
        Sporadic,
        Protected,
        Unprotected,
    };
    Q_ENUM(OperationKind)

    struct CreationInfo {
        enum class Policy
        {
            Init = 0,
            Clone,
        };

        CreationInfo(IVModel *ivModel = nullptr, IVFunctionType *fn = nullptr, const QPointF &pos = {},
                IVInterface::InterfaceType ifaceType = IVInterface::InterfaceType::Required,
                const shared::Id &ifaceId = shared::createId(), const QList<shared::InterfaceParameter> &params = {},
                IVInterface::OperationKind opKind = IVInterface::OperationKind::Sporadic,
                IVConnectionLayerType *connectionLayer = nullptr, const QString &ifaceName = QString(),
                Policy createPolicy = Policy::Init, IVInterface *origin = nullptr);

        IVModel *model = nullptr; // not owned
        IVFunctionType *function = nullptr; // not owned; the parent of the new interface
        QPointF position;
        IVInterface::InterfaceType type = IVInterface::InterfaceType::Required;
        shared::Id id;
        QList<shared::InterfaceParameter> parameters;
        IVInterface::OperationKind kind = IVInterface::OperationKind::Sporadic;
        IVConnectionLayerType *layer = nullptr; // not owned
        QString name;
        Policy policy = Policy::Init;
        IVInterface *toBeCloned = nullptr; // not owned

        static CreationInfo initFromIface(IVInterface *iface, Policy policy);
        static CreationInfo fromIface(IVInterface *iface, IVFunctionType *function);
        static CreationInfo cloneIface(IVInterface *iface, IVFunctionType *function);
        void resetKind();
        QVariantList toVarList() const;
    };

    ~IVInterface() override;

    // A provided or required interface built from \a info; a child of info.function, else owned
    // by the caller. Not registered with the function: the caller calls addChild().
    static IVInterface *createIface(const CreationInfo &info);

    InterfaceType direction() const;
    void setDirection(InterfaceType direction);
    bool isProvided() const;
    bool isRequired() const;

    OperationKind kind() const;
    bool setKind(OperationKind kind);
    OperationKind defaultKind() const;
    static QString kindToString(OperationKind kind);
    static OperationKind kindFromString(const QString &text, OperationKind defaultKind);
    OperationKind kindFromString(const QString &text) const;
    QMap<OperationKind, QString> availableKindNames() const;

    QList<shared::InterfaceParameter> params() const;
    void setParams(const QList<shared::InterfaceParameter> &params);
    void addParam(const shared::InterfaceParameter &param);
    shared::InterfaceParameter param(const QString &name) const;
    QList<shared::InterfaceParameter> originalParams() const;

    // The function or function type holding this interface.
    IVFunctionType *function() const;
    QList<IVFunction *> functionsStack() const;
    // Moves the interface onto the nearest side of its function's rectangle.
    void alignToParentFunction();

    QString layerName() const;
    void setLayerName(const QString &name);
    IVConnectionLayerType *layer() const;

    bool isMulticastEnabled() const;
    bool isRequiredSystemElement() const;

    virtual QString ifaceLabel() const;

    // Clones and reflection
    IVInterface *cloneOf() const;
    bool isClone() const;
    bool isCloned() const;
    QList<QPointer<IVInterface>> clones() const;
    void setCloneOrigin(IVInterface *origin);
    void rememberClone(IVInterface *clone);
    void forgetClone(IVInterface *clone);
    virtual void cloneInternals(const IVInterface *origin);
    virtual void restoreInternals(const IVInterface *origin);
    void reflectAttrs(const IVInterface *origin);
    void reflectParams(const IVInterface *origin);
    QString nameFromCloneOrigin(const IVInterface *origin) const;
    bool isAutoNamed() const;
    QVariant originalAttributeValue(const QString &name) const;
    bool storedKindDiffers() const;

    bool postInit() override;

Q_SIGNALS:
    void paramsChanged();

protected Q_SLOTS:
    void onReflectedAttrChanged(const QString &attrName);
    void onReflectedParamsChanged();

protected:
    IVInterface(IVObject::Type type, const CreationInfo &info);

    void setAttributeImpl(const QString &name, const QVariant &value, EntityAttribute::Type type) override;
    // Puts the name derived from the clone origin into a table about to be stored whole.
    void keepDerivedName(QHash<QString, EntityAttribute> &attrs) const;

    // The own state saved when this interface began to mirror another one; null while it mirrors
    // nothing.
    QHash<QString, EntityAttribute> *savedAttributes();
    const QHash<QString, EntityAttribute> *savedAttributes() const;
    // True while the table reflected from an origin is stored.
    bool isReflecting() const;

private:
    std::unique_ptr<IVInterfacePrivate> const d;
};

class IVInterfaceProvided : public IVInterface
{
    Q_OBJECT
public:
    explicit IVInterfaceProvided(const CreationInfo &info = CreationInfo());
    ~IVInterfaceProvided() override;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVInterface::CreationInfo)
Q_DECLARE_METATYPE(ivm::IVInterface *)
Q_DECLARE_METATYPE(ivm::IVInterfaceProvided *)
