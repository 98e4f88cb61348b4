#include "entitycore/vemodel.h"

#include "entitycore/veobject.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <algorithm>

InconsistentModelException::InconsistentModelException(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}

const char *InconsistentModelException::what() const noexcept
{
    return m_utf8.constData();
}

namespace shared {

namespace {
bool registerModelMetaTypes()
{
    qRegisterMetaType<shared::VEModel *>("shared::VEModel*");
    qRegisterMetaType<shared::Id>("shared::Id");
    qRegisterMetaType<QList<shared::Id>>("QList<shared::Id>");
    return true;
}
const QString kInconsistentModel = QStringLiteral("Inconsistent Model Exception");
} // namespace

struct VEModelPrivate {
    // Removing from the middle of the order would search it: with thousands of objects removed
    // one by one that grows with the square of the model. A removed id stays in the order as a
    // hole until the order is next read. An id added again is appended; its live entry is then
    // the last one of that id.
    mutable QList<Id> objectsOrder;
    mutable QSet<Id> holes; // ids with an entry that no longer counts

    void dropFromOrder(const Id &id)
    {
        if (!objectsOrder.isEmpty() && objectsOrder.constLast() == id) {
            objectsOrder.removeLast();
        } else {
            holes.insert(id);
        }
    }

    const QList<Id> &compactedOrder() const
    {
        if (holes.isEmpty()) {
            return objectsOrder;
        }
        QHash<Id, int> liveEntry; // of the ids with holes that are listed again
        for (int i = objectsOrder.size() - 1; i >= 0; --i) {
            const Id &id = objectsOrder.at(i);
            if (holes.contains(id) && objects.contains(id) && !liveEntry.contains(id)) {
                liveEntry.insert(id, i);
            }
        }
        int kept = 0;
        for (int i = 0; i < objectsOrder.size(); ++i) {
            const Id &id = objectsOrder.at(i);
            const bool live = holes.contains(id) ? liveEntry.value(id, -1) == i : objects.contains(id);
            if (live) {
                objectsOrder[kept++] = id;
            }
        }
        objectsOrder.erase(objectsOrder.begin() + kept, objectsOrder.end());
        holes.clear();
        return objectsOrder;
    }

    // Keyed by the id at the time of adding. Not owning: an object destroyed while it is listed
    // (with its owner, say) drops out of objects and objectsOrder, so nothing touches it afterwards.
    QHash<Id, VEObject *> objects;
    // Kept with nested names unjoined: a deep layout entry costs what it cost in the file.
    LayoutData extAttributes;
    QHash<Id, QMetaObject::Connection> destroyedConnections;
};

VEModel::VEModel(QObject *parent)
    : DataModel(parent)
    , d(new VEModelPrivate)
{
    static const bool registered = registerModelMetaTypes();
    Q_UNUSED(registered)
}

VEModel::~VEModel()
{
    for (const QMetaObject::Connection &connection : qAsConst(d->destroyedConnections)) {
        disconnect(connection);
    }
}

bool VEModel::addObjectImpl(VEObject *object)
{
    if (!object) {
        return false;
    }
    const Id id = object->id();
    if (getObject(id)) {
        throw InconsistentModelException(kInconsistentModel);
    }

    if (!object->parent()) {
        object->setParent(this);
    }
    object->setModel(this);

    d->objects.insert(id, object);
    d->objectsOrder.append(id);
    d->destroyedConnections.insert(id, connect(object, &QObject::destroyed, this, [this, id, object]() {
        if (d->objects.value(id) == object) {
            d->objects.remove(id);
            d->dropFromOrder(id);
            d->destroyedConnections.remove(id);
        }
    }));
    return true;
}

bool VEModel::addObject(VEObject *object)
{
    if (!object || getObject(object->id())) {
        return false;
    }
    try {
        if (!addObjectImpl(object)) {
            return false;
        }
        if (!object->postInit()) {
            removeObject(object);
            return false;
        }
        Q_EMIT objectsAdded({ object->id() });
        return true;
    } catch (const InconsistentModelException &e) {
        qDebug() << e.what();
    }
    return false;
}

namespace {
int treeDepth(const VEObject *object)
{
    int depth = 0;
    for (const VEObject *ancestor = object->parentObject(); ancestor; ancestor = ancestor->parentObject()) {
        ++depth;
    }
    return depth;
}

// Parents first, so that whoever follows the additions meets a parent before its children. A
// batch that already has them so keeps its order; another is sorted, stably, by depth.
QVector<VEObject *> parentsFirst(const QVector<VEObject *> &objects)
{
    const QSet<const VEObject *> batch(objects.cbegin(), objects.cend());
    QSet<const VEObject *> seen;
    bool sorted = true;
    for (const VEObject *object : objects) {
        for (const VEObject *ancestor = object ? object->parentObject() : nullptr; ancestor && sorted;
                ancestor = ancestor->parentObject()) {
            sorted = !batch.contains(ancestor) || seen.contains(ancestor);
        }
        seen.insert(object);
    }
    if (sorted) {
        return objects;
    }
    QVector<std::pair<int, VEObject *>> keyed;
    keyed.reserve(objects.size());
    for (VEObject *object : objects) {
        keyed.append({ object ? treeDepth(object) : 0, object });
    }
    std::stable_sort(keyed.begin(), keyed.end(),
            [](const std::pair<int, VEObject *> &lhs, const std::pair<int, VEObject *> &rhs) {
                return lhs.first < rhs.first;
            });
    QVector<VEObject *> ordered;
    ordered.reserve(objects.size());
    for (const auto &entry : qAsConst(keyed)) {
        ordered.append(entry.second);
    }
    return ordered;
}
} // namespace

void VEModel::addObjectList(const QVector<VEObject *> &unordered)
{
    const QVector<VEObject *> objects = parentsFirst(unordered);
    // Guarded: a failed object is deleted with its children, which may stand later in the batch.
    QList<QPointer<VEObject>> accepted;
    for (VEObject *object : objects) {
        if (addObjectImpl(object)) {
            accepted.append(object);
        }
    }

    QList<Id> addedIds;
    int i = 0;
    while (i < accepted.size()) {
        VEObject *object = accepted.at(i);
        if (!object) {
            ++i;
            continue;
        }
        if (object->postInit()) {
            addedIds.append(object->id());
            ++i;
            continue;
        }
        if (!removeObject(object)) {
            ++i;
            continue;
        }
        accepted.removeAt(i);
        const QList<VEObject *> children = object->descendants();
        QList<QPointer<VEObject>> orphans;
        for (VEObject *child : children) {
            orphans.append(child);
            removeObject(child);
            for (QPointer<VEObject> &entry : accepted) {
                if (entry == child) {
                    entry = nullptr;
                    break;
                }
            }
        }
        delete object;
        // A subclass's removal may have taken nested objects off their parent; nobody owns them now.
        for (const QPointer<VEObject> &orphan : qAsConst(orphans)) {
            if (orphan && !orphan->parent()) {
                delete orphan.data();
            }
        }
    }

    if (!addedIds.isEmpty()) {
        Q_EMIT objectsAdded(addedIds);
    }
}

bool VEModel::removeObject(VEObject *object)
{
    if (!object) {
        return false;
    }
    const Id id = object->id();
    if (getObject(id) != object) {
        return false;
    }

    object->aboutToBeRemoved();

    d->objects.remove(id);
    d->dropFromOrder(id);
    d->extAttributes.remove(id);
    disconnect(d->destroyedConnections.take(id));

    Q_EMIT objectRemoved(id);
    return true;
}

void VEModel::clear()
{
    const QList<Id> order = d->compactedOrder();
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        // Gone when destroyed with an object deleted before it.
        const QPointer<VEObject> object = d->objects.value(*it);
        if (!object) {
            continue;
        }
        removeObject(object);
        if (object && (!object->parent() || object->parent() == this)) {
            delete object;
        }
    }

    for (const QMetaObject::Connection &connection : qAsConst(d->destroyedConnections)) {
        disconnect(connection);
    }
    d->destroyedConnections.clear();
    d->objects.clear();
    d->objectsOrder.clear();
    d->holes.clear();
    d->extAttributes.clear();
    Q_EMIT modelReset();
}

VEObject *VEModel::getObject(const Id &id) const
{
    if (id.isNull()) {
        return nullptr;
    }
    return d->objects.value(id);
}

VEObject *VEModel::getObjectByAttributeValue(const QString &name, const QVariant &value) const
{
    // Insertion order, so the answer does not change from run to run.
    for (const Id &id : d->compactedOrder()) {
        VEObject *object = d->objects.value(id);
        if (object && object->entityAttributeValue(name, QVariant()) == value) {
            return object;
        }
    }
    return nullptr;
}

bool VEModel::isEmpty() const
{
    return d->objects.isEmpty();
}

const QHash<Id, VEObject *> &VEModel::objects() const
{
    return d->objects;
}

const QList<Id> &VEModel::objectsOrder() const
{
    return d->compactedOrder();
}

void VEModel::setExtAttributes(const QHash<Id, QHash<QString, EntityAttribute>> &attrs)
{
    d->extAttributes = LayoutData::fromTables(attrs);
}

void VEModel::setExtAttributes(const LayoutData &attrs)
{
    d->extAttributes = attrs;
}

QHash<Id, QHash<QString, EntityAttribute>> VEModel::extAttributes() const
{
    return d->extAttributes.tables();
}

QHash<QString, EntityAttribute> VEModel::extEntityAttributes(const Id &id) const
{
    return d->extAttributes.table(id);
}

} // namespace shared
