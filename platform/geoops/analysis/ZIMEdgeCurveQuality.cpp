/*
 * Carries samples of an edge curve to equivalent parameters on two p-curves and compares the
 * points or the surface normals found there. The constructor fixes the stretch that both
 * measurements share, and each one samples it anew.
 */
#include "geoops/analysis/ZIMEdgeCurveQuality.h"

#include <algorithm>

#include "base/ZIMError.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/curve_sampling.h"
#include "math/constants.h"

ZIMEdgeCurveQuality::ZIMEdgeCurveQuality(ZIMGeoFactory*, const ZIMEdgeCurve* iEdgeCurve,
                                         const ZIMPointOnEdgeCurve* iStart, const ZIMPointOnEdgeCurve* iEnd,
                                         const ZIMPCurve* iCurve1, const ZIMPCurve* iCurve2)
    : _EdgeCurve(iEdgeCurve), _Curve1(iCurve1), _Curve2(iCurve2) {
  if (!iEdgeCurve || !iStart || !iEnd || !iCurve1 || !iCurve2) {
    throw ZIMGeometricObjectsInternalError("The quality of an edge curve needs two of its points and two p-curves");
  }
  // The null test has to come first, because both points are read here.
  _Limits = ZIMCrvLimits(iStart->GetParam(iEdgeCurve), iEnd->GetParam(iEdgeCurve));
}

double ZIMEdgeCurveQuality::ComputeMaxGap() const {
  const auto pointOn = [&](const ZIMPCurve* iCurve, double iValue) {
    return iCurve->EvalPoint(_EdgeCurve->GetEquivalentValue(iValue, _EdgeCurve, iCurve));
  };
  // The distance is between points of equal edge parameter, which can exceed the shortest distance
  // between the curves.
  return FindLargest([&](double iValue) { return pointOn(_Curve1, iValue).DistanceTo(pointOn(_Curve2, iValue)); },
                     GetDenseSamples(_EdgeCurve, _Limits));
}

void ZIMEdgeCurveQuality::ComputeMinMaxAngle(double& oMin, double& oMax) const {
  const auto normalOn = [&](const ZIMPCurve* iCurve, double iValue) {
    return iCurve->GetSurface()->EvalNormal(
        iCurve->EvalSurParam(_EdgeCurve->GetEquivalentValue(iValue, _EdgeCurve, iCurve)));
  };
  // Where a normal is missing, the angle is one that cannot be the extreme sought.
  const auto angleAt = [&](double iValue, double iWhenMissing) {
    const std::optional<ZIMMathDirection> normal1 = normalOn(_Curve1, iValue);
    const std::optional<ZIMMathDirection> normal2 = normalOn(_Curve2, iValue);
    if (!normal1 || !normal2) return iWhenMissing;
    const double angle = normal1->GetAngleTo(*normal2);
    // Normals that point opposite ways still belong to the same tangent plane, so 170 degrees
    // counts as 10.
    return std::min(angle, ZIMPI - angle);
  };
  const std::vector<double> samples = GetDenseSamples(_EdgeCurve, _Limits);
  oMax = FindLargest([&](double iValue) { return angleAt(iValue, 0); }, samples);
  oMin = -FindLargest([&](double iValue) { return -angleAt(iValue, oMax); }, samples);
}
