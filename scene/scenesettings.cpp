/*
 * Turns the stored diagram settings into values the scene can use directly. Both switches go
 * through one reader that accepts a bool, a text or a number, while the grid size is parsed as a
 * double and checked against fixed limits.
 */
#include "scene/scenesettings.h"

#include "entitycore/settingsmanager.h"

#include <QString>
#include <QVariant>

#include <cmath>

namespace shared {
namespace ui {

namespace {

constexpr double kDefaultGridSize = 10.0;
constexpr double kSmallestGridSize = 1.0;
constexpr double kLargestGridSize = 10000.0;

bool switchValue(SettingsManager::Common key)
{
    const QVariant value = SettingsManager::load<QVariant>(key, QVariant());
    if (!value.isValid()) {
        return true;
    }
    if (value.type() == QVariant::Bool) {
        return value.toBool();
    }
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true")) {
        return true;
    }
    // Any text other than "true" counts as a number: "1" and "-3" are on, "0" is off, and "yes"
    // fails to parse and is off too.
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number != 0;
}

} // namespace

bool isSnapToGridEnabled()
{
    return switchValue(SettingsManager::Common::SnapToGrid);
}

bool isShowHelpLinesEnabled()
{
    return switchValue(SettingsManager::Common::ShowHelpLines);
}

double viewGridSize()
{
    const QVariant value = SettingsManager::load<QVariant>(SettingsManager::Common::ViewGridSize, QVariant());
    if (!value.isValid()) {
        return kDefaultGridSize;
    }
    bool ok = false;
    const double size = value.toDouble(&ok);
    // NaN compares false with both limits, so only the isfinite() test stops it. Both limits are
    // allowed: 1 and 10000 are returned as they are, while 0.5 gives 10.
    if (!ok || !std::isfinite(size) || size < kSmallestGridSize || size > kLargestGridSize) {
        return kDefaultGridSize;
    }
    return size;
}

} // namespace ui
} // namespace shared
