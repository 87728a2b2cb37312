#pragma once

// What the sources of the curves and surfaces share. Not for use outside this layer.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "geometry/angle_table.h"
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

/// The cosine and sine of the last two angles given: a surface is often evaluated on two curves by turns, as where
/// they are intersected, each along a parallel or a meridian of its own.
class ZIMAngleMemo {
 public:
  using CosSin = ZIMCosSin;

  /// The angles that this memo no longer holds are looked up there.
  void Share(ZIMAngleTable* iTable) { _Table = iTable; }

  CosSin Of(double iAngle) {
    // Angles are told by their bits, as the table tells them: the sines of the two zeros differ in sign.
    const auto bits = std::bit_cast<std::uint64_t>(iAngle);
    if (bits == _Angles[_Last]) return _Values[_Last];
    _Last = 1 - _Last;
    if (bits != _Angles[_Last]) {
      _Values[_Last] = _Table ? _Table->Of(iAngle) : ZIMCosSinOf(iAngle);
      _Angles[_Last] = bits;
    }
    return _Values[_Last];
  }

 private:
  /// The bits of the angles; the angle +0 fills both at first.
  std::uint64_t _Angles[2] = {0, 0};
  CosSin _Values[2] = {{1, 0}, {1, 0}};
  int _Last = 0;
  ZIMAngleTable* _Table = nullptr;
};

/// A range of angles with the cosines and sines of its ends, for several sinusoids over one range.
struct ZIMAngleSpan {
  double from, to;
  double cosFrom = 1, sinFrom = 0, cosTo = 1, sinTo = 0;

  ZIMAngleSpan(double iFrom, double iTo) : from(iFrom), to(iTo) {
    if (IsWholeTurn()) return;  // every sinusoid reaches its amplitude
    cosFrom = std::cos(iFrom);
    sinFrom = std::sin(iFrom);
    cosTo = std::cos(iTo);
    sinTo = std::sin(iTo);
  }
  /// The same, the cosines and sines taken through a memo: ranges that follow each other share their ends.
  ZIMAngleSpan(double iFrom, double iTo, ZIMAngleMemo& ioMemo) : from(iFrom), to(iTo) {
    if (IsWholeTurn()) return;
    const ZIMAngleMemo::CosSin atFrom = ioMemo.Of(iFrom);
    const ZIMAngleMemo::CosSin atTo = ioMemo.Of(iTo);
    cosFrom = atFrom.cosine;
    sinFrom = atFrom.sine;
    cosTo = atTo.cosine;
    sinTo = atTo.sine;
  }
  bool IsWholeTurn() const { return to - from >= ZIM2PI; }
};

/// iCos cos a + iSin sin a, with its amplitude and the angle of its peak, for a sinusoid asked over many ranges.
struct ZIMSinusoid {
  double cosine = 0, sine = 0;
  double amplitude = 0;
  double peak = 0;  ///< Without an amplitude, no peak.

  static ZIMSinusoid Of(double iCos, double iSin) {
    const double amplitude = std::sqrt(iCos * iCos + iSin * iSin);
    return {iCos, iSin, amplitude, amplitude == 0 ? 0 : ZIMAngleOfDirection(iSin, iCos)};
  }

  /// The least and greatest value for a over iSpan.
  ZIMMathInterval Over(const ZIMAngleSpan& iSpan) const {
    if (amplitude == 0 || iSpan.IsWholeTurn()) return {-amplitude, amplitude};
    const double atFrom = cosine * iSpan.cosFrom + sine * iSpan.sinFrom;
    const double atTo = cosine * iSpan.cosTo + sine * iSpan.sinTo;
    const auto isPassed = [&](double iAngle) {
      return iAngle + ZIM2PI * std::ceil((iSpan.from - iAngle) / ZIM2PI) <= iSpan.to;
    };
    return {isPassed(peak + ZIMPI) ? -amplitude : std::min(atFrom, atTo),
            isPassed(peak) ? amplitude : std::max(atFrom, atTo)};
  }
};

/// The least and greatest value of iCos cos a + iSin sin a, for a over iSpan.
inline ZIMMathInterval SinusoidRange(double iCos, double iSin, const ZIMAngleSpan& iSpan) {
  const double amplitude = std::sqrt(iCos * iCos + iSin * iSin);
  if (amplitude == 0 || iSpan.IsWholeTurn()) return {-amplitude, amplitude};
  return ZIMSinusoid{iCos, iSin, amplitude, ZIMAngleOfDirection(iSin, iCos)}.Over(iSpan);
}

/// SinusoidRange over a span of one angle that is neither the peak's nor the trough's, to the bit, without the peak's
/// angle: nothing where it may be one of them. Below this share of the amplitude, the value there keeps the angle
/// more than a thousandth of a radian from both, far beyond the rounding of their search at angles under the bound.
inline constexpr double kBelowPeakShare = 1 - 1e-6;
inline constexpr double kOneAngleBound = 1e6;
inline std::optional<ZIMMathInterval> SinusoidRangeAtOneAngle(double iCos, double iSin, const ZIMAngleSpan& iSpan) {
  if (!(iSpan.from == iSpan.to && std::abs(iSpan.from) < kOneAngleBound)) return std::nullopt;
  const double amplitude = std::sqrt(iCos * iCos + iSin * iSin);
  const double atFrom = iCos * iSpan.cosFrom + iSin * iSpan.sinFrom;
  const double atTo = iCos * iSpan.cosTo + iSin * iSpan.sinTo;
  const double bound = kBelowPeakShare * amplitude;
  if (!(std::abs(atFrom) < bound && std::abs(atTo) < bound)) return std::nullopt;
  return ZIMMathInterval{std::min(atFrom, atTo), std::max(atFrom, atTo)};
}
