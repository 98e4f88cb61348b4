#pragma once

// Settings and data of a benchmark in a scratch home: the user's own are never read or written.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace bench {

// Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME into \a home; call before the application exists.
inline void useScratchHome(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
}

} // namespace bench
