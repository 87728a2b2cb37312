/*
 * Builds edges bounded by two new vertices in a body, either on the edge curve of an existing
 * track edge or on a new merged curve laid over a bare curve. Each vertex is made from a point on
 * the edge curve, and that same point is then given to the edge with the side it bounds. In both
 * functions the edge gets its curve and orientation before its vertices.
 */
#include "ribbon/utilities/track_copies.h"

#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMMergedCurve.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

/// A new vertex of the body whose only point is that one.
ZIMVertex* CreateVertexAt(ZIMBody* iBody, ZIMPointOnEdgeCurve* iPoint) {
  ZIMMacroPoint* macroPoint = iBody->GetFactory()->CreateMacroPoint({iPoint});
  return macroPoint ? iBody->CreateVertex(macroPoint) : nullptr;
}

}  // namespace

void CreateTrackAndVertices(ZIMBody* iBody, ZIMEdge* iEdge, ZIMVertex* iFirst, ZIMVertex* iSecond, ZIMEdge*& oEdge,
                            ZIMVertex*& oFirst, ZIMVertex*& oSecond) {
  ZIM_RETURN_IF_NULL(iBody && iEdge && iFirst && iSecond);
  // The points are looked up before anything is created, so a vertex without a point on iEdge
  // leaves the body and the three outputs untouched.
  ZIMPointOnEdgeCurve* firstPoint = iFirst->GetPointOnEdge(iEdge);
  ZIMPointOnEdgeCurve* secondPoint = iSecond->GetPointOnEdge(iEdge);
  ZIM_RETURN_IF_NULL(firstPoint && secondPoint);
  short orientation = 0;
  ZIMEdgeCurve* curve = iEdge->GetCurve(&orientation);

  oEdge = iBody->CreateEdge();
  ZIM_RETURN_IF_NULL(oEdge);
  oEdge->SetCurve(curve, orientation);
  oFirst = CreateVertexAt(iBody, firstPoint);
  oSecond = CreateVertexAt(iBody, secondPoint);
  ZIM_RETURN_IF_NULL(oFirst && oSecond);

  // The first vertex bounds the start when the edge, in its own direction, passes it first.
  const double firstParam = firstPoint->GetParam(curve).GetValue();
  const double secondParam = secondPoint->GetParam(curve).GetValue();
  bool firstIsStart = false;
  // Parameters grow along the curve, not along the edge. With orientation -1 and parameters 8 and
  // 3, the edge meets 8 first, so the first vertex is the start. Equal parameters put the first
  // vertex at the end side.
  if (orientation == 1) {
    firstIsStart = firstParam < secondParam;
  } else if (orientation == -1) {
    firstIsStart = firstParam > secondParam;
  } else {
    // Any other orientation is reported and ends the function, with the edge and vertices made but
    // not yet joined.
    ZIM_RETURN_IF_NULL(false);
  }
  oEdge->SetVertex(oFirst, firstIsStart ? kSideStart : kSideEnd, firstPoint);
  oEdge->SetVertex(oSecond, firstIsStart ? kSideEnd : kSideStart, secondPoint);
}

ZIMEdge* CreateEdgeFromGeometry(ZIMBody* iBody, ZIMCurve* iCurve, const ZIMCrvParam& iStart, const ZIMCrvParam& iEnd) {
  ZIM_RETURN_IF_NULL(iBody && iCurve, nullptr);
  ZIMGeoFactory* factory = iBody->GetFactory();
  ZIMEdgeCurve* curve = factory->CreateMergedCurve({ZIMComponent{iCurve, ZIMCrvLimits(iStart, iEnd), 1}});
  ZIM_RETURN_IF_NULL(curve, nullptr);
  ZIMPointOnEdgeCurve* startPoint = factory->CreatePointOnEdgeCurve(curve, iStart);
  ZIMPointOnEdgeCurve* endPoint = factory->CreatePointOnEdgeCurve(curve, iEnd);
  ZIMVertex* start = CreateVertexAt(iBody, startPoint);
  ZIMVertex* end = CreateVertexAt(iBody, endPoint);
  ZIM_RETURN_IF_NULL(start && end, nullptr);

  ZIMEdge* edge = iBody->CreateEdge();
  ZIM_RETURN_IF_NULL(edge, nullptr);
  // With orientation 1 the edge runs as its curve does, so the vertex at iStart takes the start
  // side.
  edge->SetCurve(curve, 1);
  edge->SetVertex(start, kSideStart, startPoint);
  edge->SetVertex(end, kSideEnd, endPoint);
  return edge;
}
