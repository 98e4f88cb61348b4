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

} // namespace ui
} // namespace shared
