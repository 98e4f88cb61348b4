#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

class QDebug;

namespace requirement {

// The label that marks an issue as a requirement.
constexpr char k_requirementsTypeLabel[] = "requirement";

// A requirement kept as an issue of the tracker project.
class Requirement
{
public:
    bool isValid() const;
    // Requirements are the same when their ids are.
    bool operator==(const Requirement &other) const;
    bool operator!=(const Requirement &other) const { return !(*this == other); }

    QString id;
    QString title;
    QString description;
    int issueID = 0;
    QStringList tags;
    QUrl issueLink;
};

QDebug operator<<(QDebug debug, const Requirement &requirement);

} // namespace requirement

Q_DECLARE_METATYPE(requirement::Requirement)
Q_DECLARE_METATYPE(QList<requirement::Requirement>)
