/*
 * Turns the overlaps of a curve with a surface into p-curves. Run keeps only the limits and the
 * starting parameter of each stretch; the p-curve itself is created when GetPCurve is called for
 * the current one.
 */
#include "geoops/distance/ZIMLayDownCrvSur.h"

#include <utility>
#include <vector>

#include "base/fault_injection.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPCurve.h"
#include "geoops/distance/lay_down.h"
#include "geoops/intersection/curve_contacts.h"
#include "geoops/search_limits.h"

void ZIMLayDownCrvSur::Run() {
  ZIM_FAULT_POINT(ZIMFaultKind::kGeometric);
  // The tolerance is the resolution of the surface's own factory; the factory given to the
  // creation function is not used.
  const ZIMCurveSurfaceContacts contacts = IntersectCurveSurface(
      _Curve, GetSearchLimits(_Curve, std::optional(_CurveLimits)), _Surface,
      GetSearchLimits(_Surface, std::optional(_SurfaceLimits)), _Surface->GetFactory()->GetResolution());
  std::vector<Stretch> stretches;
  for (const ZIMCurveSurfaceOverlap& overlap : contacts.overlaps) {
    // Only overlaps are kept: isolated contacts have no length to lay down. The surface parameter
    // at the start tells the p-curve where on the surface to begin.
    stretches.push_back({{overlap.start.curveParam, overlap.end.curveParam}, overlap.start.surfaceParam});
  }
  _Stretches.Assign(std::move(stretches));
}

ZIMPCurve* ZIMLayDownCrvSur::GetPCurve(ZIMCrvLimits& oLimits) const {
  const Stretch& stretch = _Stretches.Current();
  // Each call creates another p-curve, even for the same stretch, so callers should keep the
  // result.
  ZIMPCurve* pcurve = CreatePCurveOnSurface(_Curve, stretch.limits, _Surface, stretch.start);
  oLimits = pcurve->GetLimits();
  return pcurve;
}

std::unique_ptr<ZIMLayDownCrvSur> ZIMCreateLayDownCrvSur(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                         ZIMCurve* iCurve, const ZIMCrvLimits& iCurveLimits,
                                                         ZIMSurface* iSurface, const ZIMSurLimits& iSurfaceLimits,
                                                         ZIMSkillValue iSkill) {
  if (!iCurve || !iSurface) return nullptr;
  return RunIfAsked(std::make_unique<ZIMLayDownCrvSur>(iCurve, iCurveLimits, iSurface, iSurfaceLimits), iSkill);
}
