/*
 * Builds cubics from end conditions and evaluates, bounds and solves them. Everything works in s =
 * t - _Origin, and Eval and the derivatives share one Horner loop. GetRange and Solve pick closed
 * forms by degree where they can, and the base class searches for the roots of quadratics and
 * cubics.
 */
#include "math/ZIMMathPolynomialX.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "math/ZIMMathSetOfPointsND.h"
#include "math/roots.h"

ZIMMathPolynomialX ZIMMathPolynomialX::Through(double iT0, double iV0, double iT1, double iV1) {
  return ZIMMathPolynomialX(iT0, {iV0, (iV1 - iV0) / (iT1 - iT0), 0, 0});
}

ZIMMathPolynomialX ZIMMathPolynomialX::Hermite(double iT0, double iV0, double iD0, double iT1, double iV1, double iD1) {
  const double h = iT1 - iT0;
  const double slope = (iV1 - iV0) / h;
  // With s = t - t0: v0 + d0 s + c2 s² + c3 s³ meets v1 and d1 at s = h.
  const double c2 = (3 * slope - 2 * iD0 - iD1) / h;
  // Values 0 and 1 with flat ends at h = 1 give c2 = 3 and c3 = -2, the smooth step 3s² - 2s³.
  const double c3 = (iD0 + iD1 - 2 * slope) / (h * h);
  return ZIMMathPolynomialX(iT0, {iV0, iD0, c2, c3});
}

int ZIMMathPolynomialX::GetDegree() const {
  // The test is exact, so even a tiny leading coefficient counts towards the degree.
  for (int degree = kMaxDegree; degree > 0; --degree) {
    if (_Coefficients[degree] != 0) return degree;
  }
  return 0;
}

double ZIMMathPolynomialX::EvalDerivative(double iT, int iOrder) const {
  // Horner's scheme on the derivative of that order.
  const double s = iT - _Origin;
  double value = 0;
  for (int power = kMaxDegree; power >= iOrder; --power) {
    double factor = 1;
    // The factor is what repeated differentiation leaves: for order 2, powers 3 and 2 get 6 and 2,
    // so the value is 6 c3 s + 2 c2.
    for (int k = 0; k < iOrder; ++k) factor *= power - k;
    value = value * s + factor * _Coefficients[power];
  }
  return value;
}

ZIMMathInterval ZIMMathPolynomialX::GetRange(ZIMMathInterval iInterval) const {
  if (iInterval.low > iInterval.high) std::swap(iInterval.low, iInterval.high);
  double least = std::min(Eval(iInterval.low), Eval(iInterval.high));
  double greatest = std::max(Eval(iInterval.low), Eval(iInterval.high));
  const auto& c = _Coefficients;
  for (double s : SolveQuadratic(3 * c[3], 2 * c[2], c[1])) {
    const double t = _Origin + s;
    // The ends are already counted above.
    if (t <= iInterval.low || t >= iInterval.high) continue;
    least = std::min(least, Eval(t));
    greatest = std::max(greatest, Eval(t));
  }
  return {least, greatest};
}

bool ZIMMathPolynomialX::Solve(ZIMMathInterval iInterval, ZIMMathSetOfPointsND& oRoots, double iTolerance) const {
  const int degree = GetDegree();
  // The qualified name bypasses virtual dispatch, which would call this method again.
  if (degree > 1) return ZIMMathFunctionX::Solve(iInterval, oRoots, iTolerance);
  if (!(iInterval.low <= iInterval.high)) return false;
  const auto add = [&](double iT) { oRoots.Add(std::span<const double>(&iT, 1)); };
  if (degree == 0) {
    if (std::abs(_Coefficients[0]) > iTolerance) return true;
    // A constant within the tolerance is one stretch of zeros, reported by its two ends, or once
    // when they coincide.
    add(iInterval.low);
    if (iInterval.high > iInterval.low) add(iInterval.high);
    return true;
  }
  // A line crosses once; an end that is within the tolerance stands for a crossing just beyond it.
  const double root = std::clamp(_Origin - _Coefficients[0] / _Coefficients[1], iInterval.low, iInterval.high);
  // The second test keeps a crossing inside the interval even if rounding leaves its value above
  // the tolerance.
  if (std::abs(Eval(root)) <= std::max(iTolerance, 0.0) ||
      iInterval.Contains(_Origin - _Coefficients[0] / _Coefficients[1]))
    add(root);
  return true;
}

ZIMMathPolynomialX ZIMMathPolynomialX::Shifted(double iValue) const {
  Coefficients shifted = _Coefficients;
  // The roots of the result are where this polynomial takes iValue.
  shifted[0] -= iValue;
  return ZIMMathPolynomialX(_Origin, shifted);
}
