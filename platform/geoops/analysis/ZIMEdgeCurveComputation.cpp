/*
 * Intersects two curves within a shrinking reach until the outcome is decisive, and keeps the
 * overlap if there is exactly one. The merged curve is built only on request, from what the last
 * Run left, so new limits take effect only after another Run.
 */
#include "geoops/analysis/ZIMEdgeCurveComputation.h"

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMergedCurve.h"
#include "math/ZIMTolerance.h"

ZIMEdgeCurveComputation::ZIMEdgeCurveComputation(ZIMCurve* iCurve1, ZIMCurve* iCurve2)
    : _Curve1(iCurve1), _Curve2(iCurve2), _Limits1(iCurve1->GetLimits()), _Limits2(iCurve2->GetLimits()) {}

void ZIMEdgeCurveComputation::SetLimits(const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2) {
  _Limits1 = iLimits1;
  _Limits2 = iLimits2;
}

void ZIMEdgeCurveComputation::Run() {
  // A stretch shorter than the tolerance passes for a point, so a point is looked at again more closely.
  constexpr double kTightening = 10;
  const ZIMTolerance& tolerance = ZIMGetTolerance(_Curve1->GetFactory());
  _Overlap.reset();
  for (double reach : {tolerance.GetMaxGap(), tolerance.GetMaxGap() / kTightening, tolerance.GetResolution()}) {
    const ZIMCurveContacts contacts = IntersectCurves(_Curve1, _Limits1, _Curve2, _Limits2, reach);
    if (contacts.overlaps.size() == 1) _Overlap = contacts.overlaps.front();
    // Several overlaps end the search with no result, and so does the absence of any contact. Only
    // isolated points alone lead on to the next, smaller reach.
    if (!contacts.overlaps.empty() || contacts.points.empty()) return;
  }
}

ZIMEdgeCurve* ZIMEdgeCurveComputation::GetEdgeCurve() const {
  if (!_Overlap) return nullptr;
  // The second curve carries the orientation of the overlap, so it may run against the first.
  return _Curve1->GetFactory()->CreateMergedCurve(
      {{_Curve1, _Overlap->GetLimits1(), 1}, {_Curve2, _Overlap->GetLimits2(), _Overlap->GetOrientation()}});
}

std::unique_ptr<ZIMEdgeCurveComputation> ZIMCreateEdgeCurveComputation(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                                       ZIMCurve* iCurve1, ZIMCurve* iCurve2) {
  return iCurve1 && iCurve2 ? std::make_unique<ZIMEdgeCurveComputation>(iCurve1, iCurve2) : nullptr;
}
