#pragma once

// What the error channel holds, each entry written as a test wants it; the descriptions alone
// are ErrorHub::errorDescriptions().

#include <QString>
#include <QStringList>

#include <functional>

namespace shared {
struct ErrorItem;
}

namespace testsupport {

// The error channel's entries, oldest first, each as format writes it.
QStringList hubWarnings(const std::function<QString(const shared::ErrorItem &)> &format);

} // namespace testsupport
