/*
 * Merges vertices through the operator and redirects stale pointers to their survivors.
 */
#include "topology/ZIMMemVertMerger.h"

#include <algorithm>

#include "topology/ZIMTopologicalOperator.h"
#include "topology/ZIMVertex.h"

void ZIMMemVertMerger::Merge(ZIMVertex* iKept, ZIMVertex* iRemoved) {
  ZIMVertex* kept = GetSurvivor(iKept);
  ZIMVertex* removed = GetSurvivor(iRemoved);
  if (!_Operator || !kept || !removed || kept == removed) return;
  _Operator->MergeVertices(kept, removed);
  // Keeps lookups one step deep: after B merges into A and A into C, B maps straight to C.
  std::ranges::replace(_NewVertices, removed, kept);
  _OldVertices.Append(removed);
  _NewVertices.Append(kept);
}

ZIMVertex* ZIMMemVertMerger::GetSurvivor(ZIMVertex* iVertex) const {
  const int position = _OldVertices.Locate(iVertex);
  return position != 0 ? _NewVertices[position] : iVertex;
}
