#pragma once

#include "ivmodel/ivobject.h"

namespace ivm {

// A free text on the diagram; the text is its title.
class IVComment : public IVObject
{
    Q_OBJECT
public:
    // Registers itself with a function or function type parent.
    explicit IVComment(QObject *parent = nullptr, const shared::Id &id = shared::InvalidId);
    ~IVComment() override;
};

} // namespace ivm

Q_DECLARE_METATYPE(ivm::IVComment *)
