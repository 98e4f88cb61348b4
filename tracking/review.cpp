/*
 * Decides when a review counts as usable, when two are equal and which criticality its tags give,
 * and makes the type known to Qt's meta type system.
 */
#include "tracking/review.h"

#include <QCoreApplication>

namespace reviews {

bool Review::isValid() const
{
    return !id.isEmpty() && !title.isEmpty();
}

bool Review::operator==(const Review &other) const
{
    return id == other.id && title == other.title && description == other.description && author == other.author
            && issueID == other.issueID && tags == other.tags && issueLink == other.issueLink;
}

QString Review::criticality() const
{
    static const char *const levels[] = {
        QT_TRANSLATE_NOOP("QObject", "minor"),
        QT_TRANSLATE_NOOP("QObject", "major"),
        QT_TRANSLATE_NOOP("QObject", "editorial"),
    };
    // The order of this array decides, not that of the tags: a review tagged "Major" and then
    // "minor" is "minor".
    for (const char *level : levels) {
        if (tags.contains(QLatin1String(level), Qt::CaseInsensitive)) {
            return QCoreApplication::translate("QObject", level);
        }
    }
    return QCoreApplication::translate("QObject", "default");
}

void registerReviewMetaTypes()
{
    qRegisterMetaType<reviews::Review>();
    qRegisterMetaType<QList<reviews::Review>>();
    // Qt warns when comparators are registered twice for a type, so a repeated call skips this
    // step.
    if (!QMetaType::hasRegisteredComparators<Review>()) {
        QMetaType::registerEqualsComparator<Review>();
    }
}

} // namespace reviews
