#pragma once

#include "geometry/ZIMRevolvedSurface.h"

/// A torus: u is (major + minor) × the angle about the axis; v is minor × the angle in the section, from the outer
/// equator towards the axis direction. When minor exceeds major, the maximal limits stop at the axis, and hold the
/// part, outer or inner, in which the torus was created.
class ZIMTorus final : public ZIMRevolvedSurface {
 public:
  static constexpr ZIMGeometricType kType = kTorusType;

  explicit ZIMTorus(ZIMGeoFactory* iFactory) : ZIMRevolvedSurface(iFactory) {}
  ZIMTorus(ZIMGeoFactory* iFactory, const Definition& iDefinition) : ZIMRevolvedSurface(iFactory, iDefinition) {}

  double GetMajorRadius() const { return GetMeridian().radius; }
  double GetMinorRadius() const { return GetMeridian().circleRadius; }

  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
};
