#pragma once

#include "geometry/ZIMRevolvedSurface.h"

/// A circular cylinder: u is radius × angle, v the length along the axis.
class ZIMCylinder final : public ZIMRevolvedSurface {
 public:
  static constexpr ZIMGeometricType kType = kCylinderType;

  explicit ZIMCylinder(ZIMGeoFactory* iFactory) : ZIMRevolvedSurface(iFactory) {}
  ZIMCylinder(ZIMGeoFactory* iFactory, const Definition& iDefinition) : ZIMRevolvedSurface(iFactory, iDefinition) {}

  double GetRadius() const { return GetMeridian().radius; }

  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
};
