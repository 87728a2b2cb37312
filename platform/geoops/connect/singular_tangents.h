#pragma once

#include <vector>

#include "geoops/marching/ZIMMarchSystem.h"

/// The tangents, each up to its sign and length, of the two solution curves that cross at a point where the Jacobian
/// loses one rank: the null directions of the second-order expansion. None at an isolated solution.
/// iScale is the length that one unit of each unknown stands for.
std::vector<ZIMMarchVector> FindSingularTangents(const ZIMMarchSystem& iSystem, const ZIMMarchVector& iPoint,
                                                 const ZIMMarchVector& iScale);
