/*
 * Files each server's token in one shared collection under a key made from the host, and picks the
 * store that does the reading and writing.
 */
#include "tracking/credentialstore.h"

#include "entitycore/settingsmanager.h"
#include "tracking/keychaincredentialstore.h"

namespace shared {

namespace {

CredentialStore *s_replacement = nullptr; // not owned

} // namespace

CredentialStore::~CredentialStore() = default;

QString CredentialStore::readToken(const QString &host)
{
    return readText(SettingsManager::velmoraGroup(), SettingsManager::tokenKey(host));
}

bool CredentialStore::saveToken(const QString &host, const QString &token)
{
    return writeText(SettingsManager::velmoraGroup(), SettingsManager::tokenKey(host), token);
}

CredentialStore *CredentialStore::instance()
{
    if (s_replacement) {
        return s_replacement;
    }
    // Built on the first call that finds no replacement, so a replacement set beforehand keeps the
    // platform store from being created here.
    static KeychainCredentialStore platformStore;
    return &platformStore;
}

void CredentialStore::setInstance(CredentialStore *store)
{
    s_replacement = store;
}

} // namespace shared
