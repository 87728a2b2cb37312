#pragma once

#include <span>

#include "math/ZIMFunctionRef.h"

/// A point of a quadrature rule on [0, 1].
struct ZIMGaussNode {
  double position;
  double weight;
};

inline constexpr int kZIMMaxGaussOrder = 32;

/// The Gauss-Legendre rule of iOrder points on [0, 1], ascending; exact up to degree 2 iOrder - 1.
std::span<const ZIMGaussNode> GetGaussRule(int iOrder);

/// The integral from iFrom to iTo by one Gauss-Legendre rule. The values may be numbers or vectors.
template <class Function>
auto IntegrateGauss(const Function& iFunction, double iFrom, double iTo, int iOrder) {
  decltype(iFunction(iFrom)) sum{};
  for (const ZIMGaussNode& node : GetGaussRule(iOrder)) {
    sum += iFunction(iFrom + node.position * (iTo - iFrom)) * node.weight;
  }
  return sum * (iTo - iFrom);
}

/// The integral from iFrom to iTo, in either order, halving the worst stretch until the estimated error is within
/// iAbsolute or iRelative times the integral of the absolute value. The ends are never evaluated.
/// Split at known kinks for speed. Throws a ZIMError when a value is not finite or the error does not come down.
double IntegrateAdaptive(ZIMFunctionRef<double(double)> iFunction, double iFrom, double iTo, double iRelative = 1e-12,
                         double iAbsolute = 0);
