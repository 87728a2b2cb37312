/*
 * Declares a point held as a surface pointer and its parameters there. The constructor or Read
 * sets both, and the class offers no setter to move the point afterwards.
 */
#pragma once

#include "geometry/ZIMPoint.h"
#include "geometry/ZIMSurParam.h"

class ZIMSurface;

/// A point given by its parameters on a surface.
class ZIMPointOnSurface final : public ZIMPoint {
 public:
  static constexpr ZIMGeometricType kType = kPointOnSurfaceType;

  // With the defaults this is a blank with a null surface, for Read to fill.
  explicit ZIMPointOnSurface(ZIMGeoFactory* iFactory, ZIMSurface* iSurface = nullptr, const ZIMSurParam& iParam = {})
      : ZIMPoint(iFactory), _Surface(iSurface), _Param(iParam) {}

  ZIMSurface* GetSurface() const { return _Surface; }
  ZIMSurParam GetParam() const { return _Param; }

  ZIMMathPoint GetMathPoint() const override;
  void VisitUsed(const ZIMGeometryVisitor& iVisit) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  ZIMSurface* _Surface;
  ZIMSurParam _Param;
};
