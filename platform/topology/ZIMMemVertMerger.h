#pragma once

#include "topology/topology_types.h"

class ZIMTopologicalOperator;

/// Merges vertices and remembers it, so that a pointer to a vertex that was merged away may still be used.
class ZIMMemVertMerger {
 public:
  /// The operator must outlive it.
  explicit ZIMMemVertMerger(ZIMTopologicalOperator* iOperator) : _Operator(iOperator) {}

  /// Replaces each argument by its survivor, then merges the second into the first.
  void Merge(ZIMVertex* iKept, ZIMVertex* iRemoved);
  /// The vertex that now stands for it.
  ZIMVertex* GetSurvivor(ZIMVertex* iVertex) const;

  /// Parallel lists: the vertices merged away, and their present survivors.
  const ZIMListPtrZIMVertex& GetOldVertices() const { return _OldVertices; }
  const ZIMListPtrZIMVertex& GetNewVertices() const { return _NewVertices; }

 private:
  ZIMTopologicalOperator* _Operator;
  ZIMListPtrZIMVertex _OldVertices;
  ZIMListPtrZIMVertex _NewVertices;
};
