// The corner arc that closes a cross-parting end on a relimitation shell: an arc of the adjusted radius, tangent to the
// two trimmed border chains, whose edges become the ribbon end's edges.

#include <array>
#include <memory>
#include <unordered_map>

#include "base/ZIMError.h"
#include "base/faults.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMSmartCrossParting.h"
#include "geometry/ZIMCloneManager.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "relimitation/parting/ZIMParting.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topology/adjacency.h"
#include "topops/corner/ZIMTopCorner.h"

namespace {

// Answers of BuildCorner.
constexpr int kCornerFailed = 1;
constexpr int kNotOneCorner = 2;
constexpr int kNoCornerBody = 3;
constexpr int kNoBorderEdgeAtTarget = 4;
constexpr int kEntryWithoutCurve = 5;

/// Each edge of a chain clone, to the chain edge it was copied from.
using ChainEdgeMap = std::unordered_map<const ZIMEdge*, ZIMEdge*>;

ZIMWire* FirstWire(const ZIMBody* iBody) {
  for (int index = 1; index <= iBody->GetNbDomains(); ++index)
    if (auto* wire = ZIMCast<ZIMWire>(iBody->GetDomain(index))) return wire;
  return nullptr;
}

/// Copies both chain bodies, with their wires, edges and vertices, so that the corner may work on them freely.
std::array<ZIMBody*, 2> CloneChains(ZIMGeoFactory* iFactory, const std::array<ZIMBody*, 2>& iBodies,
                                    const std::array<ZIMWire*, 2>& iWires, ChainEdgeMap& oChainEdges) {
  ZIMCloneManager clones(iFactory, ZIMCloneType::kShallow);
  for (int k = 0; k < 2; ++k) {
    clones.Add(iBodies[k]);
    clones.Add(iWires[k]);
    for (ZIMEdge* edge : iWires[k]->GetEdges()) clones.Add(edge);
    for (ZIMVertex* vertex : iWires[k]->GetVertices()) clones.Add(vertex);
  }
  clones.Run();
  for (int k = 0; k < 2; ++k)
    for (ZIMEdge* edge : iWires[k]->GetEdges())
      if (ZIMEdge* image = clones.ReadImage(edge)) oChainEdges[image] = edge;
  return {clones.ReadImage(iBodies[0]), clones.ReadImage(iBodies[1])};
}

/// The edges of the chain clone at a corner end: those that the vertex bounds there, or those on which it lies, a
/// vertex of the clone standing for the edges on it.
ZIMListPtrZIMEdge EdgesAt(ZIMVertex* iVertex, ZIMBody* iChain) {
  ZIMListPtrZIMCell cells;
  TopologicalBasic::GetBnddCells(iVertex, iChain, cells);
  ZIMListPtrZIMEdge edges;
  for (ZIMCell* cell : cells) {
    if (auto* edge = ZIMCast<ZIMEdge>(cell))
      edges.AppendIfAbsent(edge);
    else if (auto* vertex = ZIMCast<ZIMVertex>(cell))
      GetBorderEdgesOnVertex(vertex, iChain, edges);
  }
  return edges;
}

/// The first cell of the support that the corner edge lies on and where it has a p-curve: that face, or, for an edge
/// of the support, its face on the p-curve's surface.
bool FindFaceAndCurve(ZIMEdge* iEdge, ZIMBody* iSupport, ZIMFace*& oFace, ZIMPCurve*& oCurve) {
  if (!iSupport) return false;
  ZIMListPtrZIMCell cells;
  TopologicalBasic::GetBnddCells(iEdge, iSupport, cells);
  for (ZIMCell* cell : cells) {
    ZIMListPtrZIMFace faces;
    if (auto* face = ZIMCast<ZIMFace>(cell))
      faces.Append(face);
    else if (auto* edge = ZIMCast<ZIMEdge>(cell))
      TopologicalBasic::GetBnddFaces(edge, iSupport, faces);
    for (ZIMFace* face : faces) {
      if (ZIMPCurve* curve = iEdge->GetPCurve(face)) {
        oFace = face;
        oCurve = curve;
        return true;
      }
    }
  }
  return false;
}

/// The chain edge that a clone's edge was copied from; the edge itself when it is no copy.
ZIMEdge* OriginalOf(ZIMEdge* iEdge, const ChainEdgeMap& iChainEdges) {
  const auto original = iChainEdges.find(iEdge);
  return original != iChainEdges.end() ? original->second : iEdge;
}

}  // namespace

int ZIMSmartCrossParting::BuildCorner() {
  ZIM_RETURN_IF_NULL(_Rib && _Factory && _Parting && _RelimitationShell, 0);
  ZIM_RETURN_IF_NULL(_ChainBodies[0] && _ChainBodies[1] && _ChainWires[0] && _ChainWires[1], 0);
  ZIMSoftwareConfiguration* config = _Rib->GetSoftwareConfiguration();

  ChainEdgeMap chainEdges;
  _ChainClones = CloneChains(_Factory, _ChainBodies, _ChainWires, chainEdges);
  std::unique_ptr<ZIMTopCorner> corner;
  if (const std::optional<int> answer = RunCorner(corner)) return *answer;

  ZIMQRXJournalList journal(config);
  ZIMWire* arc = nullptr;
  if (const std::optional<int> answer = ReadArc(*corner, journal, arc)) return *answer;

  // Each side goes to the chain edge that the arc touches, on the face of the body that carries it.
  for (int k = 0; k < 2; ++k) {
    if (!_TargetVertices[k]) continue;
    const ZIMListPtrZIMEdge touched = EdgesAt(_TargetVertices[k], _ChainClones[k]);
    if (touched.IsEmpty()) return kNoBorderEdgeAtTarget;
    TakeTargetEdge(k, OriginalOf(touched[1], chainEdges));
  }

  const ZIMListPtrZIMEdge arcEdges = arc->GetEdges();
  if (const std::optional<int> answer = EnterArcEdges(arcEdges)) return *answer;

  // The entries take copies of the arc, and everything the corner was made from goes.
  CopyArcIntoEntries(arcEdges, arc->GetVertices());
  corner.reset();
  for (ZIMBody** body : {&_CornerBody, &_ChainBodies[0], &_ChainBodies[1], &_ChainClones[0], &_ChainClones[1]}) {
    _Factory->Remove(*body, ZIMRemoveMode::kWithDependencies);
    *body = nullptr;
  }
  _ChainWires = {};
  return 0;
}

std::optional<int> ZIMSmartCrossParting::RunCorner(std::unique_ptr<ZIMTopCorner>& oCorner) {
  // The arc of the radius between the chains on the parting, on the side of each chain where the fillet lies; any
  // position, untrimmed chains, the short way round.
  try {
    oCorner = ZIMCreateTopCorner(_Factory, ZIMTopData(_Rib->GetSoftwareConfiguration()), _ChainClones[0],
                                 _ChainClones[1], _PartingBody, _Radius);
    ZIM_RETURN_IF_NULL(oCorner, 0);
    oCorner->SetCircleMode(ZIMCircleMode::kDirect, 0.0, 0.0);
    oCorner->SetSupportTrimmingMode(ZIMTopCorner::kUntrimmed);
    oCorner->SetOffsetOrientation(_ChainSides[0], _ChainSides[1], 0);
    oCorner->Run();
  } catch (const ZIMError& error) {
    if (!FilteredFlush(error)) throw;
    return kCornerFailed;
  }
  if (oCorner->GetNumberOfCorners() != 1) return kNotOneCorner;
  return std::nullopt;
}

std::optional<int> ZIMSmartCrossParting::ReadArc(ZIMTopCorner& ioCorner, ZIMQRXJournalList& ioJournal, ZIMWire*& oArc) {
  _CornerBody = ioCorner.GetResult(&ioJournal);
  if (!_CornerBody) return kNoCornerBody;
  oArc = FirstWire(_CornerBody);
  ZIM_RETURN_IF_NULL(oArc, 0);
  // The corner's orientation on its wire tells which end touches chain 1.
  ioCorner.BeginningCorner();
  const bool forward = ioCorner.GetOrientationOnWire() == 1;
  ZIMVertex* start = nullptr;
  ZIMVertex* end = nullptr;
  oArc->GetExtremities(start, end);
  _TargetVertices = forward ? std::array<ZIMVertex*, 2>{start, end} : std::array<ZIMVertex*, 2>{end, start};
  SetEdgeOrder(forward ? 1 : -1);
  return std::nullopt;
}

void ZIMSmartCrossParting::TakeTargetEdge(int k, ZIMEdge* iTarget) {
  ZIMBody* creation = _Rib->GetCreationBody();
  _TargetEdges[k] = iTarget;
  _TargetFaces[k] = nullptr;
  ZIMListPtrZIMFace faces;
  TopologicalBasic::GetBnddFaces(iTarget, creation, faces);
  const int kept = FilterSupportFaces(faces, nullptr);
  if (kept == 1) {
    _TargetFaces[k] = faces[1];
  } else if (kept == 0) {
    ZIMListPtrZIMCell bounded;
    TopologicalBasic::GetBnddCells(iTarget, creation, bounded);
    if (bounded.Size() == 1) _TargetFaces[k] = ZIMCast<ZIMFace>(bounded[1]);
  }
}

std::optional<int> ZIMSmartCrossParting::EnterArcEdges(const ZIMListPtrZIMEdge& iArcEdges) {
  // The arc's edges close the end, on the relimitation shell's faces that the parting faces under them became.
  for (ZIMEdge* edge : iArcEdges) {
    int position = InsertEdgeEntry(edge, nullptr, nullptr, 0);
    ZIMFace* face = nullptr;
    ZIMPCurve* curve = nullptr;
    if (!FindFaceAndCurve(edge, _PartingBody, face, curve)) return kEntryWithoutCurve;
    SetEdgeEntry(position, edge, face, curve);

    ZIMQRXJournalList* partingJournal = _Parting->GetPartingJournal();
    ZIM_RETURN_IF_NULL(partingJournal, 0);
    ZIMListPtrZIMGeometry images;
    partingJournal->FindLasts(face, images);
    bool first = true;
    for (ZIMGeometry* image : images) {
      auto* imageFace = ZIMCast<ZIMFace>(image);
      if (!imageFace || !_RelimitationShell->Owns(imageFace)) continue;
      if (!first) position = DuplicateLastEdgeEntry();
      SetEdgeFace(position, imageFace);
      first = false;
    }
  }
  return std::nullopt;
}

void ZIMSmartCrossParting::CopyArcIntoEntries(const ZIMListPtrZIMEdge& iArcEdges,
                                              const ZIMListPtrZIMVertex& iArcVertices) {
  ZIMCloneManager clones(_Factory, ZIMCloneType::kShallow);
  for (ZIMEdge* edge : iArcEdges) clones.Add(edge);
  for (ZIMVertex* vertex : iArcVertices) clones.Add(vertex);
  clones.Run();
  for (ZIMVertex*& vertex : _TargetVertices)
    if (ZIMVertex* image = vertex ? clones.ReadImage(vertex) : nullptr) vertex = image;
  for (int position = 1; position <= GetNbEdges(); ++position)
    if (ZIMEdge* edge = GetEdge(position))
      if (ZIMEdge* image = clones.ReadImage(edge)) SetEdge(position, image);
}
