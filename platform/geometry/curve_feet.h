#pragma once

// Feet on a curve for a caller that seeks many within the same limits.

#include <vector>

#include "geometry/ZIMCurve.h"
#include "math/ZIMFunctionRef.h"

/// The point and tangent that a curve's EvalAt(value, 1) gives.
struct ZIMCurveTangent {
  ZIMMathPoint point;
  ZIMMathVector first;
};

/// The sample values of a curve over some limits, and its points there.
struct ZIMCurveSamples {
  std::vector<double> values;
  std::vector<ZIMMathPoint> points;  ///< The curve's EvalPoint at each value.
  /// At each value, as the sampling worked them out; empty where it took the values without evaluating the curve.
  std::vector<ZIMCurveTangent> tangents;

  static ZIMCurveSamples Of(const ZIMCurve& iCurve, const ZIMCrvLimits& iLimits);
};

/// The foot that iCurve.FindNearestParam(iPoint, iLimits) gives, with iSamples standing for
/// ZIMCurveSamples::Of(iCurve, iLimits): it is called only when the samples are needed, so that a caller may keep them,
/// and their points are not evaluated again.
ZIMCrvParam FindNearestParamAmong(const ZIMCurve& iCurve, const ZIMMathPoint& iPoint, const ZIMCrvLimits& iLimits,
                                  ZIMFunctionRef<const ZIMCurveSamples&()> iSamples);
