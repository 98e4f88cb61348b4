/*
 * Answers a small part of the GitLab v4 REST API over HTTP or HTTPS from projects, issues, labels
 * and uploads held in memory. Bytes of each connection gather in a buffer until readFrom() can cut
 * out a whole request; route() then picks the handler and builds the reply, an interceptor gets to
 * see it, and send() writes it at once, after a delay, or when releaseHeld() is called. Everything
 * runs on the event loop, so a test has to keep that loop turning. Call useTls() before start(),
 * and setToken() before the first request that should succeed.
 */
#include "gitlabstandin.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace testsupport {

namespace {

// A status that is not listed still gives a valid status line, with the placeholder word; clients
// go by the number.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

StandInReply jsonReply(int status, const QJsonDocument &document)
{
    StandInReply reply;
    reply.status = status;
    reply.body = document.toJson(QJsonDocument::Compact);
    reply.setHeader("Content-Type", "application/json");
    return reply;
}

StandInReply message(int status, const QString &text)
{
    return jsonReply(status, QJsonDocument(QJsonObject { { QStringLiteral("message"), text } }));
}

// The first item with the key wins. A missing key and an empty value both return an empty string,
// so callers that must tell them apart, as editIssue() does, pass present.
QString itemValue(const QList<QPair<QString, QString>> &items, const QString &key, bool *present = nullptr)
{
    for (const auto &item : items) {
        if (item.first == key) {
            if (present) {
                *present = true;
            }
            return item.second;
        }
    }
    if (present) {
        *present = false;
    }
    return QString();
}

// Gathers the labels of all matching items: labels=bug, ui followed by labels[]=new gives bug, ui,
// new. An empty labels= sets present but returns no labels, which is how an edit takes all labels
// off an issue.
QStringList splitLabels(const QList<QPair<QString, QString>> &items, bool *present)
{
    QStringList labels;
    *present = false;
    for (const auto &item : items) {
        if (item.first == QLatin1String("labels") || item.first == QLatin1String("labels[]")) {
            *present = true;
            const QStringList parts = item.second.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &part : parts) {
                labels.append(part.trimmed());
            }
        }
    }
    return labels;
}

// Both timestamps of each added issue use this fixed value, so answers do not depend on the clock.
// Editing an issue does not move updated_at.
const QString kDate = QStringLiteral("2024-05-06T07:08:09.123Z");

} // namespace

// Header names are compared without regard to case, as HTTP asks. The first match is returned, and
// an empty array when there is none.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return QByteArray();
}

// The whole path is decoded in one go, so an encoded slash (%2F) becomes a real one and splits a
// segment in route().
QString RecordedRequest::decodedPath() const
{
    return QUrl::fromPercentEncoding(path);
}

QList<QPair<QString, QString>> RecordedRequest::decodeForm(const QByteArray &encoded)
{
    QList<QPair<QString, QString>> items;
    const QList<QByteArray> parts = encoded.split('&');
    for (QByteArray part : parts) {
        if (part.isEmpty()) {
            continue;
        }
        // Has to come before percent-decoding: a+b%2Bc becomes "a b+c". The other way round, the
        // encoded plus would turn into a space too.
        part.replace('+', ' ');
        const int eq = part.indexOf('=');
        // A part without an equals sign counts as a key with an empty value.
        const QByteArray key = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        items.append({ QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value) });
    }
    return items;
}

QList<QPair<QString, QString>> RecordedRequest::queryItems() const
{
    return decodeForm(query);
}

QList<QPair<QString, QString>> RecordedRequest::formItems() const
{
    return decodeForm(body);
}

// One searchable text of the request, not the bytes as received: the question mark is there even
// without a query, and lines end in a bare newline.
QByteArray RecordedRequest::raw() const
{
    QByteArray all = method + ' ' + path + '?' + query + '\n';
    for (const auto &h : headers) {
        all += h.first + ": " + h.second + '\n';
    }
    return all + body;
}

// Removing first keeps one header per name, whatever its case, so a handler or interceptor can
// replace a header already set.
void StandInReply::setHeader(const QByteArray &name, const QByteArray &value)
{
    removeHeader(name);
    headers.append({ name, value });
}

void StandInReply::removeHeader(const QByteArray &name)
{
    // Runs backwards so that a removal does not shift the entries still to be looked at.
    for (int i = headers.size() - 1; i >= 0; --i) {
        if (headers.at(i).first.compare(name, Qt::CaseInsensitive) == 0) {
            headers.removeAt(i);
        }
    }
}

GitlabStandIn::GitlabStandIn(QObject *parent)
    : QTcpServer(parent)
{
}

GitlabStandIn::~GitlabStandIn() = default;

// False when a file cannot be opened or does not parse; the key must be an RSA key in PEM form.
// New connections are encrypted, and rootUrl() says https, only once this has succeeded.
bool GitlabStandIn::useTls(const QString &certificateFile, const QString &keyFile)
{
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        return false;
    }
    m_certificate = QSslCertificate(&certificate, QSsl::Pem);
    m_key = QSslKey(&key, QSsl::Rsa, QSsl::Pem);
    m_tls = !m_certificate.isNull() && !m_key.isNull();
    return m_tls;
}

// Any address that is not loopback is refused before listening, so the server cannot be reached
// from another machine. With port 0 the system picks a free port, which rootUrl() then reports.
bool GitlabStandIn::start(quint16 port, const QHostAddress &address)
{
    return address.isLoopback() && listen(address, port);
}

QUrl GitlabStandIn::rootUrl() const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(serverAddress().toString());
    url.setPort(serverPort());
    return url;
}

void GitlabStandIn::setToken(const QString &token)
{
    m_token = token;
}

// Clears the data and puts the behaviour switches back to their defaults. The token, the TLS
// setup, the listening socket, open connections and the issue id counter stay. Held replies are
// dropped unsent, so their clients get no answer; delayed replies whose timers already run are
// still sent.
void GitlabStandIn::reset()
{
    m_projects.clear();
    m_uploads.clear();
    m_requests.clear();
    m_held.clear();
    m_interceptor = nullptr;
    m_hold = false;
    m_answerDelay = 0;
    m_defaultPageSize = 20;
    m_servedPageSize = 0;
    m_omitTotals = false;
    m_refuseCreates = 0;
    m_bodyLimit = 0;
}

// Compared with the announced Content-Length, so an oversized request is refused before its body
// has come in. 0 means no limit.
void GitlabStandIn::setBodyLimit(qint64 bytes)
{
    m_bodyLimit = bytes;
}

// While not 0, each attempt to create an issue is answered with this status and stores nothing.
void GitlabStandIn::setRefuseCreates(int status)
{
    m_refuseCreates = status;
}

void GitlabStandIn::setOmitTotals(bool omit)
{
    m_omitTotals = omit;
}

// Used when a request names no positive per_page. Must be above 0, since paged() divides by it.
void GitlabStandIn::setDefaultPageSize(int size)
{
    m_defaultPageSize = size;
}

// When above 0 this overrides even the per_page of the request, like a server that caps its pages;
// 0 turns it off.
void GitlabStandIn::setServedPageSize(int size)
{
    m_servedPageSize = size;
}

// Calling this again for the same id changes the name and address but keeps the issues and labels
// already there.
void GitlabStandIn::addProject(int id, const QString &name, const QString &webUrl)
{
    Project &project = m_projects[id];
    project.id = id;
    project.name = name;
    project.webUrl = webUrl;
}

// Fills in only the fields the caller left out, so a test can fix its own iid, state or labels.
// Add the project first: web_url is built from the project's address, and an unknown id creates an
// empty project. Returns the issue as stored.
QJsonObject GitlabStandIn::addIssue(int projectId, QJsonObject issue)
{
    Project &project = m_projects[projectId];
    // Closed issues stay in the list, so a number is not handed out again: after two issues the
    // next one gets 3, even if both are closed.
    const int iid = project.issues.size() + 1;
    if (!issue.contains(QStringLiteral("iid"))) {
        issue.insert(QStringLiteral("iid"), iid);
    }
    if (!issue.contains(QStringLiteral("id"))) {
        // The id counter is shared by all projects, unlike the iid, which counts within one.
        issue.insert(QStringLiteral("id"), m_nextIssueId++);
    }
    if (!issue.contains(QStringLiteral("state"))) {
        issue.insert(QStringLiteral("state"), QStringLiteral("opened"));
    }
    if (!issue.contains(QStringLiteral("labels"))) {
        issue.insert(QStringLiteral("labels"), QJsonArray());
    }
    if (!issue.contains(QStringLiteral("web_url"))) {
        issue.insert(QStringLiteral("web_url"),
                QStringLiteral("%1/-/issues/%2").arg(project.webUrl).arg(issue.value(QStringLiteral("iid")).toInt()));
    }
    if (!issue.contains(QStringLiteral("author"))) {
        issue.insert(QStringLiteral("author"), QJsonObject { { QStringLiteral("name"), QStringLiteral("Stand In") } });
    }
    // Unlike the fields above, these three replace whatever the caller gave.
    issue.insert(QStringLiteral("project_id"), projectId);
    issue.insert(QStringLiteral("created_at"), kDate);
    issue.insert(QStringLiteral("updated_at"), kDate);
    project.issues.append(issue);
    return issue;
}

QList<QJsonObject> GitlabStandIn::issues(int projectId) const
{
    return m_projects.value(projectId).issues;
}

void GitlabStandIn::addLabel(int projectId, const QString &name, const QString &color)
{
    Project &project = m_projects[projectId];
    project.labels.append(QJsonObject {
            { QStringLiteral("id"), project.labels.size() + 1 },
            { QStringLiteral("name"), name },
            { QStringLiteral("color"), color },
            { QStringLiteral("description"), QJsonValue() },
    });
}

QList<Upload> GitlabStandIn::uploads() const
{
    return m_uploads;
}

void GitlabStandIn::setInterceptor(Interceptor interceptor)
{
    m_interceptor = std::move(interceptor);
}

void GitlabStandIn::setAnswerDelay(int milliseconds)
{
    m_answerDelay = milliseconds;
}

// Switching this off does not send what is already held; that takes releaseHeld(). Holding goes
// before an answer delay.
void GitlabStandIn::setHoldReplies(bool hold)
{
    m_hold = hold;
}

void GitlabStandIn::releaseHeld()
{
    // The list is copied and emptied before sending, so a reply that gets held meanwhile goes into
    // a fresh list and is not lost. Replies leave in the order their requests came, and those
    // whose connection has gone are skipped.
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held &h : held) {
        if (h.socket) {
            send(h.socket, h.reply);
        }
    }
}

// Counts replies whose client has since disconnected too, until releaseHeld() or reset() empties
// the list.
int GitlabStandIn::heldCount() const
{
    return m_held.size();
}

QList<RecordedRequest> GitlabStandIn::requests() const
{
    return m_requests;
}

void GitlabStandIn::clearRequests()
{
    m_requests.clear();
}

int GitlabStandIn::openConnections() const
{
    int open = 0;
    // Every accepted socket is a direct child of the server. One that has disconnected stays a
    // child until its deferred deletion runs, hence the check of its state.
    const QList<QTcpSocket *> sockets = findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QTcpSocket *socket : sockets) {
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            ++open;
        }
    }
    return open;
}

void GitlabStandIn::incomingConnection(qintptr socketDescriptor)
{
    QTcpSocket *socket = nullptr;
    if (m_tls) {
        auto *ssl = new QSslSocket(this); // owned by the server
        ssl->setLocalCertificate(m_certificate);
        ssl->setPrivateKey(m_key);
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket = ssl;
    } else {
        socket = new QTcpSocket(this); // owned by the server
    }
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Sends small writes without waiting to fill a packet, which matters for the pieces of a
    // trickled body.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { readFrom(socket); });
    // Both maps are keyed by the socket's address. Without the removal, a later socket at the same
    // address would inherit old bytes or a drop count. The deletion is deferred because the socket
    // is still emitting this signal.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
        m_buffers.remove(socket);
        m_dropping.remove(socket);
        socket->deleteLater();
    });
    // The handshake needs the descriptor set above; after it, readyRead brings decrypted data.
    if (m_tls) {
        static_cast<QSslSocket *>(socket)->startServerEncryption();
    }
}

// A read may bring part of a request or several at once. The loop handles each complete request
// and returns when the header or the body is unfinished, leaving those bytes in the buffer for the
// next readyRead.
void GitlabStandIn::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // The rest of a refused body is read and thrown away, and the connection closes only when all
    // of it has come. With 1000 bytes announced and 300 here, left falls to 700. Closing with
    // unread data could reset the connection and lose the 413 answer on its way.
    if (m_dropping.contains(socket)) {
        qint64 &left = m_dropping[socket];
        const qint64 dropped = qMin<qint64>(left, buffer.size());
        buffer.remove(0, int(dropped));
        left -= dropped;
        if (left == 0) {
            m_dropping.remove(socket);
            socket->disconnectFromHost();
        }
        return;
    }
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const int question = target.indexOf('?');
        request.path = question < 0 ? target : target.left(question);
        request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        int contentLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({ name, value });
            // The body's size comes from this header alone; without it, the request counts as
            // having no body.
            if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
                contentLength = value.toInt();
            }
        }
        // Answered from the header alone: the request is recorded with an empty body, and routing,
        // interceptor, hold and delay are all passed over.
        if (m_bodyLimit > 0 && contentLength > m_bodyLimit) {
            buffer.remove(0, headerEnd + 4);
            m_requests.append(request);
            const QByteArray body = R"({"message":"413 Request Entity Too Large"})";
            socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->flush();
            Q_EMIT requestRecorded();
            m_dropping.insert(socket, contentLength);
            // Part of the body may be in the buffer already, and no further readyRead need come
            // for it, so the dropping branch is entered right away.
            readFrom(socket);
            return;
        }
        // The 4 is the blank line's CRLF CRLF: with headerEnd 100 and a length of 20, the buffer
        // must hold 124 bytes.
        if (buffer.size() < headerEnd + 4 + contentLength) {
            return;
        }
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, headerEnd + 4 + contentLength);

        // Routing happens on arrival, even when the reply is held or delayed: a created issue is
        // in issues() before its client hears of it.
        StandInReply reply = route(request);
        if (m_interceptor) {
            m_interceptor(request, reply);
        }
        m_requests.append(request);
        if (m_hold) {
            m_held.append({ QPointer<QTcpSocket>(socket), reply });
        } else if (m_answerDelay > 0) {
            const QPointer<QTcpSocket> answerTo(socket);
            // The socket may be deleted before the timer fires, so the guarded pointer is checked
            // then; the reply is captured by value.
            QTimer::singleShot(m_answerDelay, this, [this, answerTo, reply]() {
                if (answerTo) {
                    send(answerTo, reply);
                }
            });
        } else {
            send(socket, reply);
        }
        // Comes after the reply was sent, queued or held, so a listener finds both requests() and
        // heldCount() up to date.
        Q_EMIT requestRecorded();
    }
}

void GitlabStandIn::send(QTcpSocket *socket, const StandInReply &reply)
{
    if (reply.closeWithoutAnswer) {
        // Not while the request is still being read from the socket.
        QMetaObject::invokeMethod(socket, &QTcpSocket::disconnectFromHost, Qt::QueuedConnection);
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    for (const auto &h : reply.headers) {
        out += h.first + ": " + h.second + "\r\n";
    }
    // The length is taken from the body as it is now, after any change an interceptor made. For a
    // trickled reply it announces the full body up front, so the client keeps waiting for the
    // rest.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    if (reply.trickleInterval > 0) {
        // The head at once, then the body in pieces.
        socket->write(out);
        // At least one byte per step; with 0 the rest would never shrink and the timers would go
        // on for ever.
        trickle(socket, reply.body, reply.trickleInterval, qMax(1, reply.trickleBytes));
        return;
    }
    out += reply.body;
    socket->write(out);
}

// Writes one piece and sets a timer for the next: 10 bytes in pieces of 4 go out as 4, 4 and 2,
// and one last call finds nothing left. It also ends when the socket has been deleted.
void GitlabStandIn::trickle(const QPointer<QTcpSocket> &socket, const QByteArray &rest, int interval, int bytes)
{
    if (!socket || rest.isEmpty()) {
        return;
    }
    socket->write(rest.left(bytes));
    socket->flush();
    const QByteArray remaining = rest.mid(bytes);
    QTimer::singleShot(interval, this,
            [this, socket, remaining, interval, bytes]() { trickle(socket, remaining, interval, bytes); });
}

// The token is checked before the path, so a wrong one gives 401 even for an unknown address.
// While no token is set, every request is refused.
StandInReply GitlabStandIn::route(const RecordedRequest &request)
{
    if (request.header("PRIVATE-TOKEN") != m_token.toUtf8() || m_token.isEmpty()) {
        return message(401, QStringLiteral("401 Unauthorized"));
    }
    // /api/v4/projects/7/issues/3 gives six segments, with the project id at index 3, the
    // collection at 4 and the iid at 5. Doubled or trailing slashes do not count.
    const QStringList segments = request.decodedPath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() < 3 || segments.at(0) != QLatin1String("api") || segments.at(1) != QLatin1String("v4")
            || segments.at(2) != QLatin1String("projects")) {
        return message(404, QStringLiteral("404 Not Found"));
    }
    if (segments.size() == 3 && request.method == "GET") {
        const QString search = itemValue(request.queryItems(), QStringLiteral("search"));
        QList<QJsonObject> found;
        for (const Project &project : qAsConst(m_projects)) {
            // An empty or missing search is contained in every name, so it lists all projects.
            if (project.name.contains(search, Qt::CaseInsensitive)) {
                found.append(QJsonObject {
                        { QStringLiteral("id"), project.id },
                        { QStringLiteral("name"), project.name },
                        { QStringLiteral("path"), project.name },
                        { QStringLiteral("web_url"), project.webUrl },
                });
            }
        }
        return paged(request, found);
    }
    bool isNumber = false;
    const int projectId = segments.value(3).toInt(&isNumber);
    if (!isNumber || !m_projects.contains(projectId)) {
        return message(404, QStringLiteral("404 Project Not Found"));
    }
    // A reference, so that the handlers change the stored project. The check above keeps
    // operator[] from adding an empty one.
    Project &project = m_projects[projectId];
    const QString collection = segments.value(4);
    if (collection == QLatin1String("labels") && segments.size() == 5 && request.method == "GET") {
        return paged(request, project.labels);
    }
    if (collection == QLatin1String("uploads") && segments.size() == 5 && request.method == "POST") {
        return upload(project, request);
    }
    if (collection == QLatin1String("issues") && segments.size() == 5) {
        if (request.method == "POST") {
            if (m_refuseCreates != 0) {
                return message(m_refuseCreates, QStringLiteral("refused"));
            }
            return createIssue(project, request);
        }
        if (request.method == "GET") {
            const auto items = request.queryItems();
            const QString state = itemValue(items, QStringLiteral("state"));
            bool present = false;
            const QStringList wanted = splitLabels(items, &present);
            QList<QJsonObject> selected;
            for (const QJsonObject &issue : qAsConst(project.issues)) {
                // No state, or "all", lets every issue through; otherwise it must equal the stored
                // opened or closed.
                if (!state.isEmpty() && state != QLatin1String("all")
                        && issue.value(QStringLiteral("state")).toString() != state) {
                    continue;
                }
                const QVariantList labels = issue.value(QStringLiteral("labels")).toArray().toVariantList();
                bool all = true;
                // An issue needs all wanted labels: one with bug and ui passes for bug, but not
                // for bug and new. With none wanted, all stays true.
                for (const QString &label : wanted) {
                    all = all && labels.contains(label);
                }
                if (all) {
                    selected.append(issue);
                }
            }
            return paged(request, selected);
        }
    }
    if (collection == QLatin1String("issues") && segments.size() == 6 && request.method == "PUT") {
        // A segment that is not a number becomes 0, which the automatic numbering never hands out.
        return editIssue(project, segments.at(5).toInt(), request);
    }
    return message(404, QStringLiteral("404 Not Found"));
}

// Cuts one page out of the list and describes it in GitLab's paging headers. With 45 items and 20
// per page there are (45 + 19) / 20 = 3 pages, and page 3 holds indexes 40 to 44. An empty list
// still counts as one page, and a page past the end gives an empty array.
StandInReply GitlabStandIn::paged(const RecordedRequest &request, const QList<QJsonObject> &items)
{
    const auto query = request.queryItems();
    int perPage = itemValue(query, QStringLiteral("per_page")).toInt();
    if (perPage <= 0) {
        perPage = m_defaultPageSize;
    }
    if (m_servedPageSize > 0) {
        perPage = m_servedPageSize;
    }
    const int page = qMax(1, itemValue(query, QStringLiteral("page")).toInt());
    const int totalPages = qMax(1, (items.size() + perPage - 1) / perPage);
    QJsonArray array;
    for (int i = (page - 1) * perPage; i < qMin(items.size(), page * perPage); ++i) {
        array.append(items.at(i));
    }
    StandInReply reply = jsonReply(200, QJsonDocument(array));
    reply.setHeader("X-Page", QByteArray::number(page));
    reply.setHeader("X-Per-Page", QByteArray::number(perPage));
    if (!m_omitTotals) {
        reply.setHeader("X-Total", QByteArray::number(items.size()));
        reply.setHeader("X-Total-Pages", QByteArray::number(totalPages));
    }
    // Empty on the last page, which tells the client to stop. It is sent even when the totals are
    // left out.
    reply.setHeader("X-Next-Page", page < totalPages ? QByteArray::number(page + 1) : QByteArray());
    return reply;
}

StandInReply GitlabStandIn::createIssue(Project &project, const RecordedRequest &request)
{
    auto form = request.formItems();
    // A JSON body carries the same fields; "labels" is one comma-separated text there too.
    if (request.header("Content-Type").startsWith("application/json")) {
        form.clear();
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        for (auto it = body.begin(); it != body.end(); ++it) {
            // Values become text, so that the lookups below work alike for a form and for JSON.
            form.append({ it.key(), it.value().toVariant().toString() });
        }
    }
    const QString title = itemValue(form, QStringLiteral("title"));
    if (title.isEmpty()) {
        return jsonReply(
                400, QJsonDocument(QJsonObject { { QStringLiteral("error"), QStringLiteral("title is missing") } }));
    }
    bool present = false;
    QJsonObject issue {
        { QStringLiteral("title"), title },
        { QStringLiteral("description"), itemValue(form, QStringLiteral("description")) },
        { QStringLiteral("labels"), QJsonArray::fromStringList(splitLabels(form, &present)) },
        { QStringLiteral("assignee"), QJsonValue() },
    };
    // addIssue() supplies iid, state, web_url and the dates; the answer is the issue as stored,
    // with those in it.
    return jsonReply(201, QJsonDocument(addIssue(project.id, issue)));
}

StandInReply GitlabStandIn::editIssue(Project &project, int iid, const RecordedRequest &request)
{
    // Fields may come in the query or in the body. The query stands first, so its title,
    // description or state_event wins, while labels from both are joined.
    auto items = request.queryItems();
    items += request.formItems();
    for (QJsonObject &issue : project.issues) {
        if (issue.value(QStringLiteral("iid")).toInt() != iid) {
            continue;
        }
        bool present = false;
        const QString title = itemValue(items, QStringLiteral("title"), &present);
        // Only fields that were sent are changed; one sent empty clears the stored value.
        if (present) {
            issue.insert(QStringLiteral("title"), title);
        }
        const QString description = itemValue(items, QStringLiteral("description"), &present);
        if (present) {
            issue.insert(QStringLiteral("description"), description);
        }
        const QStringList labels = splitLabels(items, &present);
        if (present) {
            // The sent labels replace the old ones, they are not added to them.
            issue.insert(QStringLiteral("labels"), QJsonArray::fromStringList(labels));
        }
        const QString stateEvent = itemValue(items, QStringLiteral("state_event"));
        if (stateEvent == QLatin1String("close")) {
            issue.insert(QStringLiteral("state"), QStringLiteral("closed"));
        } else if (stateEvent == QLatin1String("reopen")) {
            issue.insert(QStringLiteral("state"), QStringLiteral("opened"));
        }
        return jsonReply(200, QJsonDocument(issue));
    }
    return message(404, QStringLiteral("404 Not found"));
}

// Takes the part named file out of a multipart body, stores it and answers with the link data.
// Only the first such part is used; without a boundary or such a part the answer is 400.
StandInReply GitlabStandIn::upload(Project &project, const RecordedRequest &request)
{
    const QByteArray contentType = request.header("Content-Type");
    const QRegularExpressionMatch boundaryMatch =
            QRegularExpression(QStringLiteral("boundary=\"?([^\";]+)\"?")).match(QString::fromLatin1(contentType));
    if (!boundaryMatch.hasMatch()) {
        return message(400, QStringLiteral("400 Bad request - file is missing"));
    }
    const QByteArray delimiter = "--" + boundaryMatch.captured(1).toLatin1();
    // Collects what lies between one delimiter and the next. The closing delimiter starts with the
    // same bytes, so it ends the last part; anything before the first delimiter, or after the
    // last, is left out.
    const QList<QByteArray> parts = [&]() {
        QList<QByteArray> list;
        int from = request.body.indexOf(delimiter);
        while (from >= 0) {
            from += delimiter.size();
            const int next = request.body.indexOf(delimiter, from);
            if (next < 0) {
                break;
            }
            list.append(request.body.mid(from, next - from));
            from = next;
        }
        return list;
    }();
    for (const QByteArray &part : parts) {
        const int headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            continue;
        }
        const QString headers = QString::fromUtf8(part.left(headerEnd));
        const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("name=\"file\"")).match(headers);
        if (!name.hasMatch()) {
            continue;
        }
        Upload upload;
        upload.projectId = project.id;
        upload.fileName = QRegularExpression(QStringLiteral("filename=\"([^\"]*)\"")).match(headers).captured(1);
        upload.contentType = QRegularExpression(
                QStringLiteral("Content-Type:\\s*([^\\r\\n]+)"), QRegularExpression::CaseInsensitiveOption)
                                     .match(headers)
                                     .captured(1)
                                     .toLatin1();
        // The part ends with the CRLF that comes before the next delimiter.
        upload.partHeaders = part.left(headerEnd).trimmed();
        // 4 bytes for the blank line and 2 for that CRLF: a part of 100 bytes with headerEnd 60
        // has 34 bytes of content, from offset 64.
        upload.content = part.mid(headerEnd + 4, part.size() - headerEnd - 4 - 2);
        m_uploads.append(upload);
        // Numbered after the append, so the first upload is 1; reset() starts the count again.
        const QString url = QStringLiteral("/uploads/%1/%2").arg(m_uploads.size()).arg(upload.fileName);
        const bool image = upload.contentType.startsWith("image/");
        // The markdown shows an image inline and links other files: ![a.png](/uploads/1/a.png)
        // against [log.txt](/uploads/2/log.txt).
        return jsonReply(201,
                QJsonDocument(QJsonObject {
                        { QStringLiteral("alt"), upload.fileName },
                        { QStringLiteral("url"), url },
                        { QStringLiteral("full_path"), QStringLiteral("/-/project/%1%2").arg(project.id).arg(url) },
                        { QStringLiteral("markdown"),
                                QStringLiteral("%1[%2](%3)")
                                        .arg(image ? QStringLiteral("!") : QString(), upload.fileName, url) },
                }));
    }
    return message(400, QStringLiteral("400 Bad request - file is missing"));
}

} // namespace testsupport

namespace testsupport {

// Replaces the default for the whole process, so the system's own authorities no longer count for
// connections set up afterwards. When the file yields no certificate, the default stays as it was
// and the result is false.
bool trustOnlyCertificateAuthority(const QString &caFile)
{
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (authorities.isEmpty()) {
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

} // namespace testsupport
