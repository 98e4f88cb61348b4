#pragma once

#include "entitycore/common.h"

#include <QList>
#include <QSet>
#include <QString>

#include <utility>

namespace ivm {
class IVFunctionType;
class IVModel;
class IVObject;
} // namespace ivm

namespace fendrill {

class MergeRun;

// How the merger names an object to the user: its kind, its name and where it stands.
QString describeObject(const ivm::IVObject *object);

/*!
 * The last look at a merged view before anything is written: what the merge made must keep the
 * view's own rules. Only that is looked at (the moved functions with all they hold, the
 * connections touching them and those the merge made again), never the whole view; and what the
 * target already held as read is written as it was read, not refused.
 *
 * The rules: a connection's two ends are interfaces of the functions it names, in the view, of
 * opposite directions unless one of the functions holds the other; an interface names only a
 * connection group that holds it; no two objects share an id; an interface stands on the border
 * of its function's box where both have coordinates.
 *
 * Made within the merge's run before the merge changes either model (its indexes find the
 * connections touching a function); asked once the merge is done.
 */
class MergeCheck
{
public:
    // Notes what breaks a rule in the target as read: in the functions the source's top-level
    // functions replace, and in the connections touching them.
    MergeCheck(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel, const MergeRun &run);

    // The first rule that what the merge made breaks and that was not broken as read, as
    // "<object>: <rule>"; empty when there is none.
    QString firstViolation(const ivm::IVModel &target, const MergeRun &run) const;
    // False, with the error item that names the violation, when there is one.
    bool check(const ivm::IVModel &target, const MergeRun &run) const;

private:
    QList<ivm::IVFunctionType *> m_moved; // not owned: the source model keeps them
    QList<shared::Id> m_replacedFunctionIds; // the target's, with all they held
    QSet<std::pair<shared::Id, QString>> m_asRead;
};

} // namespace fendrill
