#pragma once

// How a hash of several fields takes in one field more.

#include <cstddef>

/// An odd prime by which the hash of the fields so far is spread before the next field's hash is taken in.
inline constexpr std::size_t kHashCombinePrime = 1000003u;

/// The hash of the fields so far, spread, with the next field's hash taken in.
constexpr std::size_t ZIMCombineHash(std::size_t iHash, std::size_t iNext) { return iHash * kHashCombinePrime ^ iNext; }
