#include "geometry/curve_matching.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/ZIMSurface.h"
#include "geometry/even_travel.h"
#include "geometry/kept_spans.h"
#include "math/ZIMTolerance.h"

// Throughout, t is a parameter value of the leader and s one of the other curve.

namespace {

using Member = ZIMEdgeCurve::Member;
using Node = ZIMParamMap::Node;

constexpr const ZIMTolerance& kTolerance = ZIMGetDefaultTolerance();
/// How far a simple map may let a point slide along the curve before a richer one is taken.
constexpr double kNegligibleSlip = kTolerance.GetResolution() / 10;
/// A slip this small against the distance across the curves adds next to nothing to the gap.
constexpr double kNegligibleSlipRatio = 0.02;
/// Curves that meet at a wider angle cross; they do not run together.
constexpr double kLeastCosine = 0.95;
constexpr int kLeastSamples = 7;
constexpr int kMostSamples = 512;
constexpr int kMaxRefinements = 7;
constexpr int kMaxNewtonSteps = 30;
constexpr int kMaxMarchingSteps = 4096;
/// Rounding may take the slip a few units past the distance.
constexpr double kRoundingMargin = 1e-9;
/// A distance that no point paired by a map reaches is negligible below this.
constexpr double kNegligibleDistance = kNegligibleSlip * (1 - kRoundingMargin);

/// Places that go together on the two curves.
struct Pair {
  double t;
  double s;
};

/// How well a map fits.
struct Misfit {
  double distance = 0;  ///< The largest distance between mapped points.
  double slip = 0;      ///< The largest part of it that lies along the curve.

  bool IsNegligible(double iAllowedSlip = 0) const {
    return slip <= std::max({kNegligibleSlip, kNegligibleSlipRatio * distance, iAllowedSlip});
  }
};

/// The parameter of the foot of a point, from a guess that is near; no limit stops it.
double FindFoot(const ZIMCurve& iCurve, const ZIMMathPoint& iPoint, double iGuess, double iLongestStep) {
  double value = iGuess;
  for (int iteration = 0; iteration < kMaxNewtonSteps; ++iteration) {
    const ZIMCrvEvalLocal local = iCurve.EvalAt(value, 2);
    const ZIMMathVector offset = iPoint - local.point;
    const double speed2 = local.first.SquareNorm();
    if (!(speed2 > kTolerance.GetSquaredLengthEpsilon())) break;
    const double stiffness = std::max(speed2 - Dot(offset, local.second), speed2 / 4);
    const double step = std::clamp(Dot(offset, local.first) / stiffness, -iLongestStep, iLongestStep);
    value += step;
    if (!(std::abs(step) > kTolerance.GetProductEpsilon())) break;
  }
  return value;
}

ZIMCrvLimits WithinModel(const ZIMCrvLimits& iLimits) {
  ZIMCrvLimits inside;
  inside.SetToIntersection(iLimits, ZIMCrvLimits(-kTolerance.GetModelSize(), kTolerance.GetModelSize()));
  return inside;
}

/// The leader and another curve, with what can be measured between them.
class Couple {
 public:
  Couple(const ZIMCurve& iLeader, const ZIMCurve& iCurve) : leader(iLeader), curve(iCurve) {}

  double Distance(Pair iPair) const { return leader.EvalPoint(iPair.t).DistanceTo(curve.EvalPoint(iPair.s)); }

  Misfit MeasureAt(Pair iPair) const { return MeasureAt(iPair.t, curve.EvalPoint(iPair.s)); }

  /// Enough intervals to see the shape of both curves between two pairs. The samples are those kept for the stretches,
  /// which the gap of the edge curve then measures.
  int CountSamples(Pair iA, Pair iB) const {
    const auto countOf = [](const ZIMCurve& iCurve, double iFrom, double iTo) {
      const ZIMCrvLimits limits(iFrom, iTo);
      // A straight curve is sampled at its ends alone, more quickly than its samples are looked up.
      if (iCurve.GetMathLine()) return iCurve.GetSampleValues(limits).size();
      return GetKeptSamples(iCurve, limits.GetLowValue(), limits.GetHighValue())->values.size();
    };
    const std::size_t count = countOf(leader, iA.t, iB.t) + countOf(curve, iA.s, iB.s);
    return std::clamp(static_cast<int>(count) | 1, kLeastSamples, kMostSamples);
  }

  /// The misfit of a map, for telling whether it is negligible with iAllowedSlip. Where the points are nearer than the
  /// slip allowed, the slip is no more than their distance and cannot decide: the leader's tangent is not evaluated
  /// there, and the slip noted is nought.
  Misfit Measure(const ZIMParamMap& iMap, double iFrom, double iTo, double iAllowedSlip) const {
    const double harmless = std::max(kNegligibleSlip, iAllowedSlip) * (1 - kRoundingMargin);
    Misfit worst;
    VisitSamples(iMap, iFrom, iTo, [&](Pair iPair) {
      const ZIMMathPoint onCurve = curve.EvalPoint(iPair.s);
      const double distance = leader.EvalPoint(iPair.t).DistanceTo(onCurve);
      const Misfit here = distance < harmless ? Misfit{distance, 0} : MeasureAt(iPair.t, onCurve);
      worst = {std::max(worst.distance, here.distance), std::max(worst.slip, here.slip)};
    });
    return worst;
  }

  /// The distance of Measure alone: the leader's tangents, which tell the slip, are not evaluated.
  double MeasureDistance(const ZIMParamMap& iMap, double iFrom, double iTo) const {
    double worst = 0;
    VisitSamples(iMap, iFrom, iTo, [&](Pair iPair) { worst = std::max(worst, Distance(iPair)); });
    return worst;
  }

  /// At least the largest distance between the points that an affine map pairs between the leader's iFrom and iTo,
  /// as their evaluations give them, when both curves travel evenly; nothing otherwise.
  std::optional<double> BoundApart(const ZIMParamMap& iMap, double iFrom, double iTo) const {
    if (!iMap.IsAffine() || !(iTo > iFrom)) return std::nullopt;
    const std::optional<ZIMEvenTravel> own = GetEvenTravel(leader);
    const std::optional<ZIMEvenTravel> other = own ? GetEvenTravel(curve) : std::nullopt;
    if (!other) return std::nullopt;
    const double from = iMap.Apply(iFrom);
    const double to = iMap.Apply(iTo);
    const double scale = (to - from) / (iTo - iFrom);
    const std::optional<double> bound =
        ::BoundApart(*own, ComposeWithAffine(*other, from - scale * iFrom, scale), iFrom, iTo);
    if (!bound) return std::nullopt;
    return *bound + BoundRoundingOf(*own, iFrom, iTo) + BoundRoundingOf(*other, std::min(from, to), std::max(from, to));
  }

  /// The foot on the curve of the leader's point, and how fast it moves with t.
  Node Project(double t, double iGuess, double iLongestStep) const {
    const ZIMCrvEvalLocal source = leader.EvalAt(t, 1);
    const double s = FindFoot(curve, source.point, iGuess, iLongestStep);
    const ZIMCrvEvalLocal foot = curve.EvalAt(s, 2);
    const double stiffness = foot.first.SquareNorm() - Dot(source.point - foot.point, foot.second);
    return {t, s, stiffness > kTolerance.GetSquaredLengthEpsilon() ? Dot(source.first, foot.first) / stiffness : 0};
  }

  /// Projections from one pair to about the other, close enough for cubics to join them.
  std::vector<Node> ProjectAlong(Pair iStart, Pair iEnd) const {
    const int count = CountSamples(iStart, iEnd);
    const double stride = (iEnd.s - iStart.s) / count;
    std::vector<Node> nodes{Project(iStart.t, iStart.s, std::abs(stride))};
    for (int i = 1; i <= count; ++i) {
      const Node last = nodes.back();
      const double t = std::lerp(iStart.t, iEnd.t, static_cast<double>(i) / count);
      const double advance = std::clamp(last.slope * (t - last.from) / stride, 0.0, 2.0);
      AppendRefined(nodes, Project(t, last.to + advance * stride, std::abs(stride)), kMaxRefinements);
    }
    return nodes;
  }

  const ZIMCurve& leader;
  const ZIMCurve& curve;

 private:
  /// The misfit at the leader's value iT of the point of the curve paired with it.
  Misfit MeasureAt(double iT, const ZIMMathPoint& iOnCurve) const {
    const ZIMCrvEvalLocal local = leader.EvalAt(iT, 1);
    const ZIMMathVector offset = iOnCurve - local.point;
    return {offset.Norm(), std::abs(Dot(offset, local.first.Normalized()))};
  }

  /// The pairs that a map makes at evenly spaced values between two of the leader's.
  template <class Visit>
  void VisitSamples(const ZIMParamMap& iMap, double iFrom, double iTo, const Visit& iVisit) const {
    const int count = CountSamples({iFrom, iMap.Apply(iFrom)}, {iTo, iMap.Apply(iTo)});
    for (int i = 0; i <= count; ++i) {
      const double t = std::lerp(iFrom, iTo, static_cast<double>(i) / count);
      iVisit(Pair{t, iMap.Apply(t)});
    }
  }

  void AppendRefined(std::vector<Node>& ioNodes, Node iNext, int iDepth) const {
    const Node last = ioNodes.back();
    const double width = iNext.from - last.from;
    const double t = last.from + width / 2;
    const double predicted = (last.to + iNext.to) / 2 + width * (last.slope - iNext.slope) / 8;
    const Node middle = Project(t, predicted, std::abs(iNext.to - last.to));
    const double error = curve.EvalPoint(predicted).DistanceTo(curve.EvalPoint(middle.to));
    const double allowed = std::max(kTolerance.GetLengthEpsilon(), kNegligibleSlipRatio * Distance({t, middle.to}));
    if (iDepth > 0 && error > allowed) {
      AppendRefined(ioNodes, middle, iDepth - 1);
      AppendRefined(ioNodes, iNext, iDepth - 1);
    } else {
      ioNodes.push_back(iNext);
    }
  }
};

/// A spline through projections. What separates the projections of the ends from the given ends is spread evenly.
ZIMParamMap FitSpline(const Couple& iCouple, Pair iLow, Pair iHigh) {
  const std::vector<Node> projections = iCouple.ProjectAlong(iLow, iHigh);
  const double lowShift = iLow.s - projections.front().to;
  const double shiftSlope = (iHigh.s - projections.back().to - lowShift) / (iHigh.t - iLow.t);
  const double sign = iHigh.s > iLow.s ? 1 : -1;

  std::vector<Node> nodes{{iLow.t, iLow.s, projections.front().slope + shiftSlope}};
  for (std::size_t i = 1; i + 1 < projections.size(); ++i) {
    const auto [t, foot, slope] = projections[i];
    const double s = foot + lowShift + shiftSlope * (t - iLow.t);
    const bool isInOrder = sign * (s - nodes.back().to) > 0 && sign * (iHigh.s - s) > 0;
    if (isInOrder && t > nodes.back().from && t < iHigh.t) nodes.push_back({t, s, slope + shiftSlope});
  }
  nodes.push_back({iHigh.t, iHigh.s, projections.back().slope + shiftSlope});
  return ZIMParamMap(std::move(nodes));
}

struct Fit {
  ZIMParamMap map;
  double distance;
};

/// The simplest map that fits and takes ends to ends; an identity may miss them by iEndTolerance.
Fit FitMap(const Couple& iCouple, Pair iLow, Pair iHigh, double iEndTolerance) {
  const bool isIdentity = std::max(std::abs(iLow.s - iLow.t), std::abs(iHigh.s - iHigh.t)) <= iEndTolerance;
  const ZIMParamMap simple = isIdentity ? ZIMParamMap() : ZIMParamMap(iLow.t, iHigh.t, iLow.s, iHigh.s);
  // Curves that travel evenly and stay nearer than a negligible slip fit without being sampled, as they would with,
  // and without the slip at their ends, which only the samples are judged by.
  if (const std::optional<double> bound = iCouple.BoundApart(simple, iLow.t, iHigh.t);
      bound && *bound < kNegligibleDistance)
    return {simple, *bound};
  const double endSlip = std::max(iCouple.MeasureAt(iLow).slip, iCouple.MeasureAt(iHigh).slip);
  const double allowedSlip = endSlip * (1 + kNegligibleSlipRatio);
  const Misfit misfit = iCouple.Measure(simple, iLow.t, iHigh.t, allowedSlip);
  if (misfit.IsNegligible(allowedSlip)) return {simple, misfit.distance};

  ZIMParamMap spline = FitSpline(iCouple, iLow, iHigh);
  const double distance = iCouple.MeasureDistance(spline, iLow.t, iHigh.t);
  return distance < misfit.distance ? Fit{std::move(spline), distance} : Fit{simple, misfit.distance};
}

/// Where a walk along both curves stopped: at a limit of either, or where they part.
struct StretchEnd {
  Pair pair;
  bool isParting;
};

struct Stretch {
  StretchEnd low;
  StretchEnd high;

  double GetLength() const { return high.pair.t - low.pair.t; }
  bool Holds(Pair iPair) const {
    return ZIMCrvLimits(low.pair.t, high.pair.t).IsContaining(ZIMCrvParam(iPair.t), kNegligibleSlip) &&
           ZIMCrvLimits(low.pair.s, high.pair.s).IsContaining(ZIMCrvParam(iPair.s), kNegligibleSlip);
  }
};

/// Finds the longest stretch over which two curves stay within a distance, by walking both ways from seeds.
class StretchFinder {
 public:
  StretchFinder(const Couple& iCouple, const ZIMCrvLimits& iLeaderLimits, const ZIMCrvLimits& iCurveLimits,
                short iOrientation, double iDistance)
      : _Couple(iCouple),
        _LeaderLimits(iLeaderLimits),
        _CurveLimits(iCurveLimits),
        _Orientation(iOrientation),
        _Distance(iDistance),
        _LeaderStride(StrideOf(iCouple.leader, iLeaderLimits)),
        _CurveStride(StrideOf(iCouple.curve, iCurveLimits)) {}

  std::optional<Stretch> Find() {
    for (const double ratio : {0.5, 0.0, 1.0, 0.25, 0.75}) {
      const double s = ZIMCrvParam(ratio, _CurveLimits).GetValue();
      TrySeed({_Couple.leader.FindNearestParam(_Couple.curve.EvalPoint(s), _LeaderLimits).GetValue(), s});
      if (IsComplete()) break;
      const double t = ZIMCrvParam(ratio, _LeaderLimits).GetValue();
      TrySeed({t, _Couple.curve.FindNearestParam(_Couple.leader.EvalPoint(t), _CurveLimits).GetValue()});
      if (IsComplete()) break;
    }
    return _Best;
  }

 private:
  static double StrideOf(const ZIMCurve& iCurve, const ZIMCrvLimits& iLimits) {
    const auto count = static_cast<int>(iCurve.GetSampleValues(iLimits).size());
    return iLimits.GetLength() / std::clamp(count, 2, kMostSamples);
  }

  /// The best stretch is the whole of one curve.
  bool IsComplete() const {
    return _Best && (_Best->GetLength() >= _LeaderLimits.GetLength() - kNegligibleSlip ||
                     std::abs(_Best->high.pair.s - _Best->low.pair.s) >= _CurveLimits.GetLength() - kNegligibleSlip);
  }

  /// A point just beyond the end of the other curve is near that end, but not abreast of it.
  Pair Abreast(Pair iNear) const {
    const double foot = FindFoot(_Couple.curve, _Couple.leader.EvalPoint(iNear.t), iNear.s, _CurveStride);
    const double s = std::clamp(foot, _CurveLimits.GetLowValue(), _CurveLimits.GetHighValue());
    if (s == foot) return {iNear.t, s};
    const double t = FindFoot(_Couple.leader, _Couple.curve.EvalPoint(s), iNear.t, _LeaderStride);
    return {std::clamp(t, _LeaderLimits.GetLowValue(), _LeaderLimits.GetHighValue()), s};
  }

  void TrySeed(Pair iNear) {
    if ((_Best && _Best->Holds(iNear)) || !(_Couple.Distance(iNear) <= _Distance)) return;
    const Pair seed = Abreast(iNear);
    const ZIMMathVector leaderTangent = _Couple.leader.EvalAt(seed.t, 1).first;
    const ZIMMathVector curveTangent = _Couple.curve.EvalAt(seed.s, 1).first;
    const double cosine = Dot(leaderTangent, curveTangent) / (leaderTangent.Norm() * curveTangent.Norm());
    if (!(std::abs(cosine) >= kLeastCosine) || cosine * _Orientation < 0) return;

    const double slope = std::copysign(leaderTangent.Norm() / curveTangent.Norm(), cosine);
    const Stretch stretch{Walk(seed, slope, -1), Walk(seed, slope, 1)};
    const double least = _Best ? _Best->GetLength() : kTolerance.GetLengthEpsilon();
    if (stretch.GetLength() > least && stretch.low.pair.s != stretch.high.pair.s) _Best = stretch;
  }

  StretchEnd Walk(Pair iSeed, double iSlope, int iDirection) const {
    const double way = iSlope * iDirection > 0 ? 1 : -1;
    const double lastT = iDirection > 0 ? _LeaderLimits.GetHighValue() : _LeaderLimits.GetLowValue();
    const double lastS = way > 0 ? _CurveLimits.GetHighValue() : _CurveLimits.GetLowValue();
    double stride = std::min(_LeaderStride, _CurveStride / std::abs(iSlope));
    Pair here = iSeed;
    for (int step = 0; step < kMaxMarchingSteps; ++step) {
      if (here.t == lastT || here.s == lastS) return {here, false};
      const double t = std::abs(lastT - here.t) <= stride ? lastT : here.t + iDirection * stride;
      Pair next{t, FindFoot(_Couple.curve, _Couple.leader.EvalPoint(t), here.s + iSlope * (t - here.t), _CurveStride)};
      const double advance = way * (next.s - here.s);
      if (way * (next.s - lastS) > 0) next = FootOfCurveEnd(here, next, lastS);

      if (advance > -kTolerance.GetParameterTolerance() && _Couple.Distance(next) <= _Distance) {
        if (advance > kNegligibleSlip && next.s != lastS) iSlope = (next.s - here.s) / (next.t - here.t);
        here = next;
      } else if ((stride /= 2) < kNegligibleSlip) {
        break;
      }
    }
    return {here, true};
  }

  /// The curve ends at iLastS, between two steps.
  Pair FootOfCurveEnd(Pair iBefore, Pair iAfter, double iLastS) const {
    const double guess = std::lerp(iBefore.t, iAfter.t, (iLastS - iBefore.s) / (iAfter.s - iBefore.s));
    const auto [low, high] = std::minmax(iBefore.t, iAfter.t);
    return {std::clamp(FindFoot(_Couple.leader, _Couple.curve.EvalPoint(iLastS), guess, high - low), low, high),
            iLastS};
  }

  const Couple& _Couple;
  ZIMCrvLimits _LeaderLimits;
  ZIMCrvLimits _CurveLimits;
  short _Orientation;
  double _Distance;
  double _LeaderStride;
  double _CurveStride;
  std::optional<Stretch> _Best;
};

/// The common case of curves made together: one range holds the other, and equal parameters give equal points.
std::optional<Member> MatchByIdentity(const Couple& iCouple, const ZIMCrvLimits& iLeaderLimits,
                                      const ZIMComponent& iComponent) {
  if (iComponent.orientation < 0) return std::nullopt;
  if (!iLeaderLimits.IsContaining(iComponent.limits, kNegligibleSlip) &&
      !iComponent.limits.IsContaining(iLeaderLimits, kNegligibleSlip)) {
    return std::nullopt;
  }
  const double low = std::max(iLeaderLimits.GetLowValue(), iComponent.limits.GetLowValue());
  const double high = std::min(iLeaderLimits.GetHighValue(), iComponent.limits.GetHighValue());
  if (!(low < high) || iCouple.Distance({low, low}) > kNegligibleSlip) return std::nullopt;
  // Between two even lines the distance at equal parameters is greatest at an end; curves that travel evenly and
  // stay nearer than a negligible slip need no samples.
  const bool areEvenLines = IsEvenLine(iCouple.leader) && IsEvenLine(iCouple.curve);
  if (!areEvenLines) {
    const std::optional<double> bound = iCouple.BoundApart({}, low, high);
    if (!(bound && *bound < kNegligibleDistance) && iCouple.MeasureDistance({}, low, high) > kNegligibleSlip)
      return std::nullopt;
  } else if (iCouple.Distance({high, high}) > kNegligibleSlip) {
    return std::nullopt;
  }
  return Member{iComponent.curve, {}, low, high};
}

/// The pairs at the leader's low and high limit when ends go to ends. Inner points tell the way round a closed curve.
std::pair<Pair, Pair> PairEnds(const Couple& iCouple, const ZIMCrvLimits& iLeaderLimits,
                               const ZIMComponent& iComponent) {
  const auto pairAt = [&](double iRatio, bool iReversed) {
    return Pair{ZIMCrvParam(iRatio, iLeaderLimits).GetValue(),
                ZIMCrvParam(iReversed ? 1 - iRatio : iRatio, iComponent.limits).GetValue()};
  };
  bool isReversed = iComponent.orientation < 0;
  if (iComponent.orientation == 0) {
    double gain = 0;
    for (const double ratio : {0.0, 0.25, 0.75, 1.0}) {
      gain += iCouple.Distance(pairAt(ratio, false)) - iCouple.Distance(pairAt(ratio, true));
    }
    isReversed = gain > 0;
  }
  return {pairAt(0, isReversed), pairAt(1, isReversed)};
}

std::optional<Stretch> FindStretch(const Couple& iCouple, const ZIMCrvLimits& iLeaderLimits,
                                   const ZIMComponent& iComponent) {
  const auto findWithin = [&](double iDistance) {
    return StretchFinder(iCouple, iLeaderLimits, iComponent.limits, iComponent.orientation, iDistance).Find();
  };
  const std::optional<Stretch> loose = findWithin(kTolerance.GetMaxGap());
  if (!loose || !(loose->low.isParting || loose->high.isParting)) return loose;

  // Curves that part would be held together until their gap is the widest allowed: stop where they begin to.
  const std::optional<Stretch> tight = findWithin(kTolerance.GetResolution());
  return tight ? tight : loose;
}

}  // namespace

std::optional<Member> MatchCommonStretch(const ZIMCurve& iLeader, const ZIMCrvLimits& iLeaderLimits,
                                         const ZIMComponent& iComponent) {
  const Couple couple(iLeader, *iComponent.curve);
  const ZIMCrvLimits leaderLimits = WithinModel(iLeaderLimits);
  const ZIMComponent component{iComponent.curve, WithinModel(iComponent.limits), iComponent.orientation};
  if (leaderLimits.GetLength() == 0 || component.limits.GetLength() == 0) return std::nullopt;
  if (std::optional<Member> member = MatchByIdentity(couple, leaderLimits, component)) return member;

  const auto [low, high] = PairEnds(couple, leaderLimits, component);
  if (couple.Distance(low) <= kNegligibleSlip && couple.Distance(high) <= kNegligibleSlip) {
    Fit fit = FitMap(couple, low, high, kNegligibleSlip);
    if (fit.distance <= kTolerance.GetMaxGap()) return Member{component.curve, std::move(fit.map), low.t, high.t};
  }

  const std::optional<Stretch> stretch = FindStretch(couple, leaderLimits, component);
  if (!stretch) return std::nullopt;
  return Member{component.curve, FitMap(couple, stretch->low.pair, stretch->high.pair, kNegligibleSlip).map,
                stretch->low.pair.t, stretch->high.pair.t};
}

Member MatchEndsToEnds(const ZIMCurve& iLeader, const ZIMCrvLimits& iLeaderLimits, const ZIMComponent& iComponent) {
  const Couple couple(iLeader, *iComponent.curve);
  const auto [low, high] = PairEnds(couple, iLeaderLimits, iComponent);
  if (low.t == high.t || low.s == high.s) {
    // A single point fixes no scale.
    const double sign = iComponent.orientation < 0 || high.s < low.s ? -1 : 1;
    return {iComponent.curve, ZIMParamMap(low.t, low.t + 1, low.s, low.s + sign), low.t, high.t};
  }
  return {iComponent.curve, FitMap(couple, low, high, kTolerance.GetParameterTolerance()).map, low.t, high.t};
}

bool StaysWithLeader(const ZIMCurve& iLeader, const Member& iMember, double iValue) {
  const Couple couple(iLeader, *iMember.curve);
  const double end = std::clamp(iValue, iMember.low, iMember.high);
  if (end == iValue) return true;
  Member continued = iMember;
  ContinueMatch(iLeader, continued, iValue);
  const double allowed = couple.Distance({end, iMember.map.Apply(end)}) + kTolerance.GetResolution();
  return couple.MeasureDistance(continued.map, end, iValue) <= allowed;
}

void ContinueMatch(const ZIMCurve& iLeader, Member& ioMember, double iValue) {
  const double end = std::clamp(iValue, ioMember.low, ioMember.high);
  const ZIMParamMap& map = ioMember.map;
  if (!map.IsIdentity() && std::abs(iValue - end) > kNegligibleSlip) {
    const Couple couple(iLeader, *ioMember.curve);
    const Pair start{end, map.Apply(end)};
    const double allowedSlip = couple.MeasureAt(start).slip * (1 + kNegligibleSlipRatio);
    if (!couple.Measure(map, end, iValue, allowedSlip).IsNegligible(allowedSlip)) {
      std::vector<Node> nodes = couple.ProjectAlong(start, {iValue, map.Apply(iValue)});
      const double shift = start.s - nodes.front().to;
      for (Node& node : nodes) node.to += shift;
      ioMember.map = map.ContinuedBy(ioMember.low, ioMember.high, nodes);
    }
  }
  ioMember.low = std::min(ioMember.low, iValue);
  ioMember.high = std::max(ioMember.high, iValue);
}
