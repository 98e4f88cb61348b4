#pragma once

#include "entitycore/settingsmanager.h"

#include <QVariant>

namespace testsupport {

// Puts the value into the settings storage without announcing it; an invalid value removes the
// key, so that the default applies.
void setSetting(shared::SettingsManager::Common key, const QVariant &value);

} // namespace testsupport
