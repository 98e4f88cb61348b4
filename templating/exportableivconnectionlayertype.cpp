/*
 * Reads a connection layer's title and visibility from the model for the templates, with a default
 * for each when there is no layer.
 */
#include "templating/exportableivconnectionlayertype.h"

#include "ivmodel/ivconnectionlayertype.h"

namespace ive {

ExportableIVConnectionLayerType::ExportableIVConnectionLayerType(const ivm::IVConnectionLayerType *layer)
    : ExportableIVObject(layer)
{
}

QString ExportableIVConnectionLayerType::connectionLayerName() const
{
    const ivm::IVConnectionLayerType *layer = exportedObject<ivm::IVConnectionLayerType>();
    return layer ? layer->title() : QString();
}

bool ExportableIVConnectionLayerType::connectionLayerVisibility() const
{
    const ivm::IVConnectionLayerType *layer = exportedObject<ivm::IVConnectionLayerType>();
    // A missing layer counts as visible, so the default here is true, not false.
    return layer ? layer->isVisible() : true;
}

} // namespace ive
