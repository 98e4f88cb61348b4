#include "editorframe/remotecontrolwebserver.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>
#include <QtDebug>

#include <utility>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace shared {

namespace {

// A client sending malformed text in a burst must not turn the log into the editor's bottleneck.
constexpr int warningIntervalMs = 1000;

// The most a connection holds in the system's buffer for the editor to read. A socket reads all
// of it in one pass of the event loop and hands on every message in it before the loop goes on:
// this keeps a burst of small messages to some thousands a pass (tens of milliseconds) instead
// of the megabytes the system would otherwise gather, while a message of the largest size still
// arrives in a few passes.
constexpr int receiveBufferSize = 64 * 1024;

// A client on port 0 needs the same free port on both loopback addresses.
constexpr int anyPortAttempts = 8;

// At most one warning of a kind a second; the ones left out are counted a second later. A
// warning is written only when due, so that one left out costs nothing.
class WarningLimiter
{
    Q_DISABLE_COPY(WarningLimiter)

public:
    explicit WarningLimiter(QObject *parent)
        : timer(new QTimer(parent))
    {
        timer->setSingleShot(true);
        timer->setInterval(warningIntervalMs);
        QObject::connect(timer, &QTimer::timeout, parent, [this] {
            if (suppressed > 0) {
                qWarning().noquote()
                        << QStringLiteral("Remote control: %1 more warning(s) like it left out").arg(suppressed);
                suppressed = 0;
                timer->start();
            }
        });
    }

    ~WarningLimiter() { delete timer; }

    bool due()
    {
        if (timer->isActive()) {
            ++suppressed;
            return false;
        }
        return true;
    }

    void warn(const QString &text)
    {
        if (due()) {
            qWarning().noquote() << text.trimmed();
            timer->start();
        }
    }

private:
    QTimer *timer; // owned here; a child of the parent given only to live in its thread
    int suppressed = 0;
};

struct Client {
    QWebSocket *socket = nullptr; // owned by the server object
    QPointer<QTcpSocket> connection; // the socket's own, owned by it
    QString name;
    // The answers owed, in the order of the messages they answer. An empty entry still waits for
    // the editor; the first entry always does, and the answers behind it are held until it is
    // given. heldBytes counts the held ones.
    QList<QByteArray> answers;
    qint64 heldBytes = 0;
};

QString peerOf(const QAbstractSocket *socket)
{
    return socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort());
}

QString connectionName(const QWebSocket *socket)
{
    // Accepted sockets report no peer name, so clients are told apart by address and port.
    return socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort());
}

QByteArray answer(bool result, const QString &errorString)
{
    QJsonObject object { { QStringLiteral("result"), result } };
    if (!errorString.isEmpty()) {
        object.insert(QStringLiteral("errorString"), errorString);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace

class RemoteControlWebServerPrivate
{
public:
    // All three children of the RemoteControlWebServer. "localhost" may resolve to either loopback
    // address first, so both listen; the IPv6 one only where the machine has it. The listeners
    // accept the connections themselves, so that those still in their opening handshake are
    // known and counted; the WebSocket server only does the handshakes.
    QTcpServer *listener = nullptr; // 127.0.0.1
    QTcpServer *listenerV6 = nullptr; // ::1, at the port of the first
    QWebSocketServer *server = nullptr;
    QList<Client> clients; // in order of connection
    // Connections in their opening handshake, owned by the WebSocket server, which deletes those
    // that close or do not finish it in time.
    QList<QPointer<QTcpSocket>> handshaking;
    // Per message (malformed text) and per connection (refused, closed, failed), so that a
    // flood of the one does not hide the other.
    std::unique_ptr<WarningLimiter> messageWarnings;
    std::unique_ptr<WarningLimiter> connectionWarnings;
    QHash<int, QByteArray> errorAnswers; // by parse error: the text depends on nothing else

    void giveAnswer(int index, const QByteArray &answer, bool awaited);
    void drop(int index, const QString &reason);
    bool dropIfOverBound(QWebSocket *socket);
    void accept(QTcpServer *from);
    QTcpSocket *takeHandshaking(const QWebSocket *socket);

    int handshakingCount()
    {
        handshaking.removeAll(nullptr);
        return handshaking.size();
    }

    int indexOf(const QObject *socket) const
    {
        for (int i = 0; i < clients.size(); ++i) {
            if (clients.at(i).socket == socket) {
                return i;
            }
        }
        return -1;
    }
};

// Sends the answers that are due and closes the client when too much of them is left unsent. An
// awaited answer is the editor's, for the oldest command waiting; any other one goes behind
// what is owed.
void RemoteControlWebServerPrivate::giveAnswer(int index, const QByteArray &answer, bool awaited)
{
    Client &client = clients[index];
    QWebSocket *const socket = client.socket;
    if (awaited && !client.answers.isEmpty()) {
        Q_ASSERT(client.answers.constFirst().isEmpty());
        client.answers.first() = answer;
    } else {
        client.answers.append(answer);
    }
    client.heldBytes += answer.size();
    // Looked up again after every write: a failing one disconnects the socket at once, which
    // takes the client out of the list.
    for (index = indexOf(socket); index >= 0; index = indexOf(socket)) {
        Client &current = clients[index];
        if (current.answers.isEmpty() || current.answers.constFirst().isEmpty()) {
            break;
        }
        const QByteArray due = current.answers.takeFirst();
        current.heldBytes -= due.size();
        socket->sendTextMessage(QString::fromUtf8(due));
    }

    dropIfOverBound(socket);
}

// Closes the client when more than the bound is left unsent to it: answers held back and whatever
// waits in the socket, pongs included. True when it was closed.
bool RemoteControlWebServerPrivate::dropIfOverBound(QWebSocket *socket)
{
    const auto unsent = [this, socket] {
        const int i = indexOf(socket);
        return i < 0 ? 0 : clients.at(i).heldBytes + socket->bytesToWrite();
    };
    if (unsent() <= qint64(RemoteControlWebServer::maxUnsentAnswerBytes)) {
        return false;
    }
    // What was written within one pass of the event loop waits in the socket until the next one.
    socket->flush();
    if (unsent() <= qint64(RemoteControlWebServer::maxUnsentAnswerBytes)) {
        return false;
    }
    drop(indexOf(socket),
            QStringLiteral("more than %1 bytes of answers unread").arg(RemoteControlWebServer::maxUnsentAnswerBytes));
    return true;
}

void RemoteControlWebServerPrivate::accept(QTcpServer *from)
{
    while (QTcpSocket *socket = from->nextPendingConnection()) {
        if (clients.size() + handshakingCount() >= RemoteControlWebServer::maxClients) {
            connectionWarnings->warn(
                    QStringLiteral("Remote control: too many clients (%1), closing the connection of %2")
                            .arg(RemoteControlWebServer::maxClients)
                            .arg(peerOf(socket)));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        handshaking.append(socket);
        server->handleConnection(socket);
        // The WebSocket server keeps the connections it is handed without a time limit.
        QTimer::singleShot(RemoteControlWebServer::handshakeTimeoutMs, socket, [this, socket] {
            if (!handshaking.contains(socket)) {
                return;
            }
            handshaking.removeAll(socket);
            connectionWarnings->warn(QStringLiteral("Remote control: closing the connection of %1: no handshake "
                                                    "within %2 ms")
                            .arg(peerOf(socket))
                            .arg(RemoteControlWebServer::handshakeTimeoutMs));
            socket->abort();
            socket->deleteLater();
        });
    }
}

// The connection of a socket whose handshake has just finished.
QTcpSocket *RemoteControlWebServerPrivate::takeHandshaking(const QWebSocket *socket)
{
    for (int i = 0; i < handshaking.size(); ++i) {
        QTcpSocket *connection = handshaking.at(i);
        if (connection && connection->peerPort() == socket->peerPort()
                && connection->peerAddress() == socket->peerAddress()) {
            handshaking.removeAt(i);
            return connection;
        }
    }
    return nullptr;
}

void RemoteControlWebServerPrivate::drop(int index, const QString &reason)
{
    const Client client = clients.takeAt(index);
    connectionWarnings->warn(QStringLiteral("Remote control: closing client %1: %2").arg(client.name, reason));
    // abort(), not close(): a close waits until the unsent answers are written, which may be never.
    client.socket->abort();
    client.socket->deleteLater();
}

RemoteControlWebServer::RemoteControlWebServer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<RemoteControlWebServerPrivate>())
{
    d->server = new QWebSocketServer(QStringLiteral("Remote Control"), QWebSocketServer::NonSecureMode, this);
    d->listener = new QTcpServer(this);
    d->listenerV6 = new QTcpServer(this);
    d->messageWarnings = std::make_unique<WarningLimiter>(this);
    d->connectionWarnings = std::make_unique<WarningLimiter>(this);
    for (QTcpServer *listener : { d->listener, d->listenerV6 }) {
        connect(listener, &QTcpServer::newConnection, this, [this, listener] { d->accept(listener); });
    }
    // Browsers always send an Origin header; refusing it keeps web pages from driving the editor.
    connect(d->server, &QWebSocketServer::originAuthenticationRequired, this,
            [](QWebSocketCorsAuthenticator *authenticator) {
                authenticator->setAllowed(authenticator->origin().isEmpty());
            });
}

RemoteControlWebServer::~RemoteControlWebServer()
{
    d->listener->close();
    d->listenerV6->close();
    // Taken out first: a socket's disconnection while it is deleted must not reach the list.
    const QList<Client> clients = std::exchange(d->clients, {});
    for (const Client &client : clients) {
        client.socket->disconnect(this);
        delete client.socket;
    }
    for (const QPointer<QTcpSocket> &connection : std::exchange(d->handshaking, {})) {
        delete connection.data();
    }
    delete d->server;
    d->server = nullptr;
    delete d->listener;
    d->listener = nullptr;
    delete d->listenerV6;
    d->listenerV6 = nullptr;
}

bool RemoteControlWebServer::start(quint16 port)
{
    if (d->listener->isListening()) {
        if (d->listener->serverPort() == port) {
            return true;
        }
        d->listener->close();
    }
    d->listenerV6->close();

    // Clients that resolve "localhost" to ::1 would reach whatever program holds the port there,
    // so a machine that has that address needs both.
    bool withoutV6 = false;
    const int attempts = port == 0 ? anyPortAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!d->listener->listen(QHostAddress::LocalHost, port)) {
            qWarning() << "Websocket server failed to start listening port:" << port << d->listener->serverError()
                       << d->listener->errorString();
            return false;
        }
        const quint16 tried = d->listener->serverPort();
        if (d->listenerV6->listen(QHostAddress::LocalHostIPv6, tried)) {
            break;
        }
        if (!QNetworkInterface::allAddresses().contains(QHostAddress(QHostAddress::LocalHostIPv6))) {
            withoutV6 = true;
            break;
        }
        d->listener->close();
        if (attempt + 1 == attempts) {
            qWarning().noquote() << QStringLiteral("Websocket server failed to start listening port: %1 on [::1]: %2; "
                                                   "another program holds it there, so the remote control "
                                                   "listens on neither 127.0.0.1 nor ::1")
                                            .arg(tried)
                                            .arg(d->listenerV6->errorString());
            return false;
        }
    }
    const quint16 listeningPort = d->listener->serverPort();
#ifdef Q_OS_UNIX
    // Accepted connections take the listener's receive buffer.
    for (QTcpServer *listener : { d->listener, d->listenerV6 }) {
        if (listener->isListening()) {
            ::setsockopt(int(listener->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &receiveBufferSize,
                    sizeof receiveBufferSize);
        }
    }
#endif
    if (withoutV6) {
        qDebug() << "Remote control server: no IPv6 loopback address on this machine, 127.0.0.1 only";
    }

    qDebug() << "Remote control server listening on port" << listeningPort;
    connect(d->server, &QWebSocketServer::newConnection, this, &RemoteControlWebServer::onNewConnection,
            Qt::UniqueConnection);
    return true;
}

void RemoteControlWebServer::onNewConnection()
{
    QWebSocket *socket = d->server->nextPendingConnection();
    if (!socket) {
        return;
    }
    // The server object owns the socket from here on.
    socket->setParent(this);
    QTcpSocket *connection = d->takeHandshaking(socket);
    if (d->clients.size() >= maxClients) {
        d->connectionWarnings->warn(
                QStringLiteral("Remote control: too many clients (%1), closing the connection of %2")
                        .arg(maxClients)
                        .arg(connectionName(socket)));
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Too many clients"));
        socket->deleteLater();
        return;
    }
    socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageSize);
    socket->setMaxAllowedIncomingFrameSize(maxIncomingMessageSize);

    connect(socket, &QWebSocket::textMessageReceived, this, &RemoteControlWebServer::processTextMessage);
    connect(socket, &QWebSocket::connected, this, &RemoteControlWebServer::socketConnected);
    connect(socket, &QWebSocket::disconnected, this, &RemoteControlWebServer::socketDisconnected);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &RemoteControlWebServer::error);

    Client client;
    client.socket = socket;
    client.connection = connection;
    client.name = connectionName(socket);
    d->clients.append(client);
    if (connection) {
        // The library answers pings itself, with nothing to tell: what it wrote is looked at
        // whenever the client has sent more.
        connect(connection, &QIODevice::readyRead, this, [this, socket] {
            if (d->indexOf(socket) >= 0) {
                d->dropIfOverBound(socket);
            }
        });
    }
}

void RemoteControlWebServer::processTextMessage(const QString &message)
{
    auto socket = qobject_cast<QWebSocket *>(sender());
    const int index = d->indexOf(socket);
    if (socket && index < 0) {
        return; // closed by the server while its messages were still being read
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const bool logged = d->messageWarnings->due();
        if (logged) {
            QString warning;
            QDebug(&warning) << "Json document parsing error:" << parseError.error << parseError.errorString();
            d->messageWarnings->warn(warning);
        }
        if (index >= 0) {
            QByteArray &errorAnswer = d->errorAnswers[parseError.error];
            if (errorAnswer.isEmpty()) {
                errorAnswer = answer(false, parseError.errorString());
            }
            if (logged) {
                qDebug() << "Informing remote about error:" << errorAnswer.size();
            }
            d->giveAnswer(index, errorAnswer, false);
        }
        return;
    }

    QString peerName;
    if (index >= 0) {
        // Its place in the order of answers, taken before the editor may answer within the signal.
        d->clients[index].answers.append(QByteArray());
        peerName = d->clients.at(index).name;
    }
    Q_EMIT commandReceived(document.object(), peerName);
}

void RemoteControlWebServer::socketConnected()
{
    qDebug() << "Socket Connected:" << sender();
}

void RemoteControlWebServer::socketDisconnected()
{
    qDebug() << "Socket disconnected:" << sender();
    const int index = d->indexOf(sender());
    if (index < 0) {
        return;
    }
    d->clients.takeAt(index).socket->deleteLater();
}

void RemoteControlWebServer::error(QAbstractSocket::SocketError error)
{
    auto socket = qobject_cast<QWebSocket *>(sender());
    if (d->connectionWarnings->due()) {
        QString warning;
        QDebug(&warning) << "Socket error:" << error << (socket ? socket->errorString() : QString());
        d->connectionWarnings->warn(warning);
    }
}

void RemoteControlWebServer::commandDone(bool result, const QString &peerName, const QString &errorString)
{
    for (int i = 0; i < d->clients.size(); ++i) {
        if (d->clients.at(i).name == peerName) {
            d->giveAnswer(i, answer(result, errorString), true);
            return;
        }
    }
}

} // namespace shared
