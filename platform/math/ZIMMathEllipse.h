#pragma once

#include <cmath>

#include "math/ZIMMathPlane.h"

/// An ellipse about the origin of its plane, the major axis along the plane's first direction.
/// The parameter is major radius x angle.
class ZIMMathEllipse {
 public:
  ZIMMathEllipse() = default;
  ZIMMathEllipse(const ZIMMathPlane& iPlane, double iMajorRadius, double iMinorRadius)
      : _Plane(iPlane), _MajorRadius(iMajorRadius), _MinorRadius(iMinorRadius) {}

  double GetMajorRadius() const { return _MajorRadius; }
  double GetMinorRadius() const { return _MinorRadius; }
  const ZIMMathPoint& GetCenter() const { return _Plane.GetOrigin(); }
  const ZIMMathPlane& GetPlane() const { return _Plane; }

  ZIMMathPoint EvalPoint(double iParam) const {
    const double angle = _MajorRadius == 0 ? 0 : iParam / _MajorRadius;
    return _Plane.EvalPoint(_MajorRadius * std::cos(angle), _MinorRadius * std::sin(angle));
  }

 private:
  ZIMMathPlane _Plane;
  double _MajorRadius = 1;
  double _MinorRadius = 1;
};
