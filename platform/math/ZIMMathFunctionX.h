#pragma once

#include <memory>
#include <string_view>

#include "base/ZIMQRXVirtual.h"
#include "math/ZIMMathInterval.h"

class ZIMMathSetOfPointsND;

/// A real function of one variable. A derived class gives at least its value; the derivatives that it does not give are
/// central differences of the order below.
class ZIMMathFunctionX : public ZIMQRXVirtual {
 public:
  /// Which evaluations are exact, for IsOption.
  static constexpr unsigned kValue = 1;
  static constexpr unsigned kFirstDerivative = 2;
  static constexpr unsigned kSecondDerivative = 4;

  virtual double Eval(double iT) const = 0;
  virtual double EvalFirstDeriv(double iT) const;
  virtual double EvalSecondDeriv(double iT) const;
  virtual double EvalThirdDeriv(double iT) const;
  /// The value for order 0, else that derivative, up to order 3.
  double EvalAt(double iT, int iOrder) const;

  /// Whether the evaluation named by the option is exact. The base only knows its value.
  virtual bool IsOption(unsigned iOption) const { return iOption == kValue; }
  /// The name of the concrete class.
  virtual const char* IsA() const = 0;
  /// True for the concrete class and for ZIMMathFunctionX.
  virtual bool IsAKindOf(std::string_view iName) const;
  /// An independent copy, or null for a function that cannot be copied.
  virtual std::unique_ptr<ZIMMathFunctionX> Duplicate() const = 0;

  /// The least and the greatest value over the interval. The base brackets each extremum on a fine grid and then
  /// converges on it, so that an extremum between two samples is still found.
  virtual ZIMMathInterval GetRange(ZIMMathInterval iInterval) const;

  /// Adds every root in the interval to oRoots (of dimension 1), ascending. A root is where the value crosses zero, or
  /// a local minimum of the absolute value within iTolerance, so that double roots are found; a stretch where the value
  /// stays within iTolerance gives its two ends. Finding none is a success; false means an empty interval.
  virtual bool Solve(ZIMMathInterval iInterval, ZIMMathSetOfPointsND& oRoots, double iTolerance) const;
};
