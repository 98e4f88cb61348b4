#pragma once

// The stand-in where the issue managers look for it: https on 127.0.0.1, default port. Tests
// that use it take the CTest lock "https-port-443"; another test run on the same machine (whose
// ctest knows nothing of that lock) may hold the port for a moment, so binding is retried.

#include "gitlabstandin.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QTest>

inline bool startOnHttpsPort(testsupport::GitlabStandIn &server)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    if (!server.useTls(QFINDTESTDATA("data/server.pem"), QFINDTESTDATA("data/server.key"))
            || !testsupport::trustOnlyCertificateAuthority(QFINDTESTDATA("data/ca.pem"))) {
        return false;
    }
    const QDeadlineTimer deadline(120000);
    while (!server.start(443)) {
        if (server.serverError() != QAbstractSocket::AddressInUseError || deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(200);
    }
    return true;
}
