#pragma once

#include <array>
#include <optional>
#include <vector>

#include "geometry/spline_fitting.h"
#include "geoops/intersection/surfaces/ZIMExactCurve.h"
#include "geoops/intersection/surfaces/ZIMSurfacePair.h"

class ZIMIntCurve;

/// The number of no given point.
inline constexpr int kNoGivenPoint = -1;

/// A place of an intersection curve, with the derivatives of its four parameters as far as the arc needs them.
struct ZIMArcSample {
  double param = 0;
  ZIMPairPoint point{};
  ZIMMarchVector first{};
  ZIMMarchVector second{};
  /// The given point that lies here.
  int given = kNoGivenPoint;

  ZIMSample2D On(int iSurface) const;
};

/// The place at iParam of the Hermite span between two samples, with its derivatives.
ZIMArcSample InterpolateArc(const ZIMArcSample& iFrom, const ZIMArcSample& iTo, double iParam, ZIMFitOrder iOrder);

/// An intersection curve before it becomes geometry of the factory.
struct ZIMSurSurArc {
  /// At least two, by increasing parameter: the knots of a spline, or marks along an exact curve.
  std::vector<ZIMArcSample> samples;
  std::optional<ZIMExactCurve> exact;
  ZIMFitOrder order = ZIMFitOrder::kSecondDerivative;
  /// 0 for a curve of tangency.
  int signature = 0;
  /// It ends where it starts, in the parameters too, and is smooth there.
  bool isClosed = false;

  double GetLength() const { return samples.back().param - samples.front().param; }
  /// Only of a fitted arc.
  ZIMArcSample EvalAt(double iParam) const;

  /// The stretch between two samples; it runs backwards when iLast comes before iFirst.
  ZIMSurSurArc Extract(int iFirst, int iLast) const;
  ZIMSurSurArc Reversed() const { return Extract(static_cast<int>(samples.size()) - 1, 0); }
  /// Makes a closed arc start and end at that sample.
  void StartAt(int iSample);

  /// The p-curve of a fitted arc.
  ZIMSpline2D FitOn(int iSurface) const;
  /// The edge curve, with a p-curve on each of these surface objects.
  ZIMIntCurve* CreateCurve(ZIMGeoFactory* iFactory, const std::array<ZIMSurface*, 2>& iSurfaces) const;
};
