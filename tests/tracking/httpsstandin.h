#pragma once

// The stand-in where the issue managers look for it: https on 127.0.0.1, default port. Tests
// that use it take the CTest lock "https-port-443".

#include "gitlabstandin.h"

#include <QNetworkProxy>
#include <QTest>

inline bool startOnHttpsPort(testsupport::GitlabStandIn &server)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    return server.useTls(QFINDTESTDATA("data/server.pem"), QFINDTESTDATA("data/server.key")) && server.start(443)
            && testsupport::trustOnlyCertificateAuthority(QFINDTESTDATA("data/ca.pem"));
}
