#include "tracking/requesttimeout.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tracecommon {

namespace {

constexpr int kDefaultTimeout = 30000;
int g_timeout = kDefaultTimeout;

} // namespace

int requestTimeout()
{
    return g_timeout;
}

void setRequestTimeout(int milliseconds)
{
    g_timeout = milliseconds > 0 ? milliseconds : kDefaultTimeout;
}

void applyRequestTimeout(QNetworkRequest *request)
{
    request->setTransferTimeout(g_timeout);
}

QString replyErrorText(const QNetworkReply *reply)
{
    // Qt gives up a timed-out transfer by aborting it; the tracker code never aborts a reply
    // whose outcome is still wanted, so a cancelled reply is one that timed out.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
        return QCoreApplication::translate(
                "tracecommon", "The server did not answer within %n second(s)", nullptr, qMax(1, g_timeout / 1000));
    }
    return reply->errorString();
}

} // namespace tracecommon
