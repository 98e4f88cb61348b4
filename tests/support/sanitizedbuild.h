#pragma once

// Whether this build runs under AddressSanitizer, which makes a test several times slower. Sweeps
// over many random cases take fewer of them there; the optimised build of CI runs them all.

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

} // namespace testsupport
