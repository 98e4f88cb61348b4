#pragma once

#include "scene/textitem.h"

namespace shared {
namespace ui {

// A text item for object names: letters, digits, underscores, full stops, minus signs,
// backquotes and slashes.
class NameItem : public TextItem
{
    Q_OBJECT

public:
    explicit NameItem(QGraphicsItem *parent = nullptr);
};

} // namespace ui
} // namespace shared
