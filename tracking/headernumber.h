#pragma once

#include <QByteArray>
#include <limits>

namespace tracecommon {

// The whole number a header's value holds, written in ASCII digits and nothing else, at most
// \a max; -1 for any other value (none, empty, a sign, a blank, other digits, too large), which
// counts as no number given.
qint64 headerNumber(const QByteArray &value, qint64 max = std::numeric_limits<int>::max());

} // namespace tracecommon
