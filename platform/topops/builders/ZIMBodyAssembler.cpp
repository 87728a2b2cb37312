/*
 * Assembles a body step by step: vertices first, then edges that only note their ends and stroke,
 * then faces whose loops give each edge its p-curves. Edge curves and vertex points are left open
 * until completion, because an edge's curve is made from the p-curves that all its faces have
 * contributed. Faces have to be added before a shell or solid is filled, and everything before
 * completion. A creation scope holds what was made until the finished body is handed over.
 */
#include "topops/builders/ZIMBodyAssembler.h"

#include <algorithm>

#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMSimCurve.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMLump.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMVolume.h"
#include "topops/builders/builder_input.h"

namespace {

// Returns its argument so that the check can run in the constructor's initializer list, ahead of
// the scope and the body that need the factory.
ZIMGeoFactory* RequireFactory(ZIMGeoFactory* iFactory) {
  RequireInput(iFactory, "A body needs a factory.");
  return iFactory;
}

// Ties one end of an edge to its vertex: the same point on the curve goes into the vertex's macro
// point and is set as the edge's limit. A vertex thus gathers one point for each edge end that
// meets there.
void Bound(ZIMEdge* ioEdge, ZIMVertex* iVertex, short iSide, double iValue) {
  ZIMEdgeCurve* curve = ioEdge->GetCurve();
  ZIMPointOnEdgeCurve* point = curve->GetFactory()->CreatePointOnEdgeCurve(curve, curve->CreateParam(iValue));
  iVertex->GetMacroPoint()->AddPoint(point);
  ioEdge->SetVertex(iVertex, iSide, point);
}

}  // namespace

ZIMBodyAssembler::ZIMBodyAssembler(ZIMGeoFactory* iFactory)
    : _Factory(RequireFactory(iFactory)), _Scope(iFactory), _Body(iFactory->CreateBody()) {}

// The macro point starts empty and is filled at completion, when the edges have curves.
ZIMVertex* ZIMBodyAssembler::AddVertex() { return _Body->CreateVertex(_Factory->CreateMacroPoint()); }

ZIMBodyAssembler::Edge* ZIMBodyAssembler::AddEdge(ZIMVertex* iStart, ZIMVertex* iEnd, const ZIMStroke& iStroke) {
  // The pointer handed out stays valid while more edges are added, because a deque does not move
  // its elements when it grows at the end; a vector would.
  return &_Edges.emplace_back(Edge{_Body->CreateEdge(), iStart, iEnd, iStroke, {}});
}

ZIMFace* ZIMBodyAssembler::AddFace(ZIMSurface* iSurface, short iOrientation, const Loop& iOuterLoop) {
  ZIMFace* face = _Faces.emplace_back(_Body->CreateFace());
  face->SetSurface(iSurface, iOrientation);
  AddLoop(face, iOuterLoop, ZIMLocation::kOuter);
  return face;
}

ZIMFace* ZIMBodyAssembler::AddPlanarFace(const ZIMMathPlane& iPlane, const Loop& iOuterLoop) {
  return AddFace(_Factory->CreatePlane(iPlane), 1, iOuterLoop);
}

void ZIMBodyAssembler::AddLoop(ZIMFace* ioFace, const Loop& iLoop, ZIMLocation iLocation) {
  ZIMPlane* plane = ZIMCast<ZIMPlane>(ioFace->GetSurface());
  std::vector<ZIMOrientedCell> uses;
  for (const Use& use : iLoop) {
    // A p-curve supplied with the use wins. Otherwise a plane gets one from the edge's stroke,
    // while on any other surface it stays null and is refused below.
    ZIMPCurve* pcurve = use.pcurve || !plane ? use.pcurve : CreatePlanarCurve(plane, use.edge->stroke);
    RequireInput(pcurve, "An edge of the body is degenerate.");
    use.edge->curves.push_back(pcurve);
    uses.push_back({use.edge->cell, use.side, pcurve});
  }
  ZIMLoop* loop = _Body->CreateLoop(iLocation);
  loop->AppendUses(uses);
  ioFace->AddLoop(loop);
}

ZIMBodyAssembler::Use ZIMBodyAssembler::StraightUse(Edge* iEdge, short iSide, ZIMSurface* iSurface,
                                                    const ZIMSurParam& iStart, const ZIMSurParam& iEnd) {
  // The line runs over 0 to the stroke's length, the parameter that the edge's other p-curves
  // share.
  return {iEdge, iSide, _Factory->CreatePLine(iStart, iEnd, iSurface, ZIMCrvLimits(0.0, iEdge->stroke.length))};
}

ZIMBodyAssembler::Loop ZIMBodyAssembler::Along(const std::vector<Edge*>& iEdges, short iSide) {
  Loop loop;
  // The loop is built forwards, then turned as a whole for the other side: edges a, b, c with side
  // -1 become c, b, a, each with side -1.
  for (Edge* edge : iEdges) loop.push_back({edge, kSideLeft});
  return iSide == kSideLeft ? loop : Reversed(std::move(loop));
}

ZIMBodyAssembler::Loop ZIMBodyAssembler::Reversed(Loop iLoop) {
  std::ranges::reverse(iLoop);
  // Reversing the order alone would leave each edge travelled the wrong way, so the sides change
  // sign too.
  for (Use& use : iLoop) use.side = -use.side;
  return iLoop;
}

void ZIMBodyAssembler::FillShell(ZIMShell* ioShell, short iSide) const {
  for (ZIMFace* face : _Faces) ioShell->AddCell(face, iSide);
}

void ZIMBodyAssembler::MakeSolid() {
  ZIMShell* shell = _Body->CreateShell(ZIMLocation::kOuter);
  FillShell(shell, kOutwardSide);
  ZIMVolume* volume = _Body->CreateVolume();
  volume->AddShell(shell);
  ZIMLump* lump = _Body->CreateLump();
  lump->AddCell(volume);
  _Body->AddDomain(lump);
}

ZIMBody* ZIMBodyAssembler::Complete() {
  // A body that is already frozen is returned as it is, so finishing after an explicit completion
  // does not set the curves twice.
  if (!_Body->IsModifiable()) return _Body;
  for (const Edge& edge : _Edges) {
    // One curve is made from all the p-curves, which works only because they share the edge's
    // direction and parameter.
    ZIMEdgeCurve* curve = edge.readyCurve ? edge.readyCurve : _Factory->CreateSimCurveWithOneParameter(edge.curves);
    edge.cell->SetCurve(curve, 1);
    Bound(edge.cell, edge.start, kSideStart, curve->GetStartLimit().GetValue());
    Bound(edge.cell, edge.end, kSideEnd, curve->GetEndLimit().GetValue());
  }
  _Body->Completed(true, "ZIMBodyAssembler");
  return _Body;
}

ZIMBody* ZIMBodyAssembler::Finish() {
  Complete();
  // Keeping comes after completion, so that a throw there still lets the scope drop what was made.
  _Scope.Keep();
  return _Body;
}
