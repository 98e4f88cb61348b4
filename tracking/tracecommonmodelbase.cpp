#include "tracking/tracecommonmodelbase.h"

namespace tracecommon {

TraceCommonModelBase::TraceCommonModelBase(QObject *parent)
    : QAbstractTableModel(parent)
{
}

} // namespace tracecommon
