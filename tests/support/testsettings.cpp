/*
 * Writes straight into the QSettings behind the settings manager, so a value outlasts the call.
 */
#include "testsettings.h"

#include <QSettings>

namespace testsupport {

void setSetting(shared::SettingsManager::Common key, const QVariant &value)
{
    QSettings *settings = shared::SettingsManager::instance()->storage();
    // False, 0 and an empty string are valid values and get stored.
    if (value.isValid()) {
        settings->setValue(shared::SettingsManager::keyText(key), value);
    } else {
        settings->remove(shared::SettingsManager::keyText(key));
    }
}

} // namespace testsupport
