#pragma once

#include "topology/ZIMDomain.h"

/// The domain of one isolated vertex.
class ZIMVertexInVolume final : public ZIMDomain {
 public:
  static constexpr ZIMGeometricType kType = kVertexInVolumeType;

  explicit ZIMVertexInVolume(ZIMGeoFactory* iFactory) : ZIMDomain(iFactory, ZIMLocation::kFull, kVertexDimension) {}

  /// Null while it is empty.
  ZIMVertex* GetVertex() const;

 private:
  ZIMDomain* MakeEmptyClone() const override { return MakeClone<ZIMVertexInVolume>(); }
};
