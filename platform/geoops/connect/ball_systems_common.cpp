/*
 * Refines the foot of a point on a bounded curve, and spreads trial centres in a ring across the
 * tangent of an edge.
 */
#include "geoops/connect/ball_systems_common.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZIMEdgeCurve.h"
#include "geoops/connect/connect_tolerances.h"
#include "math/constants.h"

namespace {

constexpr int kCentersRoundAnEdge = 8;
/// The curve is sampled this finely before the foot of a point is refined on it.
constexpr int kCurveSamples = 16;
constexpr int kFootSteps = 12;

}  // namespace

double FindFootOnCurveInput(const ZIMConnectInput& iCurve, const ZIMMathPoint& iPoint, std::optional<double> iStart) {
  const ZIMCurve& curve = *iCurve.GetEdge().curve;
  const ZIMSurLimits reach = iCurve.GetLimits();
  const double low = reach.GetLowU(), high = reach.GetHighU();
  const auto distance = [&](double iParam) { return curve.EvalPoint(iParam).SquareDistanceTo(iPoint); };
  double param = iStart && *iStart >= low && *iStart <= high ? *iStart : low;
  // A start outside the limits was replaced by low, so it differs here and the curve is sampled as
  // for a missing start, both ends included.
  if (!iStart || param != *iStart) {
    for (int k = 0; k <= kCurveSamples; ++k) {
      const double sample = std::lerp(low, high, static_cast<double>(k) / kCurveSamples);
      if (distance(sample) < distance(param)) param = sample;
    }
  }
  for (int step = 0; step < kFootSteps; ++step) {
    const ZIMCrvEvalLocal local = curve.EvalAt(param, 2);
    const ZIMMathVector offset = iPoint - local.point;
    const double value = Dot(offset, local.first);
    // The derivative of value: for C(w) = (w, 0), P = (3, 1) and w = 0, value is 3 and slope is
    // -1, so one step reaches 3.
    const double slope = Dot(offset, local.second) - local.first.SquareNorm();
    // Written negated so that a NaN slope stops the loop too.
    if (!(std::abs(slope) > kLeastDivisor)) break;
    const double next = std::clamp(param - value / slope, low, high);
    if (std::abs(next - param) <= kLeastDivisor) break;
    param = next;
  }
  return param;
}

void AddCentersRoundEdge(const ZIMConnectInput::Local& iLocal, double iRadius, std::vector<ZIMMathPoint>& ioCenters) {
  // x and y span the plane across the tangent; the centres lie 45 degrees apart, k = 2 falling
  // along y.
  const ZIMMathVector x = iLocal.alongU.GetOrthogonal(), y = Cross(iLocal.alongU.Normalized(), x);
  for (int k = 0; k < kCentersRoundAnEdge; ++k) {
    const double angle = ZIM2PI * k / kCentersRoundAnEdge;
    ioCenters.push_back(iLocal.point + iRadius * (std::cos(angle) * x + std::sin(angle) * y));
  }
}
