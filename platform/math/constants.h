#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

inline constexpr double ZIMPI = std::numbers::pi;
inline constexpr double ZIM2PI = 2 * ZIMPI;
inline constexpr double ZIMPIBY2 = ZIMPI / 2;
inline constexpr double ZIMPIBY4 = ZIMPI / 4;
inline constexpr double ZIMRadianToDegree = 180 / ZIMPI;
inline constexpr double ZIMDegreeToRadian = ZIMPI / 180;

/// The limit between smooth and sharp, in radians.
inline constexpr double ZIMHalfDegree = 0.0087266463;

inline constexpr double ZIMdoubleMax = std::numeric_limits<double>::max();

/// Stands for infinity, but is finite so that it can be negated, averaged and scaled.
inline constexpr double ZIMMathInfinite = 1e10;

/// Whether the two values are the same to the bit: -0 is not +0, and a value that is not a number is itself alone.
constexpr bool ZIMIsSameBits(double iA, double iB) {
  return std::bit_cast<std::uint64_t>(iA) == std::bit_cast<std::uint64_t>(iB);
}

/// +1 for a positive value, -1 for a negative one, and 0 for zero or a value that is not a number.
constexpr int ZIMSignOf(double iValue) { return iValue > 0 ? 1 : (iValue < 0 ? -1 : 0); }

/// The quotient, or nothing when it would not be finite.
inline std::optional<double> ZIMSafeDivide(double iNumerator, double iDenominator) {
  if (iDenominator == 0) return std::nullopt;
  const double quotient = iNumerator / iDenominator;
  return std::isfinite(quotient) ? std::optional(quotient) : std::nullopt;
}

/// The angle that differs from iAngle by whole turns and is nearest to iNear.
inline double ZIMTurnNear(double iAngle, double iNear) {
  return iAngle + ZIM2PI * std::round((iNear - iAngle) / ZIM2PI);
}

/// std::atan2(iY, iX) to the bit; on the axes, where the directions of shapes set square to their frames mostly lie,
/// without the call.
inline double ZIMAngleOfDirection(double iY, double iX) {
  if (iY == 0 && (iX > 0 || iX < 0)) return iX > 0 ? iY : std::copysign(ZIMPI, iY);
  if (iX == 0 && (iY > 0 || iY < 0)) return std::copysign(ZIMPIBY2, iY);
  return std::atan2(iY, iX);
}
