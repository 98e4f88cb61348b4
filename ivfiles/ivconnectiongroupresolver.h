#pragma once

#include "entitycore/entityattribute.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <utility>

namespace ivm {

class IVConnection;
class IVConnectionGroup;
class IVFunctionType;
class IVInterface;
class IVObject;

/*!
  Builds the connection groups of a file being read from what the file records under each group
  name: the interfaces and connections that carry the name, and the groups whose start named not
  both of their functions, which are built at their end.

  The groups and interface groups built belong to the objects they join, as any object read does;
  each is handed to the list function given at construction once it stands.
 */
class IVConnectionGroupResolver
{
public:
    // Where a group being built stands in the file.
    struct Place {
        const IVObject *enclosing = nullptr; // not owned: the object the group stands in
        IVObject *owner = nullptr; // not owned: the parent of new objects, if any
        IVFunctionType *function = nullptr; // not owned: the function the group joins, if any
    };

    explicit IVConnectionGroupResolver(std::function<void(IVObject *)> list);

    void recordInterface(const QString &groupName, IVInterface *iface);
    void recordConnection(const QString &groupName, const QUuid &connectionId);

    // A group that does not name both its functions, built by addPendingConnectionGroup() at its
    // end; until then its properties and connections are collected.
    void beginPendingGroup(const QUuid &id, const QString &name, const QString &source, const QString &target,
            const QHash<QString, EntityAttribute> &attributes);
    void addPendingProperty(const QString &name, const QString &value);
    void addPendingConnection(IVConnection *connection);

    // Of the interfaces recorded under the name, takes those on the functions named by source,
    // target and connectedFunctions.
    IVConnectionGroup *addConnectionGroup(const Place &place, const QUuid &id, const QString &name,
            const QString &source, const QString &target, const QStringList &connectedFunctions = QStringList());
    // Builds, at its end, the innermost pending group.
    void addPendingConnectionGroup(const Place &place);

private:
    struct GroupInfo {
        QList<QUuid> connectionIds;
        QList<QPointer<IVInterface>> interfaces;
    };

    struct PendingGroup {
        QUuid id;
        QString name;
        QString source;
        QString target;
        QHash<QString, EntityAttribute> attributes;
        QList<std::pair<QString, QString>> properties;
        QList<QUuid> connectionIds; // recorded under its name before it
        QList<QPointer<IVConnection>> connections;
    };

    std::function<void(IVObject *)> m_list;
    QHash<QString, GroupInfo> m_groupInfos;
    QList<PendingGroup> m_pendingGroups;
};

} // namespace ivm
