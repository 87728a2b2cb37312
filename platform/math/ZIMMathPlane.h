#pragma once

#include <cmath>
#include <optional>

#include "math/ZIMMathDirection.h"
#include "math/ZIMMathLine.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMMathPoint2D.h"

/// A plane with an orthonormal frame: normal = first direction x second direction. The xy plane by default.
class ZIMMathPlane {
 public:
  ZIMMathPlane() = default;
  /// The two directions are chosen freely.
  ZIMMathPlane(const ZIMMathPoint& iOrigin, const ZIMMathVector& iNormal);
  /// The first direction is along iU and the normal along iU x iV.
  /// Throws a ZIMError when either is zero or they are parallel within the angle epsilon.
  ZIMMathPlane(const ZIMMathPoint& iOrigin, const ZIMMathVector& iU, const ZIMMathVector& iV);

  const ZIMMathPoint& GetOrigin() const { return _Origin; }
  const ZIMMathDirection& GetFirstDirection() const { return _First; }
  const ZIMMathDirection& GetSecondDirection() const { return _Second; }
  const ZIMMathDirection& GetNormal() const { return _Normal; }

  ZIMMathPoint EvalPoint(double iU, double iV) const { return _Origin + (iU * _First + iV * _Second); }
  /// The (u, v) of the foot of iPoint.
  ZIMMathPoint2D GetCoordinates(const ZIMMathPoint& iPoint) const {
    return {Dot(iPoint - _Origin, _First), Dot(iPoint - _Origin, _Second)};
  }
  ZIMMathPoint Project(const ZIMMathPoint& iPoint) const { return iPoint - SignedDistanceTo(iPoint) * _Normal; }
  /// Positive on the normal's side.
  double SignedDistanceTo(const ZIMMathPoint& iPoint) const { return Dot(iPoint - _Origin, _Normal); }
  double DistanceTo(const ZIMMathPoint& iPoint) const { return std::abs(SignedDistanceTo(iPoint)); }

 private:
  ZIMMathPoint _Origin;
  ZIMMathDirection _First;
  ZIMMathDirection _Second{0, 1, 0};
  ZIMMathDirection _Normal{0, 0, 1};
};

/// The line's parameter where it meets the plane; nothing when they are parallel within the angle epsilon.
std::optional<double> XPlaneLine(const ZIMMathPlane& iPlane, const ZIMMathLine& iLine);
