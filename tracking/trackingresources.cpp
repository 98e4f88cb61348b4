#include "tracking/trackingresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initTrackingQrc()
{
    Q_INIT_RESOURCE(tracking);
}

namespace tracecommon {

void initTrackingResources()
{
    initTrackingQrc();
}

} // namespace tracecommon
