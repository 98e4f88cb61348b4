/*
 * Turns the filters of an issue listing into a URL query, collecting them by parameter name in a
 * map that UrlComposer converts.
 */
#include "tracking/issuerequestoptions.h"

#include "tracking/urlcomposer.h"

#include <QMap>
#include <QVariant>

namespace gitlab {

QUrlQuery IssueRequestOptions::urlQuery() const
{
    QMap<QString, QVariant> items;
    items.insert(QStringLiteral("assignee_username"), assigneeUsername);
    items.insert(QStringLiteral("author_username"), authorUsername);
    // Labels bug and ui are sent as one value, "bug,ui"; an empty list gives an empty string.
    items.insert(QStringLiteral("labels"), labels.join(QLatin1Char(',')));
    items.insert(QStringLiteral("page"), pageToSend());
    items.insert(QStringLiteral("per_page"), 80);
    items.insert(QStringLiteral("scope"), scope);
    items.insert(QStringLiteral("state"), state);
    return UrlComposer::setQuery(items);
}

} // namespace gitlab
