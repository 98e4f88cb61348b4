#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace gitlab {
class Issue;
class Label;
} // namespace gitlab

namespace tracecommon {

class IssuesManagerPrivate;

/*!
 * The common part of the managers that keep work items as issues of one GitLab project: the
 * project's web URL and access token, the project's id on the server, the client's busy state
 * and errors, and the project's labels collected as tags.
 *
 * The token is kept in memory only and is handed to the client, nowhere else.
 */
class IssuesManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int projectID READ projectID WRITE setProjectID NOTIFY projectIDChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QStringList tagsBuffer READ tagsBuffer)
    Q_PROPERTY(QUrl projectUrl READ projectUrl NOTIFY projectUrlChanged)
    Q_PROPERTY(QString token READ token NOTIFY tokenChanged)

public:
    // A fixed type: a value outside the list is reported as an unknown repository type.
    enum REPO_TYPE : int
    {
        GITLAB = 0,
    };
    Q_ENUM(REPO_TYPE)

    explicit IssuesManager(QObject *parent = nullptr);
    ~IssuesManager() override;

    /*!
     * Stores the project's web URL and the token and looks the project up on the server at
     * "https://<host of url>". True when nothing changed or the look-up was sent; false when
     * the URL or token is empty or the client is busy (then the look-up is sent as soon as
     * the client is free). A look-up or listing for the credentials before is stopped at once.
     * The project held written otherwise (see namesProject) keeps its id, listing and look-up;
     * only the URL's text follows.
     */
    bool setCredentials(const QString &url, const QString &token);
    // \a url and \a token reach the project held: they are the ones held, or \a url is the
    // project found (or being looked up) written otherwise, in letter case, a trailing slash, the
    // scheme, a page of the project, an empty query or a fragment (gitlab::projectKey).
    bool namesProject(const QUrl &url, const QString &token) const;
    // True when the look-up request was sent.
    bool requestProjectID(const QUrl &url);

    int projectID() const;
    virtual bool hasValidProjectID() const;
    bool isBusy() const;
    // Read while connectionError is handled: the server refused the request in a whole answer,
    // so nothing was done (see QGitlabClient::lastErrorRefused).
    bool lastErrorRefused() const;
    // Read while connectionError is handled: the status of the whole answer that failed, 0 when
    // none came whole.
    int lastErrorStatus() const;
    // The project of the present credentials is being looked up, or will be once the client is
    // free.
    bool isLookingUp() const;
    QString projectUrl() const;
    const QString &token() const;
    QStringList tagsBuffer();

public Q_SLOTS:
    // Asks for the project's labels; true when sent. The buffer is emptied when it is sent.
    bool requestTags();
    void setProjectID(int newProjectID);

Q_SIGNALS:
    void busyChanged();
    void projectIDChanged();
    void listOfTags(const QStringList &tags);
    void connectionError(const QString &errorString);
    void projectUrlChanged(const QUrl &url);
    void tokenChanged(const QString &token);
    // The lookup for the present credentials was answered: the server has no such project.
    void projectNotFound(const QUrl &url);
    // Malformed entries of a listing for the present credentials were left out.
    void entriesSkipped(int count);
    // A listing for the present credentials ended before the server's last page.
    void listingIncomplete();

protected:
    // Takes the record of the concrete manager (not owned) and wires its client.
    void init(IssuesManagerPrivate *d);
    IssuesManagerPrivate *d_func() const;
    // The concrete managers add the tags of each label page here.
    void appendTags(const QStringList &tags);

    // The requests of the concrete managers; each returns true when it was sent.
    // Lists the project's open issues labelled \a typeLabel.
    bool requestOpenIssues(const QString &typeLabel) const;
    // Creates an issue whose description starts with the line "<marker> <id>", then an empty
    // line and \a description; placeholders typed in either text stay as typed.
    bool createMarkedIssue(const QString &title, const QString &marker, const QString &id, const QString &description,
            const QStringList &labels) const;
    bool closeIssue(int issueIID) const;
    // True while the listing under way was sent with the present credentials. Pages of a
    // listing for credentials given up since belong to another project: they are dropped.
    bool listingIsCurrent() const;
    /*!
     * Hands what the client lists to the concrete manager while the listing is current: each
     * page of issues to \a takeIssues (the connection ends with \a context, not owned), the
     * listing's end to \a ended, and the tags \a tagsOf finds in each page of labels to the tag
     * buffer. Call after init(), for GITLAB only.
     */
    void followListing(QObject *context, const std::function<void(const QList<gitlab::Issue> &)> &takeIssues,
            const std::function<void()> &ended, const std::function<QStringList(const QList<gitlab::Label> &)> &tagsOf);

private:
    QUrl m_projectUrl;
    QString m_token;
    QStringList m_tagsBuffer;
    int m_projectID = -1;
    IssuesManagerPrivate *m_d = nullptr; // not owned
    // Which credentials the project lookup under way was sent for.
    int m_credentialsSerial = 0;
    int m_lookupSerial = -1;
    // The credentials changed while the client was busy: their lookup is sent once it is free.
    bool m_lookupWanted = false;
    bool m_lookingUp = false;
    // Which credentials the listing (issues or labels) under way was sent for.
    mutable int m_listingSerial = -1;
    // A label listing is under way; one of its pages failed.
    mutable bool m_labelsListing = false;
    bool m_labelsFailed = false;
};

// The debug line written by every operation that needs a back end the manager does not have.
void warnUnknownRepositoryType();

} // namespace tracecommon
