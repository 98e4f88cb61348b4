/*
 * Files a report as a chain of requests, each finished reply starting the next step. sendReport
 * has the pictures encoded on the thread pool, and attachmentsEncoded then uploads the log.
 * attachmentUploaded collects the link from each answer and takes the next picture from the queue;
 * once that is empty, createIssue posts the text with the links. currentReply marks the one reply
 * that counts, and a finished signal from another is ignored. Clearing the report before the issue
 * is posted stops the chain at its next step.
 */
#include "tracking/bugreporthandler.h"

#include "tracking/replyfailure.h"
#include "tracking/replyoutcome.h"
#include "tracking/requesttimeout.h"
#include "tracking/sendoncenetworkaccessmanager.h"

#include <QBuffer>
#include <QDebug>
#include <QFutureWatcher>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQueue>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

namespace reports {

namespace {

using Attachment = std::pair<QByteArray, QMimeType>;

// Runs on the thread pool: touches nothing but its own copy of the pictures.
QList<Attachment> encodeImages(const QList<QImage> &images)
{
    // Null and unwritable pictures are dropped without a placeholder, so the result may be shorter
    // than the input but keeps its order: of three pictures with a null second one, the first and
    // third remain.
    const QMimeType mimeType = QMimeDatabase().mimeTypeForName(QStringLiteral("image/png"));
    const QByteArray format = mimeType.preferredSuffix().toLatin1();
    QList<Attachment> result;
    for (const QImage &image : images) {
        if (image.isNull()) {
            continue;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) {
            qWarning() << buffer.errorString();
            continue;
        }
        if (!image.save(&buffer, format.constData())) {
            qWarning() << "Error during pixmap saving:" << image << mimeType;
            continue;
        }
        result.append({ bytes, mimeType });
    }
    return result;
}

// Replaces whatever path the host text carries, so the API path starts at the server's root.
// DecodedMode takes the path literally: a percent sign in it is not read as an escape.
QUrl apiUrl(const QString &host, const QString &path)
{
    QUrl url(host, QUrl::TolerantMode);
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

} // namespace

class BugReportHandlerPrivate
{
public:
    QNetworkAccessManager *manager = nullptr; // child of the handler; sends every POST once
    QString host;
    QString projectId;
    QByteArray accessToken;
    QPointer<QNetworkReply> currentReply;
    QSharedPointer<BugReport> report;
    QStringList links;
    QQueue<Attachment> attachments;
    QFutureWatcher<QList<Attachment>> *watcher = nullptr; // child of the handler
    // Stays set once true; clear() leaves it alone.
    bool issueRequested = false;
};

BugReportHandler::BugReportHandler(
        const QString &host, const QString &projectId, const QByteArray &accessToken, QObject *parent)
    : QObject(parent)
    , d(new BugReportHandlerPrivate)
{
    d->manager = new tracecommon::SendOnceNetworkAccessManager(this);
    d->host = host;
    d->projectId = projectId;
    d->accessToken = accessToken;
}

BugReportHandler::~BugReportHandler()
{
    // abort() makes the reply emit finished at once, so its slot runs, and may emit a signal, from
    // within this destructor while d is still there.
    if (d->currentReply) {
        d->currentReply->abort();
    }
    clear();
}

// Forgets the report and its links but aborts no request: an encoding or a successful upload still
// under way finds no report when it ends and goes no further.
void BugReportHandler::clear()
{
    d->report.reset();
    d->attachments.clear();
    d->links.clear();
}

bool BugReportHandler::issueRequested() const
{
    return d->issueRequested;
}

bool BugReportHandler::isProjectId(const QString &text)
{
    // \z instead of $ matters: $ would also match before a closing line break and let "12\n" into
    // the path. The plus sign refuses an empty text.
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
    return digits.match(text).hasMatch();
}

void BugReportHandler::sendReport(QSharedPointer<BugReport> report)
{
    // The watcher pointer keeps its value after the encoding, so a second report is refused even
    // when clear() has dropped the first.
    if (!report || d->report || d->watcher) {
        return;
    }
    clear();
    d->report = report;
    if (!isProjectId(d->projectId)) {
        fail(tr("The project ID must be a number"));
        return;
    }
    // QPixmap belongs to the GUI thread; the pool works on images.
    QList<QImage> images;
    for (const QPixmap &pixmap : qAsConst(report->images)) {
        images.append(pixmap.toImage());
    }
    d->watcher = new QFutureWatcher<QList<Attachment>>(this);
    connect(d->watcher, &QFutureWatcherBase::finished, this, &BugReportHandler::attachmentsEncoded);
    d->watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), encodeImages, images));
}

void BugReportHandler::attachmentsEncoded()
{
    const QList<Attachment> encoded = d->watcher->result();
    d->watcher->deleteLater();
    // Cleared meanwhile: there is no report left to file.
    if (!d->report) {
        return;
    }
    d->attachments.clear();
    for (const Attachment &attachment : encoded) {
        d->attachments.enqueue(attachment);
    }
    // The type is told from the log's bytes: plain text gives text/plain and the suffix txt. The
    // log is uploaded even when it is empty, so its link comes first in the issue.
    const QMimeType logType = QMimeDatabase().mimeTypeForData(d->report->log);
    uploadAttachment(d->report->log, logType.name(), logType.preferredSuffix());
}

void BugReportHandler::uploadAttachment(const QByteArray &data, const QString &mimeType, const QString &suffix)
{
    QNetworkRequest request(apiUrl(d->host, QStringLiteral("/api/v4/projects/%1/uploads").arg(d->projectId)));
    tracecommon::applyRequestTimeout(&request);
    request.setRawHeader("PRIVATE-TOKEN", d->accessToken);

    // No content type is set on the request itself: Qt derives it from the multipart body,
    // together with the boundary between the parts.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, mimeType);
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"file\"; filename=\"attachment.%1\"").arg(suffix));
    part.setBody(data);
    multiPart->append(part);

    QNetworkReply *reply = d->manager->post(request, multiPart);
    multiPart->setParent(reply); // the body lives as long as the reply
    d->currentReply = reply;
    connect(reply, &QNetworkReply::finished, this, &BugReportHandler::attachmentUploaded);
}

bool BugReportHandler::readReply(QObject *sender, QJsonObject *object)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender);
    if (!reply || reply != d->currentReply) {
        return false;
    }
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const QString failure = tracecommon::replyFailure(reply);
    if (!failure.isEmpty()) {
        fail(refusalText(reply, failure));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        fail(tracecommon::notJsonText());
        return false;
    }
    *object = document.object();
    return true;
}

QString BugReportHandler::refusalText(QNetworkReply *reply, const QString &failure)
{
    // An empty JSON object, {}, as the whole answer adds a note to the failure; any other body
    // leaves the failure text unchanged.
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (tracecommon::answeredWhole(reply) && document.isObject() && document.object().isEmpty()) {
        return failure + QStringLiteral(": ") + tr("Empty reply data");
    }
    return failure;
}

void BugReportHandler::attachmentUploaded()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    // The log goes first: nothing is linked yet while it uploads.
    if (reply && reply == d->currentReply && d->links.isEmpty() && tracecommon::answeredWhole(reply)
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 413) {
        reply->deleteLater();
        const QString text = tracecommon::replyFailure(reply);
        qWarning() << text;
        Q_EMIT logTooLarge(text);
        return;
    }
    QJsonObject answer;
    if (!readReply(sender(), &answer) || !d->report) {
        return;
    }
    d->links.append(answer.value(QStringLiteral("markdown")).toString());
    // With a log and two screenshots the queue shrinks from 2 to 0 over the first two answers, and
    // the third answer leads to the issue with three links.
    if (!d->attachments.isEmpty()) {
        const Attachment next = d->attachments.dequeue();
        uploadAttachment(next.first, next.second.name(), next.second.preferredSuffix());
    } else {
        createIssue();
    }
}

void BugReportHandler::createIssue()
{
    QJsonObject issue;
    // Blank lines keep the links in Markdown paragraphs of their own: "Crash" with the links A and
    // B becomes "Crash\n\nA\n\nB".
    const QString description = d->report->description + QStringLiteral("\n\n") + d->links.join(QStringLiteral("\n\n"));
    issue.insert(QStringLiteral("description"), description);
    issue.insert(QStringLiteral("id"), d->projectId);
    issue.insert(QStringLiteral("labels"), QStringLiteral("BugReport"));
    issue.insert(QStringLiteral("title"), d->report->title);
    const QByteArray body = QJsonDocument(issue).toJson(QJsonDocument::Indented);

    QNetworkRequest request(apiUrl(d->host, QStringLiteral("/api/v4/projects/%1/issues").arg(d->projectId)));
    tracecommon::applyRequestTimeout(&request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setRawHeader("PRIVATE-TOKEN", d->accessToken);
    QNetworkReply *reply = d->manager->post(request, body);
    // Set right after posting, before control returns to the event loop, so a cancel handled there
    // already sees that the issue has gone out.
    d->issueRequested = true;
    // The uploads may take long on a slow link; the issue is a few kilobytes.
    tracecommon::applyRequestDeadline(reply);
    d->currentReply = reply;
    connect(reply, &QNetworkReply::finished, this, &BugReportHandler::issueCreated);
}

void BugReportHandler::issueCreated()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != d->currentReply) {
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool taken = status >= 200 && status < 300;
    // Sent, and no whole answer came: the server may have filed it all the same. Nothing is
    // sent again.
    if (!tracecommon::answeredWhole(reply) && (status == 0 || taken)) {
        reply->deleteLater();
        const QString text = tracecommon::replyErrorText(reply);
        qWarning() << text;
        Q_EMIT mayHaveBeenFiled(text);
        return;
    }
    // Only the tracker refuses for certain; a gateway's 502 or 504 may come after it made the
    // issue.
    if (!taken && !tracecommon::isCertainRefusal(status, tracecommon::saysWhenToRetry(reply))) {
        reply->deleteLater();
        const QString text = tracecommon::replyFailure(reply);
        qWarning() << text;
        Q_EMIT mayHaveBeenFiled(text);
        return;
    }
    // A certain refusal goes through readReply for its failure report; the parsed object is of no
    // use here.
    if (!taken) {
        QJsonObject ignored;
        readReply(reply, &ignored);
        return;
    }
    // Any 2xx answer means the server filed it, whether or not its body can be read.
    reply->deleteLater();
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    const QString link = document.object().value(QStringLiteral("web_url")).toString();
    if (parseError.error == QJsonParseError::NoError && document.isObject() && !link.isEmpty()) {
        Q_EMIT reportSent(link);
        return;
    }
    // Two causes share this end: a body that is no JSON object, and an object whose web_url is
    // absent, empty or not a string.
    const QString why = parseError.error != QJsonParseError::NoError || !document.isObject()
            ? tracecommon::notJsonText()
            : tr("The answer holds no link to the issue");
    qWarning() << why;
    Q_EMIT filedWithoutLink(why);
}

void BugReportHandler::fail(const QString &text)
{
    qWarning() << text;
    Q_EMIT error(text);
}

} // namespace reports
