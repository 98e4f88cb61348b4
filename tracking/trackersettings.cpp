#include "tracking/trackersettings.h"

#include "entitycore/settingsmanager.h"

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

} // namespace ui
} // namespace shared
