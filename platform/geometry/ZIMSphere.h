/*
 * Adds no data to the surface of revolution beneath it: the radius is read from the circle of the
 * meridian, and the centre is the origin of the frame.
 */
#pragma once

#include "geometry/ZIMRevolvedSurface.h"

/// A sphere: u is radius × longitude, v radius × latitude.
class ZIMSphere final : public ZIMRevolvedSurface {
 public:
  static constexpr ZIMGeometricType kType = kSphereType;

  explicit ZIMSphere(ZIMGeoFactory* iFactory) : ZIMRevolvedSurface(iFactory) {}
  ZIMSphere(ZIMGeoFactory* iFactory, const Definition& iDefinition) : ZIMRevolvedSurface(iFactory, iDefinition) {}

  double GetRadius() const { return GetMeridian().circleRadius; }
  const ZIMMathPoint& GetCenter() const { return GetFrame().origin; }

  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
};
