/*
 * Builds an arc between two points of a surface pair by following the mean of two guide curves,
 * one on each surface, and bends it to a crossing of the surfaces where one is clear and near. The
 * arc runs on the parameter of the first guide. Locate places one parameter on both surfaces,
 * Sample adds derivatives by differencing Locate, and AddSpan halves the stretch between samples
 * until the interpolated arc agrees with Locate. A sample that cannot be placed gives up the whole
 * arc.
 */
#include "geoops/intersection/surfaces/guided_arc.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/ZIMPCurve.h"
#include "geoops/intersection/surfaces/tolerances.h"

namespace {

constexpr int kGuideFootIterations = 3;
constexpr int kMaxCrossingIterations = 8;
constexpr int kMaxHalvings = 8;
/// Derivatives are differences over this part of the range.
constexpr double kDifferenceStep = 1e-5;
/// A crossing within this many tolerances of the guides is followed; one twice as far is ignored.
constexpr double kCrossingReach = 4;

/// From 0 at iFrom to 1 at iTo, without a kink.
double Ramp(double iValue, double iFrom, double iTo) {
  // iFrom may be the larger, and the ramp then falls as the value grows: from 2 to 1, a value of
  // 1.5 gives 0.5, and 2 or more gives exactly 0.
  const double t = std::clamp((iValue - iFrom) / (iTo - iFrom), 0.0, 1.0);
  return t * t * t * (10 + t * (6 * t - 15));
}

class GuideFollower {
 public:
  GuideFollower(const ZIMSurfacePair& iPair, const ZIMSurSurGuides& iGuides, const ZIMPairPoint& iStart,
                const ZIMPairPoint& iEnd)
      : _Pair(iPair), _Guides(iGuides), _Low(iGuides.limits[0].GetLowValue()), _High(iGuides.limits[0].GetHighValue()) {
    const auto getBend = [&](const ZIMPairPoint& iPoint, double iParam) {
      return Middle(iPair.EvalPoint(iPoint, 0), iPair.EvalPoint(iPoint, 1)) - GetMean(iParam).position;
    };
    // Locate blends these offsets linearly, so the place it aims at is the middle of the start's
    // two points at _Low and that of the end's at _High.
    _Bends = {getBend(iStart, _Low), getBend(iEnd, _High)};
  }

  std::optional<ZIMSurSurArc> Follow() {
    // Fits interpolates with this order, so it is set before the first span is added.
    _Arc.order = ZIMFitOrder::kFirstDerivative;
    for (const double param : _Guides.curves[0]->GetSampleValues(_Guides.limits[0])) {
      const std::optional<ZIMArcSample> sample = Sample(param);
      if (!sample) return std::nullopt;
      if (_Arc.samples.empty()) {
        _Arc.samples.push_back(*sample);
      } else if (!AddSpan(*sample, 0)) {
        return std::nullopt;
      }
    }
    // The arc is moved out, so a follower serves for one call.
    return _Arc.samples.size() > 1 ? std::optional(std::move(_Arc)) : std::nullopt;
  }

 private:
  struct Mean {
    ZIMPairPoint point;
    ZIMMathPoint position;
    ZIMMathVector direction;
  };

  /// Between the first guide and the second, abreast of it.
  Mean GetMean(double iParam) const {
    const ZIMCrvEvalLocal first = _Guides.curves[0]->EvalAt(iParam, 1);
    const double ratio = (iParam - _Low) / (_High - _Low);
    // A first guess by proportion: a quarter of the way along the first guide is three quarters
    // along an opposed second one. The steps below slide it towards the foot of the first guide's
    // point, and leave it where the second's derivative vanishes.
    double other = ZIMCrvParam(_Guides.areOpposed ? 1 - ratio : ratio, _Guides.limits[1]).GetValue();
    for (int iteration = 0; iteration < kGuideFootIterations; ++iteration) {
      const ZIMCrvEvalLocal second = _Guides.curves[1]->EvalAt(other, 1);
      other += ZIMSafeDivide(Dot(first.point - second.point, second.first), second.first.SquareNorm()).value_or(0);
    }
    return {MakePairPoint(_Guides.curves[0]->EvalSurParam(iParam), _Guides.curves[1]->EvalSurParam(other)),
            Middle(first.point, _Guides.curves[1]->EvalPoint(other)), first.first};
  }

  /// The height of the first surface over the second at a place, and its rate across the curve.
  struct Section {
    double gap, slope;
    ZIMMathVector across;
  };

  std::optional<Section> LayDown(ZIMPairPoint& ioPoint, const ZIMMathPoint& iPosition,
                                 const ZIMMathVector& iDirection) const {
    if (!_Pair.MoveToFoot(ioPoint, 0, iPosition)) return std::nullopt;
    const std::optional<double> gap = _Pair.MoveUnderOther(ioPoint, 1);
    if (!gap) return std::nullopt;
    const auto first = _Pair.GetSurface(0).EvalNormal(GetSurParam(ioPoint, 0));
    const auto second = _Pair.GetSurface(1).EvalNormal(GetSurParam(ioPoint, 1));
    // Without both normals the slope counts as 0, which makes Locate keep the place as laid down
    // and ignore any crossing.
    if (!first || !second) return Section{*gap, 0, {}};
    const ZIMMathVector across = Cross(*first, iDirection).Normalized();
    // The sine of the angle between the surfaces, seen across the curve: 0 where they are tangent.
    return Section{*gap, Dot(across, *second), across};
  }

  std::optional<ZIMPairPoint> Locate(double iParam) const {
    Mean mean = GetMean(iParam);
    const double ratio = (iParam - _Low) / (_High - _Low);
    const ZIMMathPoint position = mean.position + ((1 - ratio) * _Bends[0] + ratio * _Bends[1]);
    // LayDown moves mean.point itself, so each later call starts from the last place found.
    const std::optional<Section> start = LayDown(mean.point, position, mean.direction);
    if (!start) return std::nullopt;

    // The crossing draws the curve to it as far as it is clear and near, so the curve is smooth where that changes.
    const double steepness = Ramp(std::abs(start->slope), ZIMHalfDegree / 4, ZIMHalfDegree);
    // This also keeps a slope of 0 out of the divisions below.
    if (steepness == 0) return mean.point;
    const double reach = kCrossingReach * _Guides.tolerance;
    // Gap over slope estimates the distance to the crossing: the pull is full within one reach and
    // gone beyond two.
    const double pull = steepness * Ramp(std::abs(start->gap / start->slope), 2 * reach, reach);
    double shift = 0;
    std::optional<Section> section = start;
    for (int iteration = 0; iteration < kMaxCrossingIterations && section && section->slope * start->slope > 0;
         ++iteration) {
      // A Newton step towards the part of the gap that the pull leaves. With a gap of 0.02, a
      // slope of 0.1 and a pull of 0.5, the first step is -0.1, half way to the crossing; with no
      // pull it is 0 and the loop ends.
      const double step = ((1 - pull) * start->gap - section->gap) / section->slope;
      if (std::abs(step) < kSurSurRounding * kSurSurResolution) break;
      shift = std::clamp(shift + step, -2 * reach, 2 * reach);
      section = LayDown(mean.point, position + shift * start->across, mean.direction);
    }
    return section ? std::optional(mean.point) : std::nullopt;
  }

  std::optional<ZIMArcSample> Sample(double iParam) const {
    const double step = kDifferenceStep * (_High - _Low);
    // At an end of the range the difference is one-sided, hence the division by the actual width.
    const double before = std::max(iParam - step, _Low), after = std::min(iParam + step, _High);
    const std::optional<ZIMPairPoint> point = Locate(iParam), behind = Locate(before), ahead = Locate(after);
    if (!point || !behind || !ahead) return std::nullopt;
    return ZIMArcSample{iParam, *point,
                        ZIMCurveTracer::Moved({}, ZIMCurveTracer::Moved(*ahead, *behind, -1), 1 / (after - before))};
  }

  bool AddSpan(const ZIMArcSample& iTo, int iHalvings) {
    const ZIMArcSample from = _Arc.samples.back();
    // After eight halvings, at 1/256 of the first span, a sample is taken without this test.
    if (iHalvings < kMaxHalvings && !(Fits(from, iTo, 0.35) && Fits(from, iTo, 0.65))) {
      const std::optional<ZIMArcSample> middle = Sample((from.param + iTo.param) / 2);
      // The nearer half goes first: the second call reads the middle back as the last sample of
      // the arc.
      return middle && AddSpan(*middle, iHalvings + 1) && AddSpan(iTo, iHalvings + 1);
    }
    _Arc.samples.push_back(iTo);
    return true;
  }

  /// How the two places face each other matters more than where the curve runs.
  bool Fits(const ZIMArcSample& iFrom, const ZIMArcSample& iTo, double iRatio) const {
    const double param = std::lerp(iFrom.param, iTo.param, iRatio);
    const std::optional<ZIMPairPoint> exact = Locate(param);
    if (!exact) return false;
    const ZIMPairPoint fitted = InterpolateArc(iFrom, iTo, param, _Arc.order).point;
    const ZIMMathVector onFirst = _Pair.EvalPoint(fitted, 0) - _Pair.EvalPoint(*exact, 0);
    const ZIMMathVector onSecond = _Pair.EvalPoint(fitted, 1) - _Pair.EvalPoint(*exact, 1);
    // A drift common to both surfaces is held only to the tangency gap; the difference between the
    // two drifts is held to half the accuracy.
    return onFirst.Norm() <= kSurSurTangencyGap && (onFirst - onSecond).Norm() <= kSurSurAccuracy / 2;
  }

  const ZIMSurfacePair& _Pair;
  const ZIMSurSurGuides& _Guides;
  double _Low, _High;
  /// From the mean of the guides to the two ends.
  std::array<ZIMMathVector, 2> _Bends;
  ZIMSurSurArc _Arc;
};

}  // namespace

std::optional<ZIMSurSurArc> FollowGuides(const ZIMSurfacePair& iPair, const ZIMSurSurGuides& iGuides,
                                         const ZIMPairPoint& iStart, const ZIMPairPoint& iEnd) {
  // The follower divides by the length of the first range; written this way, the test turns away a
  // NaN too.
  if (!(iGuides.limits[0].GetLength() > 0) || iGuides.limits[1].IsEmpty()) return std::nullopt;
  return GuideFollower(iPair, iGuides, iStart, iEnd).Follow();
}
