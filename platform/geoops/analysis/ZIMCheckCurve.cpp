/*
 * Samples a curve over its limits and keeps at most one error for each of two independent tests,
 * so a curve can fail both. Each run clears the errors of the one before and reads the limits and
 * tolerances afresh.
 */
#include "geoops/analysis/ZIMCheckCurve.h"

#include <algorithm>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geoops/analysis/curve_sampling.h"
#include "math/ZIMTolerance.h"

// Takes effect only with both points; with one missing, the limits set before stay.
void ZIMCheckCurve::SetEdgeCurveLimits(const ZIMPointOnEdgeCurve* iLow, const ZIMPointOnEdgeCurve* iHigh) {
  if (iLow && iHigh) _Limits = ZIMCrvLimits(iLow->GetParam(_Curve), iHigh->GetParam(_Curve));
}

void ZIMCheckCurve::Run() {
  const ZIMTolerance& tolerance = ZIMGetTolerance(_Curve->GetFactory());
  const ZIMCrvLimits limits = _Limits.value_or(_Curve->GetLimits());
  _Errors.clear();
  // The negated comparison also catches a NaN length, which `<=` would let pass.
  if (std::ranges::any_of(GetDenseSamples(_Curve, limits), [&](double iValue) {
        return !(_Curve->EvalAt(iValue, 1).first.Norm() > tolerance.GetLengthEpsilon());
      })) {
    _Errors.push_back(ZIMGeometricObjectsInternalError("The curve has a null derivative."));
  }
  const ZIMEdgeCurve* edgeCurve = ZIMCast<ZIMEdgeCurve>(_Curve);
  // With a gap of 0.01 and a resolution of 0.001, members are reported from beyond 0.011 apart.
  if (edgeCurve && edgeCurve->GetGap(limits) > edgeCurve->GetGap() + tolerance.GetResolution()) {
    _Errors.push_back(
        ZIMGeometricObjectsInternalError("The members of the edge curve are farther apart than its gap."));
  }
}

std::unique_ptr<ZIMCheckCurve> ZIMCreateCheckCurve(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                   const ZIMCurve* iCurve) {
  return iCurve ? std::make_unique<ZIMCheckCurve>(iCurve) : nullptr;
}
