/*
 * Adds typed look-ups by id, title and library name to the base model, together with a root that
 * is kept as an id and resolved on each request. Emptying the model takes two passes, because
 * containers detach their entries when they are removed: the entries are noted first, and those
 * left without a parent are deleted at the end.
 */
#include "ivfiles/archetypemodel.h"

#include "ivfiles/archetypelibrary.h"

#include <QPointer>

namespace ivm {

ArchetypeModel::ArchetypeModel(QObject *parent)
    : shared::VEModel(parent)
{
}

ArchetypeModel::~ArchetypeModel() = default;

void ArchetypeModel::setRootObject(const shared::Id &rootId)
{
    if (m_rootObjectId == rootId) {
        return;
    }
    // The id is stored without checking that the model holds such an object.
    m_rootObjectId = rootId;
    Q_EMIT rootObjectChanged(m_rootObjectId);
}

shared::Id ArchetypeModel::rootObjectId() const
{
    return m_rootObjectId;
}

ArchetypeObject *ArchetypeModel::rootObject() const
{
    return getObject(m_rootObjectId);
}

ArchetypeObject *ArchetypeModel::getObject(const shared::Id &id) const
{
    return qobject_cast<ArchetypeObject *>(shared::VEModel::getObject(id));
}

ArchetypeObject *ArchetypeModel::getObjectByName(
        const QString &name, ArchetypeObject::Type type, Qt::CaseSensitivity caseSensitivity) const
{
    if (name.isEmpty()) {
        return nullptr;
    }
    for (const shared::Id &id : objectsOrder()) {
        ArchetypeObject *object = getObject(id);
        // By default case is ignored, so "lib" finds "LIB"; getFunctionsNamesByLibraryName()
        // compares exactly.
        if (object && (type == ArchetypeObject::Type::Unknown || object->type() == type)
                && object->title().compare(name, caseSensitivity) == 0) {
            return object;
        }
    }
    return nullptr;
}

QStringList ArchetypeModel::getLibrariesNames() const
{
    QStringList names;
    for (const ArchetypeLibrary *library : allObjectsByType<ArchetypeLibrary>()) {
        names.append(library->title());
    }
    return names;
}

QStringList ArchetypeModel::getFunctionsNamesByLibraryName(const QString &libraryName) const
{
    QStringList names;
    if (libraryName.isEmpty()) {
        return names;
    }
    for (const ArchetypeLibrary *library : allObjectsByType<ArchetypeLibrary>()) {
        if (library->title() == libraryName) {
            // No early exit: libraries may share a title, and their names are joined with
            // duplicates kept.
            names.append(library->getFunctionsNames());
        }
    }
    return names;
}

void ArchetypeModel::clear()
{
    setRootObject(shared::Id());
    // The containers let go of their entries as they leave the model, so what the model owned
    // through them would outlive it with no owner at all.
    QList<QPointer<ArchetypeObject>> owned;
    for (const shared::Id &id : objectsOrder()) {
        const ArchetypeObject *object = getObject(id);
        // Only top-level objects are searched, since findChildren() descends through all levels: a
        // library yields its functions and their interfaces too.
        if (object && (!object->parent() || object->parent() == this)) {
            for (ArchetypeObject *entry : object->findChildren<ArchetypeObject *>()) {
                owned.append(entry);
            }
        }
    }
    shared::VEModel::clear();
    for (const QPointer<ArchetypeObject> &entry : qAsConst(owned)) {
        // The guarded pointer is null if the entry has died meanwhile, for example as the child of
        // an entry deleted earlier in this loop. An entry that still has a parent is left to it.
        if (entry && !entry->parent()) {
            delete entry.data();
        }
    }
}

} // namespace ivm
