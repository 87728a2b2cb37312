#pragma once

// The inner loops that spline curves and spline surfaces share. Not for use outside this layer.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>
#include <vector>

#include "geometry/ZIMSplineData.h"
#include "math/ZIMMathBox.h"
#include "math/ZIMMathInterval.h"

/// How often a box is halved where, beyond the knots, a weight of its Bézier poles is not positive.
inline constexpr int kMaxBoxHalvings = 4;

/// Horner's scheme: [k] is the k-th derivative at iAt divided by k!. The coefficients lie iStride apart. A Degree
/// above 0 is iDegree, known to the compiler.
template <int Order, int Degree = 0>
std::array<ZIMWeightedPoint, Order + 1> EvalTaylorTerms(const ZIMWeightedPoint* iCoefficients, int iDegree, int iStride,
                                                        double iAt) {
  const int degree = Degree > 0 ? Degree : iDegree;
  std::array<ZIMWeightedPoint, Order + 1> terms{};
  terms[0] = iCoefficients[degree * iStride];
#pragma GCC unroll 4
  for (int power = degree - 1; power >= 0; --power) {
    if constexpr (Order > 2) terms[3] = terms[3] * iAt + terms[2];
    if constexpr (Order > 1) terms[2] = terms[2] * iAt + terms[1];
    if constexpr (Order > 0) terms[1] = terms[1] * iAt + terms[0];
    terms[0] = terms[0] * iAt + iCoefficients[power * iStride];
  }
  return terms;
}

/// iWork(degree) with the degree as a constant for the compiler, for the degrees that most splines have; with 0, which
/// leaves it to the run, for the others.
template <class Work>
decltype(auto) WithKnownDegree(int iDegree, const Work& iWork) {
  switch (iDegree) {
    case 1: return iWork(std::integral_constant<int, 1>());
    case 2: return iWork(std::integral_constant<int, 2>());
    case 3: return iWork(std::integral_constant<int, 3>());
    default: return iWork(std::integral_constant<int, 0>());
  }
}

/// The span that holds a value, as `ZIMKnotVector::FindSpan` gives it, and its middle; ioLast, the span found before,
/// is tried first, since evaluations come in runs along a span, and becomes the one found. A spline whose knots change
/// forgets it.
inline const ZIMKnotVector::SpanPlace& FindSpanFrom(const ZIMKnotVector& iKnots, double iValue,
                                                    ZIMKnotVector::SpanPlace& ioLast) {
  if (ioLast.low <= iValue && iValue < ioLast.high) return ioLast;
  const std::vector<double>& knots = iKnots.GetKnots();
  const int span = iKnots.FindSpan(iValue);
  ioLast.span = span;
  ioLast.low = span == 0 ? -std::numeric_limits<double>::infinity() : knots[span];
  ioLast.high = span == iKnots.GetNbSpans() - 1 ? std::numeric_limits<double>::infinity() : knots[span + 1];
  ioLast.middle = iKnots.GetSpanMiddle(span);
  return ioLast;
}

/// The part of [iLow, iHigh] that a span evaluates, measured from the span's middle.
inline ZIMMathInterval PartOfSpan(const ZIMKnotVector& iKnots, int iSpan, double iLow, double iHigh) {
  const double from = iSpan == 0 ? iLow : std::max(iLow, iKnots.GetKnots()[iSpan]);
  const double to = iSpan == iKnots.GetNbSpans() - 1 ? iHigh : std::min(iHigh, iKnots.GetKnots()[iSpan + 1]);
  return {from - iKnots.GetSpanMiddle(iSpan), to - iKnots.GetSpanMiddle(iSpan)};
}

/// The whole of a span, measured from its middle as `PartOfSpan` measures it.
inline ZIMMathInterval WholeSpan(const ZIMKnotVector& iKnots, int iSpan) {
  const double middle = iKnots.GetSpanMiddle(iSpan);
  return {iKnots.GetKnots()[iSpan] - middle, iKnots.GetKnots()[iSpan + 1] - middle};
}

/// The slot, of iNbSlots, of the box of a span or patch over a part: every bit of the ends moves it, since the parts
/// that are asked differ in their last bits as often as in their first.
template <std::size_t N>
std::size_t GetPartSlot(std::size_t iIndex, const std::array<std::uint64_t, N>& iEnds, std::size_t iNbSlots) {
  const auto mix = [](std::uint64_t iValue) {
    iValue = (iValue ^ (iValue >> 33)) * 0xff51afd7ed558ccdULL;
    iValue = (iValue ^ (iValue >> 33)) * 0xc4ceb9fe1a85ec53ULL;
    return iValue ^ (iValue >> 33);
  };
  std::uint64_t hash = iIndex;
  for (const std::uint64_t end : iEnds) hash = mix(hash ^ end);
  return static_cast<std::size_t>(hash % iNbSlots);
}

/// Adds Bézier poles to a box; refuses when a weight is not positive, since they then bound nothing.
inline bool AddPolesToBox(std::span<const ZIMWeightedPoint> iPoles, ZIMMathBox& ioBox) {
  if (!std::ranges::all_of(iPoles, [](const ZIMWeightedPoint& iPole) { return iPole.w > 0; })) return false;
  for (const ZIMWeightedPoint& pole : iPoles) ioBox.AddInside(pole.GetPoint());
  return true;
}
