/*
 * Evaluates, bounds, extends and deforms a spline curve through one polynomial per span, written
 * about the middle of that span. The pole rows are the source of truth; Prepare derives the
 * polynomials from them and drops the cached boxes and the last span, so it has to run after each
 * change of the rows. Evaluations and box queries are const yet write to these mutable caches, so
 * threads that share a curve need a lock.
 */
#include "geometry/ZIMSplineCurve.h"

#include <bit>
#include <utility>

#include "base/ZIMError.h"
#include "geometry/shape_numerics.h"
#include "geometry/spline_polynomials.h"

namespace {

/// The boxes of parts of spans that a curve keeps at most.
constexpr std::size_t kPartBoxSlots = 1 << 6;

/// The derivatives up to Order, for a span that IsRational or not.
template <int Order, bool IsRational>
ZIMCrvEvalLocal EvalSpanOfKind(const ZIMWeightedPoint* iCoefficients, int iDegree, double iAt) {
  const auto terms = WithKnownDegree(
      iDegree, [&](auto iKnown) { return EvalTaylorTerms<Order, iKnown>(iCoefficients, iDegree, 1, iAt); });
  // The return reads four slots whatever the Order; those above it keep the default vector.
  std::array<ZIMMathVector, 4> series;
  for (int k = 0; k <= Order; ++k) series[k] = terms[k].GetVector();
  if constexpr (IsRational) {
    // Divides the series by that of the weight.
    const double inverse = 1 / terms[0].w;
    // The poles' series is the curve's series times the weight's, so each term is solved from the
    // lower ones, which must already be divided. With terms 6, 5 and weights 2, 1, the curve has 6
    // / 2 = 3, then (5 - 3 × 1) / 2 = 1.
    for (int k = 0; k <= Order; ++k) {
      for (int i = 1; i <= k; ++i) series[k] -= series[k - i] * terms[i].w;
      series[k] *= inverse;
    }
  }
  // Term k is the derivative divided by k!, hence the factors 2 and 6.
  return {ZIMMathPoint() + series[0], series[1], series[2] * 2, series[3] * 6};
}

template <int Order>
ZIMCrvEvalLocal EvalSpan(const ZIMWeightedPoint* iCoefficients, int iDegree, bool iIsRational, double iAt) {
  return iIsRational ? EvalSpanOfKind<Order, true>(iCoefficients, iDegree, iAt)
                     : EvalSpanOfKind<Order, false>(iCoefficients, iDegree, iAt);
}

/// The point of EvalSpan<0>, worked out by the same operations.
template <bool IsRational>
ZIMMathPoint EvalSpanPoint(const ZIMWeightedPoint* iCoefficients, int iDegree, double iAt) {
  const auto terms =
      WithKnownDegree(iDegree, [&](auto iKnown) { return EvalTaylorTerms<0, iKnown>(iCoefficients, iDegree, 1, iAt); });
  ZIMMathVector point = terms[0].GetVector();
  // Multiplies by the inverse as EvalSpanOfKind does; a plain division could round differently.
  if constexpr (IsRational) point *= 1 / terms[0].w;
  return ZIMMathPoint() + point;
}

// Rewrites the span over iPart as Bezier poles and adds those. If they are refused, both halves
// are tried, each from the original coefficients because the conversion works in place.
void AddSpanToBox(const ZIMWeightedPoint* iCoefficients, int iDegree, const ZIMMathInterval& iPart, int iHalvings,
                  ZIMMathBox& ioBox) {
  std::array<ZIMWeightedPoint, ZIMKnotVector::kMaxDegree + 1> poles;
  std::copy_n(iCoefficients, iDegree + 1, poles.begin());
  ConvertToBezier(poles.data(), iDegree, 1, iPart.low, iPart.high);
  if (AddPolesToBox(std::span(poles).first(iDegree + 1), ioBox)) return;
  // Ends the recursion with a box that is useless but still encloses the curve.
  if (iHalvings == kMaxBoxHalvings) return ioBox.AddInside(InfiniteBox());
  AddSpanToBox(iCoefficients, iDegree, {iPart.low, iPart.GetMiddle()}, iHalvings + 1, ioBox);
  AddSpanToBox(iCoefficients, iDegree, {iPart.GetMiddle(), iPart.high}, iHalvings + 1, ioBox);
}

/// The curve neither folds nor runs away between two values.
bool IsRegular(const ZIMSplineCurve& iCurve, double iFrom, double iTo, double iUsualSpeed) {
  ZIMMathVector previous = iCurve.Eval(iFrom, 1).first;
  for (int step = 1; step <= kRegularitySamples; ++step) {
    const ZIMMathVector first = iCurve.Eval(ValueAtStep(iFrom, iTo, step, kRegularitySamples), 1).first;
    const double speed = first.Norm();
    // The negated form also rejects a NaN speed.
    if (!(speed > kLeastSpeedRatio * iUsualSpeed && speed < kGreatestSpeedRatio * iUsualSpeed)) return false;
    // Compares the cosine of the turn since the previous sample, not since iFrom, so a gentle bend
    // may add up to a large angle.
    if (!(Dot(first, previous) > kLeastTurnCosine * speed * previous.Norm())) return false;
    previous = first;
  }
  return true;
}

}  // namespace

ZIMSplineCurve::ZIMSplineCurve(ZIMPoleRows iRows) : _Rows(std::move(iRows)) {
  if (_Rows.width != 1 || !_Rows.IsValid()) {
    throw ZIMGeometricObjectsInternalError(
        "A spline curve needs a finite pole of positive weight for each basis function.");
  }
  Prepare();
}

ZIMPoleRows ZIMSplineCurve::ToRows(const ZIMSpline3D& iData) {
  return ZIMPoleRows::From(iData.knots, 1, iData.poles, iData.weights);
}

ZIMPoleRows ZIMSplineCurve::ToRows(const ZIMSpline2D& iData) {
  std::vector<ZIMMathPoint> poles;
  poles.reserve(iData.poles.size());
  for (const ZIMSurParam& pole : iData.poles) poles.emplace_back(pole[0], pole[1], 0);
  return ZIMPoleRows::From(iData.knots, 1, poles, iData.weights);
}

void ZIMSplineCurve::Prepare() {
  const std::size_t size = GetKnots().GetDegree() + 1;
  _IsRational = _Rows.IsRational();
  _LastSpan = {};
  _WholeSpanBoxes.clear();
  _PartBoxes.clear();
  // Spans lie end to end: for degree 3, span 2 starts at coefficient 8.
  _Polynomials.resize(GetKnots().GetNbSpans() * size);
  for (int span = 0; span < GetKnots().GetNbSpans(); ++span) _Rows.GetPolynomial(span, &_Polynomials[span * size]);
}

ZIMCrvEvalLocal ZIMSplineCurve::Eval(double iValue, int iOrder) const {
  const int degree = GetKnots().GetDegree();
  const ZIMKnotVector::SpanPlace& span = FindSpanFrom(GetKnots(), iValue, _LastSpan);
  const ZIMWeightedPoint* coefficients = &_Polynomials[span.span * (degree + 1)];
  // The polynomial counts from the middle of its span: on a span from 2 to 4, the value 3.5 is
  // evaluated at 0.5.
  const double at = iValue - span.middle;
  if (iOrder < 1) return EvalSpan<0>(coefficients, degree, _IsRational, at);
  if (iOrder == 1) return EvalSpan<1>(coefficients, degree, _IsRational, at);
  if (iOrder == 2) return EvalSpan<2>(coefficients, degree, _IsRational, at);
  return EvalSpan<3>(coefficients, degree, _IsRational, at);
}

ZIMMathPoint ZIMSplineCurve::EvalPoint(double iValue) const {
  const int degree = GetKnots().GetDegree();
  const ZIMKnotVector::SpanPlace& span = FindSpanFrom(GetKnots(), iValue, _LastSpan);
  const ZIMWeightedPoint* coefficients = &_Polynomials[span.span * (degree + 1)];
  const double at = iValue - span.middle;
  return _IsRational ? EvalSpanPoint<true>(coefficients, degree, at) : EvalSpanPoint<false>(coefficients, degree, at);
}

ZIMMathBox ZIMSplineCurve::GetBox(double iLow, double iHigh) const {
  ZIMMathBox box;
  // If iHigh lies in an earlier span than iLow, nothing is added and the default box is returned.
  for (int span = GetKnots().FindSpan(iLow), last = GetKnots().FindSpan(iHigh); span <= last; ++span) {
    box.AddInside(GetSpanBox(span, PartOfSpan(GetKnots(), span, iLow, iHigh)));
  }
  return box;
}

ZIMMathBox ZIMSplineCurve::GetSpanBox(int iSpan, const ZIMMathInterval& iPart) const {
  const int degree = GetKnots().GetDegree();
  const auto compute = [&] {
    ZIMMathBox box;
    AddSpanToBox(&_Polynomials[iSpan * (degree + 1)], degree, iPart, 0, box);
    return box;
  };
  // Most spans are wholly inside.
  if (iPart == WholeSpan(GetKnots(), iSpan)) {
    if (_WholeSpanBoxes.empty()) _WholeSpanBoxes.resize(GetKnots().GetNbSpans());
    std::optional<ZIMMathBox>& kept = _WholeSpanBoxes[iSpan];
    if (!kept) kept = compute();
    return *kept;
  }
  // Comparing bits makes a hit mean exactly the same input; 0.0 and -0.0 count as different parts.
  const std::array ends{std::bit_cast<std::uint64_t>(iPart.low), std::bit_cast<std::uint64_t>(iPart.high)};
  if (_PartBoxes.empty()) _PartBoxes.resize(kPartBoxSlots);
  PartBox& slot = _PartBoxes[GetPartSlot(static_cast<std::size_t>(iSpan), ends, kPartBoxSlots)];
  // Parts that share a slot evict each other, which costs time but cannot return the wrong box.
  // Without isSet, a fresh slot would pass for span 0 with both ends at 0.0.
  if (!slot.isSet || slot.span != static_cast<std::size_t>(iSpan) || slot.ends != ends) {
    slot = {static_cast<std::size_t>(iSpan), ends, compute(), true};
  }
  return slot.box;
}

void ZIMSplineCurve::Grow(double iLow, double iHigh, const ZIMMathInterval& iBounds) {
  if (_Rows.IsClosed()) return;
  // The copy grows while IsRegular still evaluates this curve, whose end spans run on past the
  // knots and so show the shape of the continuation.
  ZIMPoleRows rows = _Rows;
  const auto continueFrom = [&](double iEnd, double iTarget, double iBound) {
    const double speed = Eval(iEnd, 1).first.Norm();
    rows.ContinueTo(iTarget, iBound, [&](double iFrom, double iTo) { return IsRegular(*this, iFrom, iTo, speed); });
  };
  if (iLow < GetKnots().GetLow() - kShapeRounding) continueFrom(GetKnots().GetLow(), iLow, iBounds.low);
  if (iHigh > GetKnots().GetHigh() + kShapeRounding) continueFrom(GetKnots().GetHigh(), iHigh, iBounds.high);
  _Rows = std::move(rows);
  Prepare();
}

void ZIMSplineCurve::Append(bool iAtHighEnd, ZIMPoleRows iSpans) {
  _Rows.Append(iAtHighEnd, std::move(iSpans));
  Prepare();
}

void ZIMSplineCurve::Deform(double iMoved, const ZIMMathPoint& iTarget, double iFixed) {
  // Each pole moves in proportion to its abscissa. The spline of the abscissae, which is the parameter itself unless
  // there are weights, tells how far that takes the two points.
  ZIMPoleRows abscissae = _Rows;
  for (int i = 0; i < GetKnots().GetNbPoles(); ++i) {
    // Keeping the curve's weights gives the ramp the same basis functions, so its values tell
    // exactly how the shares below blend.
    abscissae.points[i] = ZIMWeightedPoint::From({GetKnots().GetPoleAbscissa(i), 0, 0}, _Rows.points[i].w);
  }
  const ZIMSplineCurve ramp(std::move(abscissae));
  const double atFixed = ramp.Eval(iFixed, 0).point[0];
  const double rise = ramp.Eval(iMoved, 0).point[0] - atFixed;
  // The shares are divided by this rise; the negated test also stops a NaN.
  if (!(std::abs(rise) > kShapeEpsilon)) {
    throw ZIMGeometricObjectsInternalError("The point to move on a spline is the one to keep.");
  }

  const ZIMMathVector shift = iTarget - Eval(iMoved, 0).point;
  ZIMPoleRows rows = _Rows;
  for (int i = 0; i < GetKnots().GetNbPoles(); ++i) {
    // With iFixed at 2 and iMoved at 6 and no weights, a pole at 3 takes a quarter of the shift,
    // one at 10 twice the shift, and one at 0 moves half of it backwards.
    const double share = (GetKnots().GetPoleAbscissa(i) - atFixed) / rise;
    // The shift applies to the true point, so the weight is divided out first and then multiplied
    // back unchanged.
    rows.points[i] = ZIMWeightedPoint::From(rows.points[i].GetPoint() + shift * share, rows.points[i].w);
  }
  *this = ZIMSplineCurve(std::move(rows));
}
