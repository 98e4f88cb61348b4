#pragma once

#include "ivmodel/ivconnection.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

namespace ivm {

class IVInterfaceGroup;
struct IVConnectionGroupPrivate;

/*!
  Several connections between the same two functions, as one connection between two interface
  groups. Grouped connections are object-tree children of the group while they are grouped.
 */
class IVConnectionGroup : public IVConnection
{
    Q_OBJECT
public:
    struct CreationInfo {
        QPointer<IVModel> model;
        QPointer<IVFunctionType> sourceFunction;
        QPointer<IVFunctionType> targetFunction;
        QPointer<IVObject> parent;
        QList<shared::Id> interfaceIds;
        QList<QPointer<IVConnection>> connections;
        QList<QPointF> points;

        QVariantList toVarList() const;
    };

    IVConnectionGroup(const QString &name, IVInterfaceGroup *source, IVInterfaceGroup *target,
            const QList<QPointer<IVConnection>> &connections, QObject *parent = nullptr,
            const shared::Id &id = shared::InvalidId);
    ~IVConnectionGroup() override;

    QList<QPointer<IVConnection>> groupedConnections() const;
    IVInterfaceGroup *sourceInterfaceGroup() const;
    IVInterfaceGroup *targetInterfaceGroup() const;
    QList<QPointer<IVInterface>> groupedSourceInterfaces() const;
    QList<QPointer<IVInterface>> groupedTargetInterfaces() const;
    QList<IVInterface *> sourceFunctionInterfaces() const;
    QList<IVInterface *> targetFunctionInterfaces() const;
    bool contains(const IVConnection *connection) const;

    // Ids of connections waiting to be grouped when the group is added to a model.
    QList<shared::Id> pendingConnectionIds() const;
    void setPendingConnectionIds(const QList<shared::Id> &ids);

    // Makes the group the connection's parent (owner) and groups it without any test.
    void addGroupedConnection(const QPointer<IVConnection> &connection);
    void addConnection(const QPointer<IVConnection> &connection);
    // Hands the connection to the group's own parent.
    void removeConnection(const QPointer<IVConnection> &connection);

    bool postInit() override;
    bool aboutToBeRemoved() override;

Q_SIGNALS:
    void connectionAdded(ivm::IVConnection *connection);
    void connectionRemoved(ivm::IVConnection *connection);

private:
    std::unique_ptr<IVConnectionGroupPrivate> const d;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVConnectionGroup::CreationInfo)
Q_DECLARE_METATYPE(ivm::IVConnectionGroup *)
