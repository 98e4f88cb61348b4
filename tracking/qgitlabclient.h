#pragma once

#include "tracking/issue.h"
#include "tracking/issuerequestoptions.h"
#include "tracking/label.h"
#include "tracking/labelsrequestoptions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkReply;

namespace gitlab {

// The content type of every request.
extern const char kContentType[];

class QGitlabClientPrivate;

/*!
 * Talks to the REST API (version 4) of one GitLab server, one request at a time: every request
 * operation returns at once and its outcome follows as signals. A listing counts as one request
 * over all of its pages.
 *
 * Request operations return the busy flag as it was when called: false when the request was
 * sent, true when it was refused because another one is still under way (then nothing is sent
 * and nothing is signalled).
 *
 * The access token stays in memory and travels only in the "PRIVATE-TOKEN" header.
 */
class QGitlabClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyStateChanged)

public:
    enum ReqType
    {
        GET = 0,
        POST = 1,
        PUT = 2,
    };
    Q_ENUM(ReqType)

    explicit QGitlabClient(QObject *parent = nullptr);
    ~QGitlabClient() override;

    bool requestProjectId(const QUrl &projectUrl);
    bool requestIssues(const IssueRequestOptions &options);
    bool requestListofLabels(const LabelsRequestOptions &options);
    bool createIssue(const int &projectID, const QString &title, const QString &description, const QStringList &labels);
    bool editIssue(const int &projectID, const Issue &issue);
    bool closeIssue(const int &projectID, const int &issueIID);

    // The API root is \a url with its path replaced by "/api/v4". A request under way keeps
    // what it was sent with.
    void setCredentials(const QString &url, const QString &token);
    bool isBusy() const;
    // Read while connectionError is handled: the server answered the failed request whole and
    // refused it (a status outside 2xx), so it did nothing. False when the answer never came
    // whole, or came with 2xx but could not be read: then the server may have acted on it.
    bool lastErrorRefused() const;
    // Read while connectionError is handled: the status of the whole answer that failed, 0 when
    // none came whole.
    int lastErrorStatus() const;
    // Stops a project lookup or a listing under way at once: its reply is aborted and nothing
    // more is signalled for it. Creates, edits and closes run on. True when one was stopped.
    bool cancelListing();

    // \a errorString of connectionError without the name of the operation it ends with, for
    // what a user is shown.
    static QString withoutOperationName(const QString &errorString);

Q_SIGNALS:
    void listOfIssues(const QList<gitlab::Issue> &issues);
    void busyStateChanged(bool busy);
    void issueFetchingDone();
    void labelsFetchingDone();
    void listOfLabels(const QList<gitlab::Label> &labels);
    void requestedProjectID(int projectID);
    // The lookup was answered, and no project of the server has this web address.
    void projectNotFound(const QUrl &projectUrl);
    void connectionError(const QString &errorString);
    void issueCreated(const gitlab::Issue &issue);
    void issueClosed();
    // Entries of a listing page that are no issue (no number) or no label (no name) were
    // left out of it.
    void entriesSkipped(int count);
    // The listing ends before the last page the server has (at the page cap, or at a full page
    // the server answered for another page than was asked), or its entries do not add up to the
    // count the server gives ("X-Total"). Comes before the listing's done signal.
    void listingStoppedEarly();

private:
    void setBusy(bool busy);
    QNetworkReply *sendRequest(ReqType type, const QUrl &url);
    QNetworkReply *sendRequest(ReqType type, const QUrl &url, const QString &token);
    void notifyError(QNetworkReply *reply, const QString &text);
    bool requestNextPage(QNetworkReply *reply, const RequestOptions &options, int entries);
    int numberHeaderAttribute(QNetworkReply *reply, const QString &name) const;
    int pageNumberFromHeader(QNetworkReply *reply) const;
    int totalPagesFromHeader(QNetworkReply *reply) const;
    // Whether the reply names a page other than the one asked for; its entries are not listed.
    bool answeredForAnotherPage(QNetworkReply *reply, int requestedPage) const;

    // The page a listing goes on with, or -1 when it ends here: after the last page the server
    // counts, or, where it counts none, after a short page while no count of entries says more
    // exist. \a entries is the number of entries on the page, -1 when it could not be read.
    // \a stoppedEarly tells whether the server has pages after it that are not asked for.
    int nextPage(QNetworkReply *reply, int requestedPage, int entries, bool *stoppedEarly);
    int pageSize(QNetworkReply *reply) const;
    void startListingPage();
    void watchListingReply(QNetworkReply *reply);
    void requestProjectPage(const QUrl &projectUrl, const QString &name, int page);
    void handleProjectId(QNetworkReply *reply, const QUrl &projectUrl, const QString &name, int page);
    void handleIssues(QNetworkReply *reply, const IssueRequestOptions &options);
    void handleLabels(QNetworkReply *reply, const LabelsRequestOptions &options);
    void handleCreate(QNetworkReply *reply);
    void handleEdit(QNetworkReply *reply);
    void handleClose(QNetworkReply *reply);

    std::unique_ptr<QGitlabClientPrivate> const d;
};

} // namespace gitlab
