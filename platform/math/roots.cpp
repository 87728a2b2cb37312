/*
 * Finds zeros and minima of functions known only by their values, and solves quadratics in closed
 * form. FindRoot keeps two samples of opposite sign and replaces one at each step, by inverse
 * quadratic interpolation where NextFraction accepts it and by halving otherwise. FindMinimum
 * keeps an interval from low to high around its best sample and uses two earlier samples for
 * parabolic steps. Both stop once the interval is about as narrow as tolerance and rounding allow.
 */
#include "math/roots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/fault_injection.h"

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kRoundingError = 8 * kEpsilon;
constexpr double kGoldenSection = 0.3819660112501051;
constexpr int kMaxRootSteps = 4400;  // Twice the halvings that separate the largest double from the smallest.
constexpr int kMaxMinimumSteps = 200;

struct Sample {
  double x;
  double y;
};

/// The fraction of the way from iNewest to iOpposite at which the inverse parabola through the three samples
/// vanishes; one half when that parabola is not monotonic over the bracket.
double NextFraction(const Sample& iNewest, const Sample& iOpposite, const Sample& iDropped) {
  const auto& [a, fa] = iNewest;
  const auto& [b, fb] = iOpposite;
  const auto& [c, fc] = iDropped;
  const double xi = (a - b) / (c - b);
  const double phi = (fa - fb) / (fc - fb);
  // For x * x - 2 between 0 and 2, the first sample at 1 gives xi = 0.5 and phi = 0.75; 0.5625 is
  // not below 0.5, so the bracket is halved. After the sample at 1.5, phi is about 0.417, the test
  // passes and the formula gives about 0.18, which leads to x = 1.41.
  if (!(phi * phi < xi && (1 - phi) * (1 - phi) < 1 - xi)) return 0.5;
  return fa / (fb - fa) * fc / (fb - fc) + (c - a) / (b - a) * fa / (fc - fa) * fb / (fc - fb);
}

/// The step from iBest to the vertex of the parabola through three samples; not finite when they are aligned.
double StepToVertex(const Sample& iBest, const Sample& iSecond, const Sample& iThird) {
  const double r = (iBest.x - iSecond.x) * (iBest.y - iThird.y);
  const double q = (iBest.x - iThird.x) * (iBest.y - iSecond.y);
  // This is also the case at the start of FindMinimum, where the three samples coincide; an
  // infinite step is refused there.
  if (q == r) return std::numeric_limits<double>::infinity();
  return ((iBest.x - iSecond.x) * r - (iBest.x - iThird.x) * q) / (2 * (q - r));
}

}  // namespace

std::optional<double> FindRoot(ZIMFunctionRef<double(double)> iFunction, double iA, double iB, double iTolerance) {
  return FindRoot(iFunction, iA, iFunction(iA), iB, iFunction(iB), iTolerance);
}

std::optional<double> FindRoot(ZIMFunctionRef<double(double)> iFunction, double iA, double iValueA, double iB,
                               double iValueB, double iTolerance) {
  if (ZIM_FAULT_ANSWER()) return std::nullopt;
  if (iValueA == 0) return iA;
  if (iValueB == 0) return iB;
  if (std::isnan(iValueA) || std::isnan(iValueB) || (iValueA < 0) == (iValueB < 0)) return std::nullopt;

  Sample newest{iA, iValueA}, opposite{iB, iValueB};
  double fraction = 0.5;
  for (int step = 0; step < kMaxRootSteps; ++step) {
    const double x = newest.x + fraction * (opposite.x - newest.x);
    const Sample sample{x, iFunction(x)};
    if (std::isnan(sample.y)) return std::nullopt;
    // After this exchange newest has the sign of the sample, so replacing it keeps the root
    // between newest and opposite.
    if ((sample.y < 0) != (newest.y < 0)) std::swap(newest, opposite);
    const Sample dropped = std::exchange(newest, sample);

    const Sample& best = std::abs(newest.y) < std::abs(opposite.y) ? newest : opposite;
    const double width = std::abs(opposite.x - newest.x);
    const double margin = iTolerance / 2 + 2 * kEpsilon * std::abs(best.x) + std::numeric_limits<double>::min();
    if (best.y == 0 || width <= 2 * margin) return best.x;
    // A new sample stays at least margin away from both ends, so one that lands just past the root
    // can close the bracket. The width exceeds 2 * margin here, so least is below one half.
    const double least = std::max(margin / width, kEpsilon);
    fraction = std::clamp(NextFraction(newest, opposite, dropped), least, 1 - least);
  }
  return std::nullopt;
}

// Parabolic steps while they shrink fast enough, golden sections otherwise.
ZIMMinimum FindMinimum(ZIMFunctionRef<double(double)> iFunction, double iA, double iB, double iTolerance) {
  double low = std::min(iA, iB), high = std::max(iA, iB);
  const double start = low + kGoldenSection * (high - low);
  Sample best{start, iFunction(start)}, second = best, third = best;
  double step = 0, earlierStep = 0;
  for (int iteration = 0; iteration < kMaxMinimumSteps; ++iteration) {
    const double margin = iTolerance / 2 + 2 * kEpsilon * (std::abs(low) + std::abs(high));
    if (std::max(best.x - low, high - best.x) <= 2 * margin) break;
    const double wideSide = (best.x < (low + high) / 2 ? high : low) - best.x;
    const double parabolic = StepToVertex(best, second, third);
    // The parabolic step must be under half of earlierStep, which is the step before the last one
    // or, after a golden section, the whole side that was cut. Parabolic steps that fail to shrink
    // thus give way to golden sections.
    if (std::abs(earlierStep) > margin && std::abs(parabolic) < std::abs(earlierStep) / 2 && best.x + parabolic > low &&
        best.x + parabolic < high) {
      earlierStep = std::exchange(step, parabolic);
      if (std::min(best.x + step - low, high - best.x - step) < 2 * margin) step = std::copysign(margin, wideSide);
    } else {
      earlierStep = wideSide;
      step = kGoldenSection * wideSide;
    }
    const double x = best.x + std::copysign(std::max(std::abs(step), margin), step);
    const Sample sample{x, iFunction(x)};
    if (sample.y <= best.y) {
      (x < best.x ? high : low) = best.x;
      third = std::exchange(second, std::exchange(best, sample));
      continue;
    }
    (x < best.x ? low : high) = x;
    // The tests for equal arguments let new samples replace the copies of the first one that
    // filled second and third at the start.
    if (sample.y <= second.y || second.x == best.x) {
      third = std::exchange(second, sample);
    } else if (sample.y <= third.y || third.x == best.x || third.x == second.x) {
      third = sample;
    }
  }
  // An end that still bounds the interval has not been compared with best, so a minimum lying
  // right at the end is picked up here.
  for (const double end : {iA, iB}) {
    if (end != low && end != high) continue;
    if (const double value = iFunction(end); value <= best.y) best = {end, value};
  }
  return {best.x, best.y};
}

ZIMRoots SolveQuadratic(double iA, double iB, double iC) {
  ZIMRoots roots;
  if (iA == 0) {
    if (iB != 0) roots.Add(-iC / iB);
    return roots;
  }
  const double discriminant = iB * iB - 4 * iA * iC;
  if (std::abs(discriminant) <= kRoundingError * iB * iB) {
    roots.Add(-iB / (2 * iA));
  } else if (discriminant > 0) {
    // This form subtracts no two numbers of nearly the same size.
    const double q = -(iB + std::copysign(std::sqrt(discriminant), iB)) / 2;
    // For x * x - 3 * x + 2 the discriminant is 1 and q is 2, so the quotients are 2 and 1, added
    // as 1 and then 2.
    roots.Add(std::min(q / iA, iC / q));
    roots.Add(std::max(q / iA, iC / q));
  }
  return roots;
}
