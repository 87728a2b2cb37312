#pragma once

#include <cstdint>

/// The signature of an intersection curve: the sign of tangent · (S1 × S2), S1 and S2 being the surface normals.
/// Given with a point, it asks for the branch that leaves that point along sign × (S1 × S2).
enum class ZIMIntersectionSign : std::int32_t {
  kUnknown = 0,
  kPositive = 1,
  kNegative = -1,
  // For a point that is not exactly on both surfaces.
  kNegativeInexact = 6,
  kNegativeSingular = 7,
  kPositiveInexact = 8,
  kPositiveSingular = 9,
  kUnknownInexact = 10,
};

/// +1 for the positive family, -1 for the negative one, 0 when unknown.
constexpr int GetSignFamily(ZIMIntersectionSign iSign) {
  using enum ZIMIntersectionSign;
  if (iSign == kPositive || iSign == kPositiveInexact || iSign == kPositiveSingular) return 1;
  return iSign == kNegative || iSign == kNegativeInexact || iSign == kNegativeSingular ? -1 : 0;
}
