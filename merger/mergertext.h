#pragma once

#include <QCoreApplication>
#include <QString>

namespace fendrill {

// The merger's own messages keep one translation context, whichever unit words them.
inline QString fendrillTr(const char *text)
{
    return QCoreApplication::translate("fendrill::Fendrill", text);
}

} // namespace fendrill
