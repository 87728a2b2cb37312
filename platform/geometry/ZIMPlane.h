#pragma once

#include <optional>
#include <vector>

#include "geometry/ZIMFrame.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMMathPlane.h"

/// A plane; u and v are lengths along its two directions. A new plane's current limits are infinite.
class ZIMPlane final : public ZIMSurface {
 public:
  static constexpr ZIMGeometricType kType = kPlaneType;

  explicit ZIMPlane(ZIMGeoFactory* iFactory, const ZIMFrame& iFrame = {});

  ZIMMathPlane GetMathPlane() const { return _Frame.GetPlane(); }
  ZIMMathDirection GetNormal() const { return ZIMMathDirection(_Frame.z); }
  const ZIMFrame& GetFrame() const { return _Frame; }
  /// The parameters of the foot of any point.
  ZIMSurParam Project(const ZIMMathPoint& iPoint) const {
    return {Dot(iPoint - _Frame.origin, _Frame.x), Dot(iPoint - _Frame.origin, _Frame.y)};
  }

  ZIMSurLimits GetMaxLimits() const override;
  bool IsClosedInU() const override { return false; }
  bool IsClosedInV() const override { return false; }
  ZIMSurEvalLocal EvalAt(double iU, double iV, int iOrder) const override;
  /// The point of EvalAt alone, to the last bit.
  ZIMMathPoint EvalPointAt(double iU, double iV) const { return ZIMMathPoint() + OffsetAt(iU, iV); }
  std::optional<ZIMMathDirection> EvalNormal(const ZIMSurParam& iParam) const override;
  std::vector<ZIMSurParam> GetParams(const ZIMMathPoint& iPoint) const override;
  std::optional<ZIMSurParam> InvertNear(const ZIMMathPoint& iPoint, const ZIMSurParam& iNear) const override;
  ZIMSurface* GetCanonicalSurface() const override { return GetBasicSurface(); }
  std::optional<ZIMMathLine> GetIsoLine(ZIMIsoDirection iDirection, const ZIMSurParam& iParam) const override;
  ZIMMathBox GetBox(const ZIMSurLimits& iLimits) const override;
  ZIMGeometry* Duplicate(const ZIMImages& iImages) const override;
  void Write(ZIMQRXStream& ioStream) const override;
  void Read(ZIMQRXStream& ioStream) override;

 private:
  bool HasSameDefinition(const ZIMSurface& iOther) const override;
  /// Where the point at (u, v) lies from the origin of space.
  ZIMMathVector OffsetAt(double iU, double iV) const {
    return _Frame.origin.AsVector() + _Frame.x * iU + _Frame.y * iV;
  }

  ZIMFrame _Frame;
};
