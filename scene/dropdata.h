#pragma once

#include "entitycore/common.h"

#include <QMimeData>

namespace shared {

// The payload of a drag from the component library to a diagram view. It carries no format and
// no bytes: it stays inside the process and is recognised by its class.
class DropData : public QMimeData
{
    Q_OBJECT

public:
    enum class Type
    {
        None = 0,
        ImportableType = 1,
        InstantiatableType = 2,
    };
    Q_ENUM(Type)

    DropData();
    ~DropData() override;

    Type type = Type::ImportableType;
    shared::Id entityId;
};

} // namespace shared
