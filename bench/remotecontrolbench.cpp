// Memory of the remote-control server under a flood of pings from a local client.
//   remotecontrolbench [seconds]     runs the server, floods it from a child process once with a
//                                    client that reads its pongs and once with one that does not,
//                                    and prints the server's resident memory
//   remotecontrolbench flood PORT read|noread SECONDS    the flooding client

#include "editorframe/remotecontrolwebserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// Resident memory of this process in kB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Files in /proc report a size of zero, so the text is read whole instead of looping until
    // atEnd(). A line "VmRSS:   5120 kB" gives 5120.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Covers all threads of this process but not the flooding client, which is a process of its own.
// Only the difference between two calls is of use.
double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A WebSocket ping with the final bit set, the mask bit that client frames must have, and 125
// bytes of payload, the most a control frame may carry. With the two header bytes and the four of
// the masking key, that makes 131 bytes.
QByteArray largestPing()
{
    QByteArray frame(1, char(0x89));
    frame += char(0x80 | 125);
    frame += QByteArray(4, '\0');
    return frame + QByteArray(125, 'p');
}

// Runs in the child process with blocking waits and no event loop. Returns 2 without a connection
// and 3 without a complete handshake reply; a server that closes the connection during the flood
// still gives 0.
int flood(quint16 port, bool reads, int seconds)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        return 2;
    }
    socket.write(QStringLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n\r\n")
                    .arg(port)
                    .toLatin1());
    QByteArray response;
    // Reading byte by byte stops exactly at the blank line that ends the reply header, so nothing
    // after it is consumed here.
    while (!response.endsWith("\r\n\r\n")) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000)) {
            return 3;
        }
        response += socket.read(1);
    }
    if (!reads) {
        // With a limit of one byte that is never read, Qt stops taking data from the system, so
        // the pongs back up towards the server.
        socket.setReadBufferSize(1);
    }
    const QByteArray pings = largestPing().repeated(500);
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    while (clock.elapsed() < seconds * 1000 && socket.state() == QAbstractSocket::ConnectedState) {
        // Queues another 65,500 bytes (500 pings of 131) only while less than 1 MiB is pending,
        // which bounds the client's own memory. What sent counts is bytes queued, not bytes
        // delivered.
        if (socket.bytesToWrite() < 1024 * 1024) {
            socket.write(pings);
            sent += pings.size();
        }
        // Does the socket's work in place of an event loop. The short limit brings the loop back
        // to its clock even when the server takes nothing.
        socket.waitForBytesWritten(10);
        if (reads) {
            socket.readAll();
        }
    }
    std::printf("  client: %lld MB of pings sent, %s\n", sent / (1024 * 1024),
            socket.state() == QAbstractSocket::ConnectedState ? "still connected" : "closed by the server");
    std::fflush(stdout);
    return 0;
}

void measure(const QString &mode, int seconds)
{
    shared::RemoteControlWebServer server;
    server.start(0);
    quint16 port = 0;
    // The port is read back from the server's listening child on the loopback address, since
    // start() was given 0 and not a fixed port.
    for (const QTcpServer *listener : server.findChildren<QTcpServer *>()) {
        if (listener->isListening() && listener->serverAddress() == QHostAddress(QHostAddress::LocalHost)) {
            port = listener->serverPort();
        }
    }
    const long before = residentKb();
    const double cpuBefore = processorSeconds();
    long peak = before;
    // Fires only while events are processed below, and a peak between two samples, 100 ms apart,
    // goes unseen.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&peak] { peak = std::max(peak, residentKb()); });
    sampler.start(100);

    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("flood"), QString::number(port), mode, QString::number(seconds) });
    QElapsedTimer clock;
    clock.start();
    // Processing events keeps the sampler and the process state up to date. The extra 60 s leave
    // room for connecting and exiting: 10 s of flood give a limit of 70 s.
    while (client.state() != QProcess::NotRunning && clock.elapsed() < (seconds + 60) * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Taken before the settling second, so that second does not count as flood time.
    const double cpu = processorSeconds() - cpuBefore;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    std::printf("%-7s %2d s flood: RSS %6ld kB before, %7ld kB at most, %7ld kB after the client left; "
                "server processor time %.2f s\n",
            qPrintable(mode), seconds, before, peak, residentKb(), cpu);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("flood")) {
        return flood(quint16(arguments.value(2).toUInt()), arguments.value(3) == QLatin1String("read"),
                arguments.value(4).toInt());
    }
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    const int seconds = arguments.size() > 1 ? arguments.value(1).toInt() : 10;
    // Both runs share this process, so the second starts from whatever memory the first left
    // resident.
    for (const QString &mode : { QStringLiteral("noread"), QStringLiteral("read") }) {
        measure(mode, seconds);
    }
    return 0;
}
