/*
 * Declares the view through which a template reads a connection layer's title as "name" and its
 * visibility as "is_visible".
 */
#pragma once

#include "templating/exportableivobject.h"

namespace ivm {
class IVConnectionLayerType;
}

namespace ive {

// Template view of a connection layer.
class ExportableIVConnectionLayerType : public ExportableIVObject
{
    Q_GADGET
    Q_PROPERTY(QString name READ connectionLayerName)
    Q_PROPERTY(bool is_visible READ connectionLayerVisibility)

public:
    explicit ExportableIVConnectionLayerType(const ivm::IVConnectionLayerType *layer = nullptr);

    QString connectionLayerName() const;
    bool connectionLayerVisibility() const;
};

} // namespace ive

// Needed for QVariant::fromValue in createFrom; the macro specialises a global template, so it
// stands outside the namespace.
Q_DECLARE_METATYPE(ive::ExportableIVConnectionLayerType)
