/*
 * Holds a point's coordinates as one ZIMMathPoint and declares the position, copy and stream
 * operations over it; without a position, the constructor takes a default-built ZIMMathPoint.
 */
#pragma once

#include "geometry/ZIMPoint.h"

/// A point given by its coordinates.
class ZIMCartesianPoint final : public ZIMPoint {
 public:
  static constexpr ZIMGeometricType kType = kCartesianPointType;

  explicit ZIMCartesianPoint(ZIMGeoFactory* iFactory, const ZIMMathPoint& iPosition = {})
      : ZIMPoint(iFactory), _Position(iPosition) {}

  ZIMMathPoint GetMathPoint() const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  ZIMMathPoint _Position;
};
