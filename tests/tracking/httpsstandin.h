#pragma once

// The stand-in where the issue managers look for it: https on 127.0.0.1, default port. Tests
// that use it take the CTest lock "https-port-443"; another test run on the same machine (whose
// ctest knows nothing of that lock) may hold the port for a moment, so binding is retried.

#include "gitlabstandin.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

inline bool listenOnHttpsPort(testsupport::GitlabStandIn &server, const QHostAddress &address)
{
    const QDeadlineTimer deadline(120000);
    while (!server.start(443, address)) {
        if (server.serverError() != QAbstractSocket::AddressInUseError || deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(200);
    }
    return true;
}

inline bool startOnHttpsPort(testsupport::GitlabStandIn &server)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    if (!server.useTls(QFINDTESTDATA("data/server.pem"), QFINDTESTDATA("data/server.key"))
            || !testsupport::trustOnlyCertificateAuthority(QFINDTESTDATA("data/ca.pem"))) {
        return false;
    }
    return listenOnHttpsPort(server, QHostAddress(QHostAddress::LocalHost));
}

// A second server host, "127.0.0.2" or "::1" (loopback addresses too), with a certificate of its
// own that is trusted besides the test CA. Call after startOnHttpsPort.
inline bool startOnSecondHost(
        testsupport::GitlabStandIn &server, const QHostAddress &address = QHostAddress(QStringLiteral("127.0.0.2")))
{
    const QString certificate = QFINDTESTDATA("data/second-host.pem");
    if (!server.useTls(certificate, QFINDTESTDATA("data/second-host.key"))) {
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(configuration.caCertificates() + QSslCertificate::fromPath(certificate, QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(configuration);
    return listenOnHttpsPort(server, address);
}
