/*
 * Reads and writes whole files for tests; the text variants only convert to and from UTF-8 around
 * the byte variants.
 */
#include "filecontent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readText(const QString &path)
{
    return QString::fromUtf8(readAll(path));
}

bool writeFile(const QString &path, const QByteArray &content)
{
    // Opening a file for writing creates no folders; a failure here shows up as a failed open
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

bool writeText(const QString &path, const QString &text)
{
    return writeFile(path, text.toUtf8());
}

} // namespace testsupport
