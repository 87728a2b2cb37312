/*
 * Locates a point on a curve, a p-curve or a surface, and tests separately whether a parameter
 * lies on a segment of (u, v). The creation functions refuse a null operand, build the inclusion
 * and let the skill value decide whether it runs at once. Run fills the cursor of feet that the
 * getters read, so it must come before them.
 */
#include "geoops/distance/ZIMInclusion.h"

#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/search_limits.h"
#include "math/segment_geometry.h"

void ZIMInclusionPtCrv::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  // The limits are optional, so GetSearchLimits settles the range from the curve and whatever
  // SetLimits stored. Changed limits or tolerance have no effect on the feet until Run is called
  // again.
  _Feet.Assign(LocateOnCurve(_Point, _Curve, GetSearchLimits(_Curve, _Limits), _Tolerance));
}

ZIMPointOnEdgeCurve* ZIMInclusionPtCrv::GetPointOnEdgeCurve() const {
  // The parameter is that of the cursor's current foot, so the caller must have a solution and
  // stand on the one it wants.
  return _EdgeCurve ? _Curve->GetFactory()->CreatePointOnEdgeCurve(_Curve, GetParam(), _EdgeCurve) : nullptr;
}

void ZIMInclusionPtPCrv::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  _Feet.Assign(LocateOnPCurve(_Param, _Curve, GetSearchLimits(_Curve, _Limits), _Tolerance));
}

ZIMPointOnEdgeCurve* ZIMInclusionPtPCrv::GetPointOnEdgeCurve() const {
  return _EdgeCurve ? _Curve->GetFactory()->CreatePointOnEdgeCurve(_Curve, GetParam(), _EdgeCurve) : nullptr;
}

void ZIMInclusionPtSur::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  _Feet.Assign(LocateOnSurface(_Point, _Surface, GetSearchLimits(_Surface, _Limits), _Tolerance));
}

std::unique_ptr<ZIMInclusionPtCrv> ZIMCreateInclusion(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                      const ZIMMathPoint& iPoint, ZIMCurve* iCurve, double iTolerance,
                                                      ZIMSkillValue iSkill) {
  // Without an edge curve the inclusion still finds its feet, but GetPointOnEdgeCurve gives null.
  return ZIMCreateInclusion(iFactory, iConfig, iPoint, nullptr, iCurve, iTolerance, iSkill);
}

std::unique_ptr<ZIMInclusionPtCrv> ZIMCreateInclusion(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                      const ZIMMathPoint& iPoint, ZIMEdgeCurve* iEdgeCurve,
                                                      ZIMCurve* iCurve, double iTolerance, ZIMSkillValue iSkill) {
  // Checked here because Run and GetPointOnEdgeCurve use the curve without testing it.
  if (!iCurve) return nullptr;
  return RunIfAsked(std::make_unique<ZIMInclusionPtCrv>(iPoint, iEdgeCurve, iCurve, iTolerance), iSkill);
}

std::unique_ptr<ZIMInclusionPtPCrv> ZIMCreateInclusion(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration* iConfig,
                                                       const ZIMSurParam& iParam, ZIMPCurve* iCurve, double iTolerance,
                                                       ZIMSkillValue iSkill) {
  return ZIMCreateInclusion(iFactory, iConfig, iParam, iCurve, nullptr, iTolerance, iSkill);
}

std::unique_ptr<ZIMInclusionPtPCrv> ZIMCreateInclusion(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                       const ZIMSurParam& iParam, ZIMPCurve* iCurve,
                                                       ZIMEdgeCurve* iEdgeCurve, double iTolerance,
                                                       ZIMSkillValue iSkill) {
  if (!iCurve) return nullptr;
  return RunIfAsked(std::make_unique<ZIMInclusionPtPCrv>(iParam, iCurve, iEdgeCurve, iTolerance), iSkill);
}

std::unique_ptr<ZIMInclusionPtSur> ZIMCreateInclusion(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                      const ZIMMathPoint& iPoint, ZIMSurface* iSurface,
                                                      double iTolerance, ZIMSkillValue iSkill) {
  return iSurface ? RunIfAsked(std::make_unique<ZIMInclusionPtSur>(iPoint, iSurface, iTolerance), iSkill) : nullptr;
}

bool IsParamIncludedInPLine(ZIMGeoFactory*, const ZIMSoftwareConfiguration*, const ZIMSurface* iSurface,
                            double iTolerance, const ZIMSurParam& iParam, const ZIMSurParam& iEnd1,
                            const ZIMSurParam& iEnd2) {
  // Comes first so that an end is accepted even without a surface and whatever the rounding of the
  // later projection.
  if (iParam == iEnd1 || iParam == iEnd2) return true;
  // Along an iso-parametric segment the answer needs no projection, whose rounding grows with the length.
  const ZIMSurLimits box(iEnd1, iEnd2);
  // The box stands for the segment only when one coordinate is constant: between (0,2) and (10,2)
  // it holds (4,2) and nothing off the line, whereas the box of an oblique segment would hold
  // points far from it.
  if ((iEnd1[0] == iEnd2[0] || iEnd1[1] == iEnd2[1]) && box.IsContaining(iParam, 0)) return true;
  if (!iSurface) return false;
  const double ratio = ProjectOnSegment(iParam.AsPoint(), iEnd1.AsPoint(), iEnd2.AsPoint());
  // One ratio serves both coordinates, which keeps the foot on the straight line between the two
  // ends.
  const ZIMSurParam foot(ratio, ratio, iEnd1, iEnd2);
  // The epsilon leaves room for rounding when the caller asks for a tolerance of 0.
  const double allowed = iTolerance + ZIMGetDefaultTolerance().GetNumericEpsilon();
  // The distance is measured in space, not in (u, v). Two parameters on opposite sides of a seam
  // can be close in space, so the seam test must agree as well.
  return iSurface->EvalPoint(foot).DistanceTo(iSurface->EvalPoint(iParam)) <= allowed &&
         AreOnSameSideOfSeams(iSurface, iParam, foot, allowed);
}
