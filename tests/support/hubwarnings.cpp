/*
 * Walks the error channel's current entries in their given order and collects format's text for
 * each one.
 */
#include "hubwarnings.h"

#include "entitycore/errorhub.h"

namespace testsupport {

QStringList hubWarnings(const std::function<QString(const shared::ErrorItem &)> &format)
{
    QStringList result;
    for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
        result.append(format(item));
    }
    return result;
}

} // namespace testsupport
