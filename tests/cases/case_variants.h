#pragma once

// Variants of a fillet case: the same case at another size, or in another placement. A case must come out the same
// whatever its size and wherever it lies, so each variant keeps the case's expectation.

#include <random>

#include "cases/case_file.h"

/// The case at iScale times its size: every length, profile, point and radius, and the shift of every place, by
/// iScale; an expected volume and its tolerance by the cube of iScale. Turns stay as they are.
FilletCase ScaleCase(const FilletCase& iCase, double iScale);

/// A rigid motion drawn from ioRandom: a turn about an axis in any direction through any angle, then a shift of up to
/// iReach along each axis.
PlaceStep DrawPlacement(std::mt19937& ioRandom, double iReach);

/// The case with iPlacement before its first fillet; a case without fillets is the same case. The fillets' points
/// are given as before every place, so they still pick the same edges. Throws a std::invalid_argument for a case that
/// raises a boss after a fillet, since no place may come before a boss.
FilletCase PlaceCase(const FilletCase& iCase, const PlaceStep& iPlacement);
