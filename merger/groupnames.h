#pragma once

#include "entitycore/common.h"

#include <QList>
#include <QSet>
#include <QString>

#include <utility>

namespace ivm {
class IVFunctionType;
class IVModel;
} // namespace ivm

namespace fendrill {

class MergeRun;

/*!
 * An interface names the connection group that holds it. A copy of one side of a group, or a
 * group of the source that the merge does not carry, leaves interfaces of the moved functions
 * naming a group that is not written: they lose that name. A name the target's interface carried
 * as read without any group holding it is the user's, and stays.
 *
 * Made within the merge's run before the merge changes the target; told once the merge has made
 * the connections again.
 */
class GroupNames
{
public:
    GroupNames(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel, const MergeRun &run);

    void takeOffUnheld(const ivm::IVModel &target, const MergeRun &run) const;

private:
    QList<ivm::IVFunctionType *> m_moved; // not owned: the source model keeps them
    QSet<std::pair<shared::Id, QString>> m_unheldAsRead; // interface id, group name
};

} // namespace fendrill
