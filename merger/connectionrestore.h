#pragma once

#include "merger/savedconnection.h"

#include <QList>
#include <QString>

namespace ivm {
class IVFunctionType;
class IVModel;
} // namespace ivm

namespace fendrill {

class MergeRun;

// Makes the saved connections of the moved functions again between the top-level functions that
// stand at their ends now, in the order given, groups after all plain ones. A saved connection
// whose far end no longer stands at the top level goes to the run's displacer.
void restoreSavedConnections(ivm::IVModel &target, const QList<ivm::IVFunctionType *> &topLevel,
        const ConnectionsMap &connections, MergeRun &run);

// Joins the interfaces of those names: a required one of the source function to a provided
// one of the target function, else a provided one to a required one; none else.
void connectNamedInterfaces(ivm::IVModel &target, const QList<ivm::IVFunctionType *> &topLevel,
        ivm::IVFunctionType *sourceFunction, const QString &sourceIfaceName, ivm::IVFunctionType *targetFunction,
        const QString &targetIfaceName, MergeRun &run);

} // namespace fendrill
