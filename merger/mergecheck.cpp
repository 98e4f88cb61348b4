/*
 * Finds the first rule a merged view breaks that the view as read did not break already, so that
 * old faults of a file do not stop its merge. The constructor has ViewRules collect what is broken
 * as pairs of object id and text; firstViolation() walks the result with new ViewRules and passes
 * over those pairs. A MergeCheck must therefore be made before the merge changes the target. It
 * keeps ids and texts rather than objects, so the merge may alter or remove what it was made from.
 * check() reports a remaining violation to the error channel.
 */
#include "merger/mergecheck.h"

#include "merger/mergerun.h"
#include "merger/mergewalk.h"
#include "merger/resultview.h"

#include "ivmodel/ivcommonprops.h"
#include "ivmodel/ivconnection.h"
#include "ivmodel/ivconnectiongroup.h"
#include "ivmodel/ivfunctiontype.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivmodel.h"
#include "ivmodel/ivnamevalidator.h"

#include "geometry/geometry.h"

#include "entitycore/errorhub.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <utility>

namespace fendrill {

namespace {

QString checkTr(const char *text)
{
    return QCoreApplication::translate("fendrill::MergeCheck", text);
}

// The objects of a view and the rules each must keep.
class ViewRules
{
public:
    // Groups and names are gathered before a rule is judged, because an interface may come ahead
    // of its group in the view, and a function ahead of its namesake.
    explicit ViewRules(const ResultView &view)
        : m_view(view)
    {
        // Each interface a connection group gathers, with the group's name; and every function
        // by name.
        for (const ivm::IVObject *object : view.objects()) {
            if (auto group = qobject_cast<const ivm::IVConnectionGroup *>(object)) {
                const QList<QPointer<ivm::IVConnection>> members = group->groupedConnections();
                for (const QPointer<ivm::IVConnection> &member : members) {
                    // A QPointer turns null when its connection is deleted, so a group may list
                    // members that are gone.
                    if (member) {
                        m_grouped.insert({ member->sourceInterface(), group->title() });
                        m_grouped.insert({ member->targetInterface(), group->title() });
                    }
                }
            } else if (object->isFunction() || object->isFunctionType()) {
                m_byName[object->title()].append(object);
            }
        }
    }

    // Of each object, in order, the first rule it breaks that is not among the given ones.
    QString firstViolation(const QSet<std::pair<shared::Id, QString>> &excepted);
    QSet<std::pair<shared::Id, QString>> violations();

private:
    QString violationOf(const ivm::IVObject *object, const QSet<std::pair<shared::Id, QString>> &excepted);
    QString endViolation(const ivm::IVConnection *connection, const ivm::IVInterface *end, bool group);
    QString connectionViolation(const ivm::IVConnection *connection);
    QString interfaceViolation(const ivm::IVInterface *iface);
    // Names are judged pair by pair: one that shared its name with another as read may still
    // not take a third's.
    QString nameViolation(const ivm::IVObject *function, const QSet<std::pair<shared::Id, QString>> &excepted);
    // Marks a pair of namesakes in the same set as the violation texts. It holds the other's id
    // and not the shared name, so the pair stays excepted whatever name the two share later.
    static QString nameKey(const ivm::IVObject *other) { return QLatin1String("name ") + other->id().toString(); }

    // Not a copy: the view must outlive the rules and stay unchanged while they are used.
    const ResultView &m_view;
    // Filled during the walk, so one ViewRules serves one walk: on a second, each object would
    // find its own id taken.
    QHash<shared::Id, const ivm::IVObject *> m_byId;
    QSet<std::pair<const ivm::IVInterface *, QString>> m_grouped;
    QHash<QString, QList<const ivm::IVObject *>> m_byName;
    // Each function's box, read once for all its interfaces.
    QHash<const ivm::IVFunctionType *, QRectF> m_boxes;
};

QString ViewRules::firstViolation(const QSet<std::pair<shared::Id, QString>> &excepted)
{
    for (const ivm::IVObject *object : m_view.objects()) {
        const QString violation = violationOf(object, excepted);
        // A text must match exactly to be excepted. An interface already off its border as read
        // passes, but the same interface with a group_name no group bears is reported, as that is
        // another text.
        if (!violation.isEmpty() && !excepted.contains({ object->id(), violation })) {
            return describeObject(object) + QLatin1String(": ") + violation;
        }
    }
    return QString();
}

QSet<std::pair<shared::Id, QString>> ViewRules::violations()
{
    QSet<std::pair<shared::Id, QString>> result;
    for (const ivm::IVObject *object : m_view.objects()) {
        // All namesakes are recorded here because nameViolation() stops at the first. With the
        // pairs already in the result, the call below finds no name violation for this object.
        if (object->isFunction() || object->isFunctionType()) {
            const QList<const ivm::IVObject *> named = m_byName.value(object->title());
            for (const ivm::IVObject *other : named) {
                if (ivm::IVNameValidator::namesMustDiffer(object, other)) {
                    result.insert({ object->id(), nameKey(other) });
                }
            }
        }
        const QString violation = violationOf(object, result);
        if (!violation.isEmpty()) {
            result.insert({ object->id(), violation });
        }
    }
    return result;
}

QString ViewRules::violationOf(const ivm::IVObject *object, const QSet<std::pair<shared::Id, QString>> &excepted)
{
    // Interface groups are made afresh, with new ids, at every read, and are not written.
    if (object->type() == ivm::IVObject::Type::InterfaceGroup) {
        return QString();
    }
    // The first holder of an id passes and the later one is reported. This comes before the other
    // rules, so a repeated id hides what else is wrong with the object.
    if (const ivm::IVObject *other = m_byId.value(object->id())) {
        return checkTr("its id %1 is also held by %2").arg(object->id().toString(), describeObject(other));
    }
    m_byId.insert(object->id(), object);
    if (auto connection = qobject_cast<const ivm::IVConnection *>(object)) {
        return connectionViolation(connection);
    }
    if (auto iface = qobject_cast<const ivm::IVInterface *>(object)) {
        return interfaceViolation(iface);
    }
    if (object->isFunction() || object->isFunctionType()) {
        return nameViolation(object, excepted);
    }
    return QString();
}

QString ViewRules::endViolation(const ivm::IVConnection *connection, const ivm::IVInterface *end, bool group)
{
    // An end may be null, or belong to a function the view does not contain; both count as not
    // held.
    const ivm::IVFunctionType *function = end ? end->function() : nullptr;
    // Comparing the pointer, not just the id, catches an interface that still names its function
    // but is no longer the one the function holds. The interface groups at the ends of a
    // connection group are judged by their type instead.
    const bool held = function && m_view.contains(function)
            && (group ? end->type() == ivm::IVObject::Type::InterfaceGroup
                      : function->interfaceWithId(end->id()) == end);
    if (held) {
        // A function type is a pattern: nothing is connected to it.
        return function->isFunctionType() ? checkTr("%1 is a function type").arg(function->title()) : QString();
    }
    // The caller tries the source first, so a null end matches the source here only if the source
    // is the null one.
    return end == connection->sourceInterface() ? checkTr("its source end is not an interface in the view")
                                                : checkTr("its target end is not an interface in the view");
}

QString ViewRules::connectionViolation(const ivm::IVConnection *connection)
{
    const bool group = connection->type() == ivm::IVObject::Type::ConnectionGroup;
    for (const ivm::IVInterface *end : { connection->sourceInterface(), connection->targetInterface() }) {
        const QString violation = endViolation(connection, end, group);
        if (!violation.isEmpty()) {
            return violation;
        }
    }
    // Of a connection group only the ends are judged; the rules below are for single connections.
    if (group) {
        return QString();
    }
    // Both ends have passed endViolation() by now, so neither is null. Two provided ends are
    // accepted between a function and one nested in it, in either order, but not between two
    // neighbours.
    if (connection->sourceInterface()->direction() == connection->targetInterface()->direction()) {
        // One direction only between a function and one it holds, where a call is passed on.
        const ivm::IVFunctionType *from = connection->source();
        const ivm::IVFunctionType *to = connection->target();
        if (!isInside(from, to) && !isInside(to, from)) {
            return connection->sourceInterface()->isProvided() ? checkTr("both ends are provided interfaces")
                                                               : checkTr("both ends are required interfaces");
        }
    }
    return m_view.brokenRule(connection);
}

QString ViewRules::interfaceViolation(const ivm::IVInterface *iface)
{
    const QString groupName = iface->groupName();
    // An interface with group_name "bus" needs a connection group titled "bus" with a member
    // connection that starts or ends at this interface; a group of that title elsewhere is not
    // enough.
    if (!groupName.isEmpty() && !m_grouped.contains({ iface, groupName })) {
        return checkTr("group_name %1 names no connection group that holds it").arg(groupName);
    }
    const ivm::IVFunctionType *function = iface->function();
    if (!function) {
        return QString();
    }
    auto box = m_boxes.find(function);
    if (box == m_boxes.end()) {
        box = m_boxes.insert(function, functionRect(function));
    }
    const QList<int> coordinates = iface->coordinates();
    // Without coordinates or a box of some area there is no border to compare with. The negated
    // comparisons also catch a size that is not a number.
    if (coordinates.isEmpty() || !(box->width() > 0) || !(box->height() > 0)) {
        return QString();
    }
    // As an interface is put on its box when it is read.
    const QPointF position = topohelp::geom::pos(coordinates);
    // The interface passes if moving it to the nearest side leaves it where it is. QPointF
    // compares with a tolerance, so a rounding difference is not reported.
    const QPointF onBorder =
            topohelp::geom::getSidePosition(*box, position, topohelp::geom::getNearestSide(*box, position));
    return onBorder == position ? QString() : checkTr("not on the border of its function");
}

QString ViewRules::nameViolation(const ivm::IVObject *function, const QSet<std::pair<shared::Id, QString>> &excepted)
{
    // The first other of the name that may not share it.
    const QList<const ivm::IVObject *> named = m_byName.value(function->title());
    // If A and B shared the name F as read, that pair is excepted. Should C now be called F as
    // well, A and C are a new pair and A is reported.
    for (const ivm::IVObject *other : named) {
        if (ivm::IVNameValidator::namesMustDiffer(function, other)
                && !excepted.contains({ function->id(), nameKey(other) })) {
            return checkTr("its name is also borne by %1").arg(describeObject(other));
        }
    }
    return QString();
}

} // namespace

// The object must not be null. A connection is told by the names at its two ends, other objects by
// their title and, when nested, their parent's title.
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

MergeCheck::MergeCheck(const ResultView &asRead)
    : m_asRead(ViewRules(asRead).violations())
{
}

// The view made here lasts until the delegated constructor is done, which is long enough, as only
// ids and texts are kept from it.
MergeCheck::MergeCheck(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &, const MergeRun &)
    : MergeCheck(ResultView(target))
{
}

QString MergeCheck::firstViolation(const ResultView &result) const
{
    // New rules for each call, since a walk fills their table of ids; the check can thus be
    // repeated on later states of the result.
    return ViewRules(result).firstViolation(m_asRead);
}

QString MergeCheck::firstViolation(const ivm::IVModel &target, const MergeRun &) const
{
    return firstViolation(ResultView(target));
}

bool MergeCheck::check(const ResultView &result) const
{
    const QString violation = firstViolation(result);
    if (violation.isEmpty()) {
        return true;
    }
    // The message says that nothing was written, so the check has to run before the write and a
    // false result has to prevent it.
    shared::ErrorHub::addError(shared::ErrorItem::Error,
            checkTr("The merge would write an inconsistent view (%1): nothing was written").arg(violation));
    return false;
}

bool MergeCheck::check(const ivm::IVModel &target, const MergeRun &) const
{
    return check(ResultView(target));
}

} // namespace fendrill
