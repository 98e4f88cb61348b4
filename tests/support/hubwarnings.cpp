#include "hubwarnings.h"

#include "entitycore/errorhub.h"

namespace testsupport {

QStringList hubWarnings()
{
    return hubWarnings([](const shared::ErrorItem &item) { return item.description; });
}

QStringList hubWarnings(const std::function<QString(const shared::ErrorItem &)> &format)
{
    QStringList result;
    for (const shared::ErrorItem &item : shared::ErrorHub::errors()) {
        result.append(format(item));
    }
    return result;
}

} // namespace testsupport
