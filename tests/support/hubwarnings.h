#pragma once

// What the error channel holds, for checks that a reader or model reported something or nothing.

#include <QString>
#include <QStringList>

#include <functional>

namespace shared {
struct ErrorItem;
}

namespace testsupport {

// The error channel's entries, oldest first: their descriptions, or each as format writes it.
QStringList hubWarnings();
QStringList hubWarnings(const std::function<QString(const shared::ErrorItem &)> &format);

} // namespace testsupport
