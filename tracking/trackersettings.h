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
 * After the form moved from \a previousHost to \a url: the token saved for the new host when
 * the form now shows it (it was filled in), so that the adapter logs in there with it; empty
 * when the host stayed or nothing saved was filled in.
 */
QString filledInHostToken(const QString &previousHost, const QUrl &url, const QString &shownToken);

} // namespace ui
} // namespace shared
