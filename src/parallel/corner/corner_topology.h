#pragma once

// Small questions on bodies and cells that the corners ask everywhere.

#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMDomain.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMVertex.h"
#include "topops/parallel/parallel_utilities.h"

/// The dimension of the body's first domain; -1 without a body or a domain.
inline int FirstDomainDimension(const ZIMBody* iBody) {
  const ZIMDomain* domain = iBody && iBody->GetNbDomains() > 0 ? iBody->GetDomain(1) : nullptr;
  return domain ? domain->GetDimension() : -1;
}

/// Whether a parallel is reduced to a point: a body of one domain, and that a vertex.
inline bool IsPointParallel(ZIMBody* iParallel) {
  return ZIMTopCheckType::IsBodyOneDimensionValid(iParallel, kVertexDimension);
}

/// The vertex of a body whose first domain is a point; null otherwise.
inline ZIMVertex* FirstVertexOf(const ZIMBody* iBody) {
  if (FirstDomainDimension(iBody) != kVertexDimension) return nullptr;
  const ZIMListPtrZIMVertex vertices = iBody->GetDomain(1)->GetVertices();
  return vertices.IsEmpty() ? nullptr : vertices.First();
}

/// The cells of the body that the cell directly bounds, each once, in the order met.
inline ZIMListPtrZIMCell BoundedCellsIn(const ZIMCell* iCell, const ZIMBody* iBody) {
  ZIMListPtrZIMCell cells;
  if (!iCell || !iBody) return cells;
  for (const ZIMCellIterator::Entry& entry : iCell->GetUsers(iBody)) {
    if (entry.cell && !cells.Contains(entry.cell)) cells.Append(entry.cell);
  }
  return cells;
}
