#include "tracking/replyfailure.h"

#include "tracking/requesttimeout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QVariant>

namespace tracecommon {

namespace {

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString redirectTarget(const QNetworkReply *reply)
{
    const QByteArray location = reply->rawHeader("Location");
    if (!location.isEmpty()) {
        return reply->url().resolved(QUrl::fromEncoded(location)).toString();
    }
    return reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().toString();
}

QByteArray retryAfter(const QNetworkReply *reply)
{
    return reply->rawHeader("Retry-After").trimmed();
}

// Seconds to wait, none below 0 (a negative count means now); -1 when \a value is no count.
qint64 retrySeconds(const QByteArray &value)
{
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    return ok ? qMax<qint64>(0, seconds) : -1;
}

QDateTime retryDate(const QByteArray &value)
{
    QDateTime when =
            QLocale::c().toDateTime(QString::fromLatin1(value).left(25), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    when.setTimeSpec(Qt::UTC);
    return when;
}

// "Retry-After" holds seconds or an HTTP date; anything else says nothing.
QString retryText(const QNetworkReply *reply)
{
    const QByteArray value = retryAfter(reply);
    const QString now = QCoreApplication::translate("tracecommon", "try again now");
    const qint64 seconds = retrySeconds(value);
    if (seconds >= 0) {
        if (seconds == 0) {
            return now;
        }
        return seconds == 1 ? QCoreApplication::translate("tracecommon", "try again in 1 second")
                            : QCoreApplication::translate("tracecommon", "try again in %1 seconds").arg(seconds);
    }
    const QDateTime when = retryDate(value);
    if (!when.isValid()) {
        return QString();
    }
    if (when <= QDateTime::currentDateTimeUtc()) {
        return now;
    }
    return QCoreApplication::translate("tracecommon", "try again after %1")
            .arg(when.toLocalTime().toString(Qt::ISODate));
}

// GitLab says why in "message" (a text, or an object of field errors) or "error".
QString serverMessage(QNetworkReply *reply)
{
    const QJsonObject answer = QJsonDocument::fromJson(reply->peek(reply->bytesAvailable())).object();
    for (const char *key : { "message", "error" }) {
        const QJsonValue said = answer.value(QLatin1String(key));
        QString text = said.toString();
        if (said.isObject() || said.isArray()) {
            text = QString::fromUtf8(said.isObject() ? QJsonDocument(said.toObject()).toJson(QJsonDocument::Compact)
                                                     : QJsonDocument(said.toArray()).toJson(QJsonDocument::Compact));
        }
        text = text.simplified();
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QString();
}

} // namespace

bool answeredWhole(const QNetworkReply *reply)
{
    const int status = statusOf(reply);
    if (status == 0 || deadlinePassed(reply)) {
        return false;
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) {
        return true;
    }
    // A redirect of a body that is sent once ends in this error, the redirect told in full.
    if (error == QNetworkReply::ContentReSendError) {
        return status >= 300 && status < 400;
    }
    // Content, protocol and server errors are the status read from a whole answer; those of
    // the transport and of a proxy (closed, timed out, cancelled) leave it cut off.
    return error >= QNetworkReply::ContentAccessDenied;
}

bool saysWhenToRetry(const QNetworkReply *reply)
{
    const QByteArray value = retryAfter(reply);
    return retrySeconds(value) >= 0 || retryDate(value).isValid();
}

QString replyFailure(QNetworkReply *reply)
{
    if (!answeredWhole(reply)) {
        return replyErrorText(reply);
    }
    const int status = statusOf(reply);
    if (status >= 200 && status < 300) {
        return QString();
    }
    if (status >= 300 && status < 400) {
        const QString target = redirectTarget(reply);
        if (!target.isEmpty()) {
            return QCoreApplication::translate("tracecommon", "Redirected to %1").arg(target);
        }
    }
    const QString said = serverMessage(reply);
    QString text = QCoreApplication::translate("tracecommon", "HTTP %1 %2")
                           .arg(status)
                           .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                           .trimmed();
    if (status == 429 || status == 503) {
        const QString retry = retryText(reply);
        if (!retry.isEmpty()) {
            text += QStringLiteral(", ") + retry;
        }
    }
    return said.isEmpty() ? text : text + QStringLiteral(": ") + said;
}

QString notJsonText()
{
    return QCoreApplication::translate("tracecommon", "The answer is not JSON");
}

} // namespace tracecommon
