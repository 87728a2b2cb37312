/*
 * Wraps single platform operations so that corner steps can chain them on plain body pointers.
 * Each operator is created, run and destroyed within its call, and a null pointer reports that it
 * could not be created. Since a lay-down may answer its own input, a caller that cleans up
 * compares pointers first, which RemoveUnless does.
 */
#include "parallel/corner/corner_operations.h"

#include <algorithm>
#include <limits>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurLimits.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMLayDownOperator.h"
#include "topops/ZIMTopIntersect.h"
#include "topops/body_builders.h"

ZIMBody* LayBodyOn(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody, ZIMBody* iCarrier) {
  std::unique_ptr<ZIMLayDownOperator> layDown = ZIMCreateTopLayDown(iFactory, iData, iBody, iCarrier);
  if (!layDown) return nullptr;
  layDown->Run();
  return layDown->GetResult();
}

ZIMBody* IntersectBodies(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody1, ZIMBody* iBody2) {
  std::unique_ptr<ZIMTopIntersect> intersect = ZIMCreateTopIntersect(iFactory, iData, iBody1, iBody2);
  if (!intersect) return nullptr;
  intersect->Run();
  return intersect->GetResult();
}

ZIMBody* CreatePlaneSkin(ZIMGeoFactory* iFactory, const ZIMMathPoint& iOrigin, const ZIMMathVector& iNormal,
                         double iHalfSize) {
  if (iNormal.Norm() <= 0) return nullptr;
  ZIMPlane* plane = iFactory->CreatePlane(iOrigin, iNormal);
  if (!plane) return nullptr;
  // The limits are taken around the parameters of the origin, since the plane need not have its
  // own zero there: with centre (3, 4) and half size 5 they run from (-2, -1) to (8, 9).
  const ZIMSurParam centre = plane->Project(iOrigin);
  return ZIMCreateSheet(
      plane, ZIMSurLimits(centre[0] - iHalfSize, centre[1] - iHalfSize, centre[0] + iHalfSize, centre[1] + iHalfSize));
}

ZIMBody* CreateBodyHolding(ZIMGeoFactory* iFactory, ZIMDomain* iDomain) {
  ZIMBody* body = iFactory->CreateBody();
  if (iDomain) body->AddDomain(iDomain);
  return body;
}

// Measures to the vertices and edges of the other body; the vertices matter for a body of points,
// which has no edge to offer.
double DistanceFromPoints(const ZIMBody* iPoints, const ZIMBody* iOther) {
  double least = std::numeric_limits<double>::infinity();
  if (!iPoints || !iOther) return least;
  const ZIMListPtrZIMVertex others = iOther->GetVertices();
  const ZIMListPtrZIMEdge edges = iOther->GetEdges();
  for (const ZIMVertex* vertex : iPoints->GetVertices()) {
    const ZIMMathPoint point = vertex->GetMathPoint();
    for (const ZIMVertex* other : others) least = std::min(least, point.DistanceTo(other->GetMathPoint()));
    for (const ZIMEdge* edge : edges) {
      // The search stays within the limits of the edge, so a nearer place on the untrimmed part of
      // the curve does not count.
      const ZIMCrvParam foot = edge->GetCurve()->FindNearestParam(point, edge->GetLimits());
      least = std::min(least, point.DistanceTo(edge->EvalPoint(foot)));
    }
  }
  return least;
}

void RemoveUnless(ZIMGeoFactory* iFactory, ZIMBody* iBody, const ZIMBody* iKeep1, const ZIMBody* iKeep2) {
  if (iBody && iBody != iKeep1 && iBody != iKeep2) iFactory->Remove(iBody);
}
