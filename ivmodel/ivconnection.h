#pragma once

#include "ivmodel/ivinterface.h"
#include "ivmodel/ivobject.h"

#include <QDebug>
#include <QList>
#include <QString>

#include <memory>

namespace ivm {

class IVConnectionGroup;
class IVConnectionLayerType;
class IVFunction;
class IVFunctionType;
struct ConnectionHolder;

/*!
  A connection from a source interface (the calling side) to a target interface. Read from a
  file it knows only its postponed end points, which postInit() resolves.
 */
class IVConnection : public IVObject
{
    Q_OBJECT
public:
    struct EndPointInfo {
        QString m_functionName;
        QString m_interfaceName;
        IVInterface::InterfaceType m_ifaceDirection = IVInterface::InterfaceType::Required;
        shared::Id m_interfaceId;

        // Both names given, or an interface id.
        bool isReady() const;
    };

    enum class InheritPIChange
    {
        Enabled = 0,
        Disabled,
    };

    enum class ConnectionType
    {
        Invalid = 0,
        RequiredToProvided,
        ProvidedToRequired,
        RequiredToRequired,
        ProvidedToProvided,
    };
    Q_ENUM(ConnectionType)

    explicit IVConnection(IVInterface *source, IVInterface *target, QObject *parent = nullptr,
            const shared::Id &id = shared::InvalidId);
    ~IVConnection() override;

    void setData(IVInterface *source, IVInterface *target);

    IVInterface *sourceInterface() const;
    IVInterface *targetInterface() const;
    IVFunctionType *source() const;
    IVFunctionType *target() const;
    QString sourceName() const;
    QString targetName() const;
    QString sourceInterfaceName() const;
    QString targetInterfaceName() const;

    QString name() const;
    QList<shared::InterfaceParameter> params() const;
    bool isOneDirection() const;
    ConnectionType connectionType() const;
    bool isProtected() const;
    IVConnectionLayerType *layer() const;
    QList<IVConnectionGroup *> connectionGroups() const;

    void setDelayedStart(const EndPointInfo &start);
    void setDelayedEnd(const EndPointInfo &end);
    const EndPointInfo &delayedStart() const;
    const EndPointInfo &delayedEnd() const;
    bool needPostponedInit() const;
    void clearPostponedEndpoints();

    bool postInit() override;
    void updateIdDependency(shared::VEObject *object, const shared::Id &oldId, const shared::Id &newId) override;

    void setInheritPI();
    void unsetInheritPI();
    void handleInheritPIChange(InheritPIChange change);
    void handleInheritPIChange(bool inherit);
    void handleProvidedTitleChanged(const QString &title);

protected:
    IVConnection(IVObject::Type type, IVInterface *source, IVInterface *target, QObject *parent, const shared::Id &id);

private:
    // The interface the end's id names, with its function, wherever it stands in the model;
    // false (and nothing reported) when the id is null or names no interface of a function.
    bool findEndById(const EndPointInfo &info, IVFunction *&function, IVInterface *&iface) const;
    IVFunction *findFunction(const EndPointInfo &info) const;
    IVInterface *findInterface(const EndPointInfo &info, IVFunction *function) const;
    IVInterface *findInterfaceQuietly(const EndPointInfo &info, IVFunction *function) const;
    // Whether the end lies in a function written as a reference, where its interface is not.
    bool endsInReference(const EndPointInfo &info) const;
    bool resolvePostponedEndpoints();

    std::unique_ptr<ConnectionHolder> const d;
};

QDebug operator<<(QDebug debug, const IVConnection &connection);

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVConnection *)
