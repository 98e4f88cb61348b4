/*
 * Takes the id from the first line that starts with the marker, even if nothing follows it there;
 * the number serves only when no line matches.
 */
#include "tracking/markerline.h"

#include <QStringList>

namespace tracecommon {

QString idFromMarkerLine(const QString &description, const QString &marker, int issueIID)
{
    const QStringList lines = description.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(marker)) {
            continue;
        }
        // With the marker ID, the line ID: "A 1" is cut to : "A 1", then "A 1" in quotes, then A 1
        // without them.
        QString id = line.mid(marker.size()).trimmed();
        if (id.startsWith(QLatin1Char(':'))) {
            id = id.mid(1).trimmed();
        }
        if (id.startsWith(QLatin1Char('"'))) {
            id.remove(0, 1);
        }
        if (id.endsWith(QLatin1Char('"'))) {
            id.chop(1);
        }
        return id;
    }
    return QString::number(issueIID);
}

} // namespace tracecommon
