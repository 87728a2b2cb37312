#pragma once

#include <vector>

#include "geoops/operands.h"

/// Refines the centre of a corner circle on a surface: near a start, the point C of the surface that lies at radius 1
/// from curve 1 and at radius 2 from curve 2, each in the curve's normal plane, so that the circle of that radius
/// about C on the surface is tangent to both curves. A first radius of 0 puts C on curve 1.
///
/// Newton from the start, bounded; C stays within the surface limits and the curve parameters within theirs. From a
/// singular start (the two conditions not independent there), it answers no solution rather than a far one.
class ZIMEuclidianCornerReconvergence {
 public:
  struct Solution {
    ZIMSurParam onSurface;
    ZIMCrvParam onCurve1, onCurve2;
  };

  /// Both radii are iRadius.
  ZIMEuclidianCornerReconvergence(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, ZIMCurve* iCurve1, ZIMCurve* iCurve2,
                                  double iRadius, const ZIMSurLimits& iSurfaceLimits, const ZIMCrvLimits& iLimits1,
                                  const ZIMCrvLimits& iLimits2, const ZIMSurParam& iStart, const ZIMCrvParam& iStart1,
                                  const ZIMCrvParam& iStart2);
  ZIMEuclidianCornerReconvergence(ZIMGeoFactory* iFactory, ZIMSurface* iSurface, ZIMCurve* iCurve1, ZIMCurve* iCurve2,
                                  double iRadius1, double iRadius2, const ZIMSurLimits& iSurfaceLimits,
                                  const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2, const ZIMSurParam& iStart,
                                  const ZIMCrvParam& iStart1, const ZIMCrvParam& iStart2);

  /// Throws ZIMGeometricObjectsInternalError for a null surface or curve.
  void Run();

  /// 0 or 1.
  int GetNbOfSolutions() const { return static_cast<int>(_Solutions.size()); }
  void Beginning() { _Current = -1; }
  bool Next();
  void GetSolution(ZIMSurParam& oOnSurface, ZIMCrvParam& oOnCurve1, ZIMCrvParam& oOnCurve2) const;

 private:
  ZIMGeoFactory* _Factory;
  ZIMSurface* _Surface;
  ZIMCurve* _Curves[2];
  double _Radii[2];
  ZIMSurLimits _SurfaceLimits;
  ZIMCrvLimits _Limits[2];
  ZIMSurParam _Start;
  ZIMCrvParam _Starts[2];
  std::vector<Solution> _Solutions;
  int _Current = -1;
};
