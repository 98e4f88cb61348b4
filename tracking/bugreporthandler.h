#pragma once

#include "tracking/bugreport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <memory>

class QNetworkReply;

namespace reports {

class BugReportHandlerPrivate;

/*!
 * Files one bug report on a GitLab server: the screenshots are encoded as PNG on the global
 * thread pool, then the log and each screenshot are uploaded one after the other, then the
 * issue is created with the label "BugReport" and the uploads' links. It ends with reportSent,
 * filedWithoutLink, mayHaveBeenFiled, logTooLarge or error; the first failure ends it.
 *
 * The access token is sent only in the "PRIVATE-TOKEN" header and never logged.
 */
class BugReportHandler : public QObject
{
    Q_OBJECT

public:
    BugReportHandler(
            const QString &host, const QString &projectId, const QByteArray &accessToken, QObject *parent = nullptr);
    // A request in flight is aborted (it ends in error).
    ~BugReportHandler() override;

    // The one rule for a project id: decimal digits only, nothing else (it goes into the path).
    static bool isProjectId(const QString &text);

    // Files \a report; a handler files one report only, later calls are ignored.
    void sendReport(QSharedPointer<BugReport> report);
    void clear();
    // The issue's own request has gone out: the report can no longer be taken back.
    bool issueRequested() const;

Q_SIGNALS:
    void error(const QString &errorText);
    // With the address of the new issue.
    void reportSent(const QString &text);
    // The issue was sent but no whole answer came, or one that a gateway may have given after
    // the server made it (\a errorText says why): it may exist on the server. Nothing is sent
    // again.
    void mayHaveBeenFiled(const QString &errorText);
    // The server refused the log, the first upload, as too large (HTTP 413); nothing was filed.
    void logTooLarge(const QString &errorText);
    // The server answered that it filed the report (a 2xx status), but its answer holds no
    // link to the issue (\a why says what it holds).
    void filedWithoutLink(const QString &why);

private Q_SLOTS:
    void attachmentUploaded();
    void issueCreated();

private:
    void attachmentsEncoded();
    void uploadAttachment(const QByteArray &data, const QString &mimeType, const QString &suffix);
    void createIssue();
    void fail(const QString &text);
    // The JSON object answered by the reply in flight; false (after reporting the failure)
    // when it failed, and for any other sender.
    bool readReply(QObject *sender, QJsonObject *object);
    // \a failure, with what the server said in the body of a whole answer.
    static QString refusalText(QNetworkReply *reply, const QString &failure);

    std::unique_ptr<BugReportHandlerPrivate> const d;
};

} // namespace reports
