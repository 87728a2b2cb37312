#include "geoops/connect/singular_tangents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "geoops/connect/ZIMLeastSquares.h"
#include "geoops/connect/march_vectors.h"
#include "geoops/marching/ZIMCurveTracer.h"
#include "math/constants.h"

namespace {

/// Supports that are tangent within half a degree leave a singular value far below the root of this.
constexpr double kDamping = 1e-6;
constexpr int kInverseIterations = 3;
constexpr double kDifferenceStep = 1e-3;
/// Curvatures that differ by less are equal.
constexpr double kLeastCurvature = 1e-7;

ZIMMarchVector Unit(const ZIMMarchVector& iVector) { return ZIMCurveTracer::Moved({}, iVector, 1 / Length(iVector)); }

/// The system about a singular point, in unknowns that are lengths.
struct Expansion {
  const ZIMMarchSystem& system;
  const ZIMMarchVector& point;
  const ZIMMarchVector& scale;

  ZIMMarchVector ToUnknowns(ZIMMarchVector iVector) const {
    for (int k = 0; k < kMaxMarchUnknowns; ++k) iVector[k] /= scale[k];
    return iVector;
  }

  std::optional<ZIMMarchMatrix> GetJacobian(const ZIMMarchVector& iDirection, double iStep) const {
    ZIMMarchVector values{};
    ZIMMarchMatrix jacobian{};
    if (!system.Evaluate(ZIMCurveTracer::Moved(point, ToUnknowns(iDirection), iStep), values, jacobian))
      return std::nullopt;
    for (ZIMMarchVector& row : jacobian) row = ToUnknowns(row);
    return jacobian;
  }

  /// The second derivative along iA and iB of the combination iWeights of the equations.
  double GetCurvature(const ZIMMarchVector& iWeights, const ZIMMarchVector& iA, const ZIMMarchVector& iB) const {
    const std::optional<ZIMMarchMatrix> after = GetJacobian(iA, kDifferenceStep),
                                        before = GetJacobian(iA, -kDifferenceStep);
    if (!after || !before) return 0;
    double sum = 0;
    for (int row = 0; row < kMaxMarchUnknowns; ++row)
      sum += iWeights[row] * (Product((*after)[row], iB) - Product((*before)[row], iB));
    return sum / (2 * kDifferenceStep);
  }
};

/// The combination of the equations whose gradient vanishes.
ZIMMarchVector FindLostEquation(const ZIMLeastSquares& iSolver, int iNbEquations) {
  ZIMMarchVector best{};
  for (int row = 0; row < iNbEquations; ++row) {
    ZIMMarchVector axis{};
    axis[row] = 1;
    const ZIMMarchVector magnified = iSolver.GetMultipliers(axis);
    if (Length(magnified) > Length(best)) best = magnified;
  }
  for (int k = 0; k < kInverseIterations; ++k) best = iSolver.GetMultipliers(Unit(best));
  return Unit(best);
}

/// An orthonormal basis of the kernel of a Jacobian, once the lost equation is taken out of it.
std::array<ZIMMarchVector, 2> FindKernel(ZIMMarchMatrix iJacobian, const ZIMMarchVector& iLost, int iNbUnknowns) {
  ZIMMarchVector gradient{};
  for (int row = 0; row < kMaxMarchUnknowns; ++row)
    gradient = ZIMCurveTracer::Moved(gradient, iJacobian[row], iLost[row]);
  for (int row = 0; row < kMaxMarchUnknowns; ++row)
    iJacobian[row] = ZIMCurveTracer::Moved(iJacobian[row], gradient, -iLost[row]);
  const ZIMLeastSquares solver(iJacobian, kDamping * kDifferenceStep);

  std::array<ZIMMarchVector, 2> basis{};
  for (int rank = 0; rank < 2; ++rank) {
    ZIMMarchVector best{};
    for (int unknown = 0; unknown < iNbUnknowns; ++unknown) {
      ZIMMarchVector axis{}, column{};
      axis[unknown] = 1;
      for (int row = 0; row < kMaxMarchUnknowns; ++row) column[row] = iJacobian[row][unknown];
      ZIMMarchVector rest = ZIMCurveTracer::Moved(axis, solver.Solve(column), -1);
      rest = ZIMCurveTracer::Moved(rest, basis[0], -Product(rest, basis[0]));
      if (Length(rest) > Length(best)) best = rest;
    }
    basis[rank] = Unit(best);
  }
  return basis;
}

}  // namespace

std::vector<ZIMMarchVector> FindSingularTangents(const ZIMMarchSystem& iSystem, const ZIMMarchVector& iPoint,
                                                 const ZIMMarchVector& iScale) {
  const Expansion expansion{iSystem, iPoint, iScale};
  const std::optional<ZIMMarchMatrix> jacobian = expansion.GetJacobian({}, 0);
  if (!jacobian) return {};
  const ZIMLeastSquares solver(*jacobian, kDamping);
  if (!solver.IsValid()) return {};
  const ZIMMarchVector lost = FindLostEquation(solver, iSystem.GetNbUnknowns() - 1);
  const auto [a, b] = FindKernel(*jacobian, lost, iSystem.GetNbUnknowns());

  // Along cos φ a + sin φ b, the lost equation curves by mean + swing cos(2φ - phase).
  const double alongA = expansion.GetCurvature(lost, a, a), alongB = expansion.GetCurvature(lost, b, b);
  const double mixed = expansion.GetCurvature(lost, a, b);
  const double mean = (alongA + alongB) / 2, swing = std::hypot((alongA - alongB) / 2, mixed);
  if (!(swing > kLeastCurvature) || std::abs(mean) > swing + kLeastCurvature) return {};
  const double phase = ZIMAngleOfDirection(mixed, (alongA - alongB) / 2),
               opening = std::acos(std::clamp(-mean / swing, -1.0, 1.0));

  std::vector<ZIMMarchVector> tangents;
  for (double angle : {(phase + opening) / 2, (phase - opening) / 2}) {
    const ZIMMarchVector tangent =
        ZIMCurveTracer::Moved(ZIMCurveTracer::Moved({}, a, std::cos(angle)), b, std::sin(angle));
    tangents.push_back(expansion.ToUnknowns(tangent));
  }
  return tangents;
}
