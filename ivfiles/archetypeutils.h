#pragma once

#include "entitycore/veobject.h"

#include <QList>
#include <QMetaEnum>
#include <QObject>
#include <QString>

namespace ivm {
namespace archetypeutils {

// Archetype enumerations are written as their key names, upper case, compared exactly.
template<typename E>
QString toString(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}

template<typename E>
E fromString(const QString &text, E defaultValue)
{
    // Compared key by key: the meta-object's own lookup also takes scoped names like "E::KEY".
    const QMetaEnum keys = QMetaEnum::fromType<E>();
    for (int i = 0; i < keys.keyCount(); ++i) {
        if (text == QLatin1String(keys.key(i))) {
            return static_cast<E>(keys.value(i));
        }
    }
    return defaultValue;
}

// The entry lists of the containers: adding makes the container the entry's parent (owner),
// an entry may stand twice, and an entry destroyed by someone else leaves the list instead of
// staying behind dangling.
template<typename T>
void addEntry(shared::VEObject *container, QList<T *> &entries, T *entry)
{
    if (!entry) {
        return;
    }
    entry->setParentObject(container);
    entries.append(entry);
    QObject::connect(entry, &QObject::destroyed, container, [&entries, entry]() { entries.removeAll(entry); });
}

// Drops every entry of \a entry and clears its parent: the caller owns it afterwards.
template<typename T>
void removeEntry(shared::VEObject *container, QList<T *> &entries, T *entry)
{
    if (!entry) {
        return;
    }
    entry->setParentObject(nullptr);
    entries.removeAll(entry);
    QObject::disconnect(entry, &QObject::destroyed, container, nullptr);
}

// Detaches every entry, deleting none.
template<typename T>
void detachAll(shared::VEObject *container, QList<T *> &entries)
{
    for (T *entry : qAsConst(entries)) {
        entry->setParentObject(nullptr);
        QObject::disconnect(entry, &QObject::destroyed, container, nullptr);
    }
    entries.clear();
}

} // namespace archetypeutils
} // namespace ivm
