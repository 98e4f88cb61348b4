/*
 * Builds a connection layer as an IVObject of its own type, with its name held as the title, and
 * supplies the default layer's name.
 */
#include "ivmodel/ivconnectionlayertype.h"

namespace ivm {

const QString IVConnectionLayerType::DefaultLayerName = QStringLiteral("default");

IVConnectionLayerType::IVConnectionLayerType(QObject *parent, const shared::Id &id)
    : IVObject(IVObject::Type::ConnectionLayer, parent, id)
{
}

IVConnectionLayerType::~IVConnectionLayerType() = default;

void IVConnectionLayerType::rename(const QString &name)
{
    setTitle(name);
    Q_EMIT titleChanged(name);
}

} // namespace ivm
