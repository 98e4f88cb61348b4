#pragma once

namespace ivm {

// Registers the library's built-in resources; call once before anything reads them.
int initIVLibrary();

} // namespace ivm
