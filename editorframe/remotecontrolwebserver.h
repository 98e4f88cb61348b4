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
 * editor answers each command by one commandDone() call with that name. Answers leave in the order
 * of the messages they answer, the error answer for text that is not JSON included: a client
 * pairs them by order.
 *
 * Only clients on this machine that send no Origin header (so no web page) are accepted, and no
 * incoming message or frame may exceed maxIncomingMessageSize.
 */
class RemoteControlWebServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint64 maxIncomingMessageSize = 1024 * 1024;
    // A driving program needs one connection or a few; the cap keeps a flood of them from using
    // up the process's open files. A client over it is closed at once.
    // Connections still in their opening handshake count too, and one that has not finished it
    // within handshakeTimeoutMs is closed.
    static constexpr int maxClients = 64;
    static constexpr int handshakeTimeoutMs = 5000;
    // Answers are small (tens of bytes), and a burst of commands read in one go is answered in
    // one go: this much left unsent beyond what the system's socket buffers take means a client
    // that is not reading, and it is closed. The bound holds for everything sent to a client,
    // the library's pongs to its pings included. All clients together hold at most 256 MiB.
    static constexpr quint64 maxUnsentAnswerBytes = 4 * 1024 * 1024;

    explicit RemoteControlWebServer(QObject *parent = nullptr);
    ~RemoteControlWebServer() override;

    // Listens on the loopback addresses 127.0.0.1 and ::1 at port (::1 at the port that
    // 127.0.0.1 got; on 127.0.0.1 alone where the machine has no ::1). False, with a warning and
    // listening on neither, when either address cannot take the port. Clients connected on an
    // earlier port stay.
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
