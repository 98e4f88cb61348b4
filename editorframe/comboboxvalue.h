#pragma once

#include <QString>

class QComboBox;

namespace shared {

/*
 * Makes value the current entry of a list of choices. A value that is not among the entries is
 * shown as it is, as an extra entry marked as not listed, so that choosing any listed entry is
 * a change; an empty value leaves no entry current. The extra entry goes once a listed value is
 * shown. Signals are not blocked here.
 */
void showComboBoxValue(QComboBox *comboBox, const QString &value);

} // namespace shared
