#pragma once

class QHeaderView;
class QString;

namespace shared {
namespace ui {

// The tracker tables' header layouts, in the group "Velmora" of the default settings.
bool restoreHeaderState(QHeaderView *header, const QString &key);
void saveHeaderState(const QHeaderView *header, const QString &key);

} // namespace ui
} // namespace shared
