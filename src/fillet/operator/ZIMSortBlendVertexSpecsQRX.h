#pragma once

#include "frame/ZIMSortBlendVertexSpecs.h"

class ZIMTopPropagationEdge;

ZIM_DECLARE_LIST(ZIMDynFilletBlendVertexSpec);
ZIM_DECLARE_LIST(ZIMTopPropagationEdge);

/// Puts the vertex-blend specifications of one vertex in the order in which their ribbons turn round it: each
/// specification's start edge is found on its propagation edge, and the specifications follow the radial order of
/// those edges round the common vertex, starting from the first specification's edge on the side of its start face.
///
/// Set the body, the specifications and their propagation edges (same index), Run once, read GetResult. It refers to
/// the specifications, the propagation edges and the body, and copies only the lists. Exported: made by callers
/// outside the library.
class ZIMSortBlendVertexSpecsQRX : public ZIMSortBlendVertexSpecs {
 public:
  ZIMSortBlendVertexSpecsQRX(ZIMGeoFactory* iFactory, const ZIMTopData& iData);
  ~ZIMSortBlendVertexSpecsQRX() override;

  void SetBody(ZIMBody* iBody) { _Body = iBody; }
  /// Copies the list.
  void SetSpecToOrder(const ZIMListPtrZIMDynFilletBlendVertexSpec& iSpecs) { _Specs = iSpecs; }
  /// Copies the list: entry i is the propagation edge of the i-th vertex blend to order.
  void SetPropagationEdgeList(const ZIMListPtrZIMTopPropagationEdge& iEdges) { _PropagationEdges = iEdges; }

  /// 1 when the specifications were ordered; 0 on a second call, for a null specification, a specification without
  /// start edge, start edges at different vertices, or no start face. A start orientation other than +1 and -1, two
  /// start faces, or a start edge not met round the vertex throws kCodeBadArgument.
  int Run() override;
  /// Copies the ordered specifications into oSpecs; oComplete is whether they are as many as the propagation edges,
  /// and there are some.
  virtual void GetResult(bool& oComplete, ZIMListPtrZIMDynFilletBlendVertexSpec& oSpecs);
  using ZIMSortBlendVertexSpecs::GetResult;

 private:
  ZIMBody* _Body = nullptr;
  ZIMListPtrZIMDynFilletBlendVertexSpec _Specs;
  ZIMListPtrZIMTopPropagationEdge _PropagationEdges;
  ZIMListPtrZIMDynFilletBlendVertexSpec _Result;
  /// Run works once.
  bool _HasRun = false;
};
