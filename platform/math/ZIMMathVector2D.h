#pragma once

#include <cmath>
#include <iosfwd>
#include <limits>

/// A vector of the plane; zero by default.
class ZIMMathVector2D {
 public:
  constexpr ZIMMathVector2D() = default;
  constexpr ZIMMathVector2D(double iX, double iY) : _Coord{iX, iY} {}

  constexpr double GetX() const { return _Coord[0]; }
  constexpr double GetY() const { return _Coord[1]; }
  constexpr double operator[](int iAxis) const { return _Coord[iAxis]; }
  constexpr double& operator[](int iAxis) { return _Coord[iAxis]; }

  constexpr double SquareNorm() const { return GetX() * GetX() + GetY() * GetY(); }
  double Norm() const { return std::sqrt(SquareNorm()); }
  bool IsFinite() const { return std::isfinite(GetX()) && std::isfinite(GetY()); }

  /// The unit vector along this one. A zero vector gives (1, 0), without error.
  ZIMMathVector2D Normalized() const {
    const double square = SquareNorm();
    if (square < std::numeric_limits<double>::min()) return {1, 0};
    const double norm = std::sqrt(square);
    return {GetX() / norm, GetY() / norm};
  }
  void Normalize() { *this = Normalized(); }

  /// This vector turned a quarter to the left.
  constexpr ZIMMathVector2D TurnedLeft() const { return {-GetY(), GetX()}; }

  /// In (-pi, pi], positive counter-clockwise; 0 when either vector is zero.
  double GetSignedAngleTo(const ZIMMathVector2D& iOther) const;
  /// In [0, pi].
  double GetAngleTo(const ZIMMathVector2D& iOther) const { return std::abs(GetSignedAngleTo(iOther)); }
  /// True when the two are parallel within iAngle, in either sense.
  bool IsParallel(const ZIMMathVector2D& iOther, double iAngle) const;

  constexpr ZIMMathVector2D& operator+=(const ZIMMathVector2D& iOther) {
    return *this = {GetX() + iOther.GetX(), GetY() + iOther.GetY()};
  }
  constexpr ZIMMathVector2D& operator-=(const ZIMMathVector2D& iOther) {
    return *this = {GetX() - iOther.GetX(), GetY() - iOther.GetY()};
  }
  constexpr ZIMMathVector2D& operator*=(double iFactor) { return *this = {GetX() * iFactor, GetY() * iFactor}; }
  constexpr ZIMMathVector2D& operator/=(double iDivisor) { return *this = {GetX() / iDivisor, GetY() / iDivisor}; }

 private:
  double _Coord[2] = {0, 0};
};

constexpr bool operator==(const ZIMMathVector2D& iA, const ZIMMathVector2D& iB) {
  return iA[0] == iB[0] && iA[1] == iB[1];
}
constexpr ZIMMathVector2D operator+(ZIMMathVector2D iA, const ZIMMathVector2D& iB) { return iA += iB; }
constexpr ZIMMathVector2D operator-(ZIMMathVector2D iA, const ZIMMathVector2D& iB) { return iA -= iB; }
constexpr ZIMMathVector2D operator-(const ZIMMathVector2D& iA) { return {-iA[0], -iA[1]}; }
constexpr ZIMMathVector2D operator*(ZIMMathVector2D iA, double iFactor) { return iA *= iFactor; }
constexpr ZIMMathVector2D operator*(double iFactor, ZIMMathVector2D iA) { return iA *= iFactor; }
constexpr ZIMMathVector2D operator/(ZIMMathVector2D iA, double iDivisor) { return iA /= iDivisor; }

constexpr double Dot(const ZIMMathVector2D& iA, const ZIMMathVector2D& iB) { return iA[0] * iB[0] + iA[1] * iB[1]; }
/// Positive when iB lies to the left of iA.
constexpr double Cross(const ZIMMathVector2D& iA, const ZIMMathVector2D& iB) { return iA[0] * iB[1] - iA[1] * iB[0]; }

std::ostream& operator<<(std::ostream& ioStream, const ZIMMathVector2D& iVector);
