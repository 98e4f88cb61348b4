/*
 * Keeps texts in a map under the pair of collection and key, so one key can stand in several
 * collections. Beyond the store's interface it tells how often it was written to and whether an
 * entry exists.
 */
#pragma once

#include "tracking/credentialstore.h"

#include <QMap>
#include <QPair>

namespace shared {

// A credential store that lives in memory only, for tests.
class MemoryCredentialStore : public CredentialStore
{
public:
    QString readText(const QString &collection, const QString &key) override;
    bool writeText(const QString &collection, const QString &key, const QString &text) override;
    bool removeText(const QString &collection, const QString &key) override;

    int writeCount() const;
    bool contains(const QString &collection, const QString &key) const;

private:
    QMap<QPair<QString, QString>, QString> m_entries;
    int m_writes = 0;
};

} // namespace shared
