#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace gitlab {

class IssueRequestOptions;
class LabelsRequestOptions;

/*!
 * Builds the URL of every request of the GitLab REST API (version 4) below one API base URL.
 * The query built here is also the form body of a POST, so its items are exactly the parameters
 * the server receives.
 */
class UrlComposer
{
public:
    // A fixed type: callers may pass a value outside the list, which gives the base text.
    enum UrlTypes : int
    {
        GetIssues = 0,
        CreateIssue = 1,
        EditIssue = 2,
        Project = 3,
        ProjectLabels = 4,
    };

    UrlComposer();

    void setBaseURL(const QUrl &url);
    QUrl baseURL() const;

    // The base URL's text followed by the type's path pattern, placeholders unfilled.
    QString composeUrl(UrlTypes type) const;

    QUrl composeGetIssuesUrl(const int &projectID, const IssueRequestOptions &options) const;
    QUrl composeProjectLabelsUrl(const LabelsRequestOptions &options) const;
    QUrl composeProjectUrl(const QString &name) const;
    // A later page of the same search; pages up to 1 give the URL above.
    QUrl composeProjectUrl(const QString &name, int page) const;
    QUrl composeCreateIssueUrl(const int &projectID, const QString &title, const QString &description,
            const QStringList &labels, const QString &assignee) const;
    QUrl composeEditIssueUrl(const int &projectID, const int &issueIID, const QString &title,
            const QString &description, const QString &assignee, const QString &stateEvent,
            const QStringList &labels) const;

    /*!
     * The query of \a items in ascending key order: a string list gives one item per element,
     * anything else its text when that is not empty. Keys and values are percent-encoded
     * including "+", which form decoders would otherwise read as a space.
     */
    static QUrlQuery setQuery(const QMap<QString, QVariant> &items);

private:
    QUrl withQuery(const QString &text, const QUrlQuery &query) const;

    QUrl m_baseUrl;
};

} // namespace gitlab
