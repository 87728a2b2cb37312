#pragma once

// How the platform's tables spread the bits of their keys over their slots.

#include <cstddef>
#include <cstdint>

/// 2^64 divided by the golden ratio, made odd: multiplying by it is one to one, and carries every bit of a key into the
/// high bits of the product (Fibonacci hashing).
inline constexpr std::uint64_t kGoldenSpread = 0x9E3779B97F4A7C15;

/// A hash that is the key itself, as that of a pointer or of a small integer, with its high bits mixed into the low
/// ones that pick a slot.
constexpr std::size_t ZIMSpreadHash(std::size_t iHash) { return (iHash * kGoldenSpread) >> 20 ^ iHash; }
