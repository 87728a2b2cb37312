// The affine space that pieces of curves span: sampled points, their mean and the spread along the principal axes.

#include "geoops/analysis/ZIMCurveAffineSupport.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "geometry/ZIMCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/analysis/curve_sampling.h"

ZIMCurveAffineSupport::ZIMCurveAffineSupport(ZIMGeoFactory* iFactory, const ZIMSoftwareConfiguration*,
                                             std::vector<ZIMCurve*> iCurves, std::vector<ZIMCrvLimits> iLimits)
    : _Factory(iFactory), _Curves(std::move(iCurves)), _Limits(std::move(iLimits)) {}

void ZIMCurveAffineSupport::Run() {
  std::vector<ZIMMathPoint> points;
  for (std::size_t index = 0; index < _Curves.size(); ++index) {
    const ZIMCurve* curve = _Curves[index];
    if (!curve) continue;
    const ZIMCrvLimits limits =
        index < _Limits.size() && !_Limits[index].IsEmpty() ? _Limits[index] : curve->GetLimits();
    for (double value : GetDenseSamples(curve, limits)) points.push_back(curve->EvalPoint(value));
  }
  if (points.empty() || !_Factory) {
    _Dimension = -1;
    return;
  }

  ZIMMathVector sum;
  for (const ZIMMathPoint& point : points) sum += point.AsVector();
  const ZIMMathPoint mean = ZIMMathPoint() + sum / static_cast<double>(points.size());
  Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
  for (const ZIMMathPoint& point : points) {
    const ZIMMathVector offset = point - mean;
    const Eigen::Vector3d v(offset.GetX(), offset.GetY(), offset.GetZ());
    scatter += v * v.transpose();
  }
  // Eigenvalues in increasing order: the last axis is the one of largest spread.
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(scatter);
  const Eigen::Matrix3d axes = solver.eigenvectors();
  auto axis = [&](int iColumn) { return ZIMMathVector(axes(0, iColumn), axes(1, iColumn), axes(2, iColumn)); };

  // The largest distance of the points from the subspace through the mean spanned by the last k axes.
  const double resolution = _Factory->GetResolution();
  auto fits = [&](int iKept) {
    for (const ZIMMathPoint& point : points) {
      ZIMMathVector offset = point - mean;
      for (int column = 3 - iKept; column < 3; ++column) offset -= Dot(offset, axis(column)) * axis(column);
      if (offset.Norm() > resolution) return false;
    }
    return true;
  };
  _Dimension = 3;
  for (int kept = 0; kept < 3; ++kept)
    if (fits(kept)) {
      _Dimension = kept;
      break;
    }
  _Plane = ZIMMathPlane(mean, axis(0));
}

std::unique_ptr<ZIMCurveAffineSupport> ZIMCreateCurveAffineSupport(ZIMGeoFactory* iFactory,
                                                                   const ZIMSoftwareConfiguration* iConfig,
                                                                   std::vector<ZIMCurve*> iCurves,
                                                                   std::vector<ZIMCrvLimits> iLimits) {
  return std::make_unique<ZIMCurveAffineSupport>(iFactory, iConfig, std::move(iCurves), std::move(iLimits));
}
