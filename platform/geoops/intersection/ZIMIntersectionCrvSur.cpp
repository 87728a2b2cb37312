/*
 * Intersects a curve with a surface that can be swapped between runs, storing the contact points
 * behind a cursor and the overlaps beside it.
 */
#include "geoops/intersection/ZIMIntersectionCrvSur.h"

#include <utility>

#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/search_limits.h"

// Old results are dropped because they refer to the former surface. Its limits go too, even when
// none are passed, while those of the curve stay.
void ZIMIntersectionCrvSur::SetSurface(ZIMSurface* iSurface, const std::optional<ZIMSurLimits>& iLimits) {
  _Surface = iSurface;
  _SurfaceLimits = iLimits;
  _Points.Assign({});
  _Overlaps.clear();
}

void ZIMIntersectionCrvSur::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  // The constructor and SetSurface both accept a null surface, so it is caught here, before any
  // stored result changes.
  if (!_Surface) throw ZIMGeometricObjectsInternalError("A curve is intersected with no surface.");
  ZIMCurveSurfaceContacts contacts =
      IntersectCurveSurface(_Curve, GetSearchLimits(_Curve, _CurveLimits), _Surface,
                            GetSearchLimits(_Surface, _SurfaceLimits), _Curve->GetFactory()->GetResolution());
  _Points.Assign(std::move(contacts.points));
  _Overlaps = std::move(contacts.overlaps);
}

// Needs a current point, since the parameter is read from the cursor.
ZIMPointOnCurve* ZIMIntersectionCrvSur::GetPointOnCurve() const {
  return _Curve->GetFactory()->CreatePointOnCurve(_Curve, GetCurveParam());
}

ZIMPointOnSurface* ZIMIntersectionCrvSur::GetPointOnSurface() const {
  return _Curve->GetFactory()->CreatePointOnSurface(_Surface, GetSurParam());
}

std::unique_ptr<ZIMIntersectionCrvSur> ZIMCreateIntersection(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                             ZIMCurve* iCurve, ZIMSurface* iSurface,
                                                             ZIMSkillValue iSkill) {
  return iCurve && iSurface ? RunIfAsked(std::make_unique<ZIMIntersectionCrvSur>(iCurve, iSurface), iSkill) : nullptr;
}
