/*
 * Reads one member of a JSON object as a text or an int, giving an empty string or 0 for a member
 * that is absent or of another kind. Both number readers go through integralValue(), which turns
 * down fractions, and differ only in what they do with a number too wide for an int.
 */
#include "tracking/jsonfields.h"

#include <QJsonValue>
#include <cmath>
#include <limits>

namespace gitlab {
namespace json {

namespace {

bool integralValue(const QJsonValue &value, double *number)
{
    if (!value.isDouble()) {
        return false;
    }
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d) {
        return false;
    }
    *number = d;
    return true;
}

} // namespace

QString text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

int lowBitsOfIntegral(const QJsonObject &object, const QString &key)
{
    double d = 0;
    // 2^63 itself is representable as a double but not as a qint64.
    if (!integralValue(object.value(key), &d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
        return 0;
    }
    const auto wide = static_cast<qint64>(d);
    // The unsigned steps drop the high 32 bits: 4294967301 (2^32 + 5) gives 5, and -1 comes back
    // as -1.
    return static_cast<int>(static_cast<quint32>(static_cast<quint64>(wide)));
}

int integral(const QJsonObject &object, const QString &key)
{
    double d = 0;
    if (!integralValue(object.value(key), &d) || d < std::numeric_limits<int>::min()
            || d > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(d);
}

} // namespace json
} // namespace gitlab
