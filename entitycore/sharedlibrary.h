#pragma once

namespace shared {

// Registers the entity core's built-in resources (icons, forbidden-names list, colour scheme).
// The library is static, so nothing under ":/sharedresources", ":/defaults" or ":/colors" is
// readable before this has run. Calling it again does no harm.
void initSharedLibrary();

} // namespace shared
