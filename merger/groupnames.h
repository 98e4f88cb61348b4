#pragma once

#include "entitycore/common.h"

#include <QSet>
#include <QString>

#include <utility>

namespace fendrill {

class ResultView;

/*!
 * An interface names the connection group that holds it. A copy of one side of a group, a
 * group of the source that the merge does not carry, or a grouped interface the copy deletes
 * leaves interfaces, moved or staying, naming a group that is not written or does not hold
 * them: they lose that name. A name the target's interface carried as read without any group
 * holding it is the user's, and stays.
 *
 * Made before the merge changes the target; told once the merge has made the connections again.
 */
class GroupNames
{
public:
    // The target as read.
    explicit GroupNames(const ResultView &asRead);

    // The merged view.
    void takeOffUnheld(const ResultView &result) const;

private:
    QSet<std::pair<shared::Id, QString>> m_unheldAsRead; // interface id, group name
};

} // namespace fendrill
