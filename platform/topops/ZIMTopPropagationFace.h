#pragma once

#include <memory>

#include "topology/ZIMTopOperator.h"
#include "topology/topology_types.h"

/// The seed faces, and the faces reached from them across smooth edges.
class ZIMTopPropagationFace : public ZIMTopOperator {
 public:
  ZIMTopPropagationFace(ZIMGeoFactory* iFactory, const ZIMTopData& iData, ZIMBody* iBody,
                        const ZIMListPtrZIMFace& iSeeds)
      : ZIMTopOperator(iFactory, iData), _Body(iBody), _Faces(iSeeds) {}

  int RunOperator() override;

  using ZIMTopOperator::GetResult;
  /// Appends them, the seeds first.
  void GetResult(ZIMListPtrZIMFace& oFaces) const { oFaces.AppendMissing(_Faces); }

 private:
  ZIMBody* _Body;
  ZIMListPtrZIMFace _Faces;
};

std::unique_ptr<ZIMTopPropagationFace> ZIMCreatePropagationFace(ZIMGeoFactory* iFactory, const ZIMTopData& iData,
                                                                ZIMBody* iBody, const ZIMListPtrZIMFace& iSeeds);
