/*
 * Follows an edge curve between two points and tests at dense samples that it stays within reach
 * of a surface. `SetInputData` brings both points to the edge curve's own parameter and has to
 * come before `Run`, whose verdict decides whether `GetMergedCurve` builds anything. The p-curve
 * and merged curve are made on demand, so a test that fails creates no geometry.
 */
#include "geoops/analysis/ZIMCouplingEdgeCrvSur.h"

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMergedCurve.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/analysis/curve_sampling.h"
#include "geoops/distance/lay_down.h"
#include "geoops/distance/nearest_point.h"

ZIMCouplingEdgeCrvSur::ZIMCouplingEdgeCrvSur(ZIMGeoFactory*, const ZIMSoftwareConfiguration*, ZIMEdgeCurve* iEdgeCurve,
                                             const ZIMPointOnEdgeCurve* iStart, const ZIMPointOnEdgeCurve* iEnd,
                                             const ZIMPCurve* iCurveA, const ZIMPCurve* iCurveB, ZIMSurface* iSurface)
    : _EdgeCurve(iEdgeCurve), _Surface(iSurface) {
  if (!iEdgeCurve || !iStart || !iEnd || !iCurveA || !iCurveB || !iSurface) {
    throw ZIMGeometricObjectsInternalError("A coupling needs a bounded edge with two p-curves, and a surface");
  }
  _EdgeLimits = ZIMCrvLimits(iStart->GetParam(iEdgeCurve), iEnd->GetParam(iEdgeCurve));
}

void ZIMCouplingEdgeCrvSur::SetInputData(const ZIMPointOnEdgeCurve* iPointA, const ZIMPCurve* iCurveA,
                                         const ZIMSurParam& iOnSurfaceA, const ZIMPointOnEdgeCurve* iPointB,
                                         const ZIMPCurve* iCurveB, const ZIMSurParam& iOnSurfaceB) {
  // Incomplete input leaves the earlier stretch in place.
  if (!iPointA || !iCurveA || !iPointB || !iCurveB) return;
  const ZIMCrvParam atA = _EdgeCurve->GetEquivalentParam(iPointA->GetParam(iCurveA), iCurveA, _EdgeCurve);
  const ZIMCrvParam atB = _EdgeCurve->GetEquivalentParam(iPointB->GetParam(iCurveB), iCurveB, _EdgeCurve);
  _Stretch = ZIMCrvLimits(atA, atB);
  // The surface parameters must follow the order of the stretch, not that of A and B: with A at 5
  // and B at 2, the low end takes B's.
  _LowOnSurface = atA <= atB ? iOnSurfaceA : iOnSurfaceB;
  _HighOnSurface = atA <= atB ? iOnSurfaceB : iOnSurfaceA;
}

void ZIMCouplingEdgeCrvSur::Run() {
  _Coupled = false;
  const double reach = _EdgeCurve->GetGap() + _VertexGap + _EdgeCurve->GetFactory()->GetResolution();
  if (!_EdgeLimits.IsContaining(_Stretch, reach)) return;
  // Two ends at one place of the curve, as the curve itself compares them, leave no stretch to
  // couple.
  if (_EdgeCurve->CompareParams(_Stretch.GetLow(), _Stretch.GetHigh()) != ZIMParamRelation::kDistinct) return;

  ZIMSurParam param = _LowOnSurface;
  for (double value : GetDenseSamples(_EdgeCurve, _Stretch)) {
    // Each search starts from the foot before, and the first from the low end's given parameter,
    // so the feet advance along the surface together with the samples.
    const ZIMSurfaceFoot foot =
        NearestOnSurfaceFrom(_EdgeCurve->EvalPoint(value), _Surface, _Surface->GetMaxLimits(), param);
    if (foot.distance > reach) return;
    param = foot.param;
  }
  // Being near the surface is not enough: the last foot must also agree with the given high end
  // about the side of the seams.
  _Coupled = AreOnSameSideOfSeams(_Surface, param, _HighOnSurface, reach);
}

ZIMEdgeCurve* ZIMCouplingEdgeCrvSur::GetMergedCurve(ZIMPCurve*& oOnSurface) {
  // Built once; later calls hand out the same pair. The p-curve starts from the same surface
  // parameter as the march in `Run`.
  if (_Coupled && !_Merged) {
    _OnSurface = CreatePCurveOnSurface(_EdgeCurve, _Stretch, _Surface, _LowOnSurface);
    _Merged = _EdgeCurve->GetFactory()->CreateMergedCurve(_EdgeCurve, _Stretch, _OnSurface, _OnSurface->GetLimits());
  }
  oOnSurface = _OnSurface;
  return _Merged;
}

// May itself create the merged curve, if it is the first to ask for it.
ZIMPointOnEdgeCurve* ZIMCouplingEdgeCrvSur::GetCorrespondingPOEC(const ZIMPointOnEdgeCurve* iPoint) {
  ZIMPCurve* onSurface = nullptr;
  ZIMEdgeCurve* merged = GetMergedCurve(onSurface);
  return merged && iPoint ? merged->GetFactory()->CreatePointOnEdgeCurve(iPoint, merged) : nullptr;
}
