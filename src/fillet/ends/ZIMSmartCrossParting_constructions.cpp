// The constructions of the cross-parting end on the parting: chains of smooth border edges, the route on a
// relimitation shell common to both supports, and the route on the parting faces of the support's side.

#include <cmath>
#include <numbers>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMTolerance.h"
#include "math/constants.h"
#include "relimitation/parting/ZIMParting.h"
#include "ribbon/propagation/continuity.h"
#include "topology/BoundingOfDomain.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopSharpness.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/adjacency.h"
#include "topops/ZIMTopCreateDomains.h"

namespace {

/// The edges among the border cells of a domain.
ZIMListPtrZIMEdge BorderEdges(ZIMDomain* iDomain) {
  BoundingOfDomain border(iDomain);
  border.Run();
  ZIMListPtrZIMCell cells;
  border.GetCells(cells);
  ZIMListPtrZIMEdge edges;
  for (ZIMCell* cell : cells)
    if (auto* edge = ZIMCast<ZIMEdge>(cell)) edges.Append(edge);
  return edges;
}

bool Bounds(ZIMEdge* iEdge, ZIMVertex* iVertex) { return iVertex && iEdge->HasVertex(iVertex); }

// Answers of BuildOnRelimitationShell.
constexpr int kNoContactTangent = 2;
constexpr int kTargetNotAtChainEnd = 2;
constexpr int kPartingFacesFailed = 3;
constexpr int kTargetsAreOneEdge = 4;

// Answers of BuildOnPartingFaces.
constexpr int kTwoWorkingShells = 1;
constexpr int kBorderNotInChains = 2;
constexpr int kTwoCentralChains = 3;
constexpr int kNoWorkingShell = 4;
constexpr int kRadiusNotAdjusted = 4;
constexpr int kNoEdgeOrder = 5;

/// The first candidate, outside the chain, that the vertex bounds; null when none does.
ZIMEdge* NextCandidateAt(const ZIMListPtrZIMEdge& iCandidates, const ZIMListPtrZIMEdge& iChain, ZIMVertex* iVertex) {
  for (ZIMEdge* candidate : iCandidates)
    if (candidate && !iChain.Contains(candidate) && Bounds(candidate, iVertex)) return candidate;
  return nullptr;
}

/// Puts the candidate, which the chain's end vertex iVertex bounds, at the chain's end iEnd (0 its start, 1 its end),
/// and in the wire, along the chain; answers the chain's new end vertex there.
ZIMVertex* AddAtChainEnd(ZIMEdge* iCandidate, ZIMVertex* iVertex, int iEnd, ZIMWire* ioWire,
                         ZIMListPtrZIMEdge& ioChain) {
  // The chain runs from end 0 to end 1: a candidate at end 1 starts at the end vertex, one at end 0 ends there.
  const bool startsThere = iCandidate->GetStartVertex() == iVertex;
  const short orientation = static_cast<short>((iEnd == 1) == startsThere ? 1 : -1);
  if (iEnd == 1) {
    if (ioWire) ioWire->AddCell(iCandidate, orientation);
    ioChain.Append(iCandidate);
  } else {
    if (ioWire) ioWire->InsertCell(iCandidate, 1, orientation);
    ioChain.InsertAt(1, iCandidate);
  }
  return startsThere ? iCandidate->GetEndVertex() : iCandidate->GetStartVertex();
}

/// A straight angle between the two edges at the vertex makes a flat end.
bool IsFlatEnd(ZIMVertex* iVertex, ZIMEdge* iChainEnd, ZIMEdge* iStop) {
  double turn = 0;
  iVertex->EvalSharpness(iChainEnd, iStop, &turn, nullptr, ZIMHalfDegree);
  const double between = std::numbers::pi - turn;
  return std::abs(between - std::numbers::pi) < ZIMHalfDegree;
}

/// The part of a chain's edges from the target edge on, towards the chain's end (iTowards) or its start.
void KeepPartFromTarget(ZIMListPtrZIMEdge& ioEdges, ZIMEdge* iTarget, bool iTowards) {
  const int at = ioEdges.Locate(iTarget);
  ZIMListPtrZIMEdge part;
  for (int position = 1; position <= ioEdges.Size(); ++position)
    if (iTowards ? position >= at : position <= at) part.Append(ioEdges[position]);
  ioEdges = part;
}

}  // namespace

/// A chain grown from the border and what stopped it at each end.
struct ZIMSmartCrossParting::BorderChain {
  ZIMListPtrZIMEdge edges;
  std::array<bool, 2> flat{};
  std::array<ZIMEdge*, 2> stop{};
  std::array<ZIMVertex*, 2> end{};
};

void ZIMSmartCrossParting::ChainSmoothBorderEdges(ZIMListPtrZIMEdge& ioCandidates, ZIMWire* ioWire,
                                                  ZIMListPtrZIMEdge& ioChain, std::array<bool, 2>& oFlat,
                                                  std::array<ZIMEdge*, 2>& oStop, std::array<ZIMVertex*, 2>& oEnd) {
  ZIM_RETURN_IF_NULL(!ioChain.IsEmpty() && ioChain[1] && _Rib);
  oFlat = {false, false};
  oStop = {};
  ZIMEdge* first = ioChain[1];
  if (ioWire) ioWire->InsertCell(first, 1, 1);
  oEnd = {first->GetStartVertex(), first->GetEndVertex()};
  ZIMSoftwareConfiguration* config = _Rib->GetSoftwareConfiguration();
  ZIMBody* body = _Rib->GetCreationBody();

  // Each end grows by the candidates that meet it smoothly, up to the first that meets it sharply.
  for (int end = 0; end < 2; ++end) {
    while (oEnd[end]) {
      ZIMEdge* candidate = NextCandidateAt(ioCandidates, ioChain, oEnd[end]);
      if (!candidate) break;
      ZIMEdge* chainEnd = end == 0 ? ioChain.First() : ioChain.Last();
      if (ZIMTopRibEvalSharpness(config, chainEnd, oEnd[end], candidate, body, nullptr) != kSmooth) {
        oStop[end] = candidate;
        oFlat[end] = IsFlatEnd(oEnd[end], chainEnd, candidate);
        break;
      }
      ioCandidates.RemoveValue(candidate);
      oEnd[end] = AddAtChainEnd(candidate, oEnd[end], end, ioWire, ioChain);
    }
  }
}

bool ZIMSmartCrossParting::GetContactPointAndTangent(int iSide, ZIMMathPoint& oPoint, ZIMMathVector& oTangent) {
  auto* edge = ZIMCast<ZIMEdge>(_TargetEdges.at(iSide));
  ZIMVertex* vertex = _PartingVertices.at(iSide);
  if (!edge || !vertex) return false;
  ZIMCrvParam param;
  if (!TopologicalBasic::GetGeometryOn(vertex, edge, param)) return false;
  if (!edge->EvalTangent(param, oTangent)) return false;
  oPoint = edge->EvalPoint(param);
  return true;
}

int ZIMSmartCrossParting::FilterSupportFaces(ZIMListPtrZIMFace& ioFaces, const ZIMListPtrZIMFace* iExcluded) {
  ZIM_RETURN_IF_NULL(_Parting, 0);
  ZIMListPtrZIMFace kept;
  for (ZIMFace* face : ioFaces) {
    if (!face) continue;
    if ((iExcluded && iExcluded->Contains(face)) || _Parting->IsPartingFace(face)) continue;
    if (iExcluded) {
      kept.Append(face);
      continue;
    }
    // Without exclusions, a face is kept unless its outer loop has an edge that is neither a parting border nor
    // inside the partings.
    bool keep = true;
    try {
      ZIMLoop* loop = face->GetNbLoops() > 0 ? face->GetLoop(1) : nullptr;
      for (int position = 1; loop && keep && position <= loop->GetNbCells(); ++position) {
        auto* edge = ZIMCast<ZIMEdge>(loop->GetCell(position));
        if (edge && !_Parting->IsBorderOfPartingFace(edge) && !_Parting->EdgeIsInOrUnknown(edge)) keep = false;
      }
    } catch (const ZIMError& error) {
      if (!FilteredFlush(error)) throw;
    }
    if (keep) kept.Append(face);
  }
  ioFaces = kept;
  return ioFaces.Size();
}

void ZIMSmartCrossParting::ChainBorderFromTarget(int k, const ZIMListPtrZIMEdge& iBorder, ZIMEdge* iTarget,
                                                 BorderChain& oChain) {
  _ChainBodies[k] = _Factory->CreateBody();
  _ChainWires[k] = _ChainBodies[k]->CreateWire();
  _ChainBodies[k]->AddDomain(_ChainWires[k]);
  ZIMListPtrZIMEdge candidates;
  for (int position = iBorder.Size(); position >= 1; --position) candidates.Append(iBorder[position]);
  oChain.edges.Append(iTarget);
  ChainSmoothBorderEdges(candidates, _ChainWires[k], oChain.edges, oChain.flat, oChain.stop, oChain.end);
}

int ZIMSmartCrossParting::BuildOnRelimitationShell(bool& oSuccess) {
  oSuccess = true;
  ZIM_RETURN_IF_NULL(_Factory && _RelimitationShell, 0);
  ZIMListPtrZIMEdge border = BorderEdges(_RelimitationShell);
  if (_TargetEdges[0] == _TargetEdges[1]) return kTargetsAreOneEdge;
  std::array<ZIMEdge*, 2> targets = {ZIMCast<ZIMEdge>(_TargetEdges[0]), ZIMCast<ZIMEdge>(_TargetEdges[1])};
  ZIM_RETURN_IF_NULL(targets[0] && targets[1], 0);
  border.RemoveValue(targets[0]);
  border.RemoveValue(targets[1]);

  // One smooth chain of the shell's border per support, from its target edge.
  std::array<BorderChain, 2> chains;
  for (int k = 0; k < 2; ++k) ChainBorderFromTarget(k, border, targets[k], chains[k]);

  std::array<ZIMMathPoint, 2> points;
  std::array<ZIMMathVector, 2> tangents;
  for (int k = 0; k < 2; ++k)
    if (!GetContactPointAndTangent(k, points[k], tangents[k])) return kNoContactTangent;
  const std::array<bool, 2> towards = {Dot(tangents[0], points[1] - points[0]) > 0,
                                       Dot(tangents[1], points[0] - points[1]) > 0};

  // Chains that meet make one corner of the adjusted radius.
  if (chains[0].end[towards[0] ? 1 : 0] == chains[1].end[towards[1] ? 1 : 0]) {
    ZIMEdge* a = towards[0] ? chains[0].edges.Last() : chains[0].edges.First();
    ZIMEdge* b = towards[1] ? chains[1].edges.Last() : chains[1].edges.First();
    oSuccess = ComputeRadiusAdjustement(chains[0].end[towards[0] ? 1 : 0], a, b) == 0;
    return 0;
  }

  // Otherwise each chain keeps the part on the side of its target edge towards the other contact.
  for (int k = 0; k < 2; ++k) KeepPartFromTarget(chains[k].edges, targets[k], towards[k]);
  // Chain 0 grew from support 1's own target edge: the part kept starts there when it runs towards the other contact.
  if (targets[0] == chains[0].edges.First())
    SetEdgeOrder(1);
  else if (targets[0] == chains[0].edges.Last())
    SetEdgeOrder(-1);
  else
    return kTargetNotAtChainEnd;

  if (BuildOnPartingFaces(chains[0].edges, true) != 0) return kPartingFacesFailed;
  _AreChainsDone = true;
  _RelimitationShell = nullptr;
  return 0;
}

int ZIMSmartCrossParting::BuildOnPartingFaces(ZIMListPtrZIMEdge& iEdges, bool iFromShell) {
  ZIM_RETURN_IF_NULL(_Rib && _Parting && _MacroTool, 0);
  ZIMDomain* working = nullptr;
  ZIMListPtrZIMEdge border;
  if (const int code = FindWorkingShell(iEdges, working, border); code != 0) return code;
  std::array<BorderChain, 3> chains;
  int central = -1;
  if (const int code = SplitIntoChains(border, chains, central); code != 0) return code;
  const BorderChain& middle = chains[central];

  // The order of the entries along the central chain.
  if (iFromShell)
    OrderAlongEdges(iEdges, middle);
  else if (!OrderTowardsTargets(chains, central))
    return kNoEdgeOrder;

  const ZIMListPtrZIMFace supportFaces = TakeSupportFaces(working);
  TakeChainStops(middle, supportFaces);
  // The other two chains meet at the corner whose radius is adjusted.
  std::array<ZIMEdge*, 2> sides{};
  for (int c = 0, n = 0; c < 3 && n < 2; ++c) {
    if (c == central || chains[c].edges.IsEmpty()) continue;
    sides[n++] = chains[c].flat[1] ? chains[c].edges.First() : chains[c].edges.Last();
  }
  ZIMVertex* shared = sides[0] && sides[1] ? GetSharedVertex(sides[0], sides[1]) : nullptr;
  if (ComputeRadiusAdjustement(shared, sides[0], sides[1]) != 0) return kRadiusNotAdjusted;
  EnterCentralChain(middle, supportFaces);
  return 0;
}

int ZIMSmartCrossParting::FindWorkingShell(const ZIMListPtrZIMEdge& iEdges, ZIMDomain*& oWorking,
                                           ZIMListPtrZIMEdge& oBorder) {
  // The parting faces of the support's side, grouped into shells of the creation body.
  ZIMBody* body = _MacroTool->GetCreationBody();
  ZIMListPtrZIMFace partingFaces;
  _Parting->GetPartingFaces(_Side == kPartingIn ? kInitialShellSide1 : kInitialShellSide2, _PartingIndex, partingFaces);
  ZIMListPtrZIMCell cells;
  for (ZIMFace* face : partingFaces) cells.Append(face);
  const int before = _CreatedDomains.Size();
  std::unique_ptr<ZIMTopCreateDomains> grouping = ZIMCreateTopCreateDomains(
      body, cells, nullptr, _CreatedDomains, ZIMTopData(_MacroTool->GetSoftwareConfiguration()));
  if (!grouping) return kNoWorkingShell;
  grouping->Run();

  // The one shell whose border holds one of the edges.
  for (int position = before + 1; position <= _CreatedDomains.Size(); ++position) {
    ZIMListPtrZIMEdge edges = BorderEdges(_CreatedDomains[position]);
    bool touches = false;
    for (ZIMEdge* edge : iEdges) touches = touches || edges.Contains(edge);
    if (!touches) continue;
    if (oWorking) return kTwoWorkingShells;
    oWorking = _CreatedDomains[position];
    oBorder = edges;
  }
  return oWorking ? 0 : kNoWorkingShell;
}

int ZIMSmartCrossParting::SplitIntoChains(ZIMListPtrZIMEdge& ioBorder, std::array<BorderChain, 3>& oChains,
                                          int& oCentral) {
  // Three chains share the border; the central one is flat at both ends.
  ZIMListPtrZIMEdge unique;
  unique.AppendMissing(ioBorder);
  ioBorder = unique;
  int total = 0;
  for (int c = 0; c < 3 && !ioBorder.IsEmpty(); ++c) {
    BorderChain& chain = oChains[c];
    chain.edges.Append(ioBorder[1]);
    ioBorder.RemovePosition(1);
    ChainSmoothBorderEdges(ioBorder, nullptr, chain.edges, chain.flat, chain.stop, chain.end);
    ioBorder.Append(chain.edges);
    total += chain.edges.Size();
    if (chain.flat[0] && chain.flat[1]) {
      if (oCentral >= 0) return kTwoCentralChains;
      oCentral = c;
    }
  }
  return ioBorder.Size() != total || oCentral < 0 ? kBorderNotInChains : 0;
}

void ZIMSmartCrossParting::OrderAlongEdges(const ZIMListPtrZIMEdge& iEdges, const BorderChain& iMiddle) {
  // The first of the edges, in entry order, that reaches an end of the central chain tells which end comes first.
  ZIMListPtrZIMEdge walk = iEdges;
  if (_EdgeOrder == -1) walk.Reverse();
  for (ZIMEdge* edge : walk) {
    const bool touchesFirst = Bounds(edge, iMiddle.end[0]);
    const bool touchesSecond = Bounds(edge, iMiddle.end[1]);
    if (!touchesFirst && !touchesSecond) continue;
    if (_EdgeOrder == -1 ? touchesFirst : touchesSecond) SetEdgeOrder(-_EdgeOrder);
    return;
  }
}

bool ZIMSmartCrossParting::OrderTowardsTargets(const std::array<BorderChain, 3>& iChains, int iCentral) {
  // The chain that stops the central one at an end holds the target edge of that end, or of the other.
  const BorderChain& middle = iChains[iCentral];
  for (int end = 0; end < 2; ++end) {
    for (int c = 0; c < 3; ++c) {
      if (c == iCentral || !iChains[c].edges.Contains(middle.stop[end])) continue;
      if (iChains[c].edges.Contains(_TargetEdges[end]))
        SetEdgeOrder(1);
      else if (iChains[c].edges.Contains(_TargetEdges[1 - end]))
        SetEdgeOrder(-1);
    }
  }
  return _EdgeOrder != 0;
}

ZIMListPtrZIMFace ZIMSmartCrossParting::TakeSupportFaces(ZIMDomain* iWorking) {
  // The faces of the initial shell that the working shell comes from; the shells made for the search go.
  ZIMListPtrZIMFace supportFaces;
  for (ZIMFace* face : iWorking->GetFaces())
    if (ZIMFace* initial = _Parting->GetSupportFaceOnInitialShell(face)) supportFaces.AppendIfAbsent(initial);
  ZIMBody* body = _MacroTool->GetCreationBody();
  for (ZIMDomain* domain : _CreatedDomains) body->RemoveDomain(domain);
  _CreatedDomains.RemoveAll();
  return supportFaces;
}

void ZIMSmartCrossParting::TakeChainStops(const BorderChain& iMiddle, const ZIMListPtrZIMFace& iSupportFaces) {
  // The edges that stop the central chain become the target edges, on their one support face.
  ZIMBody* body = _MacroTool->GetCreationBody();
  const bool forward = _EdgeOrder != -1;
  for (int k = 0; k < 2; ++k) {
    ZIMEdge* stop = iMiddle.stop[forward ? k : 1 - k];
    _TargetEdges[k] = stop;
    _TargetFaces[k] = nullptr;
    if (!stop) continue;
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(stop, body, faces);
    if (FilterSupportFaces(faces, &iSupportFaces) == 1) _TargetFaces[k] = faces[1];
  }
}

void ZIMSmartCrossParting::EnterCentralChain(const BorderChain& iMiddle, const ZIMListPtrZIMFace& iSupportFaces) {
  ZIMBody* body = _MacroTool->GetCreationBody();
  _TargetVertices = _EdgeOrder != -1 ? iMiddle.end : std::array<ZIMVertex*, 2>{iMiddle.end[1], iMiddle.end[0]};
  for (ZIMEdge* edge : iMiddle.edges) {
    ZIMListPtrZIMFace faces;
    TopologicalBasic::GetBnddFaces(edge, body, faces);
    if (FilterSupportFaces(faces, &iSupportFaces) == 1)
      InsertEdgeEntry(edge, faces[1], edge->GetPCurve(faces[1]), 0);
    else
      InsertEdgeEntry(edge, nullptr, nullptr, 0);
  }
  CloneRibEndEdges();
}
