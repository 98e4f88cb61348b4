#pragma once

#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace shared {

/*!
 * Chooses the folders the suite writes to: the host IDE's folder of a kind when it exists and
 * is writable, else the platform's. Stateless apart from the test-mode flag.
 */
class StandardPaths
{
public:
    static QString writableLocation(QStandardPaths::StandardLocation type);
    static QStringList standardLocations(QStandardPaths::StandardLocation type);
    static QString velmoraDir(QStandardPaths::StandardLocation type);

    // Switches this class and QStandardPaths together.
    static void setTestModeEnabled(bool testMode);

private:
    static bool m_testMode;
    static const QString m_hostAppFolder;
};

} // namespace shared
