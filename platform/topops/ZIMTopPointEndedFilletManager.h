#pragma once

#include <vector>

#include "math/ZIMMathVector.h"
#include "topology/ZIMTopOperator.h"

class ZIMTopPropagationEdge;

/// Builds, at the vertex where a fillet's edge chain ends in a point, an ending shell on which the fillet is cut flat:
/// a body of one shell of one plane face through the vertex, normal to the chain there (its normal runs along the
/// chain, the sum of both directions where a closed chain comes back to the vertex), reaching twice the extrapolation
/// distance from the vertex. The result is new and the caller's (GetResult); the input body is not changed.
///
/// Run throws a ZIMQRXInputError without vertex or body; it answers kNoEndingShell and makes no result when the
/// distance is within the resolution, or when no edge of the chains ends at the vertex with a tangent there.
class ZIMTopPointEndedFilletManager : public ZIMTopOperator {
 public:
  /// The answer of Run that makes no ending shell.
  static constexpr int kNoEndingShell = 1;

  ZIMTopPointEndedFilletManager(ZIMGeoFactory* iFactory, const ZIMTopData& iData);

  /// The vertex where the chain ends.
  void SetVertexInCommun(ZIMVertex* iVertex) { _Vertex = iVertex; }
  void SetInputBody(ZIMBody* iBody) { _Body = iBody; }
  /// The fillet's edge chains, not owned.
  void SetPropagationEdgeList(const std::vector<ZIMTopPropagationEdge*>& iChains) { _Chains = iChains; }
  void SetDistanceForExtrapolation(double iDistance) { _Distance = iDistance; }

  int RunOperator() override;

 private:
  /// The sum of the unit tangents, along the chains, of their edges at the vertex.
  ZIMMathVector ComputeChainDirection() const;

  ZIMVertex* _Vertex = nullptr;
  ZIMBody* _Body = nullptr;
  std::vector<ZIMTopPropagationEdge*> _Chains;
  double _Distance = 0;
};
