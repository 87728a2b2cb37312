#pragma once

#include <vector>

#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMSurParam.h"
#include "math/ZIMMathPoint.h"

/// The definition of a spline curve, as the factory's creations take it. No weights means polynomial.
template <class Point>
struct ZIMSplineData {
  ZIMKnotVector knots{};
  std::vector<Point> poles{};
  std::vector<double> weights{};
};
using ZIMSpline3D = ZIMSplineData<ZIMMathPoint>;
using ZIMSpline2D = ZIMSplineData<ZIMSurParam>;

/// The definition of a spline surface. Pole (i, j) is at i × knotsV.GetNbPoles() + j. No weights means polynomial.
struct ZIMSplineSurfaceData {
  ZIMKnotVector knotsU{};
  ZIMKnotVector knotsV{};
  std::vector<ZIMMathPoint> poles{};
  std::vector<double> weights{};
};

/// Homogeneous coordinates: a point times its weight, and the weight; or a derivative of these.
struct ZIMWeightedPoint {
  double x = 0;
  double y = 0;
  double z = 0;
  double w = 0;

  static ZIMWeightedPoint From(const ZIMMathPoint& iPoint, double iWeight = 1) {
    return {iPoint.GetX() * iWeight, iPoint.GetY() * iWeight, iPoint.GetZ() * iWeight, iWeight};
  }
  ZIMMathPoint GetPoint() const { return ZIMMathPoint(x / w, y / w, z / w); }
  /// The first three coordinates as they stand.
  ZIMMathVector GetVector() const { return ZIMMathVector(x, y, z); }

  ZIMWeightedPoint operator+(const ZIMWeightedPoint& iB) const { return {x + iB.x, y + iB.y, z + iB.z, w + iB.w}; }
  ZIMWeightedPoint operator-(const ZIMWeightedPoint& iB) const { return {x - iB.x, y - iB.y, z - iB.z, w - iB.w}; }
  ZIMWeightedPoint operator*(double iFactor) const { return {x * iFactor, y * iFactor, z * iFactor, w * iFactor}; }
  ZIMWeightedPoint& operator+=(const ZIMWeightedPoint& iB) { return *this = *this + iB; }
  bool operator==(const ZIMWeightedPoint&) const = default;
};
