#pragma once

#include <cmath>
#include <iosfwd>
#include <limits>

/// A vector of space; zero by default.
class ZIMMathVector {
 public:
  constexpr ZIMMathVector() = default;
  constexpr ZIMMathVector(double iX, double iY, double iZ) : _Coord{iX, iY, iZ} {}

  constexpr double GetX() const { return _Coord[0]; }
  constexpr double GetY() const { return _Coord[1]; }
  constexpr double GetZ() const { return _Coord[2]; }
  constexpr double operator[](int iAxis) const { return _Coord[iAxis]; }
  constexpr double& operator[](int iAxis) { return _Coord[iAxis]; }

  constexpr double SquareNorm() const { return GetX() * GetX() + GetY() * GetY() + GetZ() * GetZ(); }
  double Norm() const { return std::sqrt(SquareNorm()); }
  bool IsFinite() const { return std::isfinite(GetX()) && std::isfinite(GetY()) && std::isfinite(GetZ()); }

  /// The unit vector along this one. A zero vector gives (1, 0, 0), without error.
  ZIMMathVector Normalized() const {
    const double square = SquareNorm();
    if (square < std::numeric_limits<double>::min()) return {1, 0, 0};
    const double norm = std::sqrt(square);
    return {GetX() / norm, GetY() / norm, GetZ() / norm};
  }
  void Normalize() { *this = Normalized(); }

  /// Some unit vector at a right angle to this one.
  ZIMMathVector GetOrthogonal() const;

  /// In [0, pi], exact near both ends; 0 when either vector is zero.
  double GetAngleTo(const ZIMMathVector& iOther) const;
  /// In [0, 2 pi), from this vector to the other, counter-clockwise about iNormal.
  double GetAngleTo(const ZIMMathVector& iOther, const ZIMMathVector& iNormal) const;
  /// True when the two are parallel within iAngle, in either sense.
  bool IsParallel(const ZIMMathVector& iOther, double iAngle) const;

  constexpr ZIMMathVector& operator+=(const ZIMMathVector& iOther) {
    return *this = {GetX() + iOther.GetX(), GetY() + iOther.GetY(), GetZ() + iOther.GetZ()};
  }
  constexpr ZIMMathVector& operator-=(const ZIMMathVector& iOther) {
    return *this = {GetX() - iOther.GetX(), GetY() - iOther.GetY(), GetZ() - iOther.GetZ()};
  }
  constexpr ZIMMathVector& operator*=(double iFactor) {
    return *this = {GetX() * iFactor, GetY() * iFactor, GetZ() * iFactor};
  }
  constexpr ZIMMathVector& operator/=(double iDivisor) {
    return *this = {GetX() / iDivisor, GetY() / iDivisor, GetZ() / iDivisor};
  }

 private:
  double _Coord[3] = {0, 0, 0};
};

constexpr bool operator==(const ZIMMathVector& iA, const ZIMMathVector& iB) {
  return iA[0] == iB[0] && iA[1] == iB[1] && iA[2] == iB[2];
}
constexpr ZIMMathVector operator+(ZIMMathVector iA, const ZIMMathVector& iB) { return iA += iB; }
constexpr ZIMMathVector operator-(ZIMMathVector iA, const ZIMMathVector& iB) { return iA -= iB; }
constexpr ZIMMathVector operator-(const ZIMMathVector& iA) { return {-iA[0], -iA[1], -iA[2]}; }
constexpr ZIMMathVector operator*(ZIMMathVector iA, double iFactor) { return iA *= iFactor; }
constexpr ZIMMathVector operator*(double iFactor, ZIMMathVector iA) { return iA *= iFactor; }
constexpr ZIMMathVector operator/(ZIMMathVector iA, double iDivisor) { return iA /= iDivisor; }

constexpr double Dot(const ZIMMathVector& iA, const ZIMMathVector& iB) {
  return iA[0] * iB[0] + iA[1] * iB[1] + iA[2] * iB[2];
}
constexpr ZIMMathVector Cross(const ZIMMathVector& iA, const ZIMMathVector& iB) {
  return {iA[1] * iB[2] - iA[2] * iB[1], iA[2] * iB[0] - iA[0] * iB[2], iA[0] * iB[1] - iA[1] * iB[0]};
}

/// The derivative of iV / |iV|, given the derivative of iV; zero for a zero vector.
ZIMMathVector ZIMDerivNormedVector(const ZIMMathVector& iV, const ZIMMathVector& iDerivative);

std::ostream& operator<<(std::ostream& ioStream, const ZIMMathVector& iVector);
