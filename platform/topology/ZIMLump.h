#pragma once

#include "topology/ZIMDomain.h"

/// The domain of volumes: one solid piece of a body.
class ZIMLump final : public ZIMDomain {
 public:
  static constexpr ZIMGeometricType kType = kLumpType;

  explicit ZIMLump(ZIMGeoFactory* iFactory) : ZIMDomain(iFactory, ZIMLocation::kFull, kVolumeDimension) {}

  /// Null out of range.
  ZIMVolume* GetVolume(int iPosition) const;
  /// The shells of its volumes, in order.
  ZIMListPtrZIMShell GetShells() const;

 private:
  ZIMDomain* MakeEmptyClone() const override { return MakeClone<ZIMLump>(); }
};
