#pragma once

#include <QString>

namespace shared {

/*!
 * Keeps secrets (access tokens) by collection and entry name in a store of the platform, never
 * in a settings file. Operations are synchronous; a store that cannot be reached reads as
 * holding nothing.
 */
class CredentialStore
{
public:
    virtual ~CredentialStore();

    // The text saved under \a key, or an empty text when there is none.
    virtual QString readText(const QString &collection, const QString &key) = 0;
    // Replaces what was saved under \a key; false when the store refused or cannot be reached.
    virtual bool writeText(const QString &collection, const QString &key, const QString &text) = 0;
    virtual bool removeText(const QString &collection, const QString &key) = 0;

    // The tracker token saved for a server host, in the collection "Velmora".
    QString readToken(const QString &host);
    bool saveToken(const QString &host, const QString &token);

    // The store the tracker panels use: the platform's credential store unless a test put
    // another one in place.
    static CredentialStore *instance();
    // \a store is not owned and must outlive its use; null brings the platform store back.
    static void setInstance(CredentialStore *store);
};

} // namespace shared
