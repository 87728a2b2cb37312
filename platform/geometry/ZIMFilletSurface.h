#pragma once

#include <optional>
#include <vector>

#include "geometry/ZIMDerivedSurface.h"

/// The surface of a fillet: a cylinder, a torus, or a spline with circular sections. U runs along the ribbon and V
/// across it, except on a cylinder, where U is the angle as on any cylinder.
class ZIMFilletSurface final : public ZIMDerivedSurface {
 public:
  static constexpr ZIMGeometricType kType = kFilletSurfaceType;

  explicit ZIMFilletSurface(ZIMGeoFactory* iFactory) : ZIMDerivedSurface(iFactory) {}
  ZIMFilletSurface(ZIMGeoFactory* iFactory, ZIMSurface* iBasic, std::vector<ZIMSurfaceSupport> iSupports,
                   std::optional<double> iRadius);

  /// The direction of the cross-sections: kConstantV on a cylinder, else kConstantU.
  ZIMIsoDirection GetFilletTangencyIsoParam() const;
  bool IsConstantRadius() const { return _Radius.has_value(); }
  /// The very number given at creation; for a variable fillet, the radius in the middle of its limits.
  double GetRadius() const;
  /// The local radius; 0 where the section shrinks to a point.
  double GetRadius(const ZIMSurParam& iParam) const;

  ZIMIsoDirection GetCircularDirections() const override;
  std::optional<ZIMMathCircle> GetIsoCircle(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  std::optional<double> _Radius;
};
