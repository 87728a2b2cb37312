/*
 * Answers questions about the distance from points to a curve within limits: its local minima, its
 * maxima and its nearest point. The constructor looks for a line or a circle, whose minima then
 * come in closed form from the speed and frame it stores. For other curves, the sign of the slope
 * at samples brackets each foot, and a root search refines it. Samples are fetched at the first
 * need and shared with a kept list, so a change of limits must drop them.
 */
#include "geoops/distance/ZIMCurveStretch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/kept_spans.h"
#include "geometry/shape_edits.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "math/roots.h"
#include "math/segment_geometry.h"

namespace {

constexpr double kRounding = ZIMGetDefaultTolerance().GetProductEpsilon();
constexpr double kFootAccuracy = 1e-12;
// Caps the visits whatever the range. A range of one period, widened by half a period at each end,
// holds two turns; four are enough for three periods.
constexpr int kMaxTurns = 4;
/// The sag of a span is bounded by these parts of its chord: one for each radian between the chord and an end
/// tangent, and one for what the ends do not show.
constexpr double kSagPerRadian = 0.4;
constexpr double kHiddenSag = 0.02;

using Sample = ZIMCurveStretch::Sample;

/// Positive where the curve moves away from the point.
double SlopeAt(const Sample& iSample, const ZIMMathPoint& iPoint) {
  // As the tangent has unit length, this is how far the sample lies past the point along the
  // tangent. It is zero at the foot of a normal.
  return Dot(iSample.point - iPoint, iSample.tangent);
}

/// The samples of the stretches of curves searched so far.
constexpr std::size_t kNbSampledKept = 1 << 10;

}  // namespace

void VisitClampedTurns(double iValue, double iPeriod, double iLow, double iHigh, ZIMFunctionRef<void(double)> iVisit) {
  // Picks the first turn that is not below iLow - iPeriod / 2. For value 350, period 360 and range
  // 0 to 90, that is -10, which is visited as 0; the next turn, 350, is not below 270 and ends the
  // loop.
  double value = iValue + iPeriod * std::ceil((iLow - iPeriod / 2 - iValue) / iPeriod);
  for (int turn = 0; turn < kMaxTurns; ++turn) {
    iVisit(std::clamp(value, iLow, iHigh));
    value += iPeriod;
    if (!(value < iHigh + iPeriod / 2)) return;
  }
}

ZIMMathVector CurvatureVector(const ZIMCrvEvalLocal& iLocal) {
  const double square = iLocal.first.SquareNorm();
  // The square of the speed is compared with the square of the threshold; a halted curve would
  // otherwise divide by zero.
  if (!(square > kRounding * kRounding)) return {};
  // Takes away the part of the second derivative along the curve, then divides by the squared
  // speed. On a circle of radius 2 run at speed 4, the second derivative is 8 long, and 8 / 16
  // gives 1 / 2.
  return (iLocal.second - Dot(iLocal.second, iLocal.first) / square * iLocal.first) / square;
}

ZIMCurveStretch::ZIMCurveStretch(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits)
    : _Curve(iCurve), _Low(iLimits.GetLowValue()), _High(iLimits.GetHighValue()) {
  if (!iCurve || iLimits.IsEmpty()) throw ZIMGeometricObjectsInternalError("A curve is searched within empty limits.");
  _Line = iCurve->GetMathLine();
  if (!_Line) _Circle = iCurve->GetMathCircle();
  if (!IsLineOrCircle()) return;
  // One evaluation is enough, since the speed is taken as constant. The circle is evaluated at
  // _Low because its frame starts there.
  const ZIMCrvEvalLocal local = iCurve->EvalAt(_Line ? 0 : _Low, 1);
  _Speed = local.first.Norm();
  if (!(_Speed > kRounding)) {  // a parallel that has shrunk to a pole
    // With both forms dropped, the stretch is handled by samples, and nothing divides by the
    // vanishing speed.
    _Line.reset();
    _Circle.reset();
  } else if (_Circle) {
    // The two directions measure angles from the low end, growing with the parameter whichever way
    // the circle is run.
    _Radial = (local.point - _Circle->GetCenter()).Normalized();
    _Forward = local.first / _Speed;
  }
}

// In units of the parameter, and for a circle alone: radius 5 at speed 10 gives a period of pi.
double ZIMCurveStretch::GetPeriod() const { return ZIM2PI * _Circle->GetRadius() / _Speed; }

double ZIMCurveStretch::GetRoughLength() const {
  if (IsLineOrCircle()) return (_High - _Low) * _Speed;
  const std::vector<Sample>& samples = GetSamples();
  double length = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) length += samples[i].point.DistanceTo(samples[i - 1].point);
  return length;
}

const std::vector<Sample>& ZIMCurveStretch::GetSamples() const {
  // Copies of a stretch share the list through the pointer, which also keeps it alive for the
  // returned reference.
  if (_Samples) return *_Samples;
  // An edge curve takes its points, breaks and shape from its leading leaf, at the same parameters: the samples of a
  // stretch are the leaf's. A modifiable curve may be reshaped or relinked in place, and a p-curve's surface relinked:
  // its samples hold until then.
  const ZIMCurve* leaf = _Curve->GetLeadingLeaf();
  const auto sample = [&] { return std::make_shared<const std::vector<Sample>>(SampleAnew()); };
  _Samples = GetKeptForSpan<std::shared_ptr<const std::vector<Sample>>, kNbSampledKept>(*leaf, _Low, _High, sample);
  return *_Samples;
}

std::vector<Sample> ZIMCurveStretch::SampleAnew() const {
  // The sampling evaluated the curve's tangents where it turns; a straight stretch is evaluated at its ends here.
  const std::shared_ptr<const ZIMCurveSamples> sampled = GetKeptSamples(*_Curve, _Low, _High);
  const std::vector<double>& values = sampled->values;
  const bool isEvaluated = sampled->tangents.size() == values.size();
  std::vector<Sample> samples;
  samples.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (isEvaluated) {
      samples.push_back({values[i], sampled->tangents[i].point, sampled->tangents[i].first});
    } else {
      const ZIMCrvEvalLocal local = _Curve->EvalAt(values[i], 1);
      samples.push_back({values[i], local.point, local.first});
    }
  }
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The first sample borrows the chord after it, the others the chord before them.
    const std::size_t next = std::max<std::size_t>(i, 1);
    ZIMMathVector& tangent = samples[i].tangent;
    // Where the curve halts, the derivative has no usable direction, yet the slope tests need one
    // at each sample.
    if (!(tangent.Norm() > kRounding)) tangent = samples[next].point - samples[next - 1].point;
    tangent.Normalize();
  }
  for (std::size_t i = 0; !_Line && i + 1 < samples.size(); ++i) {
    const ZIMMathVector chord = samples[i + 1].point - samples[i].point;
    // With a unit tangent, the cross product is the chord's length times the sine of the angle
    // between them. A chord of 1 with ends leaning 0.1 radian gets a sag of about 0.04 + 0.02. The
    // last sample, and those of a line, keep 0.
    const double lean = std::max(Cross(chord, samples[i].tangent).Norm(), Cross(chord, samples[i + 1].tangent).Norm());
    samples[i].sag = kSagPerRadian * lean + kHiddenSag * chord.Norm();
  }
  return samples;
}

ZIMCurveStretch ZIMCurveStretch::ClippedTo(const ZIMMathBox& iBox, double iMargin) const {
  ZIMCurveStretch clipped = *this;
  if (!_Line || iBox.IsEmpty()) return clipped;
  const double middle = Projection(iBox.GetCenter(), *_Line);
  // No point of the box is farther from its centre than half the diagonal. With the centre
  // projected at 30, diagonal 8, margin 1 and speed 2, the part kept is 12.5 to 17.5, if the
  // limits allow.
  const double reach = iBox.GetDiagonal() / 2 + iMargin;
  clipped._Low = std::clamp((middle - reach) / _Speed, _Low, _High);
  clipped._High = std::clamp((middle + reach) / _Speed, _Low, _High);
  // The copied list spans the old limits.
  clipped._Samples.reset();
  return clipped;
}

ZIMCurveFoot ZIMCurveStretch::FootAt(const ZIMMathPoint& iPoint, double iValue) const {
  const ZIMMathPoint point = _Curve->EvalPoint(iValue);
  return {_Curve->CreateParam(iValue), point, point.DistanceTo(iPoint)};
}

double ZIMCurveStretch::Invert(const ZIMMathPoint& iPoint, double iNear) const {
  if (_Line) return Projection(iPoint, *_Line) / _Speed;
  const ZIMMathVector offset = iPoint - _Circle->GetCenter();
  const double x = Dot(offset, _Radial), y = Dot(offset, _Forward);
  // On the axis of the circle, no angle is nearer than another, so the caller's value stands.
  if (std::abs(x) + std::abs(y) <= kRounding) return iNear;
  const double period = GetPeriod();
  const double value = _Low + ZIMAngleOfDirection(y, x) / ZIM2PI * period;
  // Moves to the turn nearest iNear: with period 10, value 1 becomes 11 for an iNear of 12.
  return value + period * std::round((iNear - value) / period);
}

double ZIMCurveStretch::Slide(const ZIMMathPoint& iPoint, double iStart, double iBound1, double iBound2) const {
  const double low = std::min(iBound1, iBound2), high = std::max(iBound1, iBound2);
  if (IsLineOrCircle()) return std::clamp(Invert(iPoint, std::clamp(iStart, low, high)), low, high);
  return _Curve->FindNearestParam(iPoint, ZIMCrvLimits(low, high), ZIMCrvParam(iStart)).GetValue();
}

double ZIMCurveStretch::FindStationary(const ZIMMathPoint& iPoint, const Sample& iFrom, const Sample& iTo) const {
  const auto slope = [&](double iValue) {
    const ZIMCrvEvalLocal local = _Curve->EvalAt(iValue, 1);
    // The tangent is normalised as in the samples, so that the function agrees with the end values
    // passed to FindRoot.
    return Dot(local.point - iPoint, local.first.Normalized());
  };
  return FindRoot(slope, iFrom.value, SlopeAt(iFrom, iPoint), iTo.value, SlopeAt(iTo, iPoint), kFootAccuracy)
      .value_or(iFrom.value);
}

ZIMCurveFeet ZIMCurveStretch::FindSampledMinima(const ZIMMathPoint& iPoint, double iReach) const {
  const std::vector<Sample>& samples = GetSamples();
  ZIMCurveFeet feet;
  const auto add = [&](double iValue) {
    const ZIMCurveFoot foot = FootAt(iPoint, iValue);
    if (foot.distance <= iReach) feet.push_back(foot);
  };
  double before = SlopeAt(samples.front(), iPoint);
  // A curve that does not approach the point from its low end has a minimum there; likewise at the
  // high end if it is still approaching.
  if (before >= 0 && samples.front().point.DistanceTo(iPoint) <= iReach) add(_Low);
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const Sample &from = samples[i - 1], &to = samples[i];
    const double after = SlopeAt(to, iPoint);
    // The distance to the chord less the sag estimates how near the span can come: with reach 1, a
    // chord at 1.05 with sag 0.06 is still searched, and add then tests the true distance. As one
    // comparison is strict and the other not, a foot right on a sample is found once.
    if (before < 0 && after >= 0 && DistanceToSegment(iPoint, from.point, to.point) - from.sag <= iReach) {
      add(FindStationary(iPoint, from, to));
    }
    before = after;
  }
  if (before < 0 && samples.back().point.DistanceTo(iPoint) <= iReach) add(_High);
  return feet;
}

ZIMCurveFeet ZIMCurveStretch::FindMinima(const ZIMMathPoint& iPoint, double iReach) const {
  // Each list of feet is made in the caller's room, with no copy on the way.
  return IsLineOrCircle() ? FindExactMinima(iPoint, iReach) : FindSampledMinima(iPoint, iReach);
}

ZIMCurveFeet ZIMCurveStretch::FindExactMinima(const ZIMMathPoint& iPoint, double iReach) const {
  ZIMCurveFeet feet;
  const auto add = [&](double iValue) {
    const ZIMCurveFoot foot = FootAt(iPoint, iValue);
    if (foot.distance <= iReach) feet.push_back(foot);
  };
  // The whole line or circle is never farther than the part within limits, so this cheap test can
  // rule the point out. For radius 10 and a point 13 from the centre, a reach of 2 finds nothing.
  if (_Line) {
    if (Distance(iPoint, *_Line) <= iReach) add(Slide(iPoint, 0));
  } else if (std::abs(iPoint.DistanceTo(_Circle->GetCenter()) - _Circle->GetRadius()) <= iReach) {
    // Within reach of the circle, a point has a foot or two on an arc of it as a rule, which the feet hold inside.
    VisitClampedTurns(Invert(iPoint, (_Low + _High) / 2), GetPeriod(), _Low, _High, add);
  }
  return feet;
}

std::vector<ZIMCurveFoot> ZIMCurveStretch::FindMaxima(const ZIMMathPoint& iPoint) const {
  std::vector<ZIMCurveFoot> feet;
  if (_Line) return feet;
  const std::vector<Sample>& samples = GetSamples();
  for (const Sample* end : {&samples.front(), &samples.back()}) {
    if (std::abs(SlopeAt(*end, iPoint)) <= kRounding) feet.push_back(FootAt(iPoint, end->value));
  }
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const double before = SlopeAt(samples[i - 1], iPoint), after = SlopeAt(samples[i], iPoint);
    // Seen from the centre of an arc, the slopes are mere rounding noise; the least drop keeps
    // their changes of sign from counting as maxima.
    if (before > 0 && after <= 0 && before - after > kRounding) {
      feet.push_back(FootAt(iPoint, FindStationary(iPoint, samples[i - 1], samples[i])));
    }
  }
  return feet;
}

ZIMCurveFoot ZIMCurveStretch::FindNearest(const ZIMMathPoint& iPoint) const {
  if (_Line) return FootAt(iPoint, Slide(iPoint, 0));
  ZIMCurveFoot best = FootAt(iPoint, _Low);
  if (!_Circle) {
    for (const Sample& sample : GetSamples()) {
      const double distance = sample.point.DistanceTo(iPoint);
      // A sample must be nearer by more than rounding, so among equals the lowest parameter stays.
      if (distance < best.distance - kRounding) best = {_Curve->CreateParam(sample.value), sample.point, distance};
    }
  }
  // Far from the curve, a true foot is hardly nearer than a sample beside it.
  double least = best.distance + 2 * kRounding;
  for (const ZIMCurveFoot& foot : FindMinima(iPoint, least)) {
    // The reach starts a little above the best distance, so a true foot as near as the best sample
    // takes its place. Each later foot must then be clearly nearer than the last one taken.
    if (!(foot.distance < least - kRounding)) continue;
    best = foot;
    least = foot.distance;
  }
  return best;
}
