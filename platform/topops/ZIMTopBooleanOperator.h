#pragma once

#include <memory>

#include "topology/ZIMTopologicalOperator.h"

/// The services on cutting records that trimming one shell by another needs. Their effect stays on the cells.
class ZIMTopBooleanOperator : public ZIMTopologicalOperator {
 public:
  using ZIMTopologicalOperator::ZIMTopologicalOperator;

  /// Makes active the dormant records that the edge and its ends have on that shell.
  void AddInScar(ZIMEdge* iEdge, const ZIMShell* iShell);
  /// For a vertex recorded on several border cells of a face that is thinner there than the resolution. The records
  /// stay, so that the disconnection pinches the face; the vertex gets a point on each host.
  void FlattenVertexInFace(ZIMVertex* ioVertex, const ZIMFace* iFace);
};

std::unique_ptr<ZIMTopBooleanOperator> ZIMCreateTopBooleanOperator(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                   ZIMBody* iBody = nullptr);
