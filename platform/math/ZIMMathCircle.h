#pragma once

#include <cmath>

#include "math/ZIMMathPlane.h"

/// A circle about the origin of its plane. The parameter is radius x angle from the plane's first direction.
class ZIMMathCircle {
 public:
  ZIMMathCircle() = default;
  ZIMMathCircle(const ZIMMathPlane& iPlane, double iRadius) : _Plane(iPlane), _Radius(iRadius) {}

  double GetRadius() const { return _Radius; }
  const ZIMMathPoint& GetCenter() const { return _Plane.GetOrigin(); }
  const ZIMMathPlane& GetPlane() const { return _Plane; }

  ZIMMathPoint EvalPoint(double iParam) const {
    const double angle = _Radius == 0 ? 0 : iParam / _Radius;
    return _Plane.EvalPoint(_Radius * std::cos(angle), _Radius * std::sin(angle));
  }

  /// The distance of the point to the circle: from its height above the plane and its distance across to the axis.
  double DistanceTo(const ZIMMathPoint& iPoint) const {
    const ZIMMathVector offset = iPoint - GetCenter();
    const double height = Dot(offset, _Plane.GetNormal());
    const double across = (offset - height * _Plane.GetNormal()).Norm();
    return std::hypot(height, across - _Radius);
  }

 private:
  ZIMMathPlane _Plane;
  double _Radius = 1;
};
