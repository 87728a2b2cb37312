#pragma once

/// Whether this build runs under the address sanitizer. Pools that keep freed blocks for reuse give them back to the
/// global allocator instead, so that the sanitizer sees each one.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kIsAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kIsAddressSanitized = true;
#else
inline constexpr bool kIsAddressSanitized = false;
#endif
#else
inline constexpr bool kIsAddressSanitized = false;
#endif
