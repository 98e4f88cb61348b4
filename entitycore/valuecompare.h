#pragma once

#include <QVariant>

namespace shared {

// Variant equality that sees every change of a real number: Qt 5 compares two doubles in variants
// fuzzily. Anything but two reals compares as QVariant does.
bool sameValue(const QVariant &left, const QVariant &right);

} // namespace shared
