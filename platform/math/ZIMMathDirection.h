/*
 * Keeps a vector that is normalized on construction and can't be changed in place afterwards, so
 * that lengths are answered as the constant 1 and the other questions pass to the vector.
 */
#pragma once

#include "math/ZIMMathVector.h"

/// A unit vector; (1, 0, 0) by default and from a zero vector. It serves wherever a vector is read.
class ZIMMathDirection {
 public:
  constexpr ZIMMathDirection() = default;
  // Not explicit, so a vector can be given wherever a direction is expected. Its length is lost:
  // (0, 3, 4) becomes (0, 0.6, 0.8).
  ZIMMathDirection(const ZIMMathVector& iVector) : _Unit(iVector.Normalized()) {}
  ZIMMathDirection(double iX, double iY, double iZ) : ZIMMathDirection(ZIMMathVector(iX, iY, iZ)) {}

  // Refers to the member itself, so the reference must not outlive the direction.
  constexpr operator const ZIMMathVector&() const { return _Unit; }
  constexpr const ZIMMathVector& AsVector() const { return _Unit; }

  constexpr double GetX() const { return _Unit.GetX(); }
  constexpr double GetY() const { return _Unit.GetY(); }
  constexpr double GetZ() const { return _Unit.GetZ(); }
  constexpr double operator[](int iAxis) const { return _Unit[iAxis]; }

  constexpr double SquareNorm() const { return 1; }
  constexpr double Norm() const { return 1; }
  bool IsFinite() const { return _Unit.IsFinite(); }
  constexpr ZIMMathVector Normalized() const { return _Unit; }
  ZIMMathVector GetOrthogonal() const { return _Unit.GetOrthogonal(); }
  double GetAngleTo(const ZIMMathVector& iOther) const { return _Unit.GetAngleTo(iOther); }
  double GetAngleTo(const ZIMMathVector& iOther, const ZIMMathVector& iNormal) const {
    return _Unit.GetAngleTo(iOther, iNormal);
  }
  bool IsParallel(const ZIMMathVector& iOther, double iAngle) const { return _Unit.IsParallel(iOther, iAngle); }

  constexpr ZIMMathDirection operator-() const {
    ZIMMathDirection opposite;
    // Negating keeps the length at 1, so the member is set directly and not normalized again.
    opposite._Unit = -_Unit;
    return opposite;
  }

 private:
  ZIMMathVector _Unit{1, 0, 0};
};
