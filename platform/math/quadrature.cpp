/*
 * Integrates functions of one variable by Gauss-Legendre rules that are computed on demand and
 * then kept. IntegrateAdaptive compares one rule over a stretch with the same rule over its two
 * halves, and takes the difference as the error. While the total error is too large, it splits the
 * stretch with the largest one, found at the top of a heap. The halves already computed serve as
 * the one-piece values of the new stretches, so a split costs 32 evaluations.
 */
#include "math/quadrature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "base/ZIMError.h"
#include "math/constants.h"

namespace {

constexpr int kAdaptiveOrder = 8;
constexpr int kMaxHalvings = 4000;
constexpr int kNodeIterations = 8;
// Differences below this fraction of the magnitude are rounding noise, so no smaller relative
// tolerance is demanded.
constexpr double kRoundingError = 50 * std::numeric_limits<double>::epsilon();

// The nodes are the roots of the Legendre polynomial, found by Newton from their asymptotic places.
std::vector<ZIMGaussNode> ComputeRule(int iOrder) {
  std::vector<ZIMGaussNode> rule;
  for (int index = 0; index < iOrder; ++index) {
    double x = -std::cos(ZIMPI * (index + 0.75) / (iOrder + 0.5));
    double slope = 1;
    for (int iteration = 0; iteration < kNodeIterations; ++iteration) {
      double value = 1, previous = 0;
      // The recurrence leaves the polynomial of degree iOrder at x in value and the one of the
      // degree below in previous; the slope needs both.
      for (int n = 1; n <= iOrder; ++n) {
        const double next = ((2 * n - 1) * x * value - (n - 1) * previous) / n;
        previous = value;
        value = next;
      }
      slope = iOrder * (x * value - previous) / (x * x - 1);
      x -= value / slope;
    }
    // Mapping the root from [-1, 1] to [0, 1] halves the weight. Order 1 has x = 0 and slope 1,
    // hence position 1/2 and weight 1.
    rule.push_back({(1 + x) / 2, 1 / ((1 - x * x) * slope * slope)});
  }
  return rule;
}

/// A stretch integrated in two halves; the error is how far their sum is from the integral in one piece.
struct Stretch {
  double from, to;
  double firstHalf, secondHalf;
  double magnitude;
  double error;

  bool operator<(const Stretch& iOther) const { return error < iOther.error; }
};

Stretch Integrate(ZIMFunctionRef<double(double)> iFunction, double iFrom, double iTo, double iWhole) {
  const double half = (iTo - iFrom) / 2;
  Stretch stretch{iFrom, iTo, 0, 0, 0, 0};
  for (const ZIMGaussNode& node : GetGaussRule(kAdaptiveOrder)) {
    const double first = iFunction(iFrom + node.position * half) * node.weight * half;
    const double second = iFunction(iFrom + (1 + node.position) * half) * node.weight * half;
    stretch.firstHalf += first;
    stretch.secondHalf += second;
    stretch.magnitude += std::abs(first) + std::abs(second);
  }
  stretch.error = std::abs(stretch.firstHalf + stretch.secondHalf - iWhole);
  // An error that is not a number would break the ordering of the heap.
  if (!std::isfinite(stretch.error)) throw ZIMQRXInputError("The function to integrate is not finite.");
  return stretch;
}

}  // namespace

std::span<const ZIMGaussNode> GetGaussRule(int iOrder) {
  // Each rule is computed the first time it is asked for, once for all threads.
  struct Rule {
    std::once_flag computed;
    std::vector<ZIMGaussNode> nodes;
  };
  static std::array<Rule, kZIMMaxGaussOrder> rules;
  if (iOrder < 1 || iOrder > kZIMMaxGaussOrder) throw ZIMQRXInputError("There is no quadrature rule of that order.");
  Rule& rule = rules[iOrder - 1];
  // The nodes live in static storage and are not changed again, so the returned span stays valid.
  std::call_once(rule.computed, [&] { rule.nodes = ComputeRule(iOrder); });
  return rule.nodes;
}

double IntegrateAdaptive(ZIMFunctionRef<double(double)> iFunction, double iFrom, double iTo, double iRelative,
                         double iAbsolute) {
  if (iFrom == iTo) return 0;
  const Stretch whole = Integrate(iFunction, iFrom, iTo, IntegrateGauss(iFunction, iFrom, iTo, kAdaptiveOrder));
  const auto isAccurate = [&](double iError, double iMagnitude) {
    return iError <= std::max(iAbsolute, std::max(iRelative, kRoundingError) * iMagnitude);
  };
  if (isAccurate(whole.error, whole.magnitude)) return whole.firstHalf + whole.secondHalf;

  std::vector<Stretch> heap{whole};
  for (int halving = 0; halving < kMaxHalvings; ++halving) {
    std::pop_heap(heap.begin(), heap.end());
    // This is a copy because its place in the heap is overwritten next, while its second half is
    // still needed.
    const Stretch worst = heap.back();
    const double middle = (worst.from + worst.to) / 2;
    heap.back() = Integrate(iFunction, worst.from, middle, worst.firstHalf);
    std::push_heap(heap.begin(), heap.end());
    heap.push_back(Integrate(iFunction, middle, worst.to, worst.secondHalf));
    std::push_heap(heap.begin(), heap.end());

    // The sums are taken afresh on each pass, so rounding errors from stretches since split do not
    // build up.
    double sum = 0, error = 0, magnitude = 0;
    for (const Stretch& stretch : heap) {
      sum += stretch.firstHalf + stretch.secondHalf;
      error += stretch.error;
      magnitude += stretch.magnitude;
    }
    if (isAccurate(error, magnitude)) return sum;
  }
  throw ZIMQRXInputError("The integral does not converge.");
}
