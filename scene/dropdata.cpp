/*
 * Defines the drag payload's constructor and destructor, both defaulted.
 */
#include "scene/dropdata.h"

namespace shared {

DropData::DropData() = default;
DropData::~DropData() = default;

} // namespace shared
