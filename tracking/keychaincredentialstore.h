#pragma once

#include "tracking/credentialstore.h"

namespace shared {

/*!
 * The platform's credential store (the Secret Service on Linux) through QtKeychain, without
 * its plain-text fallback. Each operation waits for the store in a local event loop, at most
 * the timeout; a store that does not answer in time counts as unreachable.
 */
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(int timeoutMs = 5000);

    QString readText(const QString &collection, const QString &key) override;
    bool writeText(const QString &collection, const QString &key, const QString &text) override;
    bool removeText(const QString &collection, const QString &key) override;

private:
    int m_timeoutMs;
};

} // namespace shared
