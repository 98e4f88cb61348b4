/*
 * Decides whether two variants hold the same value, comparing double and float contents exactly.
 */
#include "entitycore/valuecompare.h"

#include <cmath>

namespace shared {

bool sameValue(const QVariant &left, const QVariant &right)
{
    const auto isReal = [](const QVariant &value) {
        return value.userType() == QMetaType::Double || value.userType() == QMetaType::Float;
    };
    if (!isReal(left) || !isReal(right)) {
        return left == right;
    }
    const double leftNumber = left.toDouble();
    const double rightNumber = right.toDouble();
    // NaN is unequal even to itself, so without the second test an untouched NaN would look
    // changed.
    return leftNumber == rightNumber || (std::isnan(leftNumber) && std::isnan(rightNumber));
}

} // namespace shared
