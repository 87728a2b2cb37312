#pragma once

#include <vector>

#include "topology/ZIMTopOperator.h"

class ZIMTopPropagationEdge;

/// Builds, round the vertex where a fillet's edge chain ends in a point, an ending shell that cuts the fillet flat: a
/// body of one shell that crosses the fillet's supports at the extrapolation distance from the vertex. The result is
/// the caller's (GetResult).
class ZIMTopPointEndedFilletManager : public ZIMTopOperator {
 public:
  ZIMTopPointEndedFilletManager(ZIMGeoFactory* iFactory, const ZIMTopData& iData);

  /// The vertex where the chain ends.
  void SetVertexInCommun(ZIMVertex* iVertex) { _Vertex = iVertex; }
  void SetInputBody(ZIMBody* iBody) { _Body = iBody; }
  /// The fillet's edge chains, not owned.
  void SetPropagationEdgeList(const std::vector<ZIMTopPropagationEdge*>& iChains) { _Chains = iChains; }
  void SetDistanceForExtrapolation(double iDistance) { _Distance = iDistance; }

  int RunOperator() override;

 private:
  ZIMVertex* _Vertex = nullptr;
  ZIMBody* _Body = nullptr;
  std::vector<ZIMTopPropagationEdge*> _Chains;
  double _Distance = 0;
};
