#include "merger/mergecheck.h"

#include "merger/mergerun.h"
#include "merger/mergewalk.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"

#include "geometry/geometry.h"

#include "entitycore/errorhub.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <utility>

namespace fendrill {

namespace {

QString checkTr(const char *text)
{
    return QCoreApplication::translate("fendrill::MergeCheck", text);
}

// What the merge made, each object once, in the order it was met, and the rules it must keep.
class MadeObjects
{
public:
    explicit MadeObjects(const ivm::IVModel &target)
        : m_target(target)
    {
    }

    void add(const ivm::IVObject *object);
    // Each function with all it holds, and the connections that touch any of them there; the
    // ids of all those functions.
    QList<shared::Id> addFunctions(const QList<const ivm::IVFunctionType *> &functions, const MergeRun &run);
    // The connections that touch a function of one of the ids.
    void addConnections(const QList<shared::Id> &functionIds, const MergeRun &run);
    // Of each object, in order, the first rule it breaks that is not among the given ones.
    QString firstViolation(const QSet<std::pair<shared::Id, QString>> &excepted);
    QSet<std::pair<shared::Id, QString>> violations();

private:
    bool inView(const ivm::IVObject *function);
    QString violationOf(const ivm::IVObject *object);
    QString endViolation(const ivm::IVConnection *connection, const ivm::IVInterface *end, bool group);
    QString connectionViolation(const ivm::IVConnection *connection);
    QString interfaceViolation(const ivm::IVInterface *iface);

    const ivm::IVModel &m_target;
    QList<const ivm::IVObject *> m_objects;
    QSet<const ivm::IVObject *> m_listed;
    QHash<shared::Id, const ivm::IVObject *> m_byId;
    // Memo of the functions' standing: a deep view would be walked up once per connection.
    QHash<const ivm::IVObject *, bool> m_inView;
    // Each interface a connection group gathers, with the group's name.
    QSet<std::pair<const ivm::IVInterface *, QString>> m_grouped;
};

void MadeObjects::add(const ivm::IVObject *object)
{
    if (!object || m_listed.contains(object)) {
        return;
    }
    m_listed.insert(object);
    m_objects.append(object);
    if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(object)) {
        const QList<QPointer<ivm::IVConnection>> members = group->groupedConnections();
        for (const QPointer<ivm::IVConnection> &member : members) {
            if (member) {
                m_grouped.insert({ member->sourceInterface(), group->title() });
                m_grouped.insert({ member->targetInterface(), group->title() });
                add(member);
            }
        }
    }
}

bool MadeObjects::inView(const ivm::IVObject *function)
{
    const auto known = m_inView.constFind(function);
    if (known != m_inView.constEnd()) {
        return known.value();
    }
    // Taking an object out of the view takes it from its parent too.
    const ivm::IVObject *parent = function->parentObject();
    const bool result = parent ? (parent->isFunction() || parent->isFunctionType()) && inView(parent)
                               : m_target.getObject(function->id()) == function;
    m_inView.insert(function, result);
    return result;
}

QList<shared::Id> MadeObjects::addFunctions(const QList<const ivm::IVFunctionType *> &functions, const MergeRun &run)
{
    QList<shared::Id> ids;
    for (const ivm::IVFunctionType *function : functions) {
        add(function);
        ids.append(function->id());
        QList<ivm::IVObject *> content;
        collectContentParentsFirst(function, content);
        for (const ivm::IVObject *object : qAsConst(content)) {
            add(object);
            if (object->isFunction() || object->isFunctionType()) {
                ids.append(object->id());
            }
        }
    }
    // Those inside come with their function; these also reach it from outside.
    addConnections(ids, run);
    return ids;
}

void MadeObjects::addConnections(const QList<shared::Id> &functionIds, const MergeRun &run)
{
    for (const shared::Id &id : functionIds) {
        const QList<ivm::IVConnection *> connections = run.connectionsForFunction(m_target, id);
        for (const ivm::IVConnection *connection : connections) {
            add(connection);
        }
    }
}

QString MadeObjects::firstViolation(const QSet<std::pair<shared::Id, QString>> &excepted)
{
    for (const ivm::IVObject *object : qAsConst(m_objects)) {
        const QString violation = violationOf(object);
        if (!violation.isEmpty() && !excepted.contains({ object->id(), violation })) {
            return describeObject(object) + QLatin1String(": ") + violation;
        }
    }
    return QString();
}

QSet<std::pair<shared::Id, QString>> MadeObjects::violations()
{
    QSet<std::pair<shared::Id, QString>> result;
    for (const ivm::IVObject *object : qAsConst(m_objects)) {
        const QString violation = violationOf(object);
        if (!violation.isEmpty()) {
            result.insert({ object->id(), violation });
        }
    }
    return result;
}

QString MadeObjects::violationOf(const ivm::IVObject *object)
{
    // Interface groups are made afresh, with new ids, at every read, and are not written.
    if (object->type() == ivm::IVObject::Type::InterfaceGroup) {
        return QString();
    }
    const ivm::IVObject *other = m_byId.value(object->id());
    if (!other) {
        const ivm::IVObject *registered = m_target.getObject(object->id());
        other = registered != object ? registered : nullptr;
    }
    if (other) {
        return checkTr("its id %1 is also held by %2").arg(object->id().toString(), describeObject(other));
    }
    m_byId.insert(object->id(), object);
    if (auto connection = qobject_cast<const ivm::IVConnection *>(object)) {
        return connectionViolation(connection);
    }
    if (auto iface = qobject_cast<const ivm::IVInterface *>(object)) {
        return interfaceViolation(iface);
    }
    return QString();
}

QString MadeObjects::endViolation(const ivm::IVConnection *connection, const ivm::IVInterface *end, bool group)
{
    const ivm::IVFunctionType *function = end ? end->function() : nullptr;
    const bool held = function && inView(function)
            && (group ? end->type() == ivm::IVObject::Type::InterfaceGroup
                      : function->interfaceWithId(end->id()) == end);
    if (held) {
        // A function type is a pattern: nothing is connected to it.
        return function->isFunctionType() ? checkTr("%1 is a function type").arg(function->title()) : QString();
    }
    return end == connection->sourceInterface() ? checkTr("its source end is not an interface in the view")
                                                : checkTr("its target end is not an interface in the view");
}

QString MadeObjects::connectionViolation(const ivm::IVConnection *connection)
{
    const bool group = connection->type() == ivm::IVObject::Type::ConnectionGroup;
    for (const ivm::IVInterface *end : { connection->sourceInterface(), connection->targetInterface() }) {
        const QString violation = endViolation(connection, end, group);
        if (!violation.isEmpty()) {
            return violation;
        }
    }
    if (group || connection->sourceInterface()->direction() != connection->targetInterface()->direction()) {
        return QString();
    }
    // One direction only between a function and one it holds, where a call is passed on.
    const ivm::IVFunctionType *from = connection->source();
    const ivm::IVFunctionType *to = connection->target();
    if (isInside(from, to) || isInside(to, from)) {
        return QString();
    }
    return connection->sourceInterface()->isProvided() ? checkTr("both ends are provided interfaces")
                                                       : checkTr("both ends are required interfaces");
}

QString MadeObjects::interfaceViolation(const ivm::IVInterface *iface)
{
    const QString groupName = iface->groupName();
    if (!groupName.isEmpty() && !m_grouped.contains({ iface, groupName })) {
        return checkTr("group_name %1 names no connection group that holds it").arg(groupName);
    }
    const ivm::IVFunctionType *function = iface->function();
    const QRectF box = function ? functionRect(function) : QRectF();
    if (iface->coordinates().isEmpty() || !(box.width() > 0) || !(box.height() > 0)) {
        return QString();
    }
    // As an interface is put on its box when it is read.
    const QPointF position = topohelp::geom::pos(iface->coordinates());
    const QPointF onBorder =
            topohelp::geom::getSidePosition(box, position, topohelp::geom::getNearestSide(box, position));
    return onBorder == position ? QString() : checkTr("not on the border of its function");
}

} // namespace

QString describeObject(const ivm::IVObject *object)
{
    if (auto connection = qobject_cast<const ivm::IVConnection *>(object)) {
        return checkTr("%1 '%2'.'%3' -> '%4'.'%5'")
                .arg(ivm::IVObject::typeToString(object->type()), connection->sourceName(),
                        connection->sourceInterfaceName(), connection->targetName(), connection->targetInterfaceName());
    }
    const ivm::IVObject *parent = object->parentObject();
    return parent ? checkTr("%1 '%2' of '%3'")
                            .arg(ivm::IVObject::typeToString(object->type()), object->title(), parent->title())
                  : checkTr("%1 '%2'").arg(ivm::IVObject::typeToString(object->type()), object->title());
}

MergeCheck::MergeCheck(
        const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel, const MergeRun &run)
    : m_moved(sourceTopLevel)
{
    const QList<const ivm::IVFunctionType *> replaced = replacedFunctions(target, sourceTopLevel);
    MadeObjects asRead(target);
    m_replacedFunctionIds = asRead.addFunctions(replaced, run);
    m_asRead = asRead.violations();
}

QString MergeCheck::firstViolation(const ivm::IVModel &target, const MergeRun &run) const
{
    MadeObjects made(target);
    made.addFunctions(QList<const ivm::IVFunctionType *>(m_moved.cbegin(), m_moved.cend()), run);
    // Those left touching what was replaced, and those made again anywhere.
    made.addConnections(m_replacedFunctionIds, run);
    const QList<ivm::IVConnection *> added = run.addedConnections(target);
    for (const ivm::IVConnection *connection : added) {
        if (target.getObject(connection->id()) == connection) {
            made.add(connection);
        }
    }
    return made.firstViolation(m_asRead);
}

bool MergeCheck::check(const ivm::IVModel &target, const MergeRun &run) const
{
    const QString violation = firstViolation(target, run);
    if (violation.isEmpty()) {
        return true;
    }
    shared::ErrorHub::addError(shared::ErrorItem::Error,
            checkTr("The merge would write an inconsistent view (%1): nothing was written").arg(violation));
    return false;
}

} // namespace fendrill
