/*
 * Walks a ribbon's sections forward and stops at the first whose track on the support covers the
 * given parameter. Each section is tested on the caller's curve, and a parameter that is found is
 * converted to the track's own curve.
 */
#include "ribbon/model/find_nuplet.h"

#include "geometry/ZIMEdgeCurve.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "topology/ZIMEdge.h"

namespace {

bool LocateOnTrack(const ZIMTopRibNuplet& iSection, int iSupport, ZIMCurve* iCurve, const ZIMCrvParam& iParam,
                   ZIMCrvParam& oParam) {
  const ZIMEdge* track = ZIMCast<ZIMEdge>(iSection.GetTrack(iSupport));
  const ZIMEdgeCurve* trackCurve = track ? track->GetCurve() : nullptr;
  if (!trackCurve || !trackCurve->IsContaining(iCurve)) return false;

  ZIMCrvLimits limits;
  for (const int end : kBothEnds) {
    ZIMCrvParam param;
    ZIMCurve* curve = nullptr;
    if (!iSection.GetEndParam(end, iSupport, param, &curve)) return false;
    // An end parameter may come on another curve than iCurve. It is converted first, because the
    // range can be compared with iParam only on the same curve.
    limits.AddInside(curve && curve != iCurve ? trackCurve->GetEquivalentParam(param, curve, iCurve) : param);
  }
  if (!limits.IsContaining(iParam)) return false;
  oParam = trackCurve->GetEquivalentParam(iParam, iCurve, trackCurve);
  return true;
}

}  // namespace

bool FindNupletContainingTrackParam(ZIMTopRib* iRibbon, int iSupport, int iFirst, int iLast, ZIMCurve* iCurve,
                                    const ZIMCrvParam& iParam, int& oIndex, ZIMCrvParam& oParam) {
  if (!iRibbon) return false;
  // oIndex is the walking position itself, so after a failure it merely shows where the walk
  // stopped.
  oIndex = iFirst;
  // The count ends the search on a closed ribbon that never comes to iLast.
  for (int nbLeft = iRibbon->GetSize(); nbLeft > 0 && oIndex != 0; --nbLeft) {
    if (LocateOnTrack(*iRibbon->GetNuplet(oIndex), iSupport, iCurve, iParam, oParam)) return true;
    if (oIndex == iLast) break;
    // Only the effective part is walked: past its end this gives the start on a closed ribbon, and
    // on an open one 0, which ends the loop.
    oIndex = iRibbon->GetAdjacentNupletIndex(kForward, oIndex, true);
  }
  return false;
}
