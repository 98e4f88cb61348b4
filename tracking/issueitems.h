#pragma once

#include "tracking/issue.h"
#include "tracking/label.h"
#include "tracking/markerline.h"

#include <QList>
#include <QStringList>

namespace tracecommon {

/*!
 * What every tracker item (a requirement, a review item) reads from its issue: the id on the
 * \a marker line, else the issue number; title, description, number and link; the labels other
 * than \a typeLabel as its tags. The caller fills in what only its kind of item has.
 */
template<typename Item>
Item itemFromIssue(const gitlab::Issue &issue, const QString &marker, const char *typeLabel)
{
    Item item;
    item.id = idFromMarkerLine(issue.description, marker, issue.iid);
    item.title = issue.title;
    item.description = issue.description;
    item.issueID = issue.iid;
    item.tags = issue.labels;
    item.tags.removeAll(QLatin1String(typeLabel));
    item.issueLink = issue.webUrl;
    return item;
}

enum class RepeatedLabels
{
    Keep,
    Drop,
};

// The label names other than \a typeLabel, in order.
QStringList tagsFromLabels(const QList<gitlab::Label> &labels, const char *typeLabel, RepeatedLabels repeated);

} // namespace tracecommon
