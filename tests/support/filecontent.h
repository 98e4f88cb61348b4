#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The whole file; empty when it cannot be read.
QByteArray readAll(const QString &path);
// The same as UTF-8 text.
QString readText(const QString &path);

// Replaces the file's content, creating missing folders on its path; false unless all of it
// was written.
bool writeFile(const QString &path, const QByteArray &content);
bool writeText(const QString &path, const QString &text);

} // namespace testsupport
