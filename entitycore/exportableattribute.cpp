#include "entitycore/exportableattribute.h"

namespace shared {

namespace {
// Runs whenever this unit is linked in, which every user of the constructor does.
const int kMetaTypeId = qRegisterMetaType<ExportableAttribute>("shared::ExportableAttribute");
}

ExportableAttribute::ExportableAttribute(const QString &name, const QVariant &value)
    : m_name(name)
    , m_value(value)
{
    Q_UNUSED(kMetaTypeId)
}

} // namespace shared
