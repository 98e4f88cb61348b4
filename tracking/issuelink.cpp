/*
 * Passes web links on to the desktop's URL handler.
 */
#include "tracking/issuelink.h"

#include <QDesktopServices>
#include <QUrl>

namespace tracecommon {

bool openIssueUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A URL without a scheme, an empty one included, is refused here too.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace tracecommon
