/*
 * Finds a model's objects by title and its connections by the id of an end interface, and returns
 * them in the order in which they were added. The tables are corrected lazily: a change only
 * enters the object under its new key, and the queries compare each entry with the object's
 * present state and drop those that no longer fit. Membership is decided by the model's own table,
 * so removed() has to run after the model has let go of the object. added() enters the title but
 * not the ends of a connection, which arrive through endsChanged() and endIdChanged().
 */
#include "ivmodel/ivmodelindex.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivobject.h"

#include "entitycore/vemodel.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace ivm {

namespace {

// Titles that compare equal without regard to case fold to one key.
QString titleKey(const QString &title)
{
    return title.toCaseFolded();
}

using detail::hasId;

// Only the last entry is compared, which keeps adding cheap. Entering X, Y and X again leaves
// three entries, so the queries filter repeats themselves.
template<typename T>
void appendOnce(QVector<QPointer<T>> &entries, T *object)
{
    if (entries.isEmpty() || entries.constLast() != object) {
        entries.append(QPointer<T>(object));
    }
}

} // namespace

IVModelIndex::IVModelIndex(const shared::VEModel *model)
    : m_model(model)
{
}

// The id is the one noted when the object was added, which may differ from its present id. The
// object is only compared by address, not read.
bool IVModelIndex::isValid(const IVObject *object, const Registration &registration) const
{
    // The plain table look-up: whatever a subclass adds to getObject() does not change which
    // object is held under the id.
    return m_model->shared::VEModel::getObject(registration.id) == object;
}

// An object added under several ids has one place for each id that still leads to it. The places
// come in ascending order, as later registrations are appended.
QVector<quint64> IVModelIndex::places(const IVObject *object) const
{
    QVector<quint64> result;
    const auto it = m_members.constFind(object);
    if (it == m_members.cend()) {
        return result;
    }
    if (isValid(object, it->first)) {
        result.append(it->first.order);
    }
    for (const Registration &registration : it->more) {
        if (isValid(object, registration)) {
            result.append(registration.order);
        }
    }
    return result;
}

void IVModelIndex::added(IVObject *object)
{
    const Registration registration { m_nextOrder++, object->id() };
    auto it = m_members.find(object);
    // A record that no longer holds, such as one left at the same address by a destroyed object,
    // is replaced instead of extended.
    if (it == m_members.end() || !contains(object)) {
        m_members.insert(object, { registration, {} });
    } else {
        it->more.append(registration);
    }
    titleChanged(object);
}

void IVModelIndex::removed(const IVObject *object)
{
    const auto it = m_members.find(object);
    if (it == m_members.end()) {
        return;
    }
    QVector<Registration> kept;
    // Keeps the registrations under which the model still returns the object. If it was added
    // under two ids and one is dropped, the other moves up as the first. The title and end tables
    // are left alone, since queries discard entries of non-members.
    for (const Registration &registration : QVector<Registration> { it->first } + it->more) {
        if (isValid(object, registration)) {
            kept.append(registration);
        }
    }
    if (kept.isEmpty()) {
        m_members.erase(it);
    } else {
        it->first = kept.takeFirst();
        it->more = kept;
    }
}

void IVModelIndex::clear()
{
    // The order counter runs on, so places given before and after clearing do not repeat.
    m_members.clear();
    m_byTitle.clear();
    m_byEnd.clear();
}

void IVModelIndex::titleChanged(IVObject *object)
{
    const QString title = object->title();
    // Untitled objects are not entered, which matches named() finding nothing for an empty name.
    // The entry under a former title stays until a query meets it.
    if (!title.isEmpty()) {
        appendOnce(m_byTitle[titleKey(title)], object);
    }
}

void IVModelIndex::endsChanged(IVConnection *connection)
{
    for (const IVInterface *end : { connection->sourceInterface(), connection->targetInterface() }) {
        if (end) {
            appendOnce(m_byEnd[end->id()], connection);
        }
    }
}

void IVModelIndex::endIdChanged(const shared::Id &oldId, const shared::Id &newId)
{
    const auto it = m_byEnd.constFind(oldId);
    if (it == m_byEnd.cend()) {
        return;
    }
    // Copied because the access to the new id below may insert into the hash and invalidate the
    // iterator. The old entries stay and are dropped by connectionsOf() once they no longer match.
    const QVector<QPointer<IVConnection>> moved = it.value();
    QVector<QPointer<IVConnection>> &target = m_byEnd[newId];
    for (const QPointer<IVConnection> &connection : moved) {
        if (connection) {
            appendOnce(target, connection.data());
        }
    }
}

bool IVModelIndex::contains(const IVObject *object) const
{
    const auto it = m_members.constFind(object);
    if (it == m_members.cend()) {
        return false;
    }
    // The common case: the object still carries the id it was added under.
    return isValid(object, it->first) || !places(object).isEmpty();
}

quint64 IVModelIndex::order(const IVObject *object) const
{
    const auto it = m_members.constFind(object);
    // A single registration is answered without asking the model, so this is meant for objects
    // known to be members. Otherwise the first valid place is the lowest, and 0 stands for none.
    if (it != m_members.cend() && it->more.isEmpty()) {
        return it->first.order;
    }
    const QVector<quint64> found = places(object);
    return found.isEmpty() ? 0 : found.first();
}

QList<IVObject *> IVModelIndex::inOrder(const QList<IVObject *> &objects, bool firstOnly) const
{
    // An object appears once for each of its places: with a at 3 and 7 and b at 5 the result is a,
    // b, a. Objects with a single registration are not checked again, so callers pass members
    // only.
    std::vector<std::pair<quint64, IVObject *>> placed;
    for (IVObject *object : objects) {
        const auto it = m_members.constFind(object);
        if (it != m_members.cend() && it->more.isEmpty()) {
            placed.push_back({ it->first.order, object });
            continue;
        }
        for (quint64 place : places(object)) {
            placed.push_back({ place, object });
        }
    }
    std::sort(placed.begin(), placed.end());
    QList<IVObject *> result;
    for (const auto &entry : placed) {
        result.append(entry.second);
        if (firstOnly) {
            break;
        }
    }
    return result;
}

QList<IVObject *> IVModelIndex::named(const QString &name, Qt::CaseSensitivity caseSensitivity,
        const std::function<bool(const IVObject *)> &accept, bool firstOnly) const
{
    QList<IVObject *> result;
    if (name.isEmpty()) {
        return result;
    }
    const QString key = titleKey(name);
    const auto bucket = m_byTitle.find(key);
    if (bucket == m_byTitle.end()) {
        return result;
    }

    QSet<const IVObject *> seen;
    QVector<QPointer<IVObject>> &entries = bucket.value();
    // Stale entries leave the table as they are met; a later change of title or a new add
    // enters the object again.
    for (auto it = entries.begin(); it != entries.end();) {
        IVObject *object = it->data();
        // A title spelt as asked needs no folding to match.
        if (!object || !contains(object) || (object->title() != name && titleKey(object->title()) != key)) {
            it = entries.erase(it);
            continue;
        }
        ++it;
        if (seen.contains(object)) {
            continue;
        }
        seen.insert(object);
        // The bucket holds every spelling of the name. A case-sensitive search for "Run" skips an
        // object titled "run" but leaves its entry in place. The accept function runs while the
        // bucket is being walked, so it must not cause titles to be entered.
        if (QString::compare(object->title(), name, caseSensitivity) == 0 && accept(object)) {
            result.append(object);
        }
    }
    if (entries.isEmpty()) {
        m_byTitle.erase(bucket);
    }

    return inOrder(result, firstOnly);
}

QList<IVConnection *> IVModelIndex::connectionsOf(const shared::Id &ifaceId) const
{
    QList<IVConnection *> result;
    const auto bucket = m_byEnd.find(ifaceId);
    if (bucket == m_byEnd.end()) {
        return result;
    }

    QList<IVObject *> found;
    QSet<const IVConnection *> seen;
    QVector<QPointer<IVConnection>> &entries = bucket.value();
    for (auto it = entries.begin(); it != entries.end();) {
        IVConnection *connection = it->data();
        // An entry stays while at least one end still has the id, so a connection that moved only
        // its other end is kept.
        if (!connection || !contains(connection)
                || !(hasId(connection->sourceInterface(), ifaceId) || hasId(connection->targetInterface(), ifaceId))) {
            it = entries.erase(it);
            continue;
        }
        ++it;
        if (!seen.contains(connection)) {
            seen.insert(connection);
            found.append(connection);
        }
    }
    // Done after the loop because the entries are a reference into this bucket.
    if (entries.isEmpty()) {
        m_byEnd.erase(bucket);
    }

    found = inOrder(found, false);
    for (IVObject *object : qAsConst(found)) {
        result.append(static_cast<IVConnection *>(object));
    }
    return result;
}

} // namespace ivm
