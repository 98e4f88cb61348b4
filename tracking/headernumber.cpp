/*
 * Reads a decimal number byte by byte, giving up at the first byte that is no ASCII digit.
 */
#include "tracking/headernumber.h"

namespace tracecommon {

qint64 headerNumber(const QByteArray &value, qint64 max)
{
    if (value.isEmpty()) {
        return -1;
    }
    qint64 number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return -1;
        }
        const int digit = c - '0';
        // Tested before multiplying: with max 255 and number 25, digit 5 passes (25 > 25 is false)
        // and 6 fails (25 > 24).
        if (number > (max - digit) / 10) {
            return -1;
        }
        number = number * 10 + digit;
    }
    return number;
}

} // namespace tracecommon
