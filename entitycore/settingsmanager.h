#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <type_traits>

class QSettings;
class QUrl;

namespace shared {

class SettingsManagerPrivate;

/*!
 * The process-wide store of the suite's settings, "settings.conf" in the configuration folder.
 * A key is the name of one of the enumerations below, "/", and the enumerator's key name.
 * The file's path is fixed by the first instance() call: set the test mode before.
 */
class SettingsManager : public QObject
{
    Q_OBJECT
public:
    enum class Common
    {
        Geometry = 0,
        State,
        ColorSchemeFile,
        ShowMinimap,
        MinimapLocation,
        ShowHelpLines,
        SnapToGrid,
        ViewGridSize,
    };
    Q_ENUM(Common)

    enum class MSC
    {
        DocViewMode = 0,
        RecentFiles,
    };
    Q_ENUM(MSC)

    enum class ZAZ
    {
        RecentFiles = 0,
        ComponentsPath,
        SharedTypesPath,
    };
    Q_ENUM(ZAZ)

    enum class DVE
    {
        HwLibraryFile = 0,
    };
    Q_ENUM(DVE)

    enum class BugReport
    {
        Host = 0,
        ProjectID,
        AccessToken,
    };
    Q_ENUM(BugReport)

    ~SettingsManager() override;

    // Created on the first call, never destroyed.
    static SettingsManager *instance();

    // Owned by the manager.
    QSettings *storage() const;

    static QString velmoraGroup();
    // Names under which access tokens are kept in the credential store, never in this file.
    static QString tokenKey(const QString &host);
    static QString tokenKey(const QUrl &url);

    template<typename E>
    static QString keyText(E key)
    {
        static_assert(isSettingsKey<E>(), "not a settings key enumeration");
        const QMetaEnum metaEnum = QMetaEnum::fromType<E>();
        return QString::fromLatin1(metaEnum.name()) + QLatin1Char('/')
                + QString::fromLatin1(metaEnum.valueToKey(static_cast<int>(key)));
    }

    template<typename T, typename E>
    static T load(E key, const T &defaultValue)
    {
        const QVariant value = readValue(keyText(key));
        return value.isValid() ? value.value<T>() : defaultValue;
    }

    // Writes the file at once, then announces settingChanged.
    template<typename T, typename E>
    static void store(E key, const T &value)
    {
        instance()->writeValue(keyText(key), QVariant::fromValue(value));
    }

Q_SIGNALS:
    void settingChanged(const QString &key, const QVariant &value);

private:
    SettingsManager();

    template<typename E>
    static constexpr bool isSettingsKey()
    {
        return std::is_same<E, Common>::value || std::is_same<E, MSC>::value || std::is_same<E, ZAZ>::value
                || std::is_same<E, DVE>::value || std::is_same<E, BugReport>::value;
    }

    static QVariant readValue(const QString &key);
    void writeValue(const QString &key, const QVariant &value);

    std::unique_ptr<SettingsManagerPrivate> const d;
};

} // namespace shared
