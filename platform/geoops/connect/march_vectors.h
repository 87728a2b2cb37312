#pragma once

#include <cmath>

#include "geoops/marching/ZIMMarchSystem.h"

// Vectors of unknowns as they stand, without the metric of a tracer.

inline double Product(const ZIMMarchVector& iA, const ZIMMarchVector& iB) {
  double sum = 0;
  for (int k = 0; k < kMaxMarchUnknowns; ++k) sum += iA[k] * iB[k];
  return sum;
}

inline double Length(const ZIMMarchVector& iVector) { return std::sqrt(Product(iVector, iVector)); }
