#include "ivmodel/ivmodelindex.h"

#include "ivmodel/ivconnection.h"
#include "ivmodel/ivinterface.h"
#include "ivmodel/ivobject.h"

#include "entitycore/vemodel.h"

#include <QSet>

#include <algorithm>

namespace ivm {

namespace {

// Titles that compare equal without regard to case fold to one key.
QString titleKey(const QString &title)
{
    return title.toCaseFolded();
}

bool hasId(const shared::VEObject *object, const shared::Id &id)
{
    return object && object->id() == id;
}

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

void IVModelIndex::added(IVObject *object)
{
    m_members.insert(object, { m_nextOrder++, object->id() });
    titleChanged(object);
}

void IVModelIndex::removed(const IVObject *object)
{
    m_members.remove(object);
}

void IVModelIndex::clear()
{
    m_members.clear();
    m_byTitle.clear();
    m_byEnd.clear();
}

void IVModelIndex::titleChanged(IVObject *object)
{
    const QString title = object->title();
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
    // The model holds each object under the id it had when added, as its own walk sees it.
    const auto it = m_members.constFind(object);
    return it != m_members.cend() && m_model->getObject(it->id) == object;
}

quint64 IVModelIndex::order(const IVObject *object) const
{
    return m_members.value(object).order;
}

void IVModelIndex::sortByOrder(QList<IVObject *> &objects) const
{
    std::sort(objects.begin(), objects.end(),
            [this](const IVObject *lhs, const IVObject *rhs) { return order(lhs) < order(rhs); });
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
        if (!object || !contains(object) || titleKey(object->title()) != key) {
            it = entries.erase(it);
            continue;
        }
        ++it;
        if (seen.contains(object)) {
            continue;
        }
        seen.insert(object);
        if (QString::compare(object->title(), name, caseSensitivity) == 0 && accept(object)) {
            result.append(object);
        }
    }
    if (entries.isEmpty()) {
        m_byTitle.erase(bucket);
    }

    sortByOrder(result);
    if (firstOnly && result.size() > 1) {
        result = result.mid(0, 1);
    }
    return result;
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
    if (entries.isEmpty()) {
        m_byEnd.erase(bucket);
    }

    sortByOrder(found);
    for (IVObject *object : qAsConst(found)) {
        result.append(static_cast<IVConnection *>(object));
    }
    return result;
}

} // namespace ivm
