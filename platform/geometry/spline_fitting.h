#pragma once

// Splines from samples. The parameters of the samples become the knots, so they must be strictly ascending and should
// be close to arc length. Fewer than two samples, or parameters that do not ascend, raise.

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "geometry/ZIMSplineData.h"
#include "math/ZIMMathVector.h"

/// A point of a curve with its derivatives with respect to the parameter.
template <class Point, class Vector>
struct ZIMSplineSample {
  double param = 0;
  Point point{};
  Vector first{};
  Vector second{};
};
using ZIMSample3D = ZIMSplineSample<ZIMMathPoint, ZIMMathVector>;
using ZIMSample2D = ZIMSplineSample<ZIMSurParam, ZIMMathVector2D>;

/// What the samples hold, and so the spline that is made of them.
enum class ZIMFitOrder {
  kPoints = 0,            ///< The C2 cubic through the points.
  kFirstDerivative = 1,   ///< C1 cubic Hermite spans; the error goes as the fourth power of the step.
  kSecondDerivative = 2,  ///< C2 quintic Hermite spans; the error goes as the sixth power of the step.
};

/// The spline that matches every sample up to iOrder.
ZIMSpline3D FitSpline(std::span<const ZIMSample3D> iSamples, ZIMFitOrder iOrder);
ZIMSpline2D FitSpline(std::span<const ZIMSample2D> iSamples, ZIMFitOrder iOrder);

/// The C2 cubic through the points that has the first derivatives of the first and the last sample.
ZIMSpline3D FitClampedCubic(std::span<const ZIMSample3D> iSamples);

/// The Hermite span of two samples at iParam, also outside them: what FitSpline would give there (the chord for
/// kPoints). A marcher predicts its next point and tests the middle of a step with it. The two may come in either
/// order. Allocates nothing.
ZIMSample3D EvalHermiteSpan(const ZIMSample3D& iA, const ZIMSample3D& iB, double iParam, ZIMFitOrder iOrder);
ZIMSample2D EvalHermiteSpan(const ZIMSample2D& iA, const ZIMSample2D& iB, double iParam, ZIMFitOrder iOrder);

/// A spline within iTolerance of a function, with the same parameter. iFunction fills its sample up to iOrder.
/// iNodes, the two ends and any values between, become knots: give the function's breaks, and enough values that no
/// feature hides between two. Spans are halved as needed; nothing when that does not converge.
std::optional<ZIMSpline3D> ApproximateCurve(const std::function<ZIMSample3D(double)>& iFunction,
                                            std::span<const double> iNodes, double iTolerance, ZIMFitOrder iOrder);
/// The same in (u, v), where the tolerance is measured.
std::optional<ZIMSpline2D> ApproximatePCurve(const std::function<ZIMSample2D(double)>& iFunction,
                                             std::span<const double> iNodes, double iTolerance, ZIMFitOrder iOrder);

/// A cross-section of a surface at one u: its homogeneous poles and, as far as the order needs them, their
/// derivatives with respect to u.
struct ZIMSectionSample {
  double param = 0;
  std::vector<ZIMWeightedPoint> poles{};
  std::vector<ZIMWeightedPoint> first{};
  std::vector<ZIMWeightedPoint> second{};
};

/// The surface that matches every section up to iOrder; iAcross, the sections' knots, become its knots in V.
/// Its border is the very curve that FitSpline makes of the sections' end poles, when their weight is 1.
ZIMSplineSurfaceData FitSurface(std::span<const ZIMSectionSample> iSections, const ZIMKnotVector& iAcross,
                                ZIMFitOrder iOrder);
