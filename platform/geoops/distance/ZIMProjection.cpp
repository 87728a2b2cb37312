/*
 * Runs the normal projections of a point on a curve or a surface and stores their feet in the
 * cursor that the getters read. The creation functions give null for a null operand, since Run
 * uses it unchecked.
 */
#include "geoops/distance/ZIMProjection.h"

#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/search_limits.h"

void ZIMProjectionPtCrv::Run() { _Feet.Assign(NormalFeetOnCurve(_Point, _Curve, GetSearchLimits(_Curve, _Limits))); }

void ZIMProjectionPtSur::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  // Assigns a whole new list of feet, so after a second Run with other limits nothing of the first
  // remains.
  _Feet.Assign(NormalFeetOnSurface(_Point, _Surface, GetSearchLimits(_Surface, _Limits)));
}

ZIMPointOnSurface* ZIMProjectionPtSur::GetPointOnSurface() const {
  // Takes the current foot, so there must be one: a projection may find none.
  return _Surface->GetFactory()->CreatePointOnSurface(_Surface, GetParam());
}

std::unique_ptr<ZIMProjectionPtCrv> ZIMCreateProjection(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                        const ZIMMathPoint& iPoint, ZIMCurve* iCurve,
                                                        ZIMSkillValue iSkill) {
  return iCurve ? RunIfAsked(std::make_unique<ZIMProjectionPtCrv>(iPoint, iCurve), iSkill) : nullptr;
}

std::unique_ptr<ZIMProjectionPtSur> ZIMCreateProjection(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                        const ZIMMathPoint& iPoint, ZIMSurface* iSurface,
                                                        ZIMSkillValue iSkill) {
  return iSurface ? RunIfAsked(std::make_unique<ZIMProjectionPtSur>(iPoint, iSurface), iSkill) : nullptr;
}
