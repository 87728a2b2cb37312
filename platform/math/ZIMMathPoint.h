#pragma once

#include <iosfwd>
#include <span>

#include "math/ZIMMathVector.h"

/// A point of space; the origin by default.
class ZIMMathPoint {
 public:
  constexpr ZIMMathPoint() = default;
  constexpr ZIMMathPoint(double iX, double iY, double iZ) : _Position(iX, iY, iZ) {}

  constexpr double GetX() const { return _Position.GetX(); }
  constexpr double GetY() const { return _Position.GetY(); }
  constexpr double GetZ() const { return _Position.GetZ(); }
  constexpr double operator[](int iAxis) const { return _Position[iAxis]; }
  constexpr double& operator[](int iAxis) { return _Position[iAxis]; }

  /// The vector from the origin to this point.
  constexpr ZIMMathVector AsVector() const { return _Position; }
  bool IsFinite() const { return _Position.IsFinite(); }

  constexpr double SquareDistanceTo(const ZIMMathPoint& iOther) const {
    return (_Position - iOther._Position).SquareNorm();
  }
  double DistanceTo(const ZIMMathPoint& iOther) const { return (_Position - iOther._Position).Norm(); }

  constexpr ZIMMathPoint& operator+=(const ZIMMathVector& iShift) {
    _Position += iShift;
    return *this;
  }
  constexpr ZIMMathPoint& operator-=(const ZIMMathVector& iShift) {
    _Position -= iShift;
    return *this;
  }
  constexpr bool operator==(const ZIMMathPoint&) const = default;

 private:
  ZIMMathVector _Position;
};

constexpr ZIMMathVector operator-(const ZIMMathPoint& iA, const ZIMMathPoint& iB) {
  return iA.AsVector() - iB.AsVector();
}
constexpr ZIMMathPoint operator+(ZIMMathPoint iPoint, const ZIMMathVector& iShift) { return iPoint += iShift; }
constexpr ZIMMathPoint operator-(ZIMMathPoint iPoint, const ZIMMathVector& iShift) { return iPoint -= iShift; }

constexpr ZIMMathPoint Middle(const ZIMMathPoint& iA, const ZIMMathPoint& iB) {
  return {(iA[0] + iB[0]) / 2, (iA[1] + iB[1]) / 2, (iA[2] + iB[2]) / 2};
}

/// The mean of the points; the origin when there are none.
ZIMMathPoint Centroid(std::span<const ZIMMathPoint> iPoints);

/// The tangent norm with which a cubic from iA to iB, leaving towards iNearA and arriving from iNearB, fits an arc.
double CalculNormTg(const ZIMMathPoint& iA, const ZIMMathPoint& iNearA, const ZIMMathPoint& iNearB,
                    const ZIMMathPoint& iB);

std::ostream& operator<<(std::ostream& ioStream, const ZIMMathPoint& iPoint);
