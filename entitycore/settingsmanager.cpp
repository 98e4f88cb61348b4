#include "entitycore/settingsmanager.h"

#include "entitycore/errorhub.h"
#include "entitycore/standardpaths.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QtDebug>

namespace shared {

class SettingsManagerPrivate
{
public:
    QSettings *settings = nullptr; // owned through the QObject tree
    // A settings object keeps its first error for good: after a failed write, the next one goes
    // through a fresh object, so that its outcome is reported as it is.
    bool writeFailed = false;
};

SettingsManager::SettingsManager()
    : QObject(nullptr)
    , d(std::make_unique<SettingsManagerPrivate>())
{
    QString path =
            QStringLiteral("%1/settings.conf").arg(StandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // Something there that is no regular file is never read: a named pipe would hold the editor
    // until some writer came. Without a file the settings hold for this run only.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        ErrorHub::addError(ErrorItem::Warning,
                tr("The settings file %1 is not a regular file: settings are kept for this run only").arg(path), path);
        path.clear();
    }
    d->settings = new QSettings(path, QSettings::IniFormat, this);
    qInfo() << "Config:" << d->settings->fileName();
}

SettingsManager::~SettingsManager() = default;

SettingsManager *SettingsManager::instance()
{
    static SettingsManager *manager = new SettingsManager;
    return manager;
}

QSettings *SettingsManager::storage() const
{
    return d->settings;
}

QString SettingsManager::velmoraGroup()
{
    return QStringLiteral("Velmora");
}

QString SettingsManager::tokenKey(const QString &host)
{
    return QStringLiteral("%1__token").arg(host);
}

QString SettingsManager::tokenKey(const QUrl &url)
{
    return tokenKey(url.host(QUrl::FullyDecoded));
}

QVariant SettingsManager::readValue(const QString &key)
{
    return instance()->storage()->value(key);
}

void SettingsManager::writeValue(const QString &key, const QVariant &value)
{
    if (d->writeFailed) {
        // Made now, not at the failure: it reads the file when made. It keeps this run's values,
        // so that those that could not be written are written now.
        auto *fresh = new QSettings(d->settings->fileName(), d->settings->format(), this);
        const QStringList keys = d->settings->allKeys();
        for (const QString &name : keys) {
            fresh->setValue(name, d->settings->value(name));
        }
        delete d->settings;
        d->settings = fresh;
        d->writeFailed = false;
    }
    d->settings->setValue(key, value);
    d->settings->sync();
    if (d->settings->status() != QSettings::NoError) {
        d->writeFailed = true;
        // The value holds for this run only: the user must learn that it will not be remembered.
        ErrorHub::addError(ErrorItem::Error, tr("Can't write the setting %1 to the settings file").arg(key),
                d->settings->fileName());
    }
    Q_EMIT settingChanged(key, value);
}

} // namespace shared
