/*
 * Defines when a requirement is usable (id and title both filled), when two are the same (equal
 * ids, other fields ignored) and how one prints in debug output.
 */
#include "tracking/requirement.h"

#include <QDebug>

namespace requirement {

bool Requirement::isValid() const
{
    return !id.isEmpty() && !title.isEmpty();
}

bool Requirement::operator==(const Requirement &other) const
{
    return id == other.id;
}

QDebug operator<<(QDebug debug, const Requirement &requirement)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Requirement(" << requirement.id << ", " << requirement.title
                    << ", issue:" << requirement.issueID << ")";
    return debug;
}

} // namespace requirement
