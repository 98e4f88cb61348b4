#pragma once

// A destroyed access manager closes its connections and hands what held them (sockets, TLS
// sessions) to deferred deletion. A test function that returns before that has happened leaves
// them to the next function, or, run alone, alive at exit, where LeakSanitizer reports them.

#include "gitlabstandin.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <initializer_list>

namespace testsupport {

// Call once the function's managers, clients and panels are gone (from cleanup()): waits until
// the servers have seen every connection close, then runs the deletions left deferred. False
// when a connection stayed open.
inline bool drainConnections(std::initializer_list<const GitlabStandIn *> servers)
{
    const bool closed = QTest::qWaitFor([&servers]() {
        for (const GitlabStandIn *server : servers) {
            if (server && server->openConnections() > 0) {
                return false;
            }
        }
        return true;
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return closed;
}

} // namespace testsupport
