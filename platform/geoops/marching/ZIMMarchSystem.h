#pragma once

#include <array>

/// The most unknowns that a marched system may have: a ball of free radius on two surfaces, held on a border.
inline constexpr int kMaxMarchUnknowns = 9;

/// A point or a vector in the space of the unknowns. Entries beyond the system's size are 0.
using ZIMMarchVector = std::array<double, kMaxMarchUnknowns>;
/// One row for each equation, one column for each unknown.
using ZIMMarchMatrix = std::array<ZIMMarchVector, kMaxMarchUnknowns>;

/// n - 1 equations in n unknowns: their solutions are curves, which a ZIMCurveTracer follows.
class ZIMMarchSystem {
 public:
  virtual ~ZIMMarchSystem() = default;

  /// n, from 2 to kMaxMarchUnknowns.
  virtual int GetNbUnknowns() const = 0;

  /// Fills the first n - 1 values and rows. False where the equations are not defined.
  virtual bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const = 0;
};
