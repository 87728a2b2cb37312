/*
 * Answers whether two surfaces meet, either at a given pair of parameters or anywhere inside a
 * box. The first check compares the distance of the two evaluated points; the second halves pairs
 * of close patches and stops at the first evidence of contact. Both answer false for a null
 * surface.
 */
#include "geoops/intersection/surface_contact.h"

#include <algorithm>

#include "base/faults.h"
#include "geoops/intersection/surfaces/ZIMSurfacePatch.h"
#include "geoops/intersection/surfaces/tolerances.h"

bool ZIMIntersectionIsNull(const ZIMSurface* iSurface1, const ZIMSurface* iSurface2, const ZIMSurParam& iParam1,
                           const ZIMSurParam& iParam2) {
  ZIM_RETURN_IF_NULL(iSurface1 && iSurface2, false);
  return iSurface1->EvalPoint(iParam1).DistanceTo(iSurface2->EvalPoint(iParam2)) <= kSurSurResolution;
}

bool IsSurfaceIntersecting(const ZIMSurface* iSurface1, const ZIMSurLimits& iLimits1, const ZIMSurface* iSurface2,
                           const ZIMSurLimits& iLimits2, const ZIMMathBox& iBox, double iTolerance) {
  ZIM_RETURN_IF_NULL(iSurface1 && iSurface2, false);
  const double tolerance = std::max(iTolerance, kSurSurRounding);
  ZIMSurfacePair pair({iSurface1, iSurface2}, {iLimits1, iLimits2});
  pair.ShrinkTo(iBox);
  const ZIMCurveTracer tracer(pair, pair.MeasureSettings());
  const auto isWitness = [&](const ZIMPairPoint& iPoint) {
    return tracer.IsInside(iPoint) && pair.GetGap(iPoint) <= tolerance &&
           iBox.IsContaining(pair.EvalPoint(iPoint, 0), tolerance);
  };
  // Patches are halved until they part, show a common point, or are too small to do either.
  return !VisitClosePatches(pair, tolerance, iBox, [&](const ZIMSurfacePatch& iFirst, const ZIMSurfacePatch& iSecond) {
    ZIMPairPoint facing = FindFacingPoint(pair, iFirst, iSecond);
    const std::optional<ZIMMarchNode> crossing = tracer.Converge(facing);
    // Converge gets the facing point before MoveUnderOther moves it. The second test covers
    // surfaces that come within the tolerance without a crossing to converge on.
    const bool meet = (crossing && isWitness(crossing->point)) || (pair.MoveUnderOther(facing, 1) && isWitness(facing));
    // A pair still close when neither patch is larger than the tolerance counts as contact, even
    // without a witness.
    return meet || std::max(iFirst.GetSize(), iSecond.GetSize()) <= tolerance ? ZIMPatchVerdict::kStop
                                                                              : ZIMPatchVerdict::kHalveLongest;
  });
}
