#include "geoops/intersection/surfaces/arc_fitting.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ZIMError.h"
#include "geoops/intersection/surfaces/ZIMPairContact.h"
#include "geoops/intersection/surfaces/tolerances.h"
#include "math/linear_solve.h"
#include "math/quadrature.h"

namespace {

constexpr int kNbUnknowns = ZIMSurfacePair::kNbUnknowns;
/// A span is tested at three places only, so they must do better than the accuracy.
constexpr double kTestedGap = 0.6 * kSurSurAccuracy;
/// At a shallow crossing a small gap is a long way from the curve, so the gap shrinks with the sine, down to this.
constexpr double kLeastSine = 0.1;
/// Below this, a node is as good as singular and its second derivative is noise.
constexpr double kLeastPivot = 1e-7;
constexpr int kMaxHalvings = 20;
/// Across a tangency, the ripple of fitted surfaces is not worth following further than this.
constexpr int kMaxValleyHalvings = 3;
constexpr std::size_t kMaxSamples = 50000;

/// A node with what the fit needs of it.
struct Knot {
  ZIMMarchNode node;
  ZIMArcSample sample;
  ZIMMathPoint position;
  ZIMMathVector direction;
  double gap = 0;
  double sine = 0;
  bool hasSecond = false;
};

class ArcFitter {
 public:
  ArcFitter(const ZIMSurfacePair& iPair, const ZIMCurveTracer& iTracer, int iSignature)
      : _Pair(iPair), _Tracer(iTracer) {
    _Arc.signature = iSignature;
    _Arc.order = iSignature == 0 ? ZIMFitOrder::kFirstDerivative : ZIMFitOrder::kSecondDerivative;
  }

  ZIMSurSurArc Fit(std::span<const ZIMArcNode> iNodes) {
    _Arc.samples.reserve(2 * iNodes.size());
    Knot from = MakeKnot(iNodes.front());
    _Arc.samples.push_back(from.sample);
    for (const ZIMArcNode& node : iNodes.subspan(1)) {
      const Knot to = MakeKnot(node);
      AddSpan(from, to, 0);
      from = to;
    }
    return std::move(_Arc);
  }

 private:
  Knot MakeKnot(const ZIMArcNode& iNode) const {
    const ZIMMarchNode& node = iNode.node;
    const ZIMSurEvalLocal a = _Pair.Eval(node.point, 0, 2), b = _Pair.Eval(node.point, 1, 2);
    const ZIMMathVector velocity = node.tangent[0] * a.GetDerivU() + node.tangent[1] * a.GetDerivV();
    const double speed = velocity.Norm();
    if (!(speed > 0)) throw ZIMGeometricObjectsInternalError("An intersection curve has no direction");

    Knot knot{node,
              {0, node.point, ZIMCurveTracer::Moved({}, node.tangent, 1 / speed), {}, iNode.given},
              a.GetPoint(),
              velocity / speed,
              a.GetPoint().DistanceTo(b.GetPoint())};
    knot.sine =
        Cross(Cross(a.GetDerivU(), a.GetDerivV()).Normalized(), Cross(b.GetDerivU(), b.GetDerivV()).Normalized())
            .Norm();
    // Where the surfaces are tangent, the bend of the curve is that of their errors, not of their shapes.
    if (_Arc.signature != 0 && node.orientation != 0 && !ZIMPairContact(_Pair, node.point).IsTangent())
      SolveSecond(a, b, knot);
    return knot;
  }

  /// Both images of the curve have one acceleration, which is normal to it.
  static void SolveSecond(const ZIMSurEvalLocal& iA, const ZIMSurEvalLocal& iB, Knot& ioKnot) {
    const auto bending = [](const ZIMSurEvalLocal& iLocal, double iU, double iV) {
      return iU * iU * iLocal.GetDerivUU() + 2 * iU * iV * iLocal.GetDerivUV() + iV * iV * iLocal.GetDerivVV();
    };
    const ZIMMarchVector& first = ioKnot.sample.first;
    const ZIMMathVector onA = bending(iA, first[0], first[1]), onB = bending(iB, first[2], first[3]);
    ZIMSmallMatrix<kNbUnknowns> matrix;
    ZIMSmallVector<kNbUnknowns> right;
    for (int axis = 0; axis < 3; ++axis) {
      matrix[axis] = {iA.GetDerivU()[axis], iA.GetDerivV()[axis], -iB.GetDerivU()[axis], -iB.GetDerivV()[axis]};
      right[axis] = onB[axis] - onA[axis];
    }
    matrix[3] = {Dot(iA.GetDerivU(), ioKnot.direction), Dot(iA.GetDerivV(), ioKnot.direction), 0, 0};
    right[3] = -Dot(onA, ioKnot.direction);
    const auto second = SolveLinear(matrix, right, kLeastPivot);
    ioKnot.hasSecond = second.has_value();
    if (second) std::ranges::copy(*second, ioKnot.sample.second.begin());
  }

  /// The length of the cubic that has the ends and the directions of the span.
  static double MeasureSpan(const Knot& iFrom, const Knot& iTo) {
    const ZIMMathVector chord = iTo.position - iFrom.position;
    const double rough = chord.Norm() * (1 + (iTo.direction - iFrom.direction).SquareNorm() / 24);
    const auto speed = [&](double t) {
      return (6 * t * (1 - t) * chord +
              rough * ((1 - t) * (1 - 3 * t) * iFrom.direction + t * (3 * t - 2) * iTo.direction))
          .Norm();
    };
    return IntegrateGauss(speed, 0, 1, 4);
  }

  /// A singular end has no second derivative: it takes the one that makes the span a quartic, or a cubic.
  static void CompleteSeconds(const Knot& iFrom, const Knot& iTo, ZIMArcSample& ioFrom, ZIMArcSample& ioTo) {
    const double length = ioTo.param - ioFrom.param;
    for (int k = 0; k < kNbUnknowns && !(iFrom.hasSecond && iTo.hasSecond); ++k) {
      const double drop =
          (12 * (ioTo.point[k] - ioFrom.point[k]) / length - 6 * (ioFrom.first[k] + ioTo.first[k])) / length;
      if (!iFrom.hasSecond && !iTo.hasSecond) ioFrom.second[k] = (ioTo.first[k] - ioFrom.first[k]) / length + drop / 2;
      if (iTo.hasSecond) {
        ioFrom.second[k] = ioTo.second[k] + drop;
      } else {
        ioTo.second[k] = ioFrom.second[k] - drop;
      }
    }
  }

  void AddSpan(const Knot& iFrom, const Knot& iTo, int iHalvings) {
    ZIMArcSample from = _Arc.samples.back(), to = iTo.sample;
    to.param = from.param + MeasureSpan(iFrom, iTo);
    if (!(to.param > from.param)) return;
    CompleteSeconds(iFrom, iTo, from, to);

    double gap = 0;
    for (const double ratio : {0.25, 0.5, 0.75}) gap = std::max(gap, _Pair.GetGap(At(from, to, ratio)));
    const bool isRegular = iFrom.hasSecond && iTo.hasSecond;
    const double sine = isRegular ? std::max(std::min(iFrom.sine, iTo.sine), kLeastSine) : 1;
    const double endGap = std::max(iFrom.gap, iTo.gap);
    const bool isGood = gap <= sine * kTestedGap + 2 * endGap && IsInValley(At(from, to, 0.5), iHalvings);

    if (!isGood && iHalvings < kMaxHalvings && to.param - from.param > kSurSurTangencyGap &&
        _Arc.samples.size() < kMaxSamples) {
      const std::optional<ZIMMarchNode> node = _Tracer.Refine(iFrom.node, iTo.node, 0.5);
      if (node && node->orientation * _Arc.signature >= 0) {
        const Knot middle = MakeKnot({*node});
        AddSpan(iFrom, middle, iHalvings + 1);
        AddSpan(middle, iTo, iHalvings + 1);
        return;
      }
    }
    if (!(gap <= kSurSurResolution + endGap))
      throw ZIMGeometricObjectsInternalError("An intersection curve cannot be fitted");
    _Arc.samples.back() = from;
    _Arc.samples.push_back(to);
  }

  ZIMPairPoint At(const ZIMArcSample& iFrom, const ZIMArcSample& iTo, double iRatio) const {
    return InterpolateArc(iFrom, iTo, std::lerp(iFrom.param, iTo.param, iRatio), _Arc.order).point;
  }

  /// The gap hardly tells how far a place is from a curve of tangency, but the slope does.
  bool IsInValley(const ZIMPairPoint& iPoint, int iHalvings) const {
    if (_Arc.signature != 0 || iHalvings >= kMaxValleyHalvings) return true;
    const ZIMPairContact contact(_Pair, iPoint);
    return std::abs(Dot(contact.GetSlope(), contact.GetStrongDirection())) <=
           kSurSurTangencyGap * std::abs(contact.GetStrongCurvature());
  }

  const ZIMSurfacePair& _Pair;
  const ZIMCurveTracer& _Tracer;
  ZIMSurSurArc _Arc;
};

/// Of two nodes within the resolution, a given point stays rather than an end, and an end rather than a mere step.
std::vector<ZIMArcNode> DropCrowdedNodes(const ZIMCurveTracer& iTracer, std::span<const ZIMArcNode> iNodes) {
  std::vector<ZIMArcNode> kept{iNodes.front()};
  kept.reserve(iNodes.size());
  for (const ZIMArcNode& node : iNodes.subspan(1)) {
    if (iTracer.Distance(node.node.point, kept.back().node.point) > kSurSurResolution) {
      kept.push_back(node);
    } else if (kept.back().given == kNoGivenPoint &&
               (node.given != kNoGivenPoint || (&node == &iNodes.back() && kept.size() > 1))) {
      kept.back() = node;
    }
  }
  return kept;
}

}  // namespace

std::optional<ZIMSurSurArc> FitArc(const ZIMSurfacePair& iPair, const ZIMCurveTracer& iTracer,
                                   std::span<const ZIMArcNode> iNodes, int iSignature) {
  const std::vector<ZIMArcNode> nodes = DropCrowdedNodes(iTracer, iNodes);
  if (nodes.size() < 2) return std::nullopt;
  ZIMSurSurArc arc = ArcFitter(iPair, iTracer, iSignature).Fit(nodes);
  return arc.GetLength() < kSurSurResolution ? std::nullopt : std::optional(std::move(arc));
}
