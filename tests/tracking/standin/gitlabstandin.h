#pragma once

// A GitLab server of our own for the tracker tests: the REST API routes the clients use
// (project search, issues, labels, uploads), on 127.0.0.1, over plain HTTP or TLS.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <functional>

class QTcpSocket;

namespace testsupport {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct RecordedRequest {
    QByteArray method;
    QByteArray path; // percent-encoded, as sent
    QByteArray query; // percent-encoded, without "?"
    HeaderList headers; // in wire order
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    QString decodedPath() const;
    // Items of the query or of a form body, decoded as a form decoder would ("+" is a space).
    QList<QPair<QString, QString>> queryItems() const;
    QList<QPair<QString, QString>> formItems() const;
    static QList<QPair<QString, QString>> decodeForm(const QByteArray &encoded);
    // Everything that went over the wire, for checks that a text never left the client.
    QByteArray raw() const;
};

struct StandInReply {
    int status = 200;
    QByteArray body;
    HeaderList headers;
    // The request is acted on (an issue created, …), then the connection closes without an answer.
    bool closeWithoutAnswer = false;
    // The answer's body goes out in pieces of this many bytes, one every trickleInterval ms (0: at
    // once); its head goes at once.
    int trickleInterval = 0;
    int trickleBytes = 1;

    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
};

struct Upload {
    int projectId = -1;
    QString fileName;
    QByteArray contentType;
    QByteArray partHeaders; // the part's header lines as sent
    QByteArray content;
};

class GitlabStandIn : public QTcpServer
{
    Q_OBJECT

public:
    explicit GitlabStandIn(QObject *parent = nullptr);
    ~GitlabStandIn() override;

    // Serve TLS with the certificate and key in these PEM files; call before start().
    bool useTls(const QString &certificateFile, const QString &keyFile);
    // Listens on \a address (a loopback address); port 0 takes a free one.
    bool start(quint16 port = 0, const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
    // "http(s)://<listening address>:<port>"
    QUrl rootUrl() const;

    void setToken(const QString &token);
    // Forgets projects, uploads, recorded and held requests and the interceptor; keeps the
    // token and the listening socket.
    void reset();
    // Page size of listings that ask for none (GitLab's default is 20).
    void setDefaultPageSize(int size);
    // Listings serve pages of \a size whatever size is asked, as a server with a fixed page size
    // does (0: the size asked).
    void setServedPageSize(int size);
    // Creates of issues are answered with \a status and make nothing (0: they are made).
    void setRefuseCreates(int status);
    // Listings leave out X-Total and X-Total-Pages, as GitLab does above 10,000 matches.
    void setOmitTotals(bool omit);

    void addProject(int id, const QString &name, const QString &webUrl);
    // Stores an issue, filling id, iid, state, labels, web_url and dates that it lacks.
    QJsonObject addIssue(int projectId, QJsonObject issue);
    QList<QJsonObject> issues(int projectId) const;
    void addLabel(int projectId, const QString &name, const QString &color = QStringLiteral("#428bca"));
    QList<Upload> uploads() const;

    // Lets a test change any reply before it goes out.
    using Interceptor = std::function<void(const RecordedRequest &, StandInReply &)>;
    void setInterceptor(Interceptor interceptor);

    // Every answer goes out this many ms after its request was read (0: at once), as from a
    // server of ordinary speed.
    void setAnswerDelay(int milliseconds);

    // As a reverse proxy with a body limit: a request announcing more than \a bytes is answered
    // 413 with "Connection: close" as soon as its head is read (recorded without its body); the
    // rest of the body is read and dropped, then the connection closes. 0: no limit.
    void setBodyLimit(qint64 bytes);

    // While on, requests are recorded but not answered until releaseHeld().
    void setHoldReplies(bool hold);
    void releaseHeld();
    int heldCount() const;

    QList<RecordedRequest> requests() const;
    void clearRequests();

    // Client connections not closed yet, as this server has seen them.
    int openConnections() const;

Q_SIGNALS:
    void requestRecorded();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Project {
        int id = -1;
        QString name;
        QString webUrl;
        QList<QJsonObject> issues;
        QList<QJsonObject> labels;
    };
    struct Held {
        QPointer<QTcpSocket> socket;
        StandInReply reply;
    };

    void readFrom(QTcpSocket *socket);
    StandInReply route(const RecordedRequest &request);
    StandInReply paged(const RecordedRequest &request, const QList<QJsonObject> &items);
    StandInReply createIssue(Project &project, const RecordedRequest &request);
    StandInReply editIssue(Project &project, int iid, const RecordedRequest &request);
    StandInReply upload(Project &project, const RecordedRequest &request);
    void send(QTcpSocket *socket, const StandInReply &reply);
    void trickle(const QPointer<QTcpSocket> &socket, const QByteArray &rest, int interval, int bytes);

    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_token;
    int m_defaultPageSize = 20;
    int m_servedPageSize = 0;
    bool m_omitTotals = false;
    int m_refuseCreates = 0;
    QMap<int, Project> m_projects;
    QList<Upload> m_uploads;
    Interceptor m_interceptor;
    bool m_hold = false;
    int m_answerDelay = 0;
    QList<Held> m_held;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    qint64 m_bodyLimit = 0;
    // Bytes of a refused body still to drop, per connection.
    QHash<QTcpSocket *, qint64> m_dropping;
    int m_nextIssueId = 1000;
};

} // namespace testsupport

namespace testsupport {

// Makes the test CA in this PEM file the only one that TLS connections of this process trust.
bool trustOnlyCertificateAuthority(const QString &caFile);

} // namespace testsupport
