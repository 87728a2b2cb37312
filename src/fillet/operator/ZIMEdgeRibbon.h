#pragma once

#include "topology/topology_types.h"

/// The chain of edges that a fillet ribbon rolls along.
class ZIMEdgeRibbon {
 public:
  /// The start vertex of the first edge, and the end vertex of the last; null without edges.
  ZIMVertex* GetStartVertex() const;
  ZIMVertex* GetEndVertex() const;
  /// The edges of the chain; null when it has none.
  ZIMListPtrZIMEdge* GetMacroEdge(bool iFlag = false) const;
};
