#pragma once

namespace tracecommon {

// Whether an answer with \a httpStatus (read whole) tells for certain that the server did not
// act on the request: a redirect, any 4xx (429 included), 501, and 503 that says when to try
// again (\a hasRetryAfter). Every other 5xx may come from a gateway after the tracker already
// acted (a proxy's 502 or 504 once the issue exists), so it is no refusal, nor is a 2xx or a
// missing status (0).
bool isCertainRefusal(int httpStatus, bool hasRetryAfter);

} // namespace tracecommon
