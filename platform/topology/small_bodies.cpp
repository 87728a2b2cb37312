/*
 * Wraps existing cells in new bodies that the factory makes, and reads a vertex or a wire back out
 * of a body. A single cell goes through one shared helper, while chains of edges and lists of
 * faces fill a wire or a shell one cell at a time. Null and empty inputs are refused before the
 * factory is asked for a body, so a refused call leaves no empty body behind.
 */
#include "topology/small_bodies.h"

#include <cstddef>

#include "geometry/ZIMPointOnEdgeCurve.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/cell_surgery.h"
#include "topology/edge_chains.h"

namespace {

void AddDomainOf(ZIMBody* ioBody, ZIMCell* iCell) {
  // The dimension comes from the cell, so the same code serves a vertex (0), an edge (1) and a
  // face (2).
  ZIMDomain* domain = ioBody->CreateDomain(iCell->GetDimension());
  domain->AddCell(iCell);
  ioBody->AddDomain(domain);
}

ZIMBody* CreateBodyOf(ZIMCell* iCell, ZIMGeoFactory* iFactory) {
  if (!iCell || !iFactory) return nullptr;
  ZIMBody* body = iFactory->CreateBody();
  AddDomainOf(body, iCell);
  return body;
}

}  // namespace

ZIMVertex* GetPointVertex(const ZIMBody* iBody) {
  ZIMDomain* domain = iBody ? iBody->GetDomain(1) : nullptr;
  // The domain's dimension is tested before the cell is cast, because the first cell of a wire or
  // a shell is no vertex.
  return domain && domain->GetDimension() == kVertexDimension ? ZIMCast<ZIMVertex>(domain->GetCell(1)) : nullptr;
}

ZIMWire* GetFirstWire(const ZIMBody* iBody) { return iBody ? ZIMCast<ZIMWire>(iBody->GetDomain(1)) : nullptr; }

ZIMBody* CreateBodyMonoVertex(ZIMVertex* iVertex, ZIMGeoFactory* iFactory) { return CreateBodyOf(iVertex, iFactory); }

ZIMBody* CreateBodyMonoWireMonoEdge(ZIMEdge* iEdge, ZIMGeoFactory* iFactory) { return CreateBodyOf(iEdge, iFactory); }

ZIMBody* CreateBodyMonoWireMonoEdge(ZIMEdgeCurve* iCurve, ZIMPointOnEdgeCurve* iStart, ZIMPointOnEdgeCurve* iEnd,
                                    ZIMGeoFactory* iFactory) {
  if (!iCurve || !iFactory) return nullptr;
  // Both parameters are read before the body is made, so a failure here leaves no half-built body
  // in the factory.
  const ZIMCrvParam startParam = iStart ? iStart->GetParam(iCurve) : iCurve->GetStartLimit();
  const ZIMCrvParam endParam = iEnd ? iEnd->GetParam(iCurve) : iCurve->GetEndLimit();
  ZIMBody* body = iFactory->CreateBody();
  // Each end gets a vertex of its own, even when both ends fall on the same point of a closed
  // curve.
  const auto makeBound = [&](ZIMPointOnEdgeCurve* point, const ZIMCrvParam& param) {
    ZIMVertex* vertex = body->CreateVertex();
    AddPointToVertex(vertex, point);
    return ZIMEdgeCut{vertex, EnsurePointOnCurve(vertex, iCurve, param)};
  };
  const ZIMEdgeCut start = makeBound(iStart, startParam), end = makeBound(iEnd, endParam);
  AddDomainOf(body, body->CreateEdge(iCurve, start.vertex, start.point, end.vertex, end.point));
  return body;
}

ZIMBody* CreateBodyFromEdges(ZIMGeoFactory* iFactory, const ZIMListPtrZIMEdge& iEdges) {
  const std::vector<ZIMEdgeChain> chains = GetEdgeChains(iEdges);
  if (!iFactory || chains.empty()) return nullptr;
  ZIMBody* body = iFactory->CreateBody();
  for (const ZIMEdgeChain& chain : chains) {
    ZIMWire* wire = body->CreateWire();
    // The edge list counts from 1 and the orientations from 0, so edge 1 goes with orientation 0.
    for (int i = 1; i <= chain.edges.Size(); ++i) wire->AddCell(chain.edges[i], chain.orientations[i - 1]);
    body->AddDomain(wire);
  }
  return body;
}

ZIMBody* CreateBodyMonoShellMonoFace(ZIMFace* iFace, ZIMGeoFactory* iFactory) { return CreateBodyOf(iFace, iFactory); }

ZIMBody* CreateBodyMonoShellMultiFace(const ZIMListPtrZIMFace& iFaces, const std::vector<short>& iSides,
                                      ZIMGeoFactory* iFactory) {
  if (!iFactory || iFaces.IsEmpty()) return nullptr;
  ZIMBody* body = iFactory->CreateBody();
  ZIMShell* shell = body->CreateShell();
  std::size_t index = 0;
  for (ZIMFace* face : iFaces) {
    if (face) shell->AddCell(face, index < iSides.size() ? iSides[index] : short{1});
    // The index also moves past a null face, which keeps sides and faces matched by place: with
    // faces {A, null, B} and sides {1, 1, -1}, B takes -1.
    ++index;
  }
  body->AddDomain(shell);
  return body;
}

ZIMBody* CreateBodyMonoShell(ZIMShell* iShell, ZIMGeoFactory* iFactory) {
  if (!iShell || !iFactory) return nullptr;
  ZIMBody* body = iFactory->CreateBody();
  body->AddDomain(iShell);
  return body;
}
