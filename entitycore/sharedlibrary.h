#pragma once

namespace shared {

// Registers the entity core's built-in resources (icons, forbidden-names list). The library is
// static, so nothing under ":/sharedresources" or ":/defaults/forbidden_names.txt" is readable
// before this has run. Calling it again does no harm.
void initSharedLibrary();

} // namespace shared
