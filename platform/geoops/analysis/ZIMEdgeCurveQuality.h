#pragma once

#include "geoops/operands.h"

/// Measures how two p-curves of an edge curve agree between two of its points.
class ZIMEdgeCurveQuality {
 public:
  /// Throws for null input.
  ZIMEdgeCurveQuality(ZIMGeoFactory* iFactory, const ZIMEdgeCurve* iEdgeCurve, const ZIMPointOnEdgeCurve* iStart,
                      const ZIMPointOnEdgeCurve* iEnd, const ZIMPCurve* iCurve1, const ZIMPCurve* iCurve2);
  ZIMEdgeCurveQuality(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration*, const ZIMEdgeCurve* iEdgeCurve,
                      const ZIMPointOnEdgeCurve* iStart, const ZIMPointOnEdgeCurve* iEnd, const ZIMPCurve* iCurve1,
                      const ZIMPCurve* iCurve2)
      : ZIMEdgeCurveQuality(iFactory, iEdgeCurve, iStart, iEnd, iCurve1, iCurve2) {}

  /// The largest distance between the two p-curves at equivalent parameters.
  double ComputeMaxGap() const;
  /// The range of the angle between the two tangent planes, in radians, within 0 to pi / 2.
  void ComputeMinMaxAngle(double& oMin, double& oMax) const;

 private:
  const ZIMEdgeCurve* _EdgeCurve;
  const ZIMPCurve* _Curve1;
  const ZIMPCurve* _Curve2;
  ZIMCrvLimits _Limits;
};
