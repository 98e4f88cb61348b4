#pragma once

// Points the process at a home folder of its own, so that a test run by hand, outside the
// isolated runner, never reads or writes the real home.

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace testsupport {

// The folder variables that would point a process away from the folders under its home.
inline QStringList xdgFolderVariables()
{
    return { QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_CACHE_HOME"),
        QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("XDG_DATA_DIRS") };
}

inline void useHomeFolder(const QString &home)
{
    QDir().mkpath(home);
    qputenv("HOME", home.toUtf8());
    for (const QString &name : xdgFolderVariables()) {
        qunsetenv(qPrintable(name));
    }
}

// A temporary home for the whole process, removed with the object.
class TemporaryHome
{
public:
    TemporaryHome() { useHomeFolder(m_dir.path()); }

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
