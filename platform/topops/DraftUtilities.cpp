/*
 * Chains edges into a wire, finds where a curve crosses a surface nearest a point, measures
 * between vertices and splits edges. The methods share no state. Where one can answer null or
 * false, it then leaves the caller's output untouched.
 */
#include "topops/DraftUtilities.h"

#include <algorithm>

#include "base/ZIMError.h"
#include "geometry/ZIMSurface.h"
#include "geoops/intersection/curve_contacts.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"
#include "topology/edge_chains.h"
#include "topology/small_bodies.h"

ZIMBody* DraftUtilities::CreateSingleWireFromEdges(ZIMGeoFactory* iFactory, const ZIMListPtrZIMEdge& iEdges) {
  // Edges in two chains would give a body of two wires, so the chains are counted first.
  return GetEdgeChains(iEdges).size() == 1 ? CreateBodyFromEdges(iFactory, iEdges) : nullptr;
}

bool DraftUtilities::FindSingleIntersectionCrvSur(ZIMGeoFactory*, const ZIMSoftwareConfiguration*,
                                                  const ZIMCurve* iCurve, const ZIMSurface* iSurface,
                                                  const ZIMMathPoint& iNear, const ZIMCrvLimits& iLimits,
                                                  double iTolerance, ZIMCrvParam& oParam) {
  const std::vector<ZIMCurveSurfaceContact> crossings =
      IntersectCurveSurface(iCurve, iLimits, iSurface, iSurface->GetLimits(), iTolerance).points;
  if (crossings.empty()) return false;
  // Nearness is the distance in space to iNear, not along the curve; between equally near
  // crossings the first one found wins.
  oParam = std::ranges::min(crossings, {}, [&](const ZIMCurveSurfaceContact& iCrossing) {
             return iCrossing.point.DistanceTo(iNear);
           }).curveParam;
  return true;
}

double DraftUtilities::DistanceVertexVertex(const ZIMVertex* iFirst, const ZIMVertex* iSecond) {
  return iFirst->GetMathPoint().DistanceTo(iSecond->GetMathPoint());
}

bool DraftUtilities::SplitEdge(const ZIMSoftwareConfiguration*, const ZIMTopologicalOperator& iOperator, ZIMEdge* iEdge,
                               const ZIMCrvParam& iParam, const ZIMVertex* iVertex, ZIMListPtrZIMEdge& oPieces) {
  if (!iEdge || !iEdge->GetCurve()) return false;
  // The journal is taken off a copy, so the caller's operator keeps its own.
  ZIMTopologicalOperator quiet = iOperator;
  quiet.SetJournal(nullptr);
  ZIMEdgePieces pieces;
  try {
    pieces = quiet.SplitEdge(iEdge, iParam);
  } catch (const ZIMError&) {
    return false;
  }
  if (pieces.size() != 2) return false;
  // Pieces come in the edge's direction, so only the end vertex needs a swap; a closed edge, with
  // one vertex at both ends, keeps that order.
  if (iVertex && iVertex == iEdge->GetEndVertex() && iVertex != iEdge->GetStartVertex())
    std::swap(pieces.front(), pieces.back());
  // The pieces are added after whatever the list already holds.
  for (ZIMEdge* piece : pieces) oPieces.Append(piece);
  return true;
}
