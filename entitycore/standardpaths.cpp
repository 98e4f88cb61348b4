/*
 * Tries the host IDE's folder of the asked kind first and falls back on Qt's own answer. Both
 * lookups go through velmoraDir(), where an empty result means there is no such folder to
 * consider; test mode forces that result, which keeps tests out of the user's IDE folders.
 */
#include "entitycore/standardpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace shared {

bool StandardPaths::m_testMode = false;
const QString StandardPaths::m_hostAppFolder = QStringLiteral("QtProject/QtCreator");

QString StandardPaths::writableLocation(QStandardPaths::StandardLocation type)
{
    const QString dir = velmoraDir(type);
    if (!dir.isEmpty()) {
        const QFileInfo info(dir);
        if (info.isDir() && info.isWritable()) {
            return dir;
        }
    }

    QString path = QStandardPaths::writableLocation(type);
    if (m_testMode) {
        const QString appName = QCoreApplication::applicationName();
        // Added only when missing: for an application named "app", "/x" becomes "/x/app" and
        // "/x/app" stays as it is.
        if (!path.endsWith(appName)) {
            path += QLatin1Char('/') + appName;
        }
    }
    return path;
}

QStringList StandardPaths::standardLocations(QStandardPaths::StandardLocation type)
{
    QStringList locations = QStandardPaths::standardLocations(type);
    const QString dir = velmoraDir(type);
    if (!dir.isEmpty()) {
        // Put first so that it is searched first, but unlike in writableLocation() it may not
        // exist.
        locations.prepend(dir);
    }
    return locations;
}

QString StandardPaths::velmoraDir(QStandardPaths::StandardLocation type)
{
    if (m_testMode) {
        return {};
    }

    QString pattern;
    switch (type) {
    case QStandardPaths::AppLocalDataLocation:
    case QStandardPaths::AppDataLocation:
        pattern = QStringLiteral("%1/.local/share/%2");
        break;
    case QStandardPaths::CacheLocation:
        pattern = QStringLiteral("%1/.cache/%2");
        break;
    case QStandardPaths::AppConfigLocation:
        pattern = QStringLiteral("%1/.config/%2");
        break;
    default:
        return {};
    }
    // With the home folder "/home/u", AppConfigLocation gives
    // "/home/u/.config/QtProject/QtCreator".
    return pattern.arg(QDir::homePath(), m_hostAppFolder);
}

void StandardPaths::setTestModeEnabled(bool testMode)
{
    m_testMode = testMode;
    QStandardPaths::setTestModeEnabled(testMode);
}

} // namespace shared
