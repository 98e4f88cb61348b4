#pragma once

#include <QJsonObject>
#include <QString>

// Readers of single members of GitLab's JSON records; a member of another kind reads as empty.
namespace gitlab {
namespace json {

QString text(const QJsonObject &object, const QString &key);
// An integral number of any 64-bit size, its low 32 bits kept; anything else 0.
int lowBitsOfIntegral(const QJsonObject &object, const QString &key);
// An integral number that fits an int; anything else 0.
int integral(const QJsonObject &object, const QString &key);

} // namespace json
} // namespace gitlab
