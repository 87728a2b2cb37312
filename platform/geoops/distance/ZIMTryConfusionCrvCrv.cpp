/*
 * Searches two limited curves for the stretches where they coincide and lets the caller step
 * through what was found. Run() hands the stored inputs to IntersectCurves and keeps only the
 * overlaps of its result. A cursor marks the current one, and both the limits and the merged edge
 * curve are read from it, so Run() has to come first.
 */
#include "geoops/distance/ZIMTryConfusionCrvCrv.h"

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"

ZIMTryConfusionCrvCrv::ZIMTryConfusionCrvCrv(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration*,
                                             ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1, ZIMCurve* iCurve2,
                                             const ZIMCrvLimits& iLimits2, double iTolerance)
    : _Factory(iFactory),
      _Curve1(iCurve1),
      _Curve2(iCurve2),
      _Limits1(iLimits1),
      _Limits2(iLimits2),
      _Tolerance(iTolerance) {}

void ZIMTryConfusionCrvCrv::Run() {
  _Overlaps.Assign(IntersectCurves(_Curve1, _Limits1, _Curve2, _Limits2, _Tolerance).overlaps);
}

ZIMCrvLimits ZIMTryConfusionCrvCrv::GetLimits(int iRank) const {
  return iRank == 1 ? _Overlaps.Current().GetLimits1() : _Overlaps.Current().GetLimits2();
}

// An empty result is caught before the cursor is read. The first curve enters with a fixed
// orientation of 1 and the second with the one stored in the overlap, which makes the first the
// reference for the merged curve.
ZIMEdgeCurve* ZIMTryConfusionCrvCrv::GetEdgeCurve() const {
  if (_Overlaps.Size() == 0) return nullptr;
  const ZIMCurveOverlap& overlap = _Overlaps.Current();
  return _Factory->CreateMergedCurve({ZIMComponent{_Curve1, overlap.GetLimits1(), 1},
                                      ZIMComponent{_Curve2, overlap.GetLimits2(), overlap.GetOrientation()}});
}

std::unique_ptr<ZIMTryConfusionCrvCrv> ZIMCreateTryConfusionCrvCrv(ZIMGeoFactory* iFactory,
                                                                   const ZIMSoftwareConfiguration* iConfig,
                                                                   ZIMCurve* iCurve1, const ZIMCrvLimits& iLimits1,
                                                                   ZIMCurve* iCurve2, const ZIMCrvLimits& iLimits2,
                                                                   double iTolerance) {
  if (!iCurve1 || !iCurve2) return nullptr;
  return std::make_unique<ZIMTryConfusionCrvCrv>(iFactory, iConfig, iCurve1, iLimits1, iCurve2, iLimits2, iTolerance);
}
