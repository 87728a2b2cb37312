/*
 * Finds places where two curves come near each other by treating each as a chain of chords with
 * known sags. FindApproaches pairs the spans whose inflated boxes lie within reach, and
 * SearchSpans drops the pairs whose chords are too far apart and picks starting ratios for the
 * others. SlideTogether refines each start by a damped Newton descent on the first curve's value
 * alone, while the point on the second curve is always the foot of the current point.
 */
#include "geoops/distance/curve_approaches.h"

#include <algorithm>
#include <cmath>

#include "math/segment_geometry.h"

namespace {

// Serves both as the distance that counts as contact and as the change of value or distance below
// which the descent stops.
constexpr double kAccuracy = 1e-11;
constexpr int kMaxNewtonSteps = 60;
constexpr int kMaxStepHalvings = 12;
/// Newton's second derivative is trusted while it keeps this part of what straight curves would give.
constexpr double kLeastConvexity = 0.1;
constexpr double kLeastSquareSine = 1e-24;
/// Two spans cross once at most when the sine between their chords exceeds their sags per length by this factor.
constexpr double kCrossingMargin = 4;

using Sample = ZIMCurveStretch::Sample;

/// A point of the first curve with its foot on the second.
struct Pair {
  double value1, value2;
  ZIMCrvEvalLocal local1, local2;
  double distance;
};

// The foot is sought from iNear2, the previous one, so it follows the moving point instead of
// being searched anew. Second derivatives are needed by StepDownhill.
Pair MakePair(const ZIMCurveStretch& iFirst, const ZIMCurveStretch& iSecond, double iValue1, double iNear2) {
  const ZIMCrvEvalLocal local1 = iFirst.GetCurve()->EvalAt(iValue1, 2);
  const double value2 = iSecond.Slide(local1.point, iNear2);
  const ZIMCrvEvalLocal local2 = iSecond.GetCurve()->EvalAt(value2, 2);
  return {iValue1, value2, local1, local2, local1.point.DistanceTo(local2.point)};
}

/// Newton's step on the first curve for the distance to the second, whose foot follows unless an end holds it.
double StepDownhill(const Pair& iPair, bool iIsAtEnd) {
  const ZIMMathVector offset = iPair.local1.point - iPair.local2.point;
  const ZIMMathVector &velocity = iPair.local1.first, tangent = iPair.local2.first.Normalized();
  const double along = Dot(velocity, tangent);
  ZIMMathVector across = velocity;
  double bending = Dot(offset, iPair.local1.second);
  // A foot at an end still counts as free when the offset is square to the tangent, for then the
  // end does not hold it back.
  if (!iIsAtEnd || std::abs(Dot(offset, tangent)) <= kAccuracy) {
    // A free foot keeps pace with the motion along its tangent, so only the motion across it
    // changes the distance.
    across -= along * tangent;
    // The offset measured against the second curve's radius of curvature. For a point 1 inside a
    // circle of radius 2 it is 0.5, and bending loses along * along * 0.5 / 0.5. At 1 the point is
    // at the centre of curvature and the division would fail, so the term is left out from there
    // on.
    const double focus = Dot(offset, iPair.local2.second) / iPair.local2.first.SquareNorm();
    if (focus < 1) bending -= along * along * focus / (1 - focus);
  }
  const double straight = across.SquareNorm();
  // The curves run parallel here or the first has no velocity. A step of 0 makes SlideTogether
  // stop; the negated test catches NaN too.
  if (!(straight > kLeastSquareSine * velocity.SquareNorm())) return 0;
  // Strong negative bending would make the step huge or turn it uphill. With straight 1 and
  // bending -0.95 the sum 0.05 is below 0.1, so 1 is used and the step still points downhill.
  const double slope = straight + bending > kLeastConvexity * straight ? straight + bending : straight;
  return -Dot(offset, across) / slope;
}

// Holds references, so the samples must outlive it. The sag of a span is stored with its first
// sample.
struct Span {
  const Sample& from;
  const Sample& to;

  ZIMMathVector GetChord() const { return to.point - from.point; }
  ZIMMathPoint PointAt(double iRatio) const { return from.point + iRatio * GetChord(); }
  // At ratio 1 the stored value is returned as it is, because the sum could round to a value just
  // past the span.
  double ValueAt(double iRatio) const { return iRatio == 1 ? to.value : from.value + iRatio * (to.value - from.value); }
  double RatioOf(const ZIMMathPoint& iPoint) const { return ProjectOnSegment(iPoint, from.point, to.point); }
  ZIMMathBox GetBox() const {
    ZIMMathBox box(from.point, from.point);
    box.AddInside(to.point);
    box.Inflate(from.sag);
    return box;
  }
};

/// The ratio on the first chord where it is nearest to the second.
double NearestRatio(const Span& iFirst, const Span& iSecond) {
  // Takes the nearest place of the two endless lines, clamps it to the first chord, then projects
  // it on the second chord and back. For chords (0,0,0)-(2,0,0) and (1,-1,1)-(1,1,1) free is 8 /
  // 16 = 0.5. Parallel chords start from 0.
  const ZIMMathVector normal = Cross(iFirst.GetChord(), iSecond.GetChord());
  const double square = normal.SquareNorm();
  const double free =
      square > 0 ? Dot(Cross(iSecond.from.point - iFirst.from.point, iSecond.GetChord()), normal) / square : 0;
  return iFirst.RatioOf(iSecond.PointAt(iSecond.RatioOf(iFirst.PointAt(std::clamp(free, 0.0, 1.0)))));
}

bool AreTransversal(const Span& iFirst, const Span& iSecond) {
  const ZIMMathVector chord1 = iFirst.GetChord(), chord2 = iSecond.GetChord();
  // Multiplied out by both lengths, so a chord without length needs no division and simply fails
  // the test. With chords of length 1 and sags of 0.01 the sine must exceed 0.08.
  return Cross(chord1, chord2).Norm() >
         kCrossingMargin * (iFirst.from.sag * chord2.Norm() + iSecond.from.sag * chord1.Norm());
}

void SearchSpans(const ZIMCurveStretch& iFirst, const ZIMCurveStretch& iSecond, const Span& iSpan1, const Span& iSpan2,
                 double iReach, std::vector<ZIMCurveApproach>& ioFound) {
  const double nearest = NearestRatio(iSpan1, iSpan2);
  const double apart = DistanceToSegment(iSpan1.PointAt(nearest), iSpan2.from.point, iSpan2.to.point);
  // Each curve may leave its chord by its sag, so this is the least distance the spans can have.
  if (apart - iSpan1.from.sag - iSpan2.from.sag > iReach) return;
  const auto slideFrom = [&](double iRatio) {
    const double near2 = iSpan2.ValueAt(iSpan2.RatioOf(iSpan1.PointAt(iRatio)));
    // The first value stays within its span, so a slide cannot run off to a minimum that belongs
    // to another span.
    const ZIMCurveApproach approach =
        SlideTogether(iFirst, iSecond, iSpan1.ValueAt(iRatio), near2, iSpan1.from.value, iSpan1.to.value);
    if (approach.distance <= iReach) ioFound.push_back(approach);
  };
  if (AreTransversal(iSpan1, iSpan2)) return slideFrom(nearest);
  // Side by side, they may meet several times.
  const double start = iSpan1.RatioOf(iSpan2.from.point), end = iSpan1.RatioOf(iSpan2.to.point);
  slideFrom(start);
  // The second chord projects to a single place, such as one end of the first, and more starts
  // would repeat the same slide.
  if (start == end) return;
  slideFrom((start + end) / 2);
  slideFrom(end);
}

}  // namespace

ZIMCurveApproach SlideTogether(const ZIMCurveStretch& iFirst, const ZIMCurveStretch& iSecond, double iValue1,
                               double iValue2, double iLow1, double iHigh1) {
  Pair pair = MakePair(iFirst, iSecond, std::clamp(iValue1, iLow1, iHigh1), iValue2);
  for (int count = 0; count < kMaxNewtonSteps && pair.distance > kAccuracy; ++count) {
    double value = std::clamp(pair.value1 + StepDownhill(pair, iSecond.IsEnd(pair.value2)), iLow1, iHigh1);
    if (!(std::abs(value - pair.value1) > kAccuracy)) break;
    Pair next = MakePair(iFirst, iSecond, value, pair.value2);
    for (int halving = 0; halving < kMaxStepHalvings && !(next.distance < pair.distance); ++halving) {
      // At the full step an equal distance may mean a jump over the minimum to its far side, so at
      // least one halving is tried before giving up.
      if (std::abs(next.distance - pair.distance) <= kAccuracy && halving > 0) break;
      value = (value + pair.value1) / 2;
      next = MakePair(iFirst, iSecond, value, pair.value2);
    }
    // Only a strictly nearer pair is accepted, so the distance falls with each round and the
    // result is never worse than the start.
    if (!(next.distance < pair.distance)) break;
    pair = next;
  }
  return {iFirst.GetCurve()->CreateParam(pair.value1), iSecond.GetCurve()->CreateParam(pair.value2), pair.distance};
}

std::vector<ZIMCurveApproach> FindApproaches(const ZIMCurveStretch& iFirst, const ZIMCurveStretch& iSecond,
                                             double iReach) {
  const std::vector<Sample>&samples1 = iFirst.GetSamples(), &samples2 = iSecond.GetSamples();
  std::vector<ZIMMathBox> boxes2;
  ZIMMathBox whole2;
  // The box of the span that ends at sample j is stored at j - 1.
  for (std::size_t j = 1; j < samples2.size(); ++j) {
    boxes2.push_back(Span{samples2[j - 1], samples2[j]}.GetBox());
    whole2.AddInside(boxes2.back());
  }
  std::vector<ZIMCurveApproach> found;
  for (std::size_t i = 1; i < samples1.size(); ++i) {
    const Span span1{samples1[i - 1], samples1[i]};
    const ZIMMathBox box1 = span1.GetBox();
    if (!box1.IsIntersecting(whole2, iReach)) continue;
    for (std::size_t j = 1; j < samples2.size(); ++j) {
      if (!box1.IsIntersecting(boxes2[j - 1], iReach)) continue;
      SearchSpans(iFirst, iSecond, span1, {samples2[j - 1], samples2[j]}, iReach, found);
    }
  }
  return found;
}
