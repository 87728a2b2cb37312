#pragma once

#include <optional>

#include "geoops/operands.h"

/// Whether a curve, within its current limits or given ones, comes back to its start.
class ZIMCurveClosure {
 public:
  ZIMCurveClosure(ZIMGeoFactory*, const ZIMCurve* iCurve, const std::optional<ZIMCrvLimits>& iLimits = {})
      : _Curve(iCurve), _Limits(iLimits) {}

  void Run();
  /// The ends are within the resolution, and the curve is more than a point.
  bool IsClosedG0() const { return _ClosedG0; }
  /// Their tangents also agree within the angular resolution.
  bool IsClosedG1() const { return _ClosedG1; }

 private:
  const ZIMCurve* _Curve;
  std::optional<ZIMCrvLimits> _Limits;
  bool _ClosedG0 = false;
  bool _ClosedG1 = false;
};
