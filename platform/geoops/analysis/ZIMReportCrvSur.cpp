/*
 * Intersects the entered p-curve with the other surface in a window around the parameter that the
 * crossing already has there, and accepts only a single isolated point. The matching surface
 * parameter is then sought from the old one. SetLimits and SetNoAddSpecOnPOEC must come before Run
 * to affect it, and GetSurParam throws until a Run has succeeded.
 */
#include "geoops/analysis/ZIMReportCrvSur.h"

#include "base/ZIMError.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSurface.h"
#include "geoops/distance/nearest_point.h"
#include "geoops/intersection/curve_contacts.h"
#include "math/ZIMTolerance.h"

ZIMReportCrvSur::ZIMReportCrvSur(ZIMPCurve* iEntered, const ZIMCrvLimits& iEdgeLimits, const ZIMSurface* iOther,
                                 ZIMPointOnEdgeCurve* ioCrossing, const ZIMSurParam& iOnOther, double iGap)
    : _Entered(iEntered),
      _EdgeLimits(iEdgeLimits),
      _Other(iOther),
      _OtherLimits(iOther->GetLimits()),
      _Crossing(ioCrossing),
      _OnOther(iOnOther),
      _Gap(iGap) {}

void ZIMReportCrvSur::Run() {
  // Across a gap the crossing slides along the edge by the gap over the angle, and a smaller angle is a tangency.
  const double resolution = ZIMGetTolerance(_Other->GetFactory()).GetResolution();
  // The resolution keeps the window open when the gap is 0. A gap of 0.009 and a resolution of
  // 0.001 over half a degree, about 0.0087 radians, reach about 1.15 to each side.
  const double reach = (_Gap + resolution) / ZIMHalfDegree;
  const ZIMCrvParam given = _Crossing->GetParam(_Entered);
  ZIMCrvLimits nearby;
  nearby.SetToIntersection(_EdgeLimits, {given - reach, given + reach});

  // Cleared first, so that a Run without success does not leave the result of an earlier one.
  _Result.reset();
  ZIMCurveSurfaceContacts contacts = IntersectCurveSurface(_Entered, nearby, _Other, _OtherLimits, resolution);
  if (contacts.points.size() != 1 || !contacts.overlaps.empty()) return;
  const ZIMCurveSurfaceContact& crossing = contacts.points.front();
  // The crossing has moved along the edge, so its old surface parameter serves only as the
  // starting point.
  _Result = NearestOnSurfaceFrom(crossing.point, _Other, _OtherLimits, _OnOther).param;
  // Reached only on success: a failed Run adds nothing to the crossing point.
  if (_RecordOnPoint) _Crossing->AddPair(_Entered, crossing.curveParam);
}

ZIMSurParam ZIMReportCrvSur::GetSurParam() const {
  if (!_Result) throw ZIMGeometricObjectsInternalError("The crossing was not found again beyond the gap");
  return *_Result;
}

std::unique_ptr<ZIMReportCrvSur> ZIMCreateReportCrvSur(
    ZIMGeoFactory*, const ZIMSoftwareConfiguration*, const ZIMEdgeCurve* iEdgeCurve, const ZIMPointOnEdgeCurve* iStart,
    const ZIMPointOnEdgeCurve* iEnd, const ZIMPCurve* iLeft, ZIMPCurve* iEntered, const ZIMSurface* iOther,
    ZIMPointOnEdgeCurve* ioCrossing, const ZIMSurParam& iOnOther, double iGap) {
  if (!iEdgeCurve || !iStart || !iEnd || !iLeft || !iEntered || !iOther || !ioCrossing) return nullptr;
  // The limits are read on the entered p-curve, since that is the curve Run intersects.
  const ZIMCrvLimits limits(iStart->GetParam(iEntered), iEnd->GetParam(iEntered));
  return std::make_unique<ZIMReportCrvSur>(iEntered, limits, iOther, ioCrossing, iOnOther, iGap);
}
