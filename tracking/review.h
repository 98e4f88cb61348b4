#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace reviews {

// The label that marks an issue as a review item.
constexpr char k_reviewsTypeLabel[] = "review";

// A review finding kept as an issue of the tracker project.
class Review
{
public:
    bool isValid() const;
    // Equal when every field is.
    bool operator==(const Review &other) const;
    bool operator!=(const Review &other) const { return !(*this == other); }

    // "minor", "major" or "editorial", the first of them among the tags in that order
    // whatever their letter case, else "default"; translated.
    QString criticality() const;

    QString id;
    QString title;
    QString description;
    QString author;
    int issueID = 0;
    QStringList tags;
    QUrl issueLink;
};

// Registers the review types, with equality for the meta type system; safe to call repeatedly.
void registerReviewMetaTypes();

} // namespace reviews

Q_DECLARE_METATYPE(reviews::Review)
Q_DECLARE_METATYPE(QList<reviews::Review>)
