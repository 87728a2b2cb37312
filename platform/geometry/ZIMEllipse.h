#pragma once

#include "geometry/ZIMConic.h"

/// An ellipse or an arc of one, with its major axis along the first direction of its plane.
class ZIMEllipse final : public ZIMConic {
 public:
  static constexpr ZIMGeometricType kType = kEllipseType;

  explicit ZIMEllipse(ZIMGeoFactory* iFactory) : ZIMConic(iFactory) {}
  ZIMEllipse(ZIMGeoFactory* iFactory, const Definition& iDefinition) : ZIMConic(iFactory, iDefinition) {}

  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
};
