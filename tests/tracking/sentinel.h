#pragma once

#include "gitlabstandin.h"
#include "timerbarrier.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <memory>

namespace testsupport {

inline const char *sentinelPath()
{
    return "/sentinel";
}

/*!
 * Waits past what an action may still set off, for checks that something did NOT happen. A
 * request sent now, on a connection of its own, must reach \a server: the transport sends a
 * request again before it reports the failure of the first, so after that failure (or the
 * answer) was seen, every request the action made has been read by then. And every timer due
 * by then (a box, a dialog, a listing queued by the action) must have fired. False when the
 * sentinel did not arrive within ten seconds.
 */
inline bool passSentinel(GitlabStandIn &server)
{
    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(QUrl(server.rootUrl().toString() + QLatin1String(sentinelPath())))));
    const bool arrived = QTest::qWaitFor(
            [&server]() {
                for (const RecordedRequest &request : server.requests()) {
                    if (request.decodedPath() == QLatin1String(sentinelPath())) {
                        return true;
                    }
                }
                return false;
            },
            10000);
    return arrived && passTimerBarrier();
}

// What \a server was sent, the sentinels left out.
inline QList<RecordedRequest> sentBeforeSentinel(const GitlabStandIn &server)
{
    QList<RecordedRequest> sent;
    for (const RecordedRequest &request : server.requests()) {
        if (request.decodedPath() != QLatin1String(sentinelPath())) {
            sent << request;
        }
    }
    return sent;
}

} // namespace testsupport
