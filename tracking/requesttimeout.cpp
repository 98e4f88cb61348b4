#include "tracking/requesttimeout.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tracecommon {

namespace {

constexpr int kDefaultTimeout = 30000;
// Four times the inactivity timeout: a listing page or a create is a few kilobytes, which even
// a poor link moves in far less; a server that takes longer is not going to finish.
constexpr int kDefaultDeadline = 120000;
int g_timeout = kDefaultTimeout;
int g_deadline = kDefaultDeadline;

const char kDeadlineProperty[] = "velmoraDeadlinePassed";

QString secondsText(int milliseconds)
{
    const int seconds = qMax(1, milliseconds / 1000);
    return seconds == 1 ? QCoreApplication::translate("tracecommon", "1 second")
                        : QCoreApplication::translate("tracecommon", "%1 seconds").arg(seconds);
}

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

int requestDeadline()
{
    return g_deadline;
}

void setRequestDeadline(int milliseconds)
{
    g_deadline = milliseconds > 0 ? milliseconds : kDefaultDeadline;
}

void applyRequestDeadline(QNetworkReply *reply)
{
    auto *timer = new QTimer(reply); // owned by the reply
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply]() {
        if (reply->isRunning()) {
            reply->setProperty(kDeadlineProperty, true);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(g_deadline);
}

bool deadlinePassed(const QNetworkReply *reply)
{
    return reply->property(kDeadlineProperty).toBool();
}

QString replyErrorText(const QNetworkReply *reply)
{
    if (deadlinePassed(reply)) {
        return QCoreApplication::translate("tracecommon", "The server did not finish its answer within %1")
                .arg(secondsText(g_deadline));
    }
    // Qt gives up a timed-out transfer by aborting it; the tracker code aborts a reply whose
    // outcome is still wanted only for the deadline, so another cancelled reply timed out.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
        return QCoreApplication::translate("tracecommon", "The server did not answer within %1")
                .arg(secondsText(g_timeout));
    }
    // A POST is never sent twice: where Qt would send it again after the connection closed,
    // the reply fails with only "Unknown error" for a text.
    if (reply->error() == QNetworkReply::ContentReSendError) {
        return QCoreApplication::translate("tracecommon", "The connection closed before the server answered");
    }
    return reply->errorString();
}

} // namespace tracecommon
