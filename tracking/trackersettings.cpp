/*
 * Stores table header layouts in QSettings and picks the access token that goes with a changed
 * server URL, looking saved tokens up by host.
 */
#include "tracking/trackersettings.h"

#include "entitycore/settingsmanager.h"
#include "tracking/credentialstore.h"

#include <QHeaderView>
#include <QSettings>
#include <QUrl>

namespace shared {
namespace ui {

bool restoreHeaderState(QHeaderView *header, const QString &key)
{
    QSettings settings;
    settings.beginGroup(SettingsManager::velmoraGroup());
    const QVariant state = settings.value(key);
    // With no layout stored under the key the header is left as it is, and the caller learns of
    // it.
    if (!state.isValid()) {
        return false;
    }
    header->restoreState(state.toByteArray());
    return true;
}

void saveHeaderState(const QHeaderView *header, const QString &key)
{
    QSettings settings;
    settings.beginGroup(SettingsManager::velmoraGroup());
    settings.setValue(key, header->saveState());
}

QString tokenHost(const QUrl &url)
{
    return url.host(QUrl::FullyDecoded);
}

QString savedHostToken(const QUrl &url)
{
    return CredentialStore::instance()->readToken(tokenHost(url));
}

QString tokenForNewUrl(const QUrl &previousUrl, const QUrl &url, const QString &shownToken)
{
    if (url.isEmpty() || url == previousUrl) {
        return QString();
    }
    // Without a previous URL there is no server the shown token is known to belong to, so only the
    // comparison with the saved one counts.
    if (!previousUrl.isEmpty() && tokenHost(url) == tokenHost(previousUrl)) {
        return shownToken;
    }
    const QString saved = savedHostToken(url);
    // A token still shown from another server differs from the one saved for this host and is not
    // passed on.
    return !saved.isEmpty() && shownToken == saved ? saved : QString();
}

} // namespace ui
} // namespace shared
