#pragma once

#include <vector>

#include "topology/ZIMEdge.h"
#include "topology/topology_types.h"

/// Visits the cells that bound the cell, as GetBoundary lists them; an edge's vertices are visited without the list.
template <class Visit>
void ForEachBoundingCell(const ZIMCell* iCell, Visit&& iVisit) {
  if (const ZIMEdge* edge = ZIMCast<ZIMEdge>(iCell)) {
    for (const short side : {kSideStart, kSideEnd}) {
      if (ZIMVertex* vertex = edge->GetVertex(side)) iVisit(vertex);
    }
    return;
  }
  for (const ZIMCellIterator::Entry& end : iCell->GetBoundary()) iVisit(end.cell);
}

/// Withdraws from the shell every active record but those of the wanted edges and vertices, of the ends of those edges,
/// and of the guests through which they lie on the shell.
void WithdrawCuttingsExcept(const ZIMShell* iShell, const std::vector<ZIMCell*>& iWanted);
