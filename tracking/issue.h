#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace gitlab {

/*!
 * One issue of a GitLab project, read from the REST API's issue object. Members that are
 * missing or of another kind keep their empty values.
 */
class Issue
{
public:
    // The default argument only lets the meta-type system construct an empty record.
    explicit Issue(const QJsonObject &issue = QJsonObject());
    ~Issue();

    QUrl webUrl;
    int id = 0;
    int iid = 0;
    QString title;
    QString description;
    QString author;
    QString assignee;
    QString state;
    // Never read from the server; set it to change the state with an edit ("close", "reopen").
    QString stateEvent;
    QStringList labels;
    QString issueType;
    QDateTime createdAt;
    QDateTime updatedAt;
    int userNotesCount = 0;
};

} // namespace gitlab

Q_DECLARE_METATYPE(gitlab::Issue)
Q_DECLARE_METATYPE(QList<gitlab::Issue>)
