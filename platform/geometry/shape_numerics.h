#pragma once

// What the sources of the curves and surfaces share. Not for use outside this layer.

#include <algorithm>
#include <cmath>
#include <optional>

#include "math/ZIMMathBox.h"
#include "math/ZIMMathInterval.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"

inline constexpr double kShapeResolution = ZIMGetDefaultTolerance().GetResolution();
/// Below this a length, a radius or a range of parameters is degenerate.
inline constexpr double kShapeEpsilon = ZIMGetDefaultTolerance().GetLengthEpsilon();
/// Two numbers of a definition that differ by less differ by rounding only.
inline constexpr double kShapeRounding = ZIMGetDefaultTolerance().GetProductEpsilon();
inline constexpr double kShapeInfinite = ZIMGetDefaultTolerance().GetInfiniteLength();

/// An extension stops where the speed has fallen or grown by these factors, or where a tangent or a normal turns by
/// more than this between two of the samples of a new span.
inline constexpr double kLeastSpeedRatio = 0.05;
inline constexpr double kGreatestSpeedRatio = 50;
inline constexpr double kLeastTurnCosine = 0.5;
inline constexpr int kRegularitySamples = 8;

/// A number, and not beyond the infinite length.
inline bool IsBounded(double iValue) { return std::abs(iValue) <= kShapeInfinite; }
inline bool IsBounded(const ZIMMathPoint& iPoint) {
  return IsBounded(iPoint[0]) && IsBounded(iPoint[1]) && IsBounded(iPoint[2]);
}
inline bool IsUsableLength(double iLength) { return iLength > kShapeEpsilon && iLength <= kShapeInfinite; }
inline bool IsUnit(const ZIMMathVector& iVector) { return std::abs(iVector.SquareNorm() - 1) <= kShapeRounding; }
inline bool IsSameNumber(double iA, double iB) { return std::abs(iA - iB) <= kShapeRounding; }

/// The value at iStep of iCount equal steps from iFrom to iTo; exact at both ends.
inline double ValueAtStep(double iFrom, double iTo, int iStep, int iCount) {
  return iStep == iCount ? iTo : iFrom + (iTo - iFrom) * iStep / iCount;
}

/// The box of all space.
inline ZIMMathBox InfiniteBox() {
  return {{-kShapeInfinite, -kShapeInfinite, -kShapeInfinite}, {kShapeInfinite, kShapeInfinite, kShapeInfinite}};
}

inline bool IsOneTurn(double iSize, double iPeriod) {
  return std::abs(iSize - iPeriod) <= kShapeEpsilon + kShapeRounding * iPeriod;
}

/// One period centred on a range; the range itself when it is a whole period. Nothing when the range is degenerate,
/// reversed or longer than the period.
inline std::optional<ZIMMathInterval> TurnAround(double iLow, double iHigh, double iPeriod) {
  const double slack = iPeriod - (iHigh - iLow);
  if (!IsBounded(iLow) || !IsBounded(iHigh) || !(iHigh - iLow > kShapeRounding)) return std::nullopt;
  if (!(slack >= -kShapeRounding * iPeriod)) return std::nullopt;
  if (slack <= kShapeRounding * iPeriod) return ZIMMathInterval{iLow, iHigh};
  return ZIMMathInterval{iLow - slack / 2, iHigh + slack / 2};
}

/// The least and greatest value of iCos cos a + iSin sin a, for a from iFrom to iTo.
inline ZIMMathInterval SinusoidRange(double iCos, double iSin, double iFrom, double iTo) {
  const double amplitude = std::sqrt(iCos * iCos + iSin * iSin);
  if (amplitude == 0 || iTo - iFrom >= ZIM2PI) return {-amplitude, amplitude};
  const double atFrom = iCos * std::cos(iFrom) + iSin * std::sin(iFrom);
  const double atTo = iCos * std::cos(iTo) + iSin * std::sin(iTo);
  const double peak = std::atan2(iSin, iCos);
  const auto isPassed = [&](double iAngle) { return iAngle + ZIM2PI * std::ceil((iFrom - iAngle) / ZIM2PI) <= iTo; };
  return {isPassed(peak + ZIMPI) ? -amplitude : std::min(atFrom, atTo),
          isPassed(peak) ? amplitude : std::max(atFrom, atTo)};
}
