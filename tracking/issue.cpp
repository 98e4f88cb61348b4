/*
 * Builds an issue record from one JSON object, all within the constructor. Single values are read
 * through the json helpers in the initializer list, while the link and the labels need a check
 * first and are filled in the body. Nested person objects are reduced to their names.
 */
#include "tracking/issue.h"

#include "tracking/jsonfields.h"

#include <QJsonArray>
#include <QJsonValue>

namespace gitlab {

namespace {

QString personName(const QJsonObject &issue, const QString &key)
{
    // Anything but an object, such as the null of an issue without assignee, gives a null string.
    const QJsonValue person = issue.value(key);
    return person.isObject() ? json::text(person.toObject(), QStringLiteral("name")) : QString();
}

QDateTime dateTime(const QJsonObject &issue, const QString &key)
{
    const QString text = json::text(issue, key);
    // Text that is no ISO date also ends as an invalid QDateTime, so readers have to check
    // isValid().
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

Issue::Issue(const QJsonObject &issue)
    : id(json::lowBitsOfIntegral(issue, QStringLiteral("id")))
    , iid(json::lowBitsOfIntegral(issue, QStringLiteral("iid")))
    , title(json::text(issue, QStringLiteral("title")))
    , description(json::text(issue, QStringLiteral("description")))
    , author(personName(issue, QStringLiteral("author")))
    , assignee(personName(issue, QStringLiteral("assignee")))
    , state(json::text(issue, QStringLiteral("state")))
    , issueType(json::text(issue, QStringLiteral("issue_type")))
    , createdAt(dateTime(issue, QStringLiteral("created_at")))
    , updatedAt(dateTime(issue, QStringLiteral("updated_at")))
    , userNotesCount(json::integral(issue, QStringLiteral("user_notes_count")))
{
    const QString url = json::text(issue, QStringLiteral("web_url"));
    if (!url.isEmpty()) {
        webUrl = QUrl(url, QUrl::TolerantMode);
    }
    // A missing or non-array value becomes an empty array, and the loop adds nothing.
    const QJsonArray labelValues = issue.value(QStringLiteral("labels")).toArray();
    for (const QJsonValue &value : labelValues) {
        // An entry that is not a string reads as empty and is left out below.
        const QString label = value.toString();
        if (!label.isEmpty()) {
            labels.append(label);
        }
    }
}

Issue::~Issue() = default;

} // namespace gitlab
