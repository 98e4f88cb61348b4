#include "editorframe/remotecontrolwebserver.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>
#include <QtDebug>

#include <utility>

namespace shared {

namespace {

struct Client {
    QWebSocket *socket = nullptr; // owned by the server object
    QString name;
};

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
    // Both children of the RemoteControlWebServer. "localhost" may resolve to either loopback
    // address first, so both listen; the IPv6 one only where the machine has it.
    QWebSocketServer *server = nullptr; // 127.0.0.1
    QWebSocketServer *serverV6 = nullptr; // ::1, at the port of the first
    QList<Client> clients; // in order of connection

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

RemoteControlWebServer::RemoteControlWebServer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<RemoteControlWebServerPrivate>())
{
    d->server = new QWebSocketServer(QStringLiteral("Remote Control"), QWebSocketServer::NonSecureMode, this);
    d->serverV6 = new QWebSocketServer(QStringLiteral("Remote Control"), QWebSocketServer::NonSecureMode, this);
    for (QWebSocketServer *server : { d->server, d->serverV6 }) {
        // Browsers always send an Origin header; refusing it keeps web pages from driving the editor.
        connect(server, &QWebSocketServer::originAuthenticationRequired, this,
                [](QWebSocketCorsAuthenticator *authenticator) {
                    authenticator->setAllowed(authenticator->origin().isEmpty());
                });
    }
}

RemoteControlWebServer::~RemoteControlWebServer()
{
    d->server->close();
    d->serverV6->close();
    // Taken out first: a socket's disconnection while it is deleted must not reach the list.
    const QList<Client> clients = std::exchange(d->clients, {});
    for (const Client &client : clients) {
        client.socket->disconnect(this);
        delete client.socket;
    }
    delete d->server;
    d->server = nullptr;
    delete d->serverV6;
    d->serverV6 = nullptr;
}

bool RemoteControlWebServer::start(quint16 port)
{
    if (d->server->isListening()) {
        if (d->server->serverPort() == port) {
            return true;
        }
        d->server->close();
    }
    d->serverV6->close();

    if (!d->server->listen(QHostAddress::LocalHost, port)) {
        qWarning() << "Websocket server failed to start listening port:" << port << d->server->error()
                   << d->server->errorString();
        return false;
    }
    const quint16 listeningPort = d->server->serverPort();
    if (!d->serverV6->listen(QHostAddress::LocalHostIPv6, listeningPort)) {
        qDebug() << "Remote control server not listening on ::1, port" << listeningPort << d->serverV6->error()
                 << d->serverV6->errorString();
    }

    qDebug() << "Remote control server listening on port" << listeningPort;
    for (QWebSocketServer *server : { d->server, d->serverV6 }) {
        connect(server, &QWebSocketServer::newConnection, this, &RemoteControlWebServer::onNewConnection,
                Qt::UniqueConnection);
    }
    return true;
}

void RemoteControlWebServer::onNewConnection()
{
    auto server = qobject_cast<QWebSocketServer *>(sender());
    QWebSocket *socket = server ? server->nextPendingConnection() : nullptr;
    if (!socket) {
        // Called directly: the next connection of either listener.
        socket = d->server->nextPendingConnection();
        if (!socket) {
            socket = d->serverV6->nextPendingConnection();
        }
    }
    if (!socket) {
        return;
    }
    // The server object owns the socket from here on.
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageSize);
    socket->setMaxAllowedIncomingFrameSize(maxIncomingMessageSize);

    connect(socket, &QWebSocket::textMessageReceived, this, &RemoteControlWebServer::processTextMessage);
    connect(socket, &QWebSocket::connected, this, &RemoteControlWebServer::socketConnected);
    connect(socket, &QWebSocket::disconnected, this, &RemoteControlWebServer::socketDisconnected);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            &RemoteControlWebServer::error);

    d->clients.append({ socket, connectionName(socket) });
}

void RemoteControlWebServer::processTextMessage(const QString &message)
{
    auto socket = qobject_cast<QWebSocket *>(sender());

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Json document parsing error:" << parseError.error << parseError.errorString();
        if (socket) {
            const qint64 sent = socket->sendTextMessage(QString::fromUtf8(answer(false, parseError.errorString())));
            qDebug() << "Informing remote about error:" << sent;
        }
        return;
    }

    const int index = d->indexOf(socket);
    const QString peerName = index >= 0 ? d->clients.at(index).name : QString();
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
    qWarning() << "Socket error:" << error << (socket ? socket->errorString() : QString());
}

void RemoteControlWebServer::commandDone(bool result, const QString &peerName, const QString &errorString)
{
    for (const Client &client : qAsConst(d->clients)) {
        if (client.name == peerName) {
            client.socket->sendTextMessage(QString::fromUtf8(answer(result, errorString)));
            return;
        }
    }
}

} // namespace shared
