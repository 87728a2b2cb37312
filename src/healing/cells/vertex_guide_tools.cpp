/*
 * Gathers the edges and faces round a vertex and turns places on them into guide points for its
 * edges. The walks use an iterator kept in the vertex itself, so each one resets it first, and a
 * second walk of the same vertex started inside the loop would disturb the first. A place on a
 * face travels with that face as a FaceParam, and GiveGuide is where both places become one guide
 * point stored on the edge.
 */
#include "healing/cells/vertex_guide_tools.h"

#include <algorithm>

#include "base/faults.h"
#include "geometry/ZIMGeoFactory.h"
#include "healing/cells/ZIMTopHealEdge.h"
#include "healing/cells/ZIMTopHealFace.h"
#include "healing/cells/ZIMTopHealVertex.h"
#include "topology/bad_topology.h"

std::vector<ZIMTopHealEdge*> EdgesAround(ZIMTopHealVertex& iVertex) {
  std::vector<ZIMTopHealEdge*> edges;
  iVertex.ResetEdgeIterator();
  while (ZIMTopHealEdge* edge = iVertex.NextHEdge(nullptr, nullptr)) edges.push_back(edge);
  return edges;
}

std::vector<RotationStep> ClosedRotation(ZIMTopHealVertex& iVertex) {
  std::vector<RotationStep> steps;
  ZIMTopHealFace* face = nullptr;
  ZIMTopHealEdge* nextEdge = nullptr;
  iVertex.ResetEdgeIterator();
  while (ZIMTopHealEdge* edge = iVertex.NextHEdge(&face, &nextEdge)) {
    // A step without a face or a next edge means that the turn is open. The steps gathered so far
    // are dropped, so a caller gets a whole turn or nothing.
    ZIM_RETURN_IF_NULL(face && nextEdge, {});
    steps.push_back({edge, face, nextEdge});
  }
  return steps;
}

bool HasFrozenEdge(const std::vector<RotationStep>& iSteps) {
  return std::ranges::any_of(iSteps, [](const RotationStep& step) { return step.edge->IsFrozen(); });
}

ZIMSurParam MiddleOnFace(ZIMTopOpVertex& iVertex, ZIMTopOpEdge& iEdge1, ZIMTopOpEdge& iEdge2, ZIMTopOpFace* iFace) {
  return Middle(iEdge1.GetVertexPointOnFace(&iVertex, iFace), iEdge2.GetVertexPointOnFace(&iVertex, iFace));
}

ZIMTopHealEdge* LoneFrozenEdge(ZIMTopHealEdge& iEdge1, ZIMTopHealEdge& iEdge2) {
  // Equal states cover both frozen and neither frozen, so exactly one edge is frozen past this
  // line.
  if (iEdge1.IsFrozen() == iEdge2.IsFrozen()) return nullptr;
  return iEdge1.IsFrozen() ? &iEdge1 : &iEdge2;
}

ZIMMathPoint AnchorPoint(ZIMTopHealVertex& iVertex, ZIMTopHealEdge& iEdge1, ZIMTopHealEdge& iEdge2) {
  if (ZIMTopHealEdge* frozen = LoneFrozenEdge(iEdge1, iEdge2)) return frozen->GetVertexPoint(&iVertex);
  return Middle(iEdge1.GetVertexPoint(&iVertex), iEdge2.GetVertexPoint(&iVertex));
}

ConstructionPlane CreateConstructionPlane(ZIMTopOpVertex& iVertex, const ZIMMathPoint& iPoint,
                                          const ZIMMathVector& iNormal) {
  ZIMGeoFactory* factory = iVertex.GetFactory();
  return ConstructionPlane(factory ? factory->CreatePlane(iPoint, iNormal.Normalized()) : nullptr);
}

void GiveGuide(ZIMTopHealVertex& iVertex, ZIMTopHealEdge& ioEdge, const FaceParam& iOn1, const FaceParam& iOn2) {
  ioEdge.SetGuidePoint(&iVertex,
                       MakeGuidePoint(iOn1.face->GetSurface(), iOn2.face->GetSurface(), iOn1.param, iOn2.param));
}

void GiveOrderedGuide(ZIMTopHealVertex& iVertex, ZIMTopHealEdge& ioEdge, const FaceParam& iOnA, const FaceParam& iOnB) {
  // Only the first face is compared here; when it is not A, B is taken as first. For an edge
  // between F and G, places on G and F are swapped, while places on F and H keep their order and
  // fail the check below.
  const bool isAFirst = ioEdge.GetFace1() == iOnA.face;
  const FaceParam &on1 = isAFirst ? iOnA : iOnB, &on2 = isAFirst ? iOnB : iOnA;
  if (ioEdge.GetFace1() != on1.face || ioEdge.GetFace2() != on2.face) ThrowBadTopology();
  GiveGuide(iVertex, ioEdge, on1, on2);
}
