#pragma once

// The polar forms of powers, from which the Bezier poles of a polynomial sheet or curve are written.

#include <bit>
#include <cstddef>
#include <vector>

/// The polar form of t^iPower at iValues (as many as the degree): the mean of the products of iPower of them. Taken
/// at the ends of a span, each as often as a pole's index says, it gives the Bezier poles of that power.
inline double GetPolarPower(const std::vector<double>& iValues, int iPower) {
  double sum = 0;
  int nbTerms = 0;
  for (unsigned mask = 0; mask < 1U << iValues.size(); ++mask) {
    if (std::popcount(mask) != iPower) continue;
    double product = 1;
    for (std::size_t k = 0; k < iValues.size(); ++k) product *= ((mask >> k) & 1U) != 0 ? iValues[k] : 1;
    sum += product;
    ++nbTerms;
  }
  return sum / nbTerms;
}
