/*
 * Bounds edges with vertices and faces with loops, keeping vertices, curve points, p-curves and
 * surface points consistent with one another. The box version of CreateBorder works in two passes
 * over a shared set of corners and uses: edges passed in are fitted first and fill the corners
 * they reach, then the remaining sides are made by the edge version, which fills the rest. Only
 * then are the uses put in loop order and attached to the face. Signs are carried through as
 * products of +1 and -1, each product turning a direction on one curve into a direction on
 * another.
 */
#include "topology/cell_builders.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/ZIMError.h"
#include "base/fault_injection.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geometry/ZIMSurface.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMVertex.h"
#include "topology/bad_topology.h"
#include "topology/cell_surgery.h"

namespace {

/// The vertex's parameter on the edge's curve, else the curve's limit. A vertex at a closing point has two.
ZIMCrvParam FindBoundParam(const ZIMEdge* iEdge, short iSide, const ZIMVertex* iVertex) {
  // A positive product of side and orientation means the low end of the curve. For a vertex with
  // points at 0 and 10, side +1 of an edge of orientation +1 gets 0, and the same side of an edge
  // of orientation -1 gets 10.
  const ZIMEdgeCurve* curve = iEdge->GetCurve();
  const bool isLow = iSide * iEdge->GetOrientation() > 0;
  ZIMCrvLimits found;
  if (iVertex) {
    iVertex->VisitPointsOnCurve(curve,
                                [&](const ZIMPointOnEdgeCurve* point) { found.AddInside(point->GetParam(curve)); });
  }
  // Reached without a vertex, and also when the vertex has no point on this curve yet, as with a
  // corner taken over from a neighbouring side.
  if (found.IsEmpty()) found = curve->GetLimits();
  return isLow ? found.GetLow() : found.GetHigh();
}

// Keeps at most one point per surface: when the vertex already has one there, iParam is ignored.
void AddPointOnSurface(ZIMVertex* ioVertex, ZIMSurface* iSurface, const ZIMSurParam& iParam) {
  if (ioVertex->GetMacroPoint()->GetPointOnSurface(iSurface)) return;
  AddPointToVertex(ioVertex, ioVertex->GetFactory()->CreatePointOnSurface(iSurface, iParam));
}

/// One side of a box of parameters. Bit 0 of a corner's number says that it is high in U, bit 1 in V.
struct BoxSide {
  int slot;
  int lowCorner;
  int highCorner;
  short sense;  ///< +1 when its parameter increases counter-clockwise round the box.
};

constexpr int kNbBoxSides = 4;
// The sides run through corners 0, 1, 3, 2 and back to 0. The third, high V, is stored from corner
// 2 to corner 3, so its sense is -1 to travel from 3 to 2.
constexpr std::array<BoxSide, kNbBoxSides> kCounterClockwise{
    {{2, 0, 1, 1}, {1, 1, 3, 1}, {3, 2, 3, -1}, {0, 0, 2, -1}}};

// Corner 2, binary 10, is low in U and high in V.
ZIMSurParam GetCorner(const ZIMSurLimits& iBox, int iCorner) { return ZIMSurParam(iCorner & 1, iCorner >> 1, iBox); }

}  // namespace

void CreateBorder(ZIMBody* iBody, const ZIMSoftwareConfiguration*, ZIMEdge* ioEdge, const ZIMCrvParam* iStart,
                  const ZIMCrvParam* iEnd, const ZIMFace* iFace, ZIMVertex** ioStart, ZIMVertex** ioEnd,
                  ZIMPCurve* iPCurve) {
  if (!iBody || !ioEdge || !ioEdge->GetCurve()) ThrowBadTopology();
  // The parameter is settled before a missing vertex is made, since only a given vertex can supply
  // one. The vertex is written back to its slot, so the next call with that slot reuses it.
  const auto bound = [&](short side, const ZIMCrvParam* given, ZIMVertex** slot) {
    ZIMVertex* vertex = slot ? *slot : nullptr;
    const ZIMCrvParam param = given ? *given : FindBoundParam(ioEdge, side, vertex);
    if (!vertex) vertex = iBody->CreateVertex();
    ioEdge->SetVertex(vertex, side, EnsurePointOnCurve(vertex, ioEdge->GetCurve(), param));
    if (slot) *slot = vertex;
  };
  bound(kSideStart, iStart, ioStart);
  bound(kSideEnd, iEnd, ioEnd);
  if (!iFace || !iPCurve) return;

  ioEdge->AddPCurve(iPCurve, kSideUnknown);
  for (const short side : {kSideStart, kSideEnd}) {
    const std::optional<ZIMCrvParam> param = ioEdge->GetParamOfPoint(ioEdge->GetPoint(side), iPCurve);
    AddPointOnSurface(ioEdge->GetVertex(side), iPCurve->GetSurface(), iPCurve->EvalSurParam(*param));
  }
}

namespace {

using BoxUses = std::array<ZIMOrientedCell, kNbBoxSides>;
using BoxCorners = std::array<ZIMVertex*, kNbBoxSides>;

/// The p-curves of the sides of the box on the face, counter-clockwise, and the edges given for some of them, which
/// take their p-curves and bring the corners that they reach.
BoxUses ReuseSides(ZIMGeoFactory* iFactory, ZIMFace* ioFace, const ZIMSurLimits& iBox, ZIMEdge** const ioSides[4],
                   BoxCorners& ioCorners) {
  ZIMSurface* surface = ioFace->GetSurface();
  BoxUses uses{};
  for (int index = 0; index < kNbBoxSides; ++index) {
    const BoxSide& side = kCounterClockwise[index];
    ZIMOrientedCell& use = uses[index];
    use.pcurve = iFactory->CreatePLine(GetCorner(iBox, side.lowCorner), GetCorner(iBox, side.highCorner), surface);
    // This is the orientation relative to the p-curve, which runs from low to high corner. It
    // holds as it is for an edge made on the p-curve, and is corrected below for a reused one.
    use.orientation = static_cast<short>(side.sense * ioFace->GetOrientation());
    if (!use.pcurve) ThrowBadTopology();
    ZIMEdge* edge = ioSides && ioSides[side.slot] ? *ioSides[side.slot] : nullptr;
    if (!edge) continue;
    edge->AddPCurve(use.pcurve, kSideUnknown);
    // +1 when the edge runs with the p-curve, and so starts at the low corner; -1 when it starts
    // at the high one.
    const auto direction = static_cast<short>(edge->GetOrientation() * edge->GetCurve()->GetOrientation(use.pcurve));
    ioCorners[side.lowCorner] = edge->GetVertex(direction);
    ioCorners[side.highCorner] = edge->GetVertex(static_cast<short>(-direction));
    use.cell = edge;
    // The use must refer to the edge, not the p-curve. On a face of orientation +1, high V starts
    // as -1, and an edge running against the p-curve makes it +1.
    use.orientation *= direction;
  }
  return uses;
}

/// A new edge on each side that no edge was given for, between its corners, which it makes where they are missing.
void MakeMissingSides(ZIMBody* iBody, const ZIMSoftwareConfiguration* iConfig, ZIMFace* ioFace,
                      ZIMEdge** const ioSides[4], BoxUses& ioUses, BoxCorners& ioCorners) {
  ZIMGeoFactory* factory = iBody->GetFactory();
  for (int index = 0; index < kNbBoxSides; ++index) {
    ZIMOrientedCell& use = ioUses[index];
    if (use.cell) continue;
    const BoxSide& side = kCounterClockwise[index];
    ZIMEdge* edge = iBody->CreateEdge();
    // Orientation 1 makes the edge run with its p-curve, so the orientation set in ReuseSides
    // stays right.
    edge->SetCurve(factory->CreateSimCurve(use.pcurve), 1);
    // Passing the addresses of the corners makes neighbouring sides share vertices. With no edge
    // given, the first side makes corners 0 and 1, the second 3, the third 2, and the last none.
    CreateBorder(iBody, iConfig, edge, nullptr, nullptr, ioFace, &ioCorners[side.lowCorner],
                 &ioCorners[side.highCorner], use.pcurve);
    if (ioSides && ioSides[side.slot]) *ioSides[side.slot] = edge;
    use.cell = edge;
  }
}

}  // namespace

void CreateBorder(ZIMBody* iBody, const ZIMSoftwareConfiguration* iConfig, ZIMFace* ioFace, const ZIMSurParam* iLow,
                  const ZIMSurParam* iHigh, ZIMEdge** const ioSides[4]) {
  ZIMSurface* surface = ioFace ? ioFace->GetSurface() : nullptr;
  if (!iBody || !surface) ThrowBadTopology();
  const ZIMSurLimits box(iLow ? *iLow : surface->GetLimits().GetLow(), iHigh ? *iHigh : surface->GetLimits().GetHigh());

  // The edges that are reused come first, since they bring the corners.
  BoxCorners corners{};
  BoxUses uses = ReuseSides(iBody->GetFactory(), ioFace, box, ioSides, corners);
  MakeMissingSides(iBody, iConfig, ioFace, ioSides, uses, corners);

  // The signs already include the face's orientation, so only the order is left to turn. The uses
  // then go through corners 0, 2, 3, 1 and back to 0.
  if (ioFace->GetOrientation() < 0) std::ranges::reverse(uses);
  // A border fails here, with its sides made, when they do not chain into a loop.
  ZIM_FAULT_POINT(ZIMFaultKind::kBadTopology);
  ZIMLoop* loop = iBody->CreateLoop();
  loop->AppendUses(uses);
  ioFace->AddLoop(loop, ZIMLocation::kOuter);
}

void AddPCurveToEdge(ZIMGeoFactory*, ZIMEdge* ioEdge, ZIMPCurve* iPCurve, short iOrientation) {
  ZIM_RETURN_IF_NULL(ioEdge);
  ioEdge->AddPCurve(iPCurve, iOrientation);
}

void AddPCurveToEdge_2(const ZIMSoftwareConfiguration*, ZIMPCurve* iPCurve, ZIMEdge* ioEdge, double) {
  ZIM_RETURN_IF_NULL(ioEdge);
  ioEdge->AddPCurve(iPCurve, kSideUnknown);
}

void UpdateEdgeOnEdgeCurve(ZIMEdge* ioEdge, ZIMEdgeCurve* iCurve) {
  ZIM_RETURN_IF_NULL(ioEdge && iCurve);
  const ZIMEdgeCurve* former = ioEdge->GetCurve();
  if (former == iCurve) return;
  // Both parameters are found and checked before the edge is changed, so a curve that is refused
  // leaves it as it was.
  const std::optional<ZIMCrvParam> start = ioEdge->GetParamOfPoint(ioEdge->GetPoint(kSideStart), iCurve);
  const std::optional<ZIMCrvParam> end = ioEdge->GetParamOfPoint(ioEdge->GetPoint(kSideEnd), iCurve);
  if (!former || !start || !end || !former->IsRelatedTo(iCurve)) ThrowBadTopology();

  // The product keeps the edge's direction: an edge of orientation -1 moved to a curve running
  // opposite to the former one gets +1.
  ioEdge->SetCurve(iCurve, static_cast<short>(ioEdge->GetOrientation() * former->GetOrientation(iCurve)));
  for (const short side : {kSideStart, kSideEnd}) {
    ZIMVertex* vertex = ioEdge->GetVertex(side);
    if (vertex) ioEdge->SetVertex(vertex, side, EnsurePointOnCurve(vertex, iCurve, side == kSideStart ? *start : *end));
  }
}

// Null input gives null here rather than an error. The edge is not split and keeps its own ends;
// the new vertex only has a point on its curve.
ZIMVertex* TopologicalBasic::CreateVertexOnEdge(ZIMBody* iBody, const ZIMEdge* iEdge, const ZIMCrvParam& iParam) {
  if (!iBody || !iEdge || !iEdge->GetCurve()) return nullptr;
  ZIMVertex* vertex = iBody->CreateVertex();
  EnsurePointOnCurve(vertex, iEdge->GetCurve(), iParam);
  return vertex;
}
