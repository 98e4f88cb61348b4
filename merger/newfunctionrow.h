#pragma once

#include <QList>
#include <QtGlobal>

namespace ivm {
class IVFunctionType;
class IVModel;
} // namespace ivm

namespace fendrill {

/*!
 * Where the merge puts the functions it adds: in a row right of the target's content, a gap
 * apart, their tops on the highest top of that content, each taking what it holds along.
 */
class NewFunctionRow
{
public:
    // Starts right of the target's top-level functions and comments as they stand now.
    NewFunctionRow(const ivm::IVModel &target, const QList<ivm::IVFunctionType *> &targetTopLevel);

    // By their left edges: functions with equal left edges keep their order, so runs agree.
    static void sortByLeftEdge(QList<ivm::IVFunctionType *> &functions);

    // Puts the function's box, its interfaces and what it holds next in the row.
    void place(ivm::IVFunctionType *function);

private:
    qreal m_right = 0.0;
    qreal m_top = 0.0;
};

} // namespace fendrill
