// The quintic between two points with imposed derivatives.
//
// The quintic is found in the power basis, as the one that bends least (the smallest integral of |P''|² over [0, 1])
// among those through the two points with the imposed derivatives: with both derivatives imposed at both ends it is
// the quintic Hermite curve, with first derivatives only it is the cubic Hermite curve, and with none the segment.

#include "geoops/analysis/quintic_interpolation.h"

#include <cmath>
#include <optional>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMNurbsCurve.h"
#include "math/linear_solve.h"

namespace {

constexpr int kDegree = 5;
constexpr int kNbCoefficients = kDegree + 1;

/// A linear condition on the coefficients, for each of the three coordinates.
struct Condition {
  double weights[kNbCoefficients] = {};
  ZIMMathVector value;
};

/// The row of the derivative of that order of the power basis at t = 0 or t = 1.
Condition MakeCondition(double iT, int iOrder, const ZIMMathVector& iValue) {
  Condition condition;
  for (int k = iOrder; k < kNbCoefficients; ++k) {
    double factor = 1;
    for (int step = 0; step < iOrder; ++step) factor *= k - step;
    condition.weights[k] = factor * (k == iOrder ? 1 : std::pow(iT, k - iOrder));
  }
  condition.value = iValue;
  return condition;
}

double Binomial(int iN, int iK) {
  double result = 1;
  for (int step = 1; step <= iK; ++step) result = result * (iN - iK + step) / step;
  return result;
}

/// The conditions of the points and of the derivatives imposed at each end, in order along the curve.
std::vector<Condition> GatherConditions(const std::array<ZIMMathPoint, 2>& iPoints,
                                        const std::array<ZIMMathVector, 2>* iFirstDerivatives,
                                        const std::array<ZIMMathVector, 2>* iSecondDerivatives,
                                        std::array<int, 2> iImposed) {
  std::vector<Condition> conditions;
  for (int end = 0; end < 2; ++end) {
    const double t = end;
    conditions.push_back(MakeCondition(t, 0, iPoints[end].AsVector()));
    if (iFirstDerivatives && (iImposed[end] & kFirstDerivativeBit))
      conditions.push_back(MakeCondition(t, 1, (*iFirstDerivatives)[end]));
    if (iSecondDerivatives && (iImposed[end] & kSecondDerivativeBit))
      conditions.push_back(MakeCondition(t, 2, (*iSecondDerivatives)[end]));
  }
  return conditions;
}

/// The coefficients in the power basis, three coordinates each, followed by the multipliers of the conditions: the
/// stationary point of the bending under the conditions, [H A'; A 0] (c, mu) = (0, values). None where it is singular.
std::optional<std::vector<double>> SolveLeastBending(const std::vector<Condition>& iConditions) {
  const int nbConditions = static_cast<int>(iConditions.size());
  const int size = kNbCoefficients + nbConditions;
  ZIMBandMatrix system(size, size - 1, size - 1);
  for (int j = 2; j < kNbCoefficients; ++j) {
    for (int k = 2; k < kNbCoefficients; ++k) system(j, k) = 2.0 * j * (j - 1) * k * (k - 1) / (j + k - 3);
  }
  std::vector<double> values(static_cast<std::size_t>(size) * 3, 0.0);
  for (int row = 0; row < nbConditions; ++row) {
    for (int k = 0; k < kNbCoefficients; ++k) {
      system(kNbCoefficients + row, k) = iConditions[row].weights[k];
      system(k, kNbCoefficients + row) = iConditions[row].weights[k];
    }
    for (int axis = 0; axis < 3; ++axis) values[(kNbCoefficients + row) * 3 + axis] = iConditions[row].value[axis];
  }
  if (!system.Solve(values, 3)) return std::nullopt;
  return values;
}

/// The Bernstein poles of the power form whose coefficients come first in iValues.
std::vector<ZIMMathPoint> GetBernsteinPoles(const std::vector<double>& iValues) {
  std::vector<ZIMMathPoint> poles(kNbCoefficients);
  for (int i = 0; i < kNbCoefficients; ++i) {
    ZIMMathPoint pole;
    for (int k = 0; k <= i; ++k) {
      const double factor = Binomial(i, k) / Binomial(kDegree, k);
      for (int axis = 0; axis < 3; ++axis) pole[axis] += factor * iValues[k * 3 + axis];
    }
    poles[i] = pole;
  }
  return poles;
}

}  // namespace

ZIMCurve* OldDeprecatedZIMCreateCrvQuinticInterpolation(ZIMGeoFactory* iFactory,
                                                        const std::array<ZIMMathPoint, 2>& iPoints,
                                                        const std::array<ZIMMathVector, 2>* iFirstDerivatives,
                                                        const std::array<ZIMMathVector, 2>* iSecondDerivatives,
                                                        std::array<int, 2> iImposed, ZIMSkillValue) {
  if (!iFactory) return nullptr;
  const std::optional<std::vector<double>> values =
      SolveLeastBending(GatherConditions(iPoints, iFirstDerivatives, iSecondDerivatives, iImposed));
  if (!values) return nullptr;
  const std::vector<ZIMMathPoint> poles = GetBernsteinPoles(*values);
  return iFactory->CreateNurbsCurve(ZIMKnotVector(kDegree, {0, 1}, {kNbCoefficients, kNbCoefficients}), poles);
}
