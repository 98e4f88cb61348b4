#include "editorframe/remotecontrolwebserver.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

using shared::RemoteControlWebServer;

namespace {

quint16 listeningPort(const RemoteControlWebServer &server)
{
    const auto webSocketServer = server.findChild<QWebSocketServer *>();
    return webSocketServer && webSocketServer->isListening() ? webSocketServer->serverPort() : 0;
}

QUrl urlOf(quint16 port)
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port));
}

// A real client on the loopback address that records what the server sends.
class Client
{
public:
    explicit Client(const QString &origin = {})
        : socket(std::make_unique<QWebSocket>(origin))
        , received(socket.get(), &QWebSocket::textMessageReceived)
        , disconnected(socket.get(), &QWebSocket::disconnected)
    {
    }

    bool connectTo(quint16 port) { return connectTo(urlOf(port)); }
    bool connectTo(const QUrl &url)
    {
        QSignalSpy connected(socket.get(), &QWebSocket::connected);
        socket->open(url);
        return connected.wait(5000);
    }

    // The name under which the server reports this client's commands.
    QString name() const
    {
        return QStringLiteral("%1:%2").arg(socket->localAddress().toString()).arg(socket->localPort());
    }

    QString takeMessage()
    {
        if (received.isEmpty() && !received.wait(5000)) {
            return {};
        }
        return received.takeFirst().constFirst().toString();
    }

    std::unique_ptr<QWebSocket> socket;
    QSignalSpy received;
    QSignalSpy disconnected;
};

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Sends one last, known command and waits until it is reported: the messages of one client are
// handled in order, so whatever its earlier messages gave has been reported by then.
bool passCommandBarrier(Client &client, const QSignalSpy &commands)
{
    client.socket->sendTextMessage(QStringLiteral(R"({"barrier": true})"));
    const QJsonObject barrier = object(R"({"barrier": true})");
    return QTest::qWaitFor([&commands, &barrier] {
        return !commands.isEmpty() && commands.constLast().constFirst().toJsonObject() == barrier;
    });
}

// Sends one known answer and takes the client's first message: what the server sent before
// arrives before it on the same connection, so the answer is the first message only when
// nothing else came.
bool onlyAnswerIsBarrier(RemoteControlWebServer &server, Client &client)
{
    server.commandDone(false, client.name(), QStringLiteral("barrier"));
    return client.takeMessage().contains(QStringLiteral("barrier")) && client.received.isEmpty();
}

} // namespace

class tst_RemoteControlWebServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandAndAnswer_data();
    void commandAndAnswer();
    void messages_data();
    void messages();
    void binaryMessageIgnored();
    void twoClientsGetTheirOwnAnswers();
    void disconnectedClientGetsNothing();
    void startTwiceOnOnePort();
    void startOnAnotherPort();
    void portTaken();
    void originRefused();
    void bothLoopbackAddresses();
    void messageSizeLimit_data();
    void messageSizeLimit();
    void destroyedWithClientsConnected();
    void directCall();
};

void tst_RemoteControlWebServer::commandAndAnswer_data()
{
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("errorString");
    QTest::addColumn<QString>("expectedAnswer");

    QTest::newRow("success") << true << QString() << QStringLiteral("{\n    \"result\": true\n}\n");
    QTest::newRow("failure with reason")
            << false << QStringLiteral("No such \"action\"")
            << QStringLiteral("{\n    \"errorString\": \"No such \\\"action\\\"\",\n    \"result\": false\n}\n");
    QTest::newRow("failure without reason") << false << QString() << QStringLiteral("{\n    \"result\": false\n}\n");
}

void tst_RemoteControlWebServer::commandAndAnswer()
{
    QFETCH(bool, result);
    QFETCH(QString, errorString);
    QFETCH(QString, expectedAnswer);

    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));

    Client client;
    QVERIFY(client.connectTo(listeningPort(server)));
    client.socket->sendTextMessage(QStringLiteral(R"({"CommandType": "Undo", "Parameters": {"n": 2}})"));
    QVERIFY(commands.wait(5000));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.at(0).at(0).toJsonObject(), object(R"({"CommandType": "Undo", "Parameters": {"n": 2}})"));
    const QString peerName = commands.at(0).at(1).toString();
    QCOMPARE(peerName, client.name());

    server.commandDone(result, peerName, errorString);
    QCOMPARE(client.takeMessage(), expectedAnswer);
}

void tst_RemoteControlWebServer::messages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<QJsonObject>("command");

    QTest::newRow("object with one key") << QStringLiteral(R"({"key": "value"})") << true
                                         << object(R"({"key": "value"})");
    QTest::newRow("array becomes empty command") << QStringLiteral("[1, 2]") << true << QJsonObject();
    QTest::newRow("non-ASCII text") << QStringLiteral(u"{\"name\": \"Größe\"}") << true
                                    << QJsonObject { { QStringLiteral("name"), QStringLiteral(u"Größe") } };
    QTest::newRow("unterminated object") << QStringLiteral(R"({"key": "value")") << false << QJsonObject();
    QTest::newRow("plain text") << QStringLiteral("undo") << false << QJsonObject();
}

// Valid JSON reaches the editor; anything else is answered at once and the editor never sees it.
void tst_RemoteControlWebServer::messages()
{
    QFETCH(QString, message);
    QFETCH(bool, emitted);
    QFETCH(QJsonObject, command);

    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));
    Client client;
    QVERIFY(client.connectTo(listeningPort(server)));

    client.socket->sendTextMessage(message);
    if (emitted) {
        QVERIFY(commands.wait(5000));
        QCOMPARE(commands.at(0).at(0).toJsonObject(), command);
        // Not answered before the editor is done.
        QVERIFY(onlyAnswerIsBarrier(server, client));
        return;
    }

    QJsonParseError expectedError;
    QJsonDocument::fromJson(message.toUtf8(), &expectedError);
    QVERIFY(expectedError.error != QJsonParseError::NoError);
    const QJsonObject answer = QJsonDocument::fromJson(client.takeMessage().toUtf8()).object();
    QCOMPARE(answer,
            (QJsonObject { { QStringLiteral("result"), false },
                    { QStringLiteral("errorString"), expectedError.errorString() } }));
    QCOMPARE(commands.size(), 0);

    // The connection stays usable.
    client.socket->sendTextMessage(QStringLiteral("{}"));
    QVERIFY(commands.wait(5000));
}

void tst_RemoteControlWebServer::binaryMessageIgnored()
{
    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));
    Client client;
    QVERIFY(client.connectTo(listeningPort(server)));

    client.socket->sendBinaryMessage(QByteArrayLiteral(R"({"key": "value"})"));
    QVERIFY(passCommandBarrier(client, commands));
    QCOMPARE(commands.size(), 1);
    QVERIFY(onlyAnswerIsBarrier(server, client));
}

void tst_RemoteControlWebServer::twoClientsGetTheirOwnAnswers()
{
    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));
    Client first;
    Client second;
    QVERIFY(first.connectTo(listeningPort(server)));
    QVERIFY(second.connectTo(listeningPort(server)));

    second.socket->sendTextMessage(QStringLiteral(R"({"from": "second"})"));
    QVERIFY(commands.wait(5000));
    first.socket->sendTextMessage(QStringLiteral(R"({"from": "first"})"));
    QVERIFY(commands.wait(5000));
    const QString secondName = commands.at(0).at(1).toString();
    const QString firstName = commands.at(1).at(1).toString();
    QCOMPARE(secondName, second.name());
    QCOMPARE(firstName, first.name());
    QVERIFY(firstName != secondName);

    // Answered in the order the editor finishes, each to the client that asked.
    server.commandDone(false, secondName, QStringLiteral("second failed"));
    server.commandDone(true, firstName, QString());
    QVERIFY(second.takeMessage().contains(QStringLiteral("second failed")));
    QCOMPARE(first.takeMessage(), QStringLiteral("{\n    \"result\": true\n}\n"));

    // An answer for a name that no client has goes nowhere.
    server.commandDone(true, QStringLiteral("127.0.0.1:1"), QString());
    server.commandDone(true, QString(), QString());
    QVERIFY(onlyAnswerIsBarrier(server, first));
    QVERIFY(onlyAnswerIsBarrier(server, second));
}

void tst_RemoteControlWebServer::disconnectedClientGetsNothing()
{
    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));
    auto leaving = std::make_unique<Client>();
    Client staying;
    QVERIFY(leaving->connectTo(listeningPort(server)));
    QVERIFY(staying.connectTo(listeningPort(server)));
    leaving->socket->sendTextMessage(QStringLiteral("{}"));
    QVERIFY(commands.wait(5000));
    const QString leavingName = commands.at(0).at(1).toString();

    // Given the server has seen the client go
    const auto serverSockets = [&server] { return server.findChildren<QWebSocket *>().size(); };
    QTRY_COMPARE(serverSockets(), 2);
    leaving->socket->close();
    leaving.reset();
    QTRY_COMPARE(serverSockets(), 1);

    // Then its answer goes nowhere and the other client is served as before.
    server.commandDone(true, leavingName, QString());
    staying.socket->sendTextMessage(QStringLiteral("{}"));
    QVERIFY(commands.wait(5000));
    server.commandDone(true, commands.at(1).at(1).toString(), QString());
    QCOMPARE(staying.takeMessage(), QStringLiteral("{\n    \"result\": true\n}\n"));
    QCOMPARE(staying.received.size(), 0);
}

void tst_RemoteControlWebServer::startTwiceOnOnePort()
{
    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));
    const quint16 port = listeningPort(server);
    QVERIFY(server.start(port));
    QCOMPARE(listeningPort(server), port);

    Client client;
    QVERIFY(client.connectTo(port));
    client.socket->sendTextMessage(QStringLiteral("{}"));
    QVERIFY(passCommandBarrier(client, commands));
    QCOMPARE(commands.size(), 2);
    QCOMPARE(server.findChildren<QWebSocket *>().size(), 1);
}

void tst_RemoteControlWebServer::startOnAnotherPort()
{
    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));
    const quint16 firstPort = listeningPort(server);
    Client early;
    QVERIFY(early.connectTo(firstPort));

    QVERIFY(server.start(0));
    const quint16 secondPort = listeningPort(server);
    QVERIFY(secondPort != firstPort);

    // The first port takes no new client
    Client late;
    QSignalSpy lateError(late.socket.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error));
    late.socket->open(urlOf(firstPort));
    QVERIFY(lateError.wait(5000));
    QCOMPARE(lateError.at(0).at(0).value<QAbstractSocket::SocketError>(), QAbstractSocket::ConnectionRefusedError);

    // while the client connected through it goes on
    early.socket->sendTextMessage(QStringLiteral(R"({"n": 1})"));
    QVERIFY(commands.wait(5000));
    server.commandDone(true, commands.at(0).at(1).toString(), QString());
    QVERIFY(early.takeMessage().contains(QStringLiteral("true")));

    // and a new client on the second port is accepted once.
    Client next;
    QVERIFY(next.connectTo(secondPort));
    next.socket->sendTextMessage(QStringLiteral(R"({"n": 2})"));
    QVERIFY(passCommandBarrier(next, commands));
    QCOMPARE(commands.size(), 3);
    QCOMPARE(commands.at(1).at(1).toString(), next.name());
}

void tst_RemoteControlWebServer::portTaken()
{
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost));

    RemoteControlWebServer server;
    QVERIFY(server.start(0));
    QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("^Websocket server failed to start listening port: %1 ")
                            .arg(occupant.serverPort())));
    QVERIFY(!server.start(occupant.serverPort()));
    // The earlier port was given up before the attempt.
    QCOMPARE(listeningPort(server), quint16(0));
}

void tst_RemoteControlWebServer::originRefused()
{
    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));

    // A web page's script always sends its origin.
    Client page(QStringLiteral("http://127.0.0.1:8080"));
    QSignalSpy connected(page.socket.get(), &QWebSocket::connected);
    page.socket->open(urlOf(listeningPort(server)));
    QTRY_VERIFY(page.disconnected.size() > 0 || page.socket->error() != QAbstractSocket::UnknownSocketError);
    QCOMPARE(connected.size(), 0);
    QCOMPARE(server.findChildren<QWebSocket *>().size(), 0);

    // A client without origin is served.
    Client tool;
    QVERIFY(tool.connectTo(listeningPort(server)));
    tool.socket->sendTextMessage(QStringLiteral("{}"));
    QVERIFY(commands.wait(5000));
}

// A client that resolves "localhost" to ::1 first reaches the server as well; the same rules hold.
void tst_RemoteControlWebServer::bothLoopbackAddresses()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHostIPv6)) {
        QSKIP("This machine has no IPv6 loopback address");
    }
    probe.close();

    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));
    const quint16 port = listeningPort(server);
    const QUrl v6Url(QStringLiteral("ws://[::1]:%1/").arg(port));

    Client v4;
    Client v6;
    QVERIFY(v4.connectTo(port));
    QVERIFY(v6.connectTo(v6Url));
    QCOMPARE(v6.socket->peerAddress(), QHostAddress(QHostAddress::LocalHostIPv6));
    v6.socket->sendTextMessage(QStringLiteral(R"({"n": 6})"));
    QVERIFY(commands.wait(5000));
    QCOMPARE(commands.at(0).at(1).toString(), v6.name());
    server.commandDone(true, v6.name(), QString());
    QCOMPARE(v6.takeMessage(), QStringLiteral("{\n    \"result\": true\n}\n"));
    QVERIFY(v4.received.isEmpty());

    // A web page's origin is refused there too.
    Client page(QStringLiteral("http://[::1]:8080"));
    QSignalSpy connected(page.socket.get(), &QWebSocket::connected);
    page.socket->open(v6Url);
    QTRY_VERIFY(page.disconnected.size() > 0 || page.socket->error() != QAbstractSocket::UnknownSocketError);
    QCOMPARE(connected.size(), 0);

    // Moving to another port moves both.
    QVERIFY(server.start(0));
    const quint16 secondPort = listeningPort(server);
    Client moved;
    QVERIFY(moved.connectTo(QUrl(QStringLiteral("ws://[::1]:%1/").arg(secondPort))));
}

void tst_RemoteControlWebServer::messageSizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");

    const int limit = int(RemoteControlWebServer::maxIncomingMessageSize);
    QTest::newRow("at the limit") << limit << true;
    QTest::newRow("one byte over") << limit + 1 << false;
    QTest::newRow("many times over") << 8 * limit << false;
}

void tst_RemoteControlWebServer::messageSizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);

    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));
    Client client;
    QVERIFY(client.connectTo(listeningPort(server)));

    // {"v":"xxx…"} of exactly size bytes
    const QString message = QStringLiteral("{\"v\":\"%1\"}").arg(QString(size - 8, QLatin1Char('x')));
    QCOMPARE(message.toUtf8().size(), size);
    client.socket->sendTextMessage(message);

    if (accepted) {
        QVERIFY(commands.wait(10000));
        QCOMPARE(commands.at(0).at(0).toJsonObject().value(QStringLiteral("v")).toString().size(), size - 8);
        QCOMPARE(client.disconnected.size(), 0);
    } else {
        // The server may cut the connection while the client still sends: no close code is certain.
        QVERIFY(client.disconnected.wait(10000));
        QCOMPARE(commands.size(), 0);
        QTRY_COMPARE(server.findChildren<QWebSocket *>().size(), 0);
    }
}

void tst_RemoteControlWebServer::destroyedWithClientsConnected()
{
    auto server = std::make_unique<RemoteControlWebServer>();
    QSignalSpy commands(server.get(), &RemoteControlWebServer::commandReceived);
    QVERIFY(server->start(0));
    Client first;
    Client second;
    QVERIFY(first.connectTo(listeningPort(*server)));
    QVERIFY(second.connectTo(listeningPort(*server)));
    first.socket->sendTextMessage(QStringLiteral("{}"));
    QVERIFY(commands.wait(5000));

    server.reset();
    QVERIFY(first.disconnected.size() > 0 || first.disconnected.wait(5000));
    QVERIFY(second.disconnected.size() > 0 || second.disconnected.wait(5000));
}

void tst_RemoteControlWebServer::directCall()
{
    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);

    server.processTextMessage(QStringLiteral(R"({"a": 1})"));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.at(0).at(0).toJsonObject(), object(R"({"a": 1})"));
    QCOMPARE(commands.at(0).at(1).toString(), QString());

    // Without a client to tell, a parse error is only logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Json document parsing error:")));
    server.processTextMessage(QStringLiteral("{"));
    QCOMPARE(commands.size(), 1);
}

QTEST_GUILESS_MAIN(tst_RemoteControlWebServer)

#include "tst_remotecontrolwebserver.moc"
