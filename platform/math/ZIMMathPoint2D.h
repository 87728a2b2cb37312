/*
 * Wraps a 2D vector as a position, so that the types keep places and shifts apart: the difference
 * of two points is a vector, and a point moves only by a vector. The free operators build on the
 * members that shift in place.
 */
#pragma once

#include <iosfwd>
#include <span>

#include "math/ZIMMathVector2D.h"

/// A point of the plane; the origin by default.
class ZIMMathPoint2D {
 public:
  constexpr ZIMMathPoint2D() = default;
  constexpr ZIMMathPoint2D(double iX, double iY) : _Position(iX, iY) {}

  constexpr double GetX() const { return _Position.GetX(); }
  constexpr double GetY() const { return _Position.GetY(); }
  constexpr double operator[](int iAxis) const { return _Position[iAxis]; }
  constexpr double& operator[](int iAxis) { return _Position[iAxis]; }

  /// The vector from the origin to this point.
  constexpr ZIMMathVector2D AsVector() const { return _Position; }
  bool IsFinite() const { return _Position.IsFinite(); }

  // Takes no square root, which is enough to compare distances: (0, 0) to (3, 4) gives 25, where
  // DistanceTo gives 5.
  constexpr double SquareDistanceTo(const ZIMMathPoint2D& iOther) const {
    return (_Position - iOther._Position).SquareNorm();
  }
  double DistanceTo(const ZIMMathPoint2D& iOther) const { return (_Position - iOther._Position).Norm(); }

  constexpr ZIMMathPoint2D& operator+=(const ZIMMathVector2D& iShift) {
    _Position += iShift;
    return *this;
  }
  constexpr ZIMMathPoint2D& operator-=(const ZIMMathVector2D& iShift) {
    _Position -= iShift;
    return *this;
  }
  constexpr bool operator==(const ZIMMathPoint2D&) const = default;

 private:
  ZIMMathVector2D _Position;
};

constexpr ZIMMathVector2D operator-(const ZIMMathPoint2D& iA, const ZIMMathPoint2D& iB) {
  return iA.AsVector() - iB.AsVector();
}
// iPoint is a copy, so the caller's point stays where it was.
constexpr ZIMMathPoint2D operator+(ZIMMathPoint2D iPoint, const ZIMMathVector2D& iShift) { return iPoint += iShift; }
constexpr ZIMMathPoint2D operator-(ZIMMathPoint2D iPoint, const ZIMMathVector2D& iShift) { return iPoint -= iShift; }

// Works axis by axis because two points have no sum here; (1, 2) and (3, 6) give (2, 4).
constexpr ZIMMathPoint2D Middle(const ZIMMathPoint2D& iA, const ZIMMathPoint2D& iB) {
  return {(iA[0] + iB[0]) / 2, (iA[1] + iB[1]) / 2};
}

/// The mean of the points; the origin when there are none.
ZIMMathPoint2D Centroid(std::span<const ZIMMathPoint2D> iPoints);

std::ostream& operator<<(std::ostream& ioStream, const ZIMMathPoint2D& iPoint);
