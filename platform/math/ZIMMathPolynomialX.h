#pragma once

#include <array>
#include <memory>

#include "math/ZIMMathFunctionX.h"

/// A polynomial of degree 3 at most in (t - origin), with exact derivatives, range and roots.
class ZIMMathPolynomialX final : public ZIMMathFunctionX {
 public:
  static constexpr int kMaxDegree = 3;
  using Coefficients = std::array<double, kMaxDegree + 1>;

  /// The coefficients go from the constant term up.
  ZIMMathPolynomialX(double iOrigin, const Coefficients& iCoefficients)
      : _Origin(iOrigin), _Coefficients(iCoefficients) {}
  /// The constant function.
  explicit ZIMMathPolynomialX(double iValue) : ZIMMathPolynomialX(0, {iValue, 0, 0, 0}) {}
  /// The line through (t0, v0) and (t1, v1); t0 and t1 differ.
  static ZIMMathPolynomialX Through(double iT0, double iV0, double iT1, double iV1);
  /// The cubic with these values and first derivatives at the two ends, which differ.
  static ZIMMathPolynomialX Hermite(double iT0, double iV0, double iD0, double iT1, double iV1, double iD1);

  double GetOrigin() const { return _Origin; }
  const Coefficients& GetCoefficients() const { return _Coefficients; }
  /// The highest power with a coefficient other than 0; 0 for a constant.
  int GetDegree() const;

  double Eval(double iT) const override { return EvalDerivative(iT, 0); }
  double EvalFirstDeriv(double iT) const override { return EvalDerivative(iT, 1); }
  double EvalSecondDeriv(double iT) const override { return EvalDerivative(iT, 2); }
  double EvalThirdDeriv(double iT) const override { return EvalDerivative(iT, 3); }
  bool IsOption(unsigned) const override { return true; }
  const char* IsA() const override { return "ZIMMathPolynomialX"; }
  std::unique_ptr<ZIMMathFunctionX> Duplicate() const override { return std::make_unique<ZIMMathPolynomialX>(*this); }

  /// Exact: the values at the ends and at the interior zeros of the derivative.
  ZIMMathInterval GetRange(ZIMMathInterval iInterval) const override;
  /// Exact in closed form for degree 0 and 1; a higher degree takes the general search.
  bool Solve(ZIMMathInterval iInterval, ZIMMathSetOfPointsND& oRoots, double iTolerance) const override;

  /// The same polynomial minus a constant.
  ZIMMathPolynomialX Shifted(double iValue) const;

 private:
  double EvalDerivative(double iT, int iOrder) const;

  double _Origin;
  Coefficients _Coefficients;
};
