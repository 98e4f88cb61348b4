#pragma once

class QHeaderView;
class QString;
class QUrl;

namespace shared {
namespace ui {

// The tracker tables' header layouts, in the group "Velmora" of the default settings.
bool restoreHeaderState(QHeaderView *header, const QString &key);
void saveHeaderState(const QHeaderView *header, const QString &key);
// The host under which a server's access token is kept.
QString tokenHost(const QUrl &url);
// The token saved for the host of \a url; empty when there is none.
QString savedHostToken(const QUrl &url);
/*!
 * The token an adapter logs in with after the form moved from \a previousUrl to \a url: on
 * another project of the same server the token shown goes on with it; on another server only
 * the token saved for that server, when the form now shows it (it was filled in). Empty when
 * the URL stayed or there is nothing to log in with.
 */
QString tokenForNewUrl(const QUrl &previousUrl, const QUrl &url, const QString &shownToken);

} // namespace ui
} // namespace shared
