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

 private:
  ZIMMathPlane _Plane;
  double _Radius = 1;
};
