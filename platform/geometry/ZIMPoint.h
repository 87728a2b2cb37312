#pragma once

#include "geometry/ZIMGeometry.h"
#include "math/ZIMMathPoint.h"

/// A point of the factory. Points are shared between macro points and edges, and are compared by pointer.
class ZIMPoint : public ZIMGeometry {
 public:
  static constexpr ZIMGeometricType kType = kPointType;

  int GetDimension() const override { return 0; }
  virtual ZIMMathPoint GetMathPoint() const = 0;

 protected:
  explicit ZIMPoint(ZIMGeoFactory* iFactory) : ZIMGeometry(iFactory) {}
};
