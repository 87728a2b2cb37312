#pragma once

#include <memory>
#include <optional>

#include "geoops/intersection/curve_contacts.h"
#include "geoops/operands.h"

/// Makes one edge curve, with its true gap, of two curves that are nearly confused.
class ZIMEdgeCurveComputation {
 public:
  ZIMEdgeCurveComputation(ZIMCurve* iCurve1, ZIMCurve* iCurve2);

  /// Replaces the current limits of the curves.
  void SetLimits(const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2);
  void Run();
  /// A new edge curve with the parameter of the first curve. Null unless the curves share exactly one stretch within
  /// the largest gap that the model allows.
  ZIMEdgeCurve* GetEdgeCurve() const;

 private:
  ZIMCurve* _Curve1;
  ZIMCurve* _Curve2;
  ZIMCrvLimits _Limits1;
  ZIMCrvLimits _Limits2;
  std::optional<ZIMCurveOverlap> _Overlap;
};

/// Null for a null curve. The operator needs Run().
std::unique_ptr<ZIMEdgeCurveComputation> ZIMCreateEdgeCurveComputation(ZIMGeoFactory* iFactory,
                                                                       const ZIMSoftwareConfiguration* iConfig,
                                                                       ZIMCurve* iCurve1, ZIMCurve* iCurve2);
