/*
 * A conic that adds no field of its own: its radius is the conic's major radius, and it overrides
 * length, copying and reading, but not writing.
 */
#pragma once

#include "geometry/ZIMConic.h"

/// A circle or an arc of one, parametrised by length.
class ZIMCircle final : public ZIMConic {
 public:
  static constexpr ZIMGeometricType kType = kCircleType;

  explicit ZIMCircle(ZIMGeoFactory* iFactory) : ZIMConic(iFactory) {}
  ZIMCircle(ZIMGeoFactory* iFactory, const Definition& iDefinition) : ZIMConic(iFactory, iDefinition) {}

  double GetRadius() const { return GetMajorRadius(); }

  double GetLength(const ZIMCrvParam& iA, const ZIMCrvParam& iB) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Read(ZIMQRXStream& ioStream) override;
};
