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
class ResultView;

// How the merger names an object to the user: its kind, its name and where it stands.
QString describeObject(const ivm::IVObject *object);

/*!
 * The last look at a merged view before anything is written: every object it would write keeps
 * the model's own rules. A connection's two ends are interfaces of the functions it names, in
 * the view, of opposite directions unless one of the functions holds the other, and the model's
 * connection rules (ivm::ConnectionCreationValidator) let it be drawn in the view without it; an
 * interface names only a connection group that holds it; no two objects share an id; no two
 * functions bear a name the name rules keep apart (ivm::IVNameValidator); an interface stands
 * on the border of its function's box where both have coordinates. What the target already
 * broke as read, on the same object, is written as it was read, neither refused nor named.
 *
 * Made before the merge changes either model; asked once the merge is done.
 */
class MergeCheck
{
public:
    // Notes what breaks a rule in the target as read.
    explicit MergeCheck(const ResultView &asRead);
    MergeCheck(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &sourceTopLevel, const MergeRun &run);

    // The first rule that the merged view breaks and that was not broken as read, as
    // "<object>: <rule>"; empty when there is none.
    QString firstViolation(const ivm::IVModel &target, const MergeRun &run) const;
    // False, with the error item that names the violation, when there is one.
    bool check(const ivm::IVModel &target, const MergeRun &run) const;
    QString firstViolation(const ResultView &result) const;
    bool check(const ResultView &result) const;

private:
    QSet<std::pair<shared::Id, QString>> m_asRead;
};

} // namespace fendrill
