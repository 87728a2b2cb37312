#pragma once

#include "math/ZIMTolerance.h"

inline constexpr double kConnectResolution = ZIMGetDefaultTolerance().GetResolution();
/// What is not in closed form is fitted to within this.
inline constexpr double kConnectAccuracy = 0.01 * kConnectResolution;
/// A length that may be neglected to keep a closed form.
inline constexpr double kConnectSlack = 0.1 * kConnectResolution;
/// Paths advance at a speed of about 1, so a point slower than this stands still.
inline constexpr double kConnectLeastSpeed = 1e-4;
