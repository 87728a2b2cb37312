#pragma once

#include <array>
#include <optional>
#include <span>

#include "geometry/ZIMPCurve.h"

/// ZIMSampledUVBox read only about the values where a coordinate of the p-curve may turn back, and at the ends. The box
/// is the same to the last bit when each coordinate moves one way between the samples elsewhere, so far from their
/// rounding that no sample there can bound it nor any span seem to hold a turn: the caller knows it from the shape.
/// Without turns given, every sample is read. iEnds, when given, are the p-curve's evaluations to the first derivative
/// at the two limits, which the caller has worked out already.
ZIMSurLimits ZIMSampledUVBoxNear(const ZIMPCurve* iCurve, const ZIMCrvLimits& iLimits,
                                 std::optional<std::span<const double>> iTurns,
                                 const std::array<ZIMPCrvEvalLocal, 2>* iEnds = nullptr);
