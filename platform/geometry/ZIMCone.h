#pragma once

#include "geometry/ZIMRevolvedSurface.h"

/// One nappe of a circular cone: u is the radius at v = 0 × angle, v the length along a ruling. The maximal limits stop
/// short of the apex, unless the cone was created up to it.
class ZIMCone final : public ZIMRevolvedSurface {
 public:
  static constexpr ZIMGeometricType kType = kConeType;

  explicit ZIMCone(ZIMGeoFactory* iFactory) : ZIMRevolvedSurface(iFactory) {}
  ZIMCone(ZIMGeoFactory* iFactory, const Definition& iDefinition) : ZIMRevolvedSurface(iFactory, iDefinition) {}

  /// The radius at v = 0.
  double GetRadius() const { return GetMeridian().radius; }
  /// Within a right angle; positive when the cone widens along its axis.
  double GetHalfAngle() const { return GetMeridian().halfAngle; }
  ZIMMathPoint GetApex() const;

  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
};
