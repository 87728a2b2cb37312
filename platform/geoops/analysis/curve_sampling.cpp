/*
 * Refines the parameters a curve gives for itself and finds the largest value of a function over
 * such a list. FindLargest searches between the neighbours of the best sample, so its samples must
 * be in order, as those of GetDenseSamples are.
 */
#include "geoops/analysis/curve_sampling.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZIMCurve.h"
#include "math/ZIMTolerance.h"
#include "math/roots.h"

std::vector<double> GetDenseSamples(const ZIMCurve* iCurve, const ZIMCrvLimits& iLimits) {
  constexpr int kLeastSteps = 16;
  const std::vector<double> coarse = iCurve->GetSampleValues(iLimits);
  if (coarse.size() < 2) return coarse;
  // Two coarse values give one span of 16 steps, six give 16 / 5 = 3 steps a span, and from seven
  // on it is 2.
  const int steps = std::max(2, kLeastSteps / static_cast<int>(coarse.size() - 1));
  std::vector<double> values;
  values.reserve((coarse.size() - 1) * steps + 1);
  values.push_back(coarse.front());
  for (std::size_t index = 1; index < coarse.size(); ++index) {
    for (int step = 1; step <= steps; ++step)
      values.push_back(std::lerp(coarse[index - 1], coarse[index], 1.0 * step / steps));
  }
  return values;
}

double FindLargest(ZIMFunctionRef<double(double)> iFunction, const std::vector<double>& iSamples, bool iRefine) {
  if (iSamples.empty()) return 0;
  std::vector<double> values;
  values.reserve(iSamples.size());
  for (double sample : iSamples) values.push_back(iFunction(sample));
  const std::size_t best = std::ranges::max_element(values) - values.begin();
  if (!iRefine || values[best] - std::ranges::min(values) <= ZIMGetDefaultTolerance().GetProductEpsilon()) {
    return values[best];
  }
  const double low = iSamples[best == 0 ? 0 : best - 1];
  const double high = iSamples[std::min(best + 1, iSamples.size() - 1)];
  constexpr double kPrecision = 1e-3;
  const ZIMMinimum peak =
      FindMinimum([&](double iValue) { return -iFunction(iValue); }, low, high, kPrecision * (high - low));
  // The search may end on a lower peak, so the best sample stays the floor.
  return std::max(values[best], -peak.value);
}
