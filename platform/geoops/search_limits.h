#pragma once

// The domain of an operator: the limits that were given, up to the maximal limits, or else the current ones.

#include <optional>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"

/// Limits that exceed the maximal ones by no more than the resolution are kept as they are.
template <class Shape, class Limits>
Limits GetSearchLimits(const Shape* iShape, const std::optional<Limits>& iGiven) {
  if (!iGiven) return iShape->GetLimits();
  Limits limits = iShape->GetMaxLimits();
  if (limits.IsContaining(*iGiven, ZIMGetDefaultTolerance().GetResolution())) return *iGiven;
  limits.SetToIntersection(*iGiven, limits);
  return limits;
}
