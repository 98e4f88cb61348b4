#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace gitlab {

// One label of a GitLab project, read from the REST API's label object.
class Label
{
public:
    // The default argument only lets the meta-type system construct an empty record.
    explicit Label(const QJsonObject &label = QJsonObject());

    int id = 0;
    QString name;
    QString description;
    QColor color;
};

} // namespace gitlab

Q_DECLARE_METATYPE(gitlab::Label)
Q_DECLARE_METATYPE(QList<gitlab::Label>)
