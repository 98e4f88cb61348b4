/*
 * Sorts HTTP statuses into certain refusals and answers that leave the outcome open.
 */
#include "tracking/replyoutcome.h"

namespace tracecommon {

bool isCertainRefusal(int httpStatus, bool hasRetryAfter)
{
    if (httpStatus >= 300 && httpStatus < 500) {
        return true;
    }
    return httpStatus == 501 || (httpStatus == 503 && hasRetryAfter);
}

} // namespace tracecommon
