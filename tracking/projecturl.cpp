/*
 * Cuts a URL's path down from its end; the key puts the host before the result.
 */
#include "tracking/projecturl.h"

#include <QUrl>

namespace gitlab {

namespace {

void chopSlashes(QString *path)
{
    while (path->endsWith(QLatin1Char('/'))) {
        path->chop(1);
    }
}

} // namespace

QString projectPath(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    const int page = path.indexOf(QLatin1String("/-/"));
    if (page >= 0) {
        path.truncate(page);
    }
    // Must precede the suffix test, or "/a/b.git/" would keep ".git".
    chopSlashes(&path);
    if (path.endsWith(QLatin1String(".git"), Qt::CaseInsensitive)) {
        path.chop(4);
        // "/a/b/.git" has just become "/a/b/".
        chopSlashes(&path);
    }
    return path;
}

QString projectKey(const QUrl &url)
{
    return (url.host(QUrl::FullyDecoded) + projectPath(url)).toLower();
}

} // namespace gitlab
