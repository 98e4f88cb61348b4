#include "editorframe/remotecontrolwebserver.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <memory>
#include <vector>

using shared::RemoteControlWebServer;

namespace {

quint16 listeningPort(const RemoteControlWebServer &server)
{
    const auto listeners = server.findChildren<QTcpServer *>();
    for (const QTcpServer *listener : listeners) {
        if (listener->isListening() && listener->serverAddress() == QHostAddress(QHostAddress::LocalHost)) {
            return listener->serverPort();
        }
    }
    return 0;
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

// A client that speaks WebSocket by hand: it sends whatever frames it is told and reads nothing
// after the opening handshake, as a hostile program or a stalled one would.
class RawClient
{
public:
    // The server runs on this thread too: wait by turning the event loop, never by blocking.
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000)) {
            return false;
        }
        socket.write(QStringLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\n"
                                    "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                    "Sec-WebSocket-Version: 13\r\n\r\n")
                        .arg(port)
                        .toLatin1());
        QByteArray response;
        const bool headerRead = QTest::qWaitFor(
                [this, &response] {
                    // Up to the end of the header only: frames after it stay unread.
                    while (!response.endsWith("\r\n\r\n") && socket.bytesAvailable() > 0) {
                        response += socket.read(1);
                    }
                    return response.endsWith("\r\n\r\n");
                },
                5000);
        // From here on the socket takes at most one byte off the connection.
        socket.setReadBufferSize(1);
        return headerRead && response.startsWith("HTTP/1.1 101");
    }

    // Reads and counts whatever comes from here on, as a client that keeps up would.
    void drain()
    {
        socket.setReadBufferSize(0);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll().size(); });
        received += socket.readAll().size();
    }

    // One masked ping of the largest size a control frame may have.
    static QByteArray largestPing()
    {
        QByteArray frame(1, char(0x89));
        frame += char(0x80 | 125);
        frame += QByteArray(4, '\0');
        return frame + QByteArray(125, 'p');
    }

    // One masked text frame (a zero mask leaves the payload as it is).
    static QByteArray textFrame(const QByteArray &payload)
    {
        QByteArray frame(1, char(0x81));
        if (payload.size() < 126) {
            frame += char(0x80 | payload.size());
        } else {
            Q_ASSERT(payload.size() <= 0xffff);
            frame += char(0x80 | 126);
            frame += char(payload.size() >> 8);
            frame += char(payload.size() & 0xff);
        }
        frame += QByteArray(4, '\0');
        return frame + payload;
    }

    QTcpSocket socket;
    qint64 received = 0;
};

// Keeps the log lines a test provokes in bulk from the output and counts the warnings among them.
class WarningCounter
{
public:
    WarningCounter()
    {
        lines().clear();
        previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    ~WarningCounter() { qInstallMessageHandler(previous); }

    static int count(const QString &prefix)
    {
        int n = 0;
        for (const QString &line : qAsConst(lines())) {
            n += line.startsWith(prefix) ? 1 : 0;
        }
        return n;
    }

private:
    static QStringList &lines()
    {
        static QStringList list;
        return list;
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg) {
            lines().append(message);
        }
    }

    QtMessageHandler previous = nullptr;
};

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
    void answersInMessageOrder_data();
    void answersInMessageOrder();
    void clientsOverTheCapClosed();
    void clientThatNeverReadsClosed();
    void pingFlood_data();
    void pingFlood();
    void handshakesWithinTheCap();
    void burstOfMalformedMessages();
    void portHeldOnIPv6Loopback();
    void withoutIPv6Loopback();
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

void tst_RemoteControlWebServer::answersInMessageOrder_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("answeredAtOnce");

    const QStringList validThenMalformed { QStringLiteral(R"({"n": 1})"), QStringLiteral("{") };
    const QStringList interleaved { QStringLiteral("undo"), QStringLiteral(R"({"n": 1})"), QStringLiteral("["),
        QStringLiteral("x"), QStringLiteral(R"({"n": 2})"), QStringLiteral(R"({"n": )") };
    QTest::newRow("malformed after a valid command") << validThenMalformed << false;
    QTest::newRow("malformed and valid interleaved") << interleaved << false;
    QTest::newRow("editor answers within the signal") << interleaved << true;
}

// Answers carry no command identifier: a client pairs them with its messages by their order, the
// error answer for malformed text included.
void tst_RemoteControlWebServer::answersInMessageOrder()
{
    QFETCH(QStringList, messages);
    QFETCH(bool, answeredAtOnce);

    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    // Every valid command is answered with its own text, so each answer shows what it answers.
    const auto answerTo = [](const QJsonObject &command) {
        return QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    };
    if (answeredAtOnce) {
        connect(&server, &RemoteControlWebServer::commandReceived, &server,
                [&server, &answerTo](const QJsonObject &command, const QString &peerName) {
                    server.commandDone(true, peerName, answerTo(command));
                });
    }
    QVERIFY(server.start(0));
    Client client;
    QVERIFY(client.connectTo(listeningPort(server)));

    QList<QJsonObject> expected;
    int leadingErrors = -1;
    for (const QString &message : qAsConst(messages)) {
        client.socket->sendTextMessage(message);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            expected.append(
                    { { QStringLiteral("result"), false }, { QStringLiteral("errorString"), error.errorString() } });
        } else {
            expected.append({ { QStringLiteral("result"), true },
                    { QStringLiteral("errorString"), answerTo(document.object()) } });
            if (leadingErrors < 0) {
                leadingErrors = expected.size() - 1;
            }
        }
    }
    expected.append({ { QStringLiteral("result"), true },
            { QStringLiteral("errorString"), answerTo(object(R"({"barrier": true})")) } });
    QVERIFY(passCommandBarrier(client, commands));

    if (!answeredAtOnce) {
        // Errors in front of the first command need not wait for the editor.
        QTRY_COMPARE(client.received.size(), leadingErrors);
        for (const QList<QVariant> &command : qAsConst(commands)) {
            server.commandDone(true, command.at(1).toString(), answerTo(command.at(0).toJsonObject()));
        }
    }
    for (int i = 0; i < expected.size(); ++i) {
        const QString answer = client.takeMessage();
        QVERIFY2(!answer.isEmpty(), qPrintable(QStringLiteral("answer %1 missing").arg(i)));
        QCOMPARE(QJsonDocument::fromJson(answer.toUtf8()).object(), expected.at(i));
    }
    QVERIFY(onlyAnswerIsBarrier(server, client));
}

void tst_RemoteControlWebServer::clientsOverTheCapClosed()
{
    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    QVERIFY(server.start(0));
    const auto serverSockets = [&server] { return server.findChildren<QWebSocket *>().size(); };

    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < RemoteControlWebServer::maxClients; ++i) {
        clients.push_back(std::make_unique<Client>());
        QVERIFY(clients.back()->connectTo(listeningPort(server)));
    }
    QTRY_COMPARE(serverSockets(), RemoteControlWebServer::maxClients);

    // One more is closed at once, before its handshake
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Remote control: too many clients")));
    Client extra;
    QSignalSpy extraConnected(extra.socket.get(), &QWebSocket::connected);
    extra.socket->open(urlOf(listeningPort(server)));
    QVERIFY(extra.disconnected.wait(5000));
    QCOMPARE(extraConnected.size(), 0);
    QTRY_COMPARE(serverSockets(), RemoteControlWebServer::maxClients);

    // while those within the cap are served
    clients.back()->socket->sendTextMessage(QStringLiteral("{}"));
    QVERIFY(passCommandBarrier(*clients.back(), commands));
    QCOMPARE(commands.at(0).at(1).toString(), clients.back()->name());

    // and a place that comes free is taken again.
    clients.front()->socket->close();
    clients.erase(clients.begin());
    QTRY_COMPARE(serverSockets(), RemoteControlWebServer::maxClients - 1);
    Client next;
    QVERIFY(next.connectTo(listeningPort(server)));
    commands.clear();
    QVERIFY(passCommandBarrier(next, commands));
    QCOMPARE(commands.constLast().at(1).toString(), next.name());
    QCOMPARE(next.disconnected.size(), 0);
}

void tst_RemoteControlWebServer::clientThatNeverReadsClosed()
{
    RemoteControlWebServer server;
    // The editor answers every command with a long text.
    const QString longText(64 * 1024, QLatin1Char('e'));
    connect(&server, &RemoteControlWebServer::commandReceived, &server,
            [&server, &longText](
                    const QJsonObject &, const QString &peerName) { server.commandDone(false, peerName, longText); });
    QVERIFY(server.start(0));
    const auto serverSockets = [&server] { return server.findChildren<QWebSocket *>(); };
    Client reader;
    QVERIFY(reader.connectTo(listeningPort(server)));
    RawClient stalled;
    QVERIFY(stalled.connectTo(listeningPort(server)));
    QTRY_COMPARE(serverSockets().size(), 2);

    // Given far more answers than the system's socket buffers and the bound hold together
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Remote control: closing client .* unread")));
    const QByteArray commands = RawClient::textFrame("{}").repeated(10);
    QElapsedTimer clock;
    clock.start();
    for (int sent = 0; sent < 2000 && serverSockets().size() == 2 && clock.elapsed() < 30000; sent += 10) {
        stalled.socket.write(commands);
        QTest::qWait(5);
        // Then the server never holds much more than the bound
        for (const QWebSocket *socket : serverSockets()) {
            QVERIFY2(socket->bytesToWrite()
                            <= qint64(RemoteControlWebServer::maxUnsentAnswerBytes) + 2 * longText.size(),
                    qPrintable(QString::number(socket->bytesToWrite())));
        }
    }
    // and closes the client that does not read
    QTRY_COMPARE(serverSockets().size(), 1);

    // while the other one is served.
    reader.socket->sendTextMessage(QStringLiteral("{}"));
    QVERIFY(reader.takeMessage().contains(longText));
    QCOMPARE(reader.disconnected.size(), 0);
}

void tst_RemoteControlWebServer::pingFlood_data()
{
    QTest::addColumn<bool>("reads");
    QTest::newRow("client that never reads is closed") << false;
    QTest::newRow("client that reads its pongs stays") << true;
}

// Pings are answered by the library, not the editor: their pongs count against the same bound as
// answers. A client that floods pings and reads nothing is closed once it owes that much; one that
// reads keeps up and stays.
void tst_RemoteControlWebServer::pingFlood()
{
    QFETCH(bool, reads);

    RemoteControlWebServer server;
    QVERIFY(server.start(0));
    const auto serverSockets = [&server] { return server.findChildren<QWebSocket *>(); };
    RawClient client;
    QVERIFY(client.connectTo(listeningPort(server)));
    if (reads) {
        client.drain();
    }
    QTRY_COMPARE(serverSockets().size(), 1);

    if (!reads) {
        QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^Remote control: closing client .* unread")));
    }
    const QByteArray pings = RawClient::largestPing().repeated(500);
    const qint64 flood = 64 * 1024 * 1024;
    qint64 sent = 0;
    qint64 mostUnsent = 0;
    QElapsedTimer clock;
    clock.start();
    while (sent < flood && serverSockets().size() == 1 && clock.elapsed() < 60000) {
        if (client.socket.bytesToWrite() < 4 * pings.size()) {
            client.socket.write(pings);
            sent += pings.size();
        }
        QTest::qWait(1);
        for (const QWebSocket *socket : serverSockets()) {
            mostUnsent = std::max(mostUnsent, socket->bytesToWrite());
        }
    }
    qInfo("%lld bytes of pings sent in %lld ms; at most %lld bytes unsent", sent, clock.elapsed(), mostUnsent);
    // Beyond the bound by what one read of the connection gives at most.
    QVERIFY2(mostUnsent <= qint64(RemoteControlWebServer::maxUnsentAnswerBytes) + 256 * 1024,
            qPrintable(QString::number(mostUnsent)));
    if (reads) {
        QVERIFY(sent >= flood);
        QCOMPARE(serverSockets().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(client.received, sent / 131 * 127, 30000);
    } else {
        QTRY_COMPARE(serverSockets().size(), 0);
    }
}

// Connections that never finish the opening handshake hold a place each until they are closed,
// at most 5 s after they came; then real clients get in again.
void tst_RemoteControlWebServer::handshakesWithinTheCap()
{
    RemoteControlWebServer server;
    QVERIFY(server.start(0));
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < RemoteControlWebServer::maxClients; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, listeningPort(server));
    }
    // The server accepts on this thread: wait by turning the event loop.
    QTRY_VERIFY(std::all_of(silent.cbegin(), silent.cend(), [](const std::unique_ptr<QTcpSocket> &socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    }));

    // A client over the cap is closed before its handshake
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Remote control: too many clients")));
    Client extra;
    QSignalSpy extraConnected(extra.socket.get(), &QWebSocket::connected);
    extra.socket->open(urlOf(listeningPort(server)));
    QVERIFY(extra.disconnected.wait(5000));
    QCOMPARE(extraConnected.size(), 0);

    // until the silent ones are closed by the server's own limit (the WebSocket server's default
    // would close them after 10 s, without this warning)
    QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                    QStringLiteral("^Remote control: closing the connection of .*: no handshake within %1 ms$")
                            .arg(RemoteControlWebServer::handshakeTimeoutMs)));
    const auto allClosed = [&silent] {
        return std::all_of(silent.cbegin(), silent.cend(), [](const std::unique_ptr<QTcpSocket> &socket) {
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allClosed(), 60000);
    Client next;
    QVERIFY(next.connectTo(listeningPort(server)));
    QCOMPARE(server.findChildren<QWebSocket *>().size(), 1);
}

// A burst of malformed text is answered message by message, and the log gets a line a second,
// not one per message.
void tst_RemoteControlWebServer::burstOfMalformedMessages()
{
    RemoteControlWebServer server;
    QVERIFY(server.start(0));
    RawClient client;
    QVERIFY(client.connectTo(listeningPort(server)));
    client.drain();

    QJsonParseError error;
    QJsonDocument::fromJson("x", &error);
    const qint64 answerFrameSize = 2
            + QJsonDocument(QJsonObject { { QStringLiteral("result"), false },
                                    { QStringLiteral("errorString"), error.errorString() } })
                      .toJson()
                      .size();

    // Few enough that a client reading its answers stays within the bound on unsent answers.
    const int burst = 50000;
    WarningCounter warnings;
    QElapsedTimer clock;
    clock.start();
    client.socket.write(RawClient::textFrame("x").repeated(burst));
    QTRY_VERIFY_WITH_TIMEOUT(client.received >= burst * answerFrameSize, 60000);
    QCOMPARE(client.received, burst * answerFrameSize);
    // One warning a second at most.
    QVERIFY2(WarningCounter::count(QStringLiteral("Json document parsing error:")) <= 1 + clock.elapsed() / 1000,
            qPrintable(QString::number(WarningCounter::count(QStringLiteral("Json document parsing error:")))));
}

void tst_RemoteControlWebServer::portHeldOnIPv6Loopback()
{
    QTcpServer occupant;
    if (!occupant.listen(QHostAddress::LocalHostIPv6)) {
        QSKIP("This machine has no IPv6 loopback address");
    }
    const quint16 port = occupant.serverPort();

    RemoteControlWebServer server;
    QVERIFY(server.start(0));
    QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(
                    QStringLiteral(R"(^Websocket server failed to start listening port: %1 on \[::1\])").arg(port)));
    QVERIFY(!server.start(port));
    // Neither address listens, the earlier port included.
    const QList<QTcpServer *> listeners = server.findChildren<QTcpServer *>();
    QVERIFY(!listeners.isEmpty());
    for (const QTcpServer *listener : listeners) {
        QVERIFY(!listener->isListening());
    }

    // Once the port is free, both take it.
    occupant.close();
    QVERIFY(server.start(port));
    Client v4;
    Client v6;
    QVERIFY(v4.connectTo(port));
    QVERIFY(v6.connectTo(QUrl(QStringLiteral("ws://[::1]:%1/").arg(port))));
}

void tst_RemoteControlWebServer::withoutIPv6Loopback()
{
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHostIPv6)) {
        QSKIP("This machine has an IPv6 loopback address");
    }

    RemoteControlWebServer server;
    QSignalSpy commands(&server, &RemoteControlWebServer::commandReceived);
    WarningCounter warnings;
    QVERIFY(server.start(0));
    Client client;
    QVERIFY(client.connectTo(listeningPort(server)));
    QVERIFY(passCommandBarrier(client, commands));
    QCOMPARE(WarningCounter::count(QString()), 0);
}

QTEST_GUILESS_MAIN(tst_RemoteControlWebServer)

#include "tst_remotecontrolwebserver.moc"
