/*
 * Compares the two ends of the limits, first by position and then by tangent direction, so G1
 * closure presupposes G0 closure.
 */
#include "geoops/analysis/ZIMCurveClosure.h"

#include "geometry/ZIMCurve.h"
#include "math/ZIMTolerance.h"

void ZIMCurveClosure::Run() {
  _ClosedG0 = _ClosedG1 = false;
  if (!_Curve) return;
  const ZIMTolerance& tolerance = ZIMGetTolerance(_Curve->GetFactory());
  const ZIMCrvLimits limits = _Limits.value_or(_Curve->GetLimits());
  const ZIMCrvEvalLocal start = _Curve->EvalAt(limits.GetLowValue(), 1);
  const ZIMCrvEvalLocal end = _Curve->EvalAt(limits.GetHighValue(), 1);
  // Without the length test, a piece shorter than the resolution would count as closed.
  _ClosedG0 = start.point.DistanceTo(end.point) <= tolerance.GetResolution() &&
              _Curve->GetLength(limits.GetLow(), limits.GetHigh()) > 2 * tolerance.GetResolution();
  _ClosedG1 = _ClosedG0 && start.first.GetAngleTo(end.first) <= tolerance.GetAngularResolution();
}
