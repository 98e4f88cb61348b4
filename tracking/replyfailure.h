#pragma once

#include <QString>

class QNetworkReply;

namespace tracecommon {

// The server's answer reached the client whole (whatever its status): what it says is its
// decision. False for a reply that got no answer or only part of one.
bool answeredWhole(const QNetworkReply *reply);

// The answer's "Retry-After" says when to try again: in seconds or at an HTTP date. A value that
// is neither counts as no such header.
bool saysWhenToRetry(const QNetworkReply *reply);

// Why \a reply is no usable answer: the transport's failure for an answer that never came
// whole, "Redirected to %1" for a redirect, "HTTP %1 %2" for any other status outside 2xx
// (for 429 and 503 with when to try again), followed by the message the server gave in its
// JSON body, if any. Empty for a 2xx answer read whole. The body stays unread.
QString replyFailure(QNetworkReply *reply);

// "The answer is not JSON"
QString notJsonText();

} // namespace tracecommon
