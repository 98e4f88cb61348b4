/*
 * Builds the request URLs for GitLab projects, issues and labels. Each one is the text of the base
 * URL, a path pattern with its placeholders filled in, and a query, joined by withQuery(). The
 * base URL has to be set before composing, since its text is read on every call. Queries come
 * either from an options object or from setQuery(), which encodes a map of names and values.
 */
#include "tracking/urlcomposer.h"

#include "tracking/issuerequestoptions.h"
#include "tracking/labelsrequestoptions.h"

namespace gitlab {

namespace {

QString pattern(UrlComposer::UrlTypes type)
{
    switch (type) {
    case UrlComposer::GetIssues:
    case UrlComposer::CreateIssue:
        return QStringLiteral("/projects/%1/issues");
    case UrlComposer::EditIssue:
        return QStringLiteral("/projects/%1/issues/%2");
    case UrlComposer::Project:
        return QStringLiteral("/projects");
    case UrlComposer::ProjectLabels:
        return QStringLiteral("/projects/%1/labels");
    }
    return QString();
}

QString encoded(const QString &text)
{
    // Percent-encoded text is plain ASCII, so Latin-1 loses nothing. Encoding keeps separators
    // inside a value from splitting the query: "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

UrlComposer::UrlComposer() = default;

void UrlComposer::setBaseURL(const QUrl &url)
{
    m_baseUrl = url;
}

QUrl UrlComposer::baseURL() const
{
    return m_baseUrl;
}

QString UrlComposer::composeUrl(UrlTypes type) const
{
    // Placeholders stay in the result: for ProjectLabels it still holds "%1". Project has none, so
    // composeProjectUrl() can use it as it is.
    return m_baseUrl.toString() + pattern(type);
}

// Placeholders are filled in the pattern alone, so nothing in the base text is taken for one.
QUrl UrlComposer::composeGetIssuesUrl(const int &projectID, const IssueRequestOptions &options) const
{
    return withQuery(m_baseUrl.toString() + pattern(GetIssues).arg(projectID), options.urlQuery());
}

QUrl UrlComposer::composeProjectLabelsUrl(const LabelsRequestOptions &options) const
{
    return withQuery(m_baseUrl.toString() + pattern(ProjectLabels).arg(options.projectID), options.urlQuery());
}

QUrl UrlComposer::composeProjectUrl(const QString &name) const
{
    return composeProjectUrl(name, 1);
}

QUrl UrlComposer::composeProjectUrl(const QString &name, int page) const
{
    QMap<QString, QVariant> items;
    items.insert(QStringLiteral("search"), name);
    // Page 1 is left out, so both overloads give the same URL for the first page.
    if (page > 1) {
        items.insert(QStringLiteral("page"), page);
    }
    return withQuery(composeUrl(Project), setQuery(items));
}

QUrl UrlComposer::composeCreateIssueUrl(const int &projectID, const QString &title, const QString &description,
        const QStringList &labels, const QString &assignee) const
{
    QMap<QString, QVariant> items;
    items.insert(QStringLiteral("id"), QString::number(projectID));
    items.insert(QStringLiteral("title"), title);
    items.insert(QStringLiteral("description"), description);
    items.insert(QStringLiteral("assignee_id"), assignee);
    if (!labels.isEmpty()) {
        // Joined into a single item such as "bug,ui"; passed as a list, setQuery() would write one
        // item per label.
        items.insert(QStringLiteral("labels"), labels.join(QLatin1Char(',')));
    }
    return withQuery(m_baseUrl.toString() + pattern(CreateIssue).arg(projectID), setQuery(items));
}

QUrl UrlComposer::composeEditIssueUrl(const int &projectID, const int &issueIID, const QString &title,
        const QString &description, const QString &assignee, const QString &stateEvent, const QStringList &labels) const
{
    QMap<QString, QVariant> items;
    items.insert(QStringLiteral("id"), QString::number(projectID));
    items.insert(QStringLiteral("issue_iid"), QString::number(issueIID));
    items.insert(QStringLiteral("title"), title);
    items.insert(QStringLiteral("description"), description);
    items.insert(QStringLiteral("assignee_ids"), assignee);
    items.insert(QStringLiteral("state_event"), stateEvent);
    items.insert(QStringLiteral("labels"), labels);
    // Both numbers are turned into strings first, because arg() with two integers would take the
    // second as a field width and leave "%2" unfilled.
    const QString path = pattern(EditIssue).arg(QString::number(projectID), QString::number(issueIID));
    return withQuery(m_baseUrl.toString() + path, setQuery(items));
}

QUrlQuery UrlComposer::setQuery(const QMap<QString, QVariant> &items)
{
    QUrlQuery query;
    // QMap runs in key order, so the items come out sorted by name, whatever order they were
    // inserted in.
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const QString key = encoded(it.key());
        if (it.value().userType() == QMetaType::QStringList) {
            const QStringList values = it.value().toStringList();
            for (const QString &value : values) {
                query.addQueryItem(key, encoded(value));
            }
            continue;
        }
        const QString text = it.value().toString();
        // An empty text adds no item at all, so a caller's empty argument leaves that field out of
        // the request.
        if (!text.isEmpty()) {
            query.addQueryItem(key, encoded(text));
        }
    }
    return query;
}

QUrl UrlComposer::withQuery(const QString &text, const QUrlQuery &query) const
{
    QUrl url(text, QUrl::TolerantMode);
    // Set after the text is parsed, this replaces any query the text brought along.
    url.setQuery(query);
    return url;
}

} // namespace gitlab
