#pragma once

#include <array>
#include <optional>

#include "math/ZIMFunctionRef.h"

/// A root between iA and iB, within iTolerance on the argument (0: to the last bits), in a bounded number of steps.
/// Nothing when the values at the ends have the same sign, or when a value is not a number.
std::optional<double> FindRoot(ZIMFunctionRef<double(double)> iFunction, double iA, double iB, double iTolerance = 0);

/// The same, for a caller that already has the values at the ends.
std::optional<double> FindRoot(ZIMFunctionRef<double(double)> iFunction, double iA, double iValueA, double iB,
                               double iValueB, double iTolerance);

struct ZIMMinimum {
  double argument;
  double value;
};

/// A local minimum between iA and iB, ends included, within iTolerance on the argument.
ZIMMinimum FindMinimum(ZIMFunctionRef<double(double)> iFunction, double iA, double iB, double iTolerance);

/// The distinct real roots of a polynomial, ascending.
class ZIMRoots {
 public:
  static constexpr int kCapacity = 4;

  /// Ignores a repetition of the last root.
  void Add(double iRoot) {
    if (_Size < kCapacity && (_Size == 0 || _Values[_Size - 1] != iRoot)) _Values[_Size++] = iRoot;
  }
  int Size() const { return _Size; }
  /// Counted from 0.
  double operator[](int iIndex) const { return _Values[iIndex]; }
  const double* begin() const { return _Values.data(); }
  const double* end() const { return _Values.data() + _Size; }

 private:
  std::array<double, kCapacity> _Values{};
  int _Size = 0;
};

/// Coefficients go from the highest power down; leading ones may be zero. A vertex whose value is zero within the
/// rounding of the coefficients is a root, given once. The zero polynomial has no roots.
ZIMRoots SolveQuadratic(double iA, double iB, double iC);
