#pragma once

#include <QString>

class QNetworkReply;
class QNetworkRequest;

namespace tracecommon {

// A tracker request is given up when no bytes moved for this long, in milliseconds (30 s).
int requestTimeout();
// Tests shorten the wait; 0 or less brings the default back.
void setRequestTimeout(int milliseconds);
// Gives \a request the timeout; every request to a tracker server goes out with it.
void applyRequestTimeout(QNetworkRequest *request);

// A tracker request that has not finished after this long, in milliseconds (120 s), is given
// up however steadily its bytes trickle in.
int requestDeadline();
// Tests shorten the wait; 0 or less brings the default back.
void setRequestDeadline(int milliseconds);
// Aborts \a reply when it has not finished by the deadline.
void applyRequestDeadline(QNetworkReply *reply);

// The deadline gave \a reply up.
bool deadlinePassed(const QNetworkReply *reply);
// The error text of a failed reply; a request given up for the timeout or the deadline, or not
// sent again after the connection closed, says so.
QString replyErrorText(const QNetworkReply *reply);

} // namespace tracecommon
