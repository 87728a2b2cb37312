/*
 * Sorts the listed cells by dimension and groups them into domains of the body. Vertices are
 * published at once, one domain each, then the wires, then the shells, and the caller's list
 * receives them in that order. The constructor prepares what the run relies on: a list without
 * nulls or duplicates and a map of the usable orientations, which GetOrientation consults before
 * it falls back on a default.
 */
#include "topops/ZIMTopCreateDomains.h"

#include <unordered_set>

#include "base/fault_injection.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMLoop.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertexInVolume.h"
#include "topology/ZIMWire.h"
#include "topology/edge_chains.h"

std::unique_ptr<ZIMTopCreateDomains> ZIMCreateTopCreateDomains(ZIMBody* ioBody, const ZIMListPtrZIMCell& iCells,
                                                               const ZIMRawCollint* iOrientations,
                                                               ZIMListPtrZIMDomain& oDomains, const ZIMTopData& iData) {
  // The constructor asks the body for its factory, so a null body has to be caught here. The
  // operator keeps a reference to oDomains, which must therefore live until the run is over.
  return ioBody ? std::make_unique<ZIMTopCreateDomains>(ioBody, iCells, iOrientations, oDomains, iData) : nullptr;
}

ZIMTopCreateDomains::ZIMTopCreateDomains(ZIMBody* ioBody, const ZIMListPtrZIMCell& iCells,
                                         const ZIMRawCollint* iOrientations, ZIMListPtrZIMDomain& oDomains,
                                         const ZIMTopData& iData)
    : ZIMTopOperator(ioBody->GetFactory(), iData), _Body(ioBody), _Cells(iCells), _Domains(oDomains) {
  // Orientations pair with cells by position, so they are read before the clean-up below shifts
  // the positions. For cells A, null, B with 1, 1, -1, B gets -1; after the clean-up it would
  // stand second and get 1. A value other than 1 or -1 counts as missing, and the first valid one
  // wins for a repeated cell.
  for (int position = 1; iOrientations && position <= std::min(iOrientations->Size(), iCells.Size()); ++position) {
    const int orientation = (*iOrientations)[position];
    if (std::abs(orientation) == 1) _Orientations.emplace(iCells[position], orientation);
  }
  _Cells.RemoveNulls();
  _Cells.RemoveDuplicates();
}

int ZIMTopCreateDomains::RunOperator() {
  ZIM_FAULT_POINT(ZIMFaultKind::kTopological);
  ZIMListPtrZIMCell faces;
  ZIMListPtrZIMEdge edges;
  for (ZIMCell* cell : _Cells) {
    if (cell->GetDimension() == kFaceDimension) faces.Append(cell);
    if (ZIMEdge* edge = ZIMCast<ZIMEdge>(cell)) edges.Append(edge);
    if (cell->GetDimension() != kVertexDimension) continue;
    ZIMDomain* domain = _Body->CreateVertexInVolume();
    domain->AddCell(cell);
    Publish(domain);
  }
  CreateWires(edges);
  CreateShells(faces);
  return 0;
}

void ZIMTopCreateDomains::CreateWires(const ZIMListPtrZIMEdge& iEdges) {
  // A chain runs with its first listed edge, and the wire as that edge's orientation says.
  std::unordered_map<const ZIMEdge*, int> ranks;
  for (const ZIMEdge* edge : iEdges) ranks.emplace(edge, ranks.size());
  for (const auto& [edges, orientations] : GetEdgeChains(iEdges)) {
    ZIMWire* wire = _Body->CreateWire();
    for (int position = 1; position <= edges.Size(); ++position)
      wire->AddCell(edges[position], orientations[position - 1]);
    // Only the orientation of the chain's earliest listed edge counts; those given for its other
    // edges have no effect. In a chain whose edges rank 4, 0, 2, the edge of rank 0 decides, and
    // -1 for it turns the whole wire.
    const ZIMEdge* first = std::ranges::min(edges, {}, [&](const ZIMEdge* iEdge) { return ranks[iEdge]; });
    if (GetOrientation(first, 1) < 0) wire->Invert();
    Publish(wire);
  }
}

void ZIMTopCreateDomains::CreateShells(const ZIMListPtrZIMCell& iFaces) {
  std::unordered_set<const ZIMCell*> unplaced(iFaces.begin(), iFaces.end());
  for (ZIMCell* first : iFaces) {
    // Erasing both tests and marks: a face already drawn into an earlier shell is no longer in the
    // set and starts none.
    if (!unplaced.erase(first)) continue;
    ZIMShell* shell = _Body->CreateShell();
    shell->AddCell(first, GetOrientation(first, 1));
    GrowShell(shell, unplaced);
    Publish(shell);
  }
}

void ZIMTopCreateDomains::GrowShell(ZIMShell* ioShell, std::unordered_set<const ZIMCell*>& ioUnplaced) const {
  // The number of cells is read again at each pass because the body of the loop adds faces, whose
  // own borders must be crossed in turn. The growth ends when a pass over the last face finds no
  // unplaced neighbour.
  for (int position = 1; position <= ioShell->GetNbCells(); ++position) {
    short side = 1;
    for (const ZIMCellIterator::Entry& border : ioShell->GetFace(position, &side)->GetBoundary()) {
      for (const ZIMCellUse* use : border.cell->GetUses()) {
        const ZIMLoop* loop = ZIMCast<ZIMLoop>(use->domain);
        if (!loop || !ioUnplaced.erase(loop->GetFace())) continue;
        // Two faces agree when they run along their common edge in opposite directions, hence the
        // minus sign. With side 1 and border side 1, a neighbour that uses the edge at 1 enters at
        // -1, and one that uses it at -1 enters at 1. An orientation given by the caller overrides
        // this.
        ioShell->AddCell(loop->GetFace(), GetOrientation(loop->GetFace(), -side * border.side * use->orientation));
      }
    }
  }
}

void ZIMTopCreateDomains::Publish(ZIMDomain* iDomain) {
  _Body->AddDomain(iDomain);
  _Domains.Append(iDomain);
}

short ZIMTopCreateDomains::GetOrientation(const ZIMCell* iCell, short iDefault) const {
  const auto given = _Orientations.find(iCell);
  return given == _Orientations.end() ? iDefault : given->second;
}
