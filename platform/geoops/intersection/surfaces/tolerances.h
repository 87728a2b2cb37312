#pragma once

#include "math/ZIMTolerance.h"

// The lengths by which surface-surface intersection judges.

inline constexpr double kSurSurResolution = ZIMGetDefaultTolerance().GetResolution();
/// The two p-curves of a fitted curve are this near each other.
inline constexpr double kSurSurAccuracy = 0.01 * kSurSurResolution;
/// Surfaces whose normals agree across no more than this gap are tangent. It is wide enough for the error of two
/// fitted surfaces, so that blends which should touch do.
inline constexpr double kSurSurTangencyGap = 0.1 * kSurSurResolution;
/// How far along the surfaces a point of tangency is uncertain.
inline constexpr double kSurSurTangencySpread = ZIMGetDefaultTolerance().GetMaxGap();
/// What rounding leaves of a length that is exactly 0.
inline constexpr double kSurSurRounding = ZIMGetDefaultTolerance().GetLengthEpsilon();
