// The affine space that pieces of curves span: sampled points, their mean and the spread along the principal axes.

#include "geoops/analysis/ZIMCurveAffineSupport.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/analysis/curve_sampling.h"

namespace {

/// Unit axes by increasing spread of the points about their mean: the last is the one of largest spread.
using Axes = std::array<ZIMMathVector, 3>;

/// Dense samples of every curve, over its limits or, without them, over its own.
std::vector<ZIMMathPoint> SamplePoints(const std::vector<ZIMCurve*>& iCurves,
                                       const std::vector<ZIMCrvLimits>& iLimits) {
  std::vector<ZIMMathPoint> points;
  for (std::size_t index = 0; index < iCurves.size(); ++index) {
    const ZIMCurve* curve = iCurves[index];
    if (!curve) continue;
    const ZIMCrvLimits limits =
        index < iLimits.size() && !iLimits[index].IsEmpty() ? iLimits[index] : curve->GetLimits();
    for (double value : GetDenseSamples(curve, limits)) points.push_back(curve->EvalPoint(value));
  }
  return points;
}

ZIMMathPoint GetMean(const std::vector<ZIMMathPoint>& iPoints) {
  ZIMMathVector sum;
  for (const ZIMMathPoint& point : iPoints) sum += point.AsVector();
  return ZIMMathPoint() + sum / static_cast<double>(iPoints.size());
}

/// The eigenvectors of the scatter of the points about their mean, whose eigenvalues come in increasing order.
Axes GetPrincipalAxes(const std::vector<ZIMMathPoint>& iPoints, const ZIMMathPoint& iMean) {
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (const ZIMMathPoint& point : iPoints) {
    const ZIMMathVector offset = point - iMean;
    const Eigen::Vector3d v(offset.GetX(), offset.GetY(), offset.GetZ());
    scatter += v * v.transpose();
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(scatter);
  const Eigen::Matrix3d axes = solver.eigenvectors();
  Axes result;
  for (int column = 0; column < 3; ++column) {
    result[column] = ZIMMathVector(axes(0, column), axes(1, column), axes(2, column));
  }
  return result;
}

/// Whether no point lies farther than the resolution from the subspace through the mean spanned by the last iKept axes.
bool Fits(const std::vector<ZIMMathPoint>& iPoints, const ZIMMathPoint& iMean, const Axes& iAxes, int iKept,
          double iResolution) {
  for (const ZIMMathPoint& point : iPoints) {
    ZIMMathVector offset = point - iMean;
    for (int column = 3 - iKept; column < 3; ++column) offset -= Dot(offset, iAxes[column]) * iAxes[column];
    if (offset.Norm() > iResolution) return false;
  }
  return true;
}

/// The fewest axes of largest spread that hold all the points; 3 when no fewer do.
int FindDimension(const std::vector<ZIMMathPoint>& iPoints, const ZIMMathPoint& iMean, const Axes& iAxes,
                  double iResolution) {
  for (int kept = 0; kept < 3; ++kept) {
    if (Fits(iPoints, iMean, iAxes, kept, iResolution)) return kept;
  }
  return 3;
}

}  // namespace

ZIMCurveAffineSupport::ZIMCurveAffineSupport(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration*,
                                             std::vector<ZIMCurve*> iCurves, std::vector<ZIMCrvLimits> iLimits)
    : _Factory(iFactory), _Curves(std::move(iCurves)), _Limits(std::move(iLimits)) {}

void ZIMCurveAffineSupport::Run() {
  const std::vector<ZIMMathPoint> points = SamplePoints(_Curves, _Limits);
  if (points.empty() || !_Factory) {
    _Dimension = -1;
    return;
  }
  const ZIMMathPoint mean = GetMean(points);
  const Axes axes = GetPrincipalAxes(points, mean);
  _Dimension = FindDimension(points, mean, axes, _Factory->GetResolution());
  _Plane = ZIMMathPlane(mean, axes[0]);
}

std::unique_ptr<ZIMCurveAffineSupport> ZIMCreateCurveAffineSupport(ZIMGeoFactory* iFactory,
                                                                   const ZIMSoftwareConfiguration* iConfig,
                                                                   std::vector<ZIMCurve*> iCurves,
                                                                   std::vector<ZIMCrvLimits> iLimits) {
  return std::make_unique<ZIMCurveAffineSupport>(iFactory, iConfig, std::move(iCurves), std::move(iLimits));
}
