/*
 * Answers every call at once from a map, so writing and removing cannot report failure.
 */
#include "tracking/memorycredentialstore.h"

namespace shared {

QString MemoryCredentialStore::readText(const QString &collection, const QString &key)
{
    // An absent entry gives a null string, the map's default value.
    return m_entries.value({ collection, key });
}

bool MemoryCredentialStore::writeText(const QString &collection, const QString &key, const QString &text)
{
    // Counts calls, so overwriting an entry or storing the same text again counts too.
    ++m_writes;
    m_entries.insert({ collection, key }, text);
    return true;
}

bool MemoryCredentialStore::removeText(const QString &collection, const QString &key)
{
    m_entries.remove({ collection, key });
    return true;
}

int MemoryCredentialStore::writeCount() const
{
    return m_writes;
}

bool MemoryCredentialStore::contains(const QString &collection, const QString &key) const
{
    return m_entries.contains({ collection, key });
}

} // namespace shared
