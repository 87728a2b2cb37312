#pragma once

#include "geoops/connect/march_vectors.h"
#include "geoops/marching/ZIMMarchSystem.h"
#include "math/linear_solve.h"

/// The shortest solutions of J x = b, for a Jacobian with no more equations than unknowns. Directions in which it is
/// nearly singular are damped, so the rank does not matter. Rows and columns that are not in use must be 0.
class ZIMLeastSquares {
 public:
  explicit ZIMLeastSquares(const ZIMMarchMatrix& iJacobian, double iDamping)
      : _Jacobian(iJacobian), _Factors(GetGram(iJacobian, iDamping), 0) {}

  bool IsValid() const { return !_Factors.IsSingular(); }
  /// The y of (J Jᵀ + damping) y = b. What J cannot reach of b is much magnified in it.
  ZIMMarchVector GetMultipliers(const ZIMMarchVector& iRight) const { return _Factors.Solve(iRight); }

  ZIMMarchVector Solve(const ZIMMarchVector& iRight) const {
    const ZIMMarchVector multipliers = GetMultipliers(iRight);
    ZIMMarchVector solution{};
    for (int row = 0; row < kMaxMarchUnknowns; ++row) {
      for (int k = 0; k < kMaxMarchUnknowns; ++k) solution[k] += _Jacobian[row][k] * multipliers[row];
    }
    return solution;
  }

 private:
  static ZIMMarchMatrix GetGram(const ZIMMarchMatrix& iJacobian, double iDamping) {
    ZIMMarchMatrix gram{};
    for (int row = 0; row < kMaxMarchUnknowns; ++row) {
      for (int column = 0; column < kMaxMarchUnknowns; ++column)
        gram[row][column] = Product(iJacobian[row], iJacobian[column]);
      gram[row][row] += iDamping;
    }
    return gram;
  }

  ZIMMarchMatrix _Jacobian;
  ZIMSmallLU<kMaxMarchUnknowns> _Factors;
};
