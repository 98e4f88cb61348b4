#pragma once

namespace shared {

// Registers the editor frame's built-in resources (the edit menu icons under ":/toolbar/icns").
// The library is static, so they are not readable before this has run. Calling it again does
// no harm.
void initEditorFrameResources();

} // namespace shared
