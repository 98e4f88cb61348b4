#pragma once

#include <QAbstractSocket>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

namespace shared {

class RemoteControlWebServerPrivate;

/*!
 * WebSocket transport that lets another program drive an editor. Every text message of a client
 * is a JSON command, handed on by commandReceived() with the client's connection name; the
 * editor answers each command by one commandDone() call with that name.
 *
 * Only clients on this machine that send no Origin header (so no web page) are accepted, and no
 * incoming message or frame may exceed maxIncomingMessageSize.
 */
class RemoteControlWebServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint64 maxIncomingMessageSize = 1024 * 1024;

    explicit RemoteControlWebServer(QObject *parent = nullptr);
    ~RemoteControlWebServer() override;

    // Listens on the loopback addresses 127.0.0.1 and ::1 at port (::1 at the port that
    // 127.0.0.1 got, where the machine has it); true when 127.0.0.1 listens. Clients connected
    // on an earlier port stay.
    bool start(quint16 port);

Q_SIGNALS:
    // peerName is the client's address and port ("127.0.0.1:<port>", "::1:<port>"), the name
    // commandDone() expects back.
    void commandReceived(const QJsonObject &command, const QString &peerName);

public Q_SLOTS:
    void onNewConnection();
    void processTextMessage(const QString &message);
    void socketConnected();
    void socketDisconnected();
    void error(QAbstractSocket::SocketError error);
    void commandDone(bool result, const QString &peerName, const QString &errorString);

private:
    std::unique_ptr<RemoteControlWebServerPrivate> const d;
};

} // namespace shared
