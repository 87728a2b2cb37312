/*
 * Fits splines to a helix and to sections of arcs, then compares the results with the closed
 * formulas that were sampled. Helix supplies points and derivatives, FitHelix turns them into
 * knots and poles, and DistanceFromHelix measures a built curve against Helix at equal parameters.
 * Some tests change a curve or surface in place, and there the order of steps matters: a box is
 * asked for before an append, so that a box kept from that call would show up as stale afterwards.
 */
#include "geometry/spline_fitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMSplineCurve.h"
#include "geometry/ZIMSplineSurface.h"

namespace {

using enum ZIMFitOrder;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The derivatives are taken with respect to t, not arc length: 5 cos(t / 5) gives -sin(t / 5),
// then -cos(t / 5) / 5. A change to the point must be carried into both.
ZIMSample3D Helix(double t) {
  const double c = std::cos(t / 5);
  const double s = std::sin(t / 5);
  return {t, {5 * c, 5 * s, t / 4}, {-s, c, 0.25}, {-c / 5, -s / 5, 0}};
}

// value() throws when no fit was found, so the calling test stops here instead of going on with an
// empty spline.
ZIMSpline3D FitHelix(double iFrom, double iTo, ZIMFitOrder iOrder) {
  return ApproximateCurve(Helix, std::array{iFrom, iTo}, 1e-5, iOrder).value();
}

/// Each knot, the doubles on either side of it, the middles of the spans and values beyond the ends, shuffled.
std::vector<double> ValuesAround(const ZIMKnotVector& iKnots) {
  const std::vector<double>& knots = iKnots.GetKnots();
  std::vector<double> values{knots.front() - 1, knots.back() + 1};
  for (std::size_t i = 0; i < knots.size(); ++i) {
    // One representable step to either side of a knot is where picking the wrong span would show.
    for (double toward : {-kInfinity, kInfinity}) values.push_back(std::nextafter(knots[i], toward));
    values.push_back(knots[i]);
    if (i + 1 < knots.size()) values.push_back(iKnots.GetSpanMiddle(static_cast<int>(i)));
  }
  // The shuffled order jumps between spans in both directions, and the fixed seed makes a failure
  // repeatable.
  std::shuffle(values.begin(), values.end(), std::mt19937(7));
  return values;
}

// Points are compared at equal parameters, so a curve of the right shape but with another
// parametrisation also counts as distant.
double DistanceFromHelix(const ZIMCurve* iCurve) {
  double distance = 0;
  for (int i = 0; i <= 500; ++i) {
    const ZIMCrvParam param(i / 500.0, iCurve->GetLimits());
    distance = std::max(distance, iCurve->EvalPoint(param).DistanceTo(Helix(param.GetValue()).point));
  }
  return distance;
}

TEST(SplineFitting, ApproximationsKeepTheirToleranceWithFewSpans) {
  ZIMGeoFactory factory;
  for (const auto& [order, mostSpans] : {std::pair{kPoints, 80}, {kFirstDerivative, 64}, {kSecondDerivative, 16}}) {
    const ZIMSpline3D spline = FitHelix(0, 30, order);
    EXPECT_LE(spline.knots.GetNbSpans(), mostSpans);
    EXPECT_LT(DistanceFromHelix(factory.CreateNurbsCurve(spline.knots, spline.poles)), 1e-5);

    // A step of height 1 at t = 0.3 cannot be followed within 1e-5 by a continuous curve, so the
    // fit must report failure rather than split without end.
    const auto jump = [](double t) { return ZIMSample2D{t, {t, t < 0.3 ? 0.0 : 1.0}, {1, 0}}; };
    EXPECT_FALSE(ApproximatePCurve(jump, std::array{0.0, 1.0}, 1e-5, order));
  }
}

TEST(SplineFitting, AHermiteSpanIsWhatTheSplineGives) {
  const std::vector samples{Helix(0), Helix(2), Helix(7), Helix(8)};
  for (ZIMFitOrder order : {kFirstDerivative, kSecondDerivative}) {
    const ZIMCrvEvalLocal fitted = ZIMSplineCurve(FitSpline(samples, order)).Eval(3, 2);
    // The samples at 7 and 2 are passed in descending order, and the span must still match the
    // spline between them at 3.
    const ZIMSample3D span = EvalHermiteSpan(samples[2], samples[1], 3, order);
    EXPECT_LT(
        span.point.DistanceTo(fitted.point) + (span.first - fitted.first).Norm() + (span.second - fitted.second).Norm(),
        1e-12);
  }
  const ZIMSplineCurve cubic(FitClampedCubic(samples));
  EXPECT_LT((cubic.Eval(8, 1).first - samples[3].first).Norm(), 1e-12);
  // A clamped cubic keeps its second derivative continuous over the inner knots, so the values
  // just before and at a knot nearly agree.
  for (double knot : {2, 7}) EXPECT_LT((cubic.Eval(knot - 1e-9, 2).second - cubic.Eval(knot, 2).second).Norm(), 1e-8);
}

TEST(SplineFitting, AnEvaluationDoesNotDependOnTheOnesBefore) {
  // A spline starts its search from the span of its last evaluation; a fresh copy has none.
  const ZIMSplineCurve curve(FitHelix(0, 12, kFirstDerivative));
  ASSERT_GT(curve.GetKnots().GetNbSpans(), 3);
  const ZIMSplineCurve unused = curve;
  for (double value : ValuesAround(curve.GetKnots())) {
    const ZIMCrvEvalLocal walked = curve.Eval(value, 1), fresh = ZIMSplineCurve(unused).Eval(value, 1);
    EXPECT_EQ(walked.point, fresh.point) << value;
    EXPECT_EQ(walked.first, fresh.first) << value;
  }

  std::vector<ZIMMathPoint> poles;
  for (int i = 0; i < 6; ++i) {
    // v runs fastest. Degree 3 over three spans needs 3 + 3 = 6 poles in u, and degree 2 over two
    // spans needs 2 + 2 = 4 in v.
    for (int j = 0; j < 4; ++j) poles.emplace_back(6 * i, 7 * j, std::sin(i + 2.0 * j));
  }
  const ZIMSplineSurface surface(
      {ZIMKnotVector::Clamped(3, {0, 8, 20, 30}), ZIMKnotVector::Clamped(2, {0, 9, 20}), poles, {}});
  const ZIMSplineSurface untouched = surface;
  const std::vector<double> valuesU = ValuesAround(surface.GetKnotsU()), valuesV = ValuesAround(surface.GetKnotsV());
  for (std::size_t i = 0; i < valuesU.size() * valuesV.size(); i += 5) {
    const double u = valuesU[i % valuesU.size()], v = valuesV[i / valuesU.size()];
    const ZIMSurEvalLocal walked = surface.Eval(u, v, 1), fresh = ZIMSplineSurface(untouched).Eval(u, v, 1);
    EXPECT_EQ(walked.GetPoint(), fresh.GetPoint()) << u << " " << v;
    EXPECT_EQ(walked.GetDerivU(), fresh.GetDerivU()) << u << " " << v;
  }
}

TEST(SplineFitting, SpansOfAnyDegreeAreAppendedAndAnEndIsMoved) {
  ZIMGeoFactory factory;
  const ZIMSpline3D middle = FitHelix(0, 5, kFirstDerivative);
  ZIMNurbsCurve* curve = factory.CreateNurbsCurve(middle.knots, middle.poles);
  // The boxes of whole spans are kept, and must follow the spans that change.
  const ZIMMathBox before = curve->GetBox(curve->GetLimits());
  curve->Append(true, FitHelix(5, 12, kSecondDerivative));
  curve->Append(false, FitHelix(-3, 0, kFirstDerivative));
  // The curve ends at 12, so a piece that starts at 13 would leave a gap. The limits checked next
  // show that the refused piece left them unchanged.
  EXPECT_THROW(curve->Append(true, FitHelix(13, 14, kPoints)), ZIMGeometricObjectsInternalError);
  EXPECT_EQ(curve->GetLimits(), ZIMCrvLimits(-3, 12));
  EXPECT_LT(DistanceFromHelix(curve), 1e-5);
  EXPECT_FALSE(before.IsContaining(curve->EvalPoint(11), 1e-3));
  const ZIMMathBox after = curve->GetBox(curve->GetLimits());
  for (double value : {-3.0, 2.5, 11.0}) EXPECT_TRUE(after.IsContaining(curve->EvalPoint(value), 1e-9));

  const ZIMMathPoint kept = curve->EvalPoint(1);
  const ZIMMathPoint target = Helix(12).point + ZIMMathVector(0.1, 0, 0);
  // Moves the end by 0.1 in x while the point at parameter 1 stays where it was.
  curve->Deform(ZIMCrvParam(12), target, ZIMCrvParam(1));
  EXPECT_LT(curve->EvalPoint(12).DistanceTo(target) + curve->EvalPoint(1).DistanceTo(kept), 1e-12);
}

TEST(SplineFitting, ASurfaceOfArcsStaysRoundWhenWidenedAndLengthened) {
  // Quarter circles about the x axis, of radius 3 + x² / 100.
  const auto fit = [](std::initializer_list<double> iParams) {
    std::vector<ZIMSectionSample> sections;
    for (double x : iParams) {
      ZIMSectionSample& section = sections.emplace_back(ZIMSectionSample{x});
      for (const auto& [y, z, w] : {std::array{1.0, 0.0, 1.0}, {1, 1, std::sqrt(0.5)}, {0, 1, 1}}) {
        const double radius = 3 + x * x / 100;
        section.poles.push_back(ZIMWeightedPoint::From({x, y * radius, z * radius}, w));
        // Derivatives of the weighted coordinates by x: the radius changes by x / 50 and the
        // weight is constant, hence the last 0. The coordinates are at most quadratic in x, so
        // cubic spans reproduce them to rounding error.
        section.first.push_back({w, w * y * x / 50, w * z * x / 50, 0});
      }
    }
    return FitSurface(sections, ZIMKnotVector::Clamped(2, {0, 5}), kFirstDerivative);
  };
  ZIMGeoFactory factory;
  const ZIMSplineSurfaceData data = fit({0, 4, 10});
  ZIMNurbsSurface* surface = factory.CreateNurbsSurface(data.knotsU, data.knotsV, data.poles, data.weights);
  EXPECT_TRUE(surface->Extend({0, -2, 10, 9}));
  const ZIMMathBox before = surface->GetBox(surface->GetLimits());
  // The new piece spans 0 to 5 in v while the surface now spans -2 to 9, and the joined limits
  // must keep the wider range.
  surface->Append(true, fit({10, 15}));
  EXPECT_EQ(surface->GetLimits(), ZIMSurLimits(0, -2, 15, 9));
  const ZIMMathBox after = surface->GetBox(surface->GetLimits());
  EXPECT_FALSE(before.IsContaining(surface->EvalPoint(ZIMSurParam(13, 8)), 1e-3));
  for (const ZIMSurParam& param : {ZIMSurParam(1, 2), {7, -2}, {13, 8}, {15, -1}}) {
    const ZIMMathPoint point = surface->EvalPoint(param);
    EXPECT_TRUE(after.IsContaining(point, 1e-9));
    EXPECT_NEAR(point[0], param[0], 1e-12);
    EXPECT_NEAR(std::hypot(point[1], point[2]), 3 + param[0] * param[0] / 100, 1e-12);
  }
}

}  // namespace
