#pragma once

#include "math/ZIMMathPlane.h"

/// An axis system: an origin and three orthonormal, right-handed directions. The world's by default.
class ZIMMathAxis {
 public:
  ZIMMathAxis() = default;
  explicit ZIMMathAxis(const ZIMMathPoint& iOrigin) : _Plane(iOrigin, {1, 0, 0}, {0, 1, 0}) {}
  /// The plane's frame, with its normal as the third direction.
  explicit ZIMMathAxis(const ZIMMathPlane& iPlane) : _Plane(iPlane) {}
  /// The first direction is along iFirst and the third along iFirst x iSecond. Throws a ZIMError when that is zero.
  ZIMMathAxis(const ZIMMathPoint& iOrigin, const ZIMMathVector& iFirst, const ZIMMathVector& iSecond)
      : _Plane(iOrigin, iFirst, iSecond) {}

  const ZIMMathPoint& GetOrigin() const { return _Plane.GetOrigin(); }
  const ZIMMathDirection& GetFirstDirection() const { return _Plane.GetFirstDirection(); }
  const ZIMMathDirection& GetSecondDirection() const { return _Plane.GetSecondDirection(); }
  const ZIMMathDirection& GetThirdDirection() const { return _Plane.GetNormal(); }
  /// The plane of the first two directions.
  const ZIMMathPlane& GetPlane() const { return _Plane; }

  /// The world vector that has these components in this system.
  ZIMMathVector ToWorld(const ZIMMathVector& iLocal) const {
    return iLocal[0] * GetFirstDirection() + iLocal[1] * GetSecondDirection() + iLocal[2] * GetThirdDirection();
  }
  ZIMMathPoint ToWorld(const ZIMMathPoint& iLocal) const { return GetOrigin() + ToWorld(iLocal.AsVector()); }

  /// The components of a world vector in this system.
  ZIMMathVector ToLocal(const ZIMMathVector& iWorld) const {
    return {Dot(iWorld, GetFirstDirection()), Dot(iWorld, GetSecondDirection()), Dot(iWorld, GetThirdDirection())};
  }
  ZIMMathPoint ToLocal(const ZIMMathPoint& iWorld) const { return ZIMMathPoint() + ToLocal(iWorld - GetOrigin()); }

 private:
  ZIMMathPlane _Plane;
};
