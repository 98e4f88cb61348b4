/*
 * Gathers the query items of a label listing by name for UrlComposer; the search text goes in even
 * when empty, with_counts only when wanted.
 */
#include "tracking/labelsrequestoptions.h"

#include "tracking/urlcomposer.h"

#include <QMap>
#include <QVariant>

namespace gitlab {

QUrlQuery LabelsRequestOptions::urlQuery() const
{
    QMap<QString, QVariant> items;
    items.insert(QStringLiteral("page"), pageToSend());
    items.insert(QStringLiteral("search"), search);
    if (withCounts) {
        items.insert(QStringLiteral("with_counts"), true);
    }
    return UrlComposer::setQuery(items);
}

} // namespace gitlab
