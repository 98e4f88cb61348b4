#pragma once

#include "ivmodel/ivobject.h"

#include <QString>

namespace ivm {

// A named communication layer of interfaces and connections; the name is its title.
class IVConnectionLayerType : public IVObject
{
    Q_OBJECT
public:
    static const QString DefaultLayerName;

    explicit IVConnectionLayerType(QObject *parent = nullptr, const shared::Id &id = shared::InvalidId);
    ~IVConnectionLayerType() override;

    // Sets the title and announces titleChanged() once more, whatever setTitle() did.
    void rename(const QString &name);
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVConnectionLayerType *)
