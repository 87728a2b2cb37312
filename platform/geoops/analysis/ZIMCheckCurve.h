#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "geoops/operands.h"

/// Looks for faults in a curve: a null derivative, or members of an edge curve that are farther apart than its gap.
class ZIMCheckCurve {
 public:
  explicit ZIMCheckCurve(const ZIMCurve* iCurve) : _Curve(iCurve) {}

  /// Checks between these points instead of within the current limits.
  void SetEdgeCurveLimits(const ZIMPointOnEdgeCurve* iLow, const ZIMPointOnEdgeCurve* iHigh);
  void Run();
  std::vector<ZIMError> GetErrors() const { return _Errors; }

 private:
  const ZIMCurve* _Curve;
  std::optional<ZIMCrvLimits> _Limits;
  std::vector<ZIMError> _Errors;
};

/// Null for a null curve. The operator needs Run().
std::unique_ptr<ZIMCheckCurve> ZIMCreateCheckCurve(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                   const ZIMCurve* iCurve);
