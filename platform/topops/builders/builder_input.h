#pragma once

#include <cmath>
#include <source_location>
#include <string>

#include "base/ZIMError.h"
#include "math/ZIMMathPoint.h"
#include "math/ZIMTolerance.h"

inline constexpr double kBuilderResolution = ZIMGetDefaultTolerance().GetResolution();

/// Throws the complaint as an input error, unless the condition holds.
inline void RequireInput(bool iCondition, const char* iComplaint,
                         std::source_location iWhere = std::source_location::current()) {
  if (!iCondition) throw ZIMTopObjInputError(iComplaint, iWhere);
}

/// A number, and within the size of the model.
inline bool IsValidCoordinate(double iValue) { return std::abs(iValue) <= ZIMGetDefaultTolerance().GetModelSize(); }

inline bool IsValidPoint(const ZIMMathPoint& iPoint) {
  return IsValidCoordinate(iPoint[0]) && IsValidCoordinate(iPoint[1]) && IsValidCoordinate(iPoint[2]);
}

/// A valid coordinate that exceeds the resolution.
inline bool IsValidLength(double iValue) { return IsValidCoordinate(iValue) && iValue > kBuilderResolution; }
