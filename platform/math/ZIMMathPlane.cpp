/*
 * Builds the orthonormal frame of a plane from a normal or from two spanning vectors, and
 * intersects a plane with a line.
 */
#include "math/ZIMMathPlane.h"

#include "base/ZIMError.h"
#include "math/ZIMTolerance.h"

ZIMMathPlane::ZIMMathPlane(const ZIMMathPoint& iOrigin, const ZIMMathVector& iNormal)
    : _Origin(iOrigin), _Normal(iNormal) {
  _First = _Normal.GetOrthogonal();
  _Second = Cross(_Normal, _First);
}

ZIMMathPlane::ZIMMathPlane(const ZIMMathPoint& iOrigin, const ZIMMathVector& iU, const ZIMMathVector& iV)
    : _Origin(iOrigin), _First(iU) {
  if (!iU.IsFinite() || !iV.IsFinite() || iU.IsParallel(iV, ZIMGetDefaultTolerance().GetAngleEpsilon())) {
    throw ZIMQRXInputError("The two vectors do not span a plane.");
  }
  // Crossing back with _First drops the part of iV along it: iU (1, 0, 0) and iV (1, 1, 0) give
  // the y direction.
  _Second = Cross(Cross(_First, iV.Normalized()), _First);
  _Normal = Cross(_First, _Second);
}

std::optional<double> XPlaneLine(const ZIMMathPlane& iPlane, const ZIMMathLine& iLine) {
  const double slope = Dot(iPlane.GetNormal(), iLine.GetDirection());
  if (std::abs(slope) <= ZIMGetDefaultTolerance().GetAngleEpsilon()) return std::nullopt;
  return -iPlane.SignedDistanceTo(iLine.GetOrigin()) / slope;
}
