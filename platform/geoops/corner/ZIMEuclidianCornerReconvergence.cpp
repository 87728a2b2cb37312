#include "geoops/corner/ZIMEuclidianCornerReconvergence.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "base/ZIMError.h"
#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMSurface.h"
#include "math/ZIMTolerance.h"

namespace {

constexpr int kMaxIterations = 40;
/// Newton has converged when its step is below this part of the resolution.
constexpr double kConverged = 1e-7;
/// The least singular value, against the greatest, of a Jacobian that still tells the unknowns apart.
constexpr double kLeastConditioning = 1e-9;

/// The unknowns: (u, v) on the surface, then the parameters on the two curves.
using Unknowns = Eigen::Vector4d;

struct Equations {
  const ZIMSurface& surface;
  const ZIMCurve* curves[2];
  double radii[2];

  int GetNbRows() const { return radii[0] > 0 ? 4 : 5; }

  /// The residuals: for a curve at a radius, the distance (as (|C - c|² - R²) / 2R) and the offset along its unit
  /// tangent; for curve 1 at radius 0, C - c1.
  void Evaluate(const Unknowns& iX, Eigen::VectorXd& oValues, Eigen::MatrixXd& oJacobian) const {
    const int rows = GetNbRows();
    oValues.setZero(rows);
    oJacobian.setZero(rows, 4);
    const Centre centre{surface.EvalAt(iX[0], iX[1], 1)};
    int row = 0;
    for (int k = 0; k < 2; ++k) {
      const ZIMCrvEvalLocal on = curves[k]->EvalAt(iX[2 + k], 2);
      row = radii[k] <= 0 ? AddCoincidence(centre, k, on, row, oValues, oJacobian)
                          : AddDistanceAndOffset(centre, k, on, row, oValues, oJacobian);
    }
  }

 private:
  /// The centre C on the surface, and its derivatives along u and v.
  struct Centre {
    explicit Centre(const ZIMSurEvalLocal& iLocal)
        : point(iLocal.GetPoint()), su(iLocal.GetDerivU()), sv(iLocal.GetDerivV()) {}
    ZIMMathPoint point;
    ZIMMathVector su, sv;
  };

  /// The three rows of C - c on curve iCurve, from iRow; returns the next row.
  static int AddCoincidence(const Centre& iCentre, int iCurve, const ZIMCrvEvalLocal& iOn, int iRow,
                            Eigen::VectorXd& oValues, Eigen::MatrixXd& oJacobian) {
    const ZIMMathVector spoke = iCentre.point - iOn.point;
    int row = iRow;
    for (int axis = 0; axis < 3; ++axis, ++row) {
      oValues[row] = spoke[axis];
      oJacobian(row, 0) = iCentre.su[axis];
      oJacobian(row, 1) = iCentre.sv[axis];
      oJacobian(row, 2 + iCurve) = -iOn.first[axis];
    }
    return row;
  }

  /// The row of the distance to curve iCurve at its radius and the row of the offset along its tangent, from iRow;
  /// returns the next row.
  int AddDistanceAndOffset(const Centre& iCentre, int iCurve, const ZIMCrvEvalLocal& iOn, int iRow,
                           Eigen::VectorXd& oValues, Eigen::MatrixXd& oJacobian) const {
    const ZIMMathVector spoke = iCentre.point - iOn.point;
    const double radius = radii[iCurve];
    int row = iRow;
    oValues[row] = (spoke.SquareNorm() - radius * radius) / (2 * radius);
    oJacobian(row, 0) = Dot(spoke, iCentre.su) / radius;
    oJacobian(row, 1) = Dot(spoke, iCentre.sv) / radius;
    oJacobian(row, 2 + iCurve) = -Dot(spoke, iOn.first) / radius;
    ++row;
    const double speed = std::max(iOn.first.Norm(), ZIMGetDefaultTolerance().GetNumericEpsilon());
    const ZIMMathVector tangent = iOn.first / speed;
    const ZIMMathVector turn = (iOn.second - Dot(iOn.second, tangent) * tangent) / speed;
    oValues[row] = Dot(spoke, tangent);
    oJacobian(row, 0) = Dot(iCentre.su, tangent);
    oJacobian(row, 1) = Dot(iCentre.sv, tangent);
    oJacobian(row, 2 + iCurve) = -speed + Dot(spoke, turn);
    return row + 1;
  }
};

/// The limits of the unknowns: the surface's and the curves'.
struct Bounds {
  ZIMSurLimits surface;
  std::array<ZIMCrvLimits, 2> curves;

  Unknowns Clamp(const Unknowns& iX) const {
    const ZIMSurParam onSurface = surface.Clamp(ZIMSurParam(iX[0], iX[1]));
    return Unknowns(onSurface[0], onSurface[1], std::clamp(iX[2], curves[0].GetLowValue(), curves[0].GetHighValue()),
                    std::clamp(iX[3], curves[1].GetLowValue(), curves[1].GetHighValue()));
  }
};

/// The limits given for a curve, or else its own.
ZIMCrvLimits LimitsOf(const ZIMCurve& iCurve, const ZIMCrvLimits& iGiven) {
  return iGiven.IsEmpty() ? iCurve.GetLimits() : iGiven;
}

/// Where Newton's method stopped, and whether its last step was below the convergence threshold.
struct Newton {
  Unknowns place;
  bool isConverged;
};

/// Newton's method from a start, each step brought back within the bounds. None where the Jacobian stops telling the
/// unknowns apart, since Newton would then wander off to a far solution.
std::optional<Newton> Converge(const Equations& iEquations, const Bounds& iBounds, const Unknowns& iStart,
                               double iResolution) {
  Unknowns x = iStart;
  Eigen::VectorXd values;
  Eigen::MatrixXd jacobian;
  bool converged = false;
  for (int iteration = 0; iteration < kMaxIterations && !converged; ++iteration) {
    iEquations.Evaluate(x, values, jacobian);
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(jacobian, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd singular = svd.singularValues();
    if (singular.size() < 4 || !(singular[3] > kLeastConditioning * singular[0])) return std::nullopt;
    const Unknowns step = svd.solve(values);
    x -= step;
    x = iBounds.Clamp(x);
    converged = step.norm() < kConverged * iResolution;
  }
  return Newton{x, converged};
}

}  // namespace

ZIMEuclidianCornerReconvergence::ZIMEuclidianCornerReconvergence(
    ZIMGeoFactory* iFactory, ZIMSurface* iSurface, ZIMCurve* iCurve1, ZIMCurve* iCurve2, double iRadius,
    const ZIMSurLimits& iSurfaceLimits, const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2,
    const ZIMSurParam& iStart, const ZIMCrvParam& iStart1, const ZIMCrvParam& iStart2)
    : ZIMEuclidianCornerReconvergence(iFactory, iSurface, iCurve1, iCurve2, iRadius, iRadius, iSurfaceLimits, iLimits1,
                                      iLimits2, iStart, iStart1, iStart2) {}

ZIMEuclidianCornerReconvergence::ZIMEuclidianCornerReconvergence(
    ZIMGeoFactory* iFactory, ZIMSurface* iSurface, ZIMCurve* iCurve1, ZIMCurve* iCurve2, double iRadius1,
    double iRadius2, const ZIMSurLimits& iSurfaceLimits, const ZIMCrvLimits& iLimits1, const ZIMCrvLimits& iLimits2,
    const ZIMSurParam& iStart, const ZIMCrvParam& iStart1, const ZIMCrvParam& iStart2)
    : _Factory(iFactory),
      _Surface(iSurface),
      _Curves{iCurve1, iCurve2},
      _Radii{iRadius1, iRadius2},
      _SurfaceLimits(iSurfaceLimits),
      _Limits{iLimits1, iLimits2},
      _Start(iStart),
      _Starts{iStart1, iStart2} {}

void ZIMEuclidianCornerReconvergence::Run() {
  if (!_Surface || !_Curves[0] || !_Curves[1])
    throw ZIMGeometricObjectsInternalError("The corner centre needs a surface and two curves.");
  _Solutions.clear();
  Beginning();
  const double resolution = _Factory ? _Factory->GetResolution() : ZIMGetDefaultTolerance().GetResolution();
  const Equations equations{*_Surface, {_Curves[0], _Curves[1]}, {_Radii[0], _Radii[1]}};
  const Bounds bounds{_SurfaceLimits.IsEmpty() ? _Surface->GetLimits() : _SurfaceLimits,
                      {LimitsOf(*_Curves[0], _Limits[0]), LimitsOf(*_Curves[1], _Limits[1])}};
  const std::optional<Newton> newton = Converge(
      equations, bounds, Unknowns(_Start[0], _Start[1], _Starts[0].GetValue(), _Starts[1].GetValue()), resolution);
  if (!newton) return;
  const Unknowns& x = newton->place;
  Eigen::VectorXd values;
  Eigen::MatrixXd jacobian;
  equations.Evaluate(x, values, jacobian);
  if (!newton->isConverged && values.norm() > kConverged * resolution) return;
  if (values.norm() > resolution) return;
  // The centre may not have left its start by more than the larger radius: that would be another corner.
  const double reach = std::max({_Radii[0], _Radii[1], resolution});
  if (_Surface->EvalPoint({x[0], x[1]}).DistanceTo(_Surface->EvalPoint(_Start)) > reach) return;
  _Solutions.push_back({{x[0], x[1]}, _Curves[0]->CreateParam(x[2]), _Curves[1]->CreateParam(x[3])});
}

bool ZIMEuclidianCornerReconvergence::Next() {
  _Current = std::min(_Current + 1, GetNbOfSolutions());
  return _Current < GetNbOfSolutions();
}

void ZIMEuclidianCornerReconvergence::GetSolution(ZIMSurParam& oOnSurface, ZIMCrvParam& oOnCurve1,
                                                  ZIMCrvParam& oOnCurve2) const {
  if (_Current < 0 || _Current >= GetNbOfSolutions())
    throw ZIMGeometricObjectsInternalError("The corner centre has no current solution.");
  const Solution& solution = _Solutions[_Current];
  oOnSurface = solution.onSurface;
  oOnCurve1 = solution.onCurve1;
  oOnCurve2 = solution.onCurve2;
}
