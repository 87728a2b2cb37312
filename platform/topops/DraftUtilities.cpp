#include "topops/DraftUtilities.h"

#include <algorithm>

#include "geometry/ZIMSurface.h"
#include "geoops/intersection/curve_contacts.h"
#include "topology/edge_chains.h"
#include "topology/small_bodies.h"

ZIMBody* DraftUtilities::CreateSingleWireFromEdges(ZIMGeoFactory* iFactory, const ZIMListPtrZIMEdge& iEdges) {
  return GetEdgeChains(iEdges).size() == 1 ? CreateBodyFromEdges(iFactory, iEdges) : nullptr;
}

bool DraftUtilities::FindSingleIntersectionCrvSur(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                  const ZIMCurve* iCurve, const ZIMSurface* iSurface,
                                                  const ZIMMathPoint& iNear, const ZIMCrvLimits& iLimits,
                                                  double iTolerance, ZIMCrvParam& oParam) {
  const std::vector<ZIMCurveSurfaceContact> crossings =
      IntersectCurveSurface(iCurve, iLimits, iSurface, iSurface->GetLimits(), iTolerance).points;
  if (crossings.empty()) return false;
  oParam = std::ranges::min(crossings, {}, [&](const ZIMCurveSurfaceContact& iCrossing) {
             return iCrossing.point.DistanceTo(iNear);
           }).curveParam;
  return true;
}
