#pragma once

// The cosines and sines of the angles that the shapes of a factory work out, kept for the shapes and for the operators
// that meet the same angles.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/hash_spread.h"

class ZIMGeoFactory;

/// A cosine and a sine of one angle.
struct ZIMCosSin {
  double cosine, sine;
};

/// std::cos and std::sin of the angle, worked out together.
ZIMCosSin ZIMCosSinOf(double iAngle);

/// The cosines and sines of the angles last worked out in a factory, whichever shape asked: coaxial shapes and the
/// p-circles on them meet the same angles, to the last bit. An angle has one slot, chosen by its bits.
class ZIMAngleTable {
 public:
  ZIMCosSin Of(double iAngle) {
    const auto bits = std::bit_cast<std::uint64_t>(iAngle);
    Slot& slot = _Slots[(bits * kGoldenSpread) >> kShift];
    if (slot.bits != bits) slot = {bits, {std::cos(iAngle), std::sin(iAngle)}};
    return slot.value;
  }

 private:
  static constexpr int kShift = 56;
  /// The angle +0 fills every slot at first.
  struct Slot {
    std::uint64_t bits = 0;
    ZIMCosSin value{1, 0};
  };
  std::array<Slot, std::size_t{1} << (64 - kShift)> _Slots{};
};

/// The table of that factory; null without one.
ZIMAngleTable* ZIMGetAngleTable(ZIMGeoFactory* iFactory);
