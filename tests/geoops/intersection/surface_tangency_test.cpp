// Crossings beside curves of tangency: a sheet that touches another surface along a line or a circle and crosses it
// close by, within the patches that hold the tangency, must yield every crossing, whichever surface comes first.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMNurbsSurface.h"
#include "geometry/ZIMPCurve.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurface.h"
#include "geoops/intersection/ZIMIntersectionSurSurWithInits.h"
#include "math/constants.h"
#include "support/polar_forms.h"

namespace {

constexpr double kResolution = 1e-3;
constexpr int kNbSamples = 40;

/// Coefficients of a polynomial, ascending powers.
using Polynomial = std::vector<double>;

Polynomial Multiply(const Polynomial& iFirst, const Polynomial& iSecond) {
  Polynomial product(iFirst.size() + iSecond.size() - 1, 0.0);
  for (std::size_t i = 0; i < iFirst.size(); ++i) {
    for (std::size_t j = 0; j < iSecond.size(); ++j) product[i + j] += iFirst[i] * iSecond[j];
  }
  return product;
}

/// The Bezier ordinates over [iLow, iHigh] of a polynomial of at most that degree.
std::vector<double> GetBezierOrdinates(const Polynomial& iPolynomial, int iDegree, double iLow, double iHigh) {
  std::vector<double> ordinates;
  for (int i = 0; i <= iDegree; ++i) {
    std::vector<double> ends(iDegree, iLow);
    std::fill_n(ends.begin(), i, iHigh);
    double value = 0;
    for (std::size_t power = 0; power < iPolynomial.size(); ++power)
      value += iPolynomial[power] * GetPolarPower(ends, static_cast<int>(power));
    ordinates.push_back(value);
  }
  return ordinates;
}

/// A crossing of two surfaces whose place is known: a point on it is that far from it.
using DistanceToCrossing = std::function<double(const ZIMMathPoint&)>;

/// Runs the search both ways round and expects the crossings, and only them, each on both surfaces.
void ExpectCrossings(ZIMGeoFactory& ioFactory, ZIMSurface* iSurface, ZIMSurface* iSheet, double iLength,
                     const DistanceToCrossing& iDistance) {
  for (const bool isSwapped : {false, true}) {
    SCOPED_TRACE(isSwapped ? "sheet first" : "sheet second");
    ZIMSurface *first = isSwapped ? iSheet : iSurface, *second = isSwapped ? iSurface : iSheet;
    const auto intersection = CreateIntersection(&ioFactory, first, second);
    intersection->SetTangentSol(true);
    intersection->Run();
    double length = 0;
    while (intersection->NextCurve()) {
      if (GetSignFamily(intersection->GetSignatureOn(first)) == 0) continue;
      const ZIMEdgeCurve& curve = *intersection->GetEdgeCurve();
      const ZIMPCurve *onFirst = curve.GetPCurve(first), *onSecond = curve.GetPCurve(second);
      ASSERT_TRUE(onFirst && onSecond);
      for (int k = 0; k <= kNbSamples; ++k) {
        const ZIMCrvParam param(1.0 * k / kNbSamples, curve.GetLimits());
        const ZIMMathPoint point = first->EvalPoint(onFirst->EvalSurParam(param));
        ASSERT_LE(point.DistanceTo(second->EvalPoint(onSecond->EvalSurParam(param))), 0.01 * kResolution) << k;
        ASSERT_LE(iDistance(point), kResolution) << k;
      }
      length += curve.GetLength(curve.GetStartLimit(), curve.GetEndLimit());
    }
    EXPECT_NEAR(length, iLength, 2 * kResolution);
  }
}

/// The plane z = 0 and a sheet over [x0, x1] × [-w, w] that rises above it by k x² (x - a - s y), times (x + b) when b
/// is not 0: they touch along the line x = 0 and cross along x = a + s y, and x = -b. k is chosen so that the gap is as
/// deep as asked halfway between the line of tangency and x = a.
struct CrossingBesideLine {
  const char* name;
  double a, slope, b, depth;
  double x0, x1, halfWidth;
};

void PrintTo(const CrossingBesideLine& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class SurfaceCrossingBesideLineOfTangency : public testing::TestWithParam<CrossingBesideLine> {};

TEST_P(SurfaceCrossingBesideLineOfTangency, FindsEveryCrossing) {
  const CrossingBesideLine& row = GetParam();
  const double middle = row.a / 2;
  const double bend = row.depth / (middle * middle * (row.a - middle) * (row.b != 0 ? middle + row.b : 1));
  // The height is a cubic, or a quartic, in x whose coefficients are linear in y.
  const Polynomial rise = Multiply({0, 0, bend}, row.b != 0 ? Polynomial{row.b, 1} : Polynomial{1});
  const int degree = static_cast<int>(rise.size());
  const double w = row.halfWidth;
  const std::vector<double> xs = GetBezierOrdinates({0, 1}, degree, row.x0, row.x1);
  const auto getHeights = [&](double iY) {
    return GetBezierOrdinates(Multiply(rise, {-row.a - row.slope * iY, 1}), degree, row.x0, row.x1);
  };
  const std::vector<double> low = getHeights(-w), high = getHeights(w);
  std::vector<ZIMMathPoint> poles;
  for (int i = 0; i <= degree; ++i) {
    poles.emplace_back(xs[i], -w, low[i]);
    poles.emplace_back(xs[i], w, high[i]);
  }
  ZIMGeoFactory factory;
  ZIMSurface* sheet = factory.CreateNurbsSurface(ZIMKnotVector::Clamped(degree, {row.x0, row.x1}),
                                                 ZIMKnotVector::Clamped(1, {-w, w}), poles);
  ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(), ZIMMathVector(0, 0, 1));
  plane->SetLimits({-300, -300, 300, 300});
  const double slanted = 2 * w * std::hypot(1, row.slope);
  ExpectCrossings(factory, plane, sheet, slanted + (row.b != 0 ? 2 * w : 0), [&](const ZIMMathPoint& iPoint) {
    const double fromSlanted = std::abs(iPoint[0] - row.a - row.slope * iPoint[1]) / std::hypot(1, row.slope);
    return row.b != 0 ? std::min(fromSlanted, std::abs(iPoint[0] + row.b)) : fromSlanted;
  });
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SurfaceCrossingBesideLineOfTangency,
    testing::Values(CrossingBesideLine{"FewResolutions", 0.00519606, 0, 0, 0.022395, -0.00549806, 0.0115696, 0.0848407},
                    CrossingBesideLine{"FewResolutionsSlanted", 0.00528809, -0.0372719, 0, 0.0200138, -0.0105643,
                                       0.0100171, 0.0737705},
                    CrossingBesideLine{"FewResolutionsBothSides", 0.00503919, 0, 0.00321567, 0.0318536, -0.0179336,
                                       0.00996327, 0.0732922},
                    CrossingBesideLine{"Hundredths", 0.0363277, 0, 0, 0.0633187, -0.0927303, 0.0848508, 0.286789},
                    CrossingBesideLine{"BothSidesClose", 0.01, 0, 0.005, 0.01, -0.015, 0.03, 0.2},
                    CrossingBesideLine{"Tenths", 0.345014, 0, 0, 0.0359566, -1.28489, 0.731824, 5.31188},
                    CrossingBesideLine{"TenthsBothSides", 0.318146, 0, 0.612013, 0.0288159, -1.6141, 0.844118, 8.59114},
                    CrossingBesideLine{"Near", 0.5, 0, 0, 0.005, -2, 1.3, 6},
                    CrossingBesideLine{"Apart", 3.32288, 0, 0, 0.0902616, -5.86889, 5.18408, 50},
                    CrossingBesideLine{"ApartSlanted", 3.59138, 0.0810359, 0, 0.0752018, -9.54569, 8.91818, 30.6064},
                    CrossingBesideLine{"ApartBothSides", 3.95033, 0, 3.52953, 0.0349658, -12.5449, 4.93588, 50},
                    CrossingBesideLine{"Wide", 6.59764, -0.0177873, 13.6517, 0.102833, -61.9482, 33.8356, 50},
                    CrossingBesideLine{"FacingAcrossAGap", 8.169, 0.0819, 0, 0.00764, -21.3565, 14.4088, 50}),
    [](const testing::TestParamInfo<CrossingBesideLine>& iInfo) { return iInfo.param.name; });

/// A surface of revolution about z, exactly rational: its profile, a polynomial curve (ρ(t), z(t)) over [t0, t1],
/// turned by the quadratic circle of nine poles.
ZIMSurface* CreateRevolution(ZIMGeoFactory& ioFactory, const Polynomial& iRadius, const Polynomial& iHeight,
                             double iLow, double iHigh) {
  const int degree = static_cast<int>(std::max(iRadius.size(), iHeight.size())) - 1;
  const std::vector<double> radii = GetBezierOrdinates(iRadius, degree, iLow, iHigh),
                            heights = GetBezierOrdinates(iHeight, degree, iLow, iHigh);
  const std::array<double, 9> cosines{1, 1, 0, -1, -1, -1, 0, 1, 1}, sines{0, 1, 1, 1, 0, -1, -1, -1, 0};
  std::vector<ZIMMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j <= degree; ++j) {
      poles.emplace_back(radii[j] * cosines[i], radii[j] * sines[i], heights[j]);
      weights.push_back(i % 2 == 1 ? std::sqrt(0.5) : 1);
    }
  }
  return ioFactory.CreateNurbsSurface(ZIMKnotVector::Clamped(2, {0, 1, 2, 3, 4}, 2),
                                      ZIMKnotVector::Clamped(degree, {iLow, iHigh}), poles, weights);
}

/// A surface of revolution that touches a plane, or a cylinder of the same axis, along the circle of radius r and
/// crosses it along the circle that lies g beyond, outwards on the plane or upwards on the cylinder. Against the
/// plane z = 0 the profile is z = k (ρ - r)² (ρ - r - g); against the cylinder ρ = r, it is ρ = r + k z² (z - g). k
/// is chosen so that the gap is as deep as asked between the two circles.
struct CrossingBesideCircle {
  const char* name;
  bool isOnCylinder;
  double radius, apart, depth;
};

void PrintTo(const CrossingBesideCircle& iCase, std::ostream* oStream) { *oStream << iCase.name; }

class SurfaceCrossingBesideCircleOfTangency : public testing::TestWithParam<CrossingBesideCircle> {};

TEST_P(SurfaceCrossingBesideCircleOfTangency, FindsTheCrossingCircle) {
  const CrossingBesideCircle& row = GetParam();
  const double g = row.apart, r = row.radius, reach = 3 * std::abs(g);
  const double bend = 27 * row.depth / (4 * std::pow(std::abs(g), 3));
  ZIMGeoFactory factory;
  if (row.isOnCylinder) {
    ZIMSurface* turned = CreateRevolution(factory, {r, 0, -bend * g, bend}, {0, 1}, -reach, reach);
    ZIMSurface* cylinder = factory.CreateCylinder(ZIMMathAxis(), r, -100, 100, 0, ZIM2PI);
    ExpectCrossings(factory, cylinder, turned, ZIM2PI * r, [&](const ZIMMathPoint& iPoint) {
      return std::hypot(std::hypot(iPoint[0], iPoint[1]) - r, iPoint[2] - g);
    });
  } else {
    Polynomial height = Multiply(Multiply({-r, 1}, {-r, 1}), {-r - g, 1});
    for (double& coefficient : height) coefficient *= bend;
    ZIMSurface* turned = CreateRevolution(factory, {0, 1}, height, std::max(0.5, r - reach), r + reach);
    ZIMSurface* plane = factory.CreatePlane(ZIMMathPoint(), ZIMMathVector(0, 0, 1));
    plane->SetLimits({-300, -300, 300, 300});
    ExpectCrossings(factory, plane, turned, ZIM2PI * (r + g), [&](const ZIMMathPoint& iPoint) {
      return std::hypot(std::hypot(iPoint[0], iPoint[1]) - r - g, iPoint[2]);
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Circles, SurfaceCrossingBesideCircleOfTangency,
                         testing::Values(CrossingBesideCircle{"OutsideOnAPlane", false, 20, 0.1, 0.01},
                                         CrossingBesideCircle{"InsideOnAPlane", false, 5, -0.3, 0.01},
                                         CrossingBesideCircle{"WideOnAPlane", false, 5, 3, 0.01},
                                         CrossingBesideCircle{"CloseOnAPlane", false, 20, 0.01, 0.1},
                                         CrossingBesideCircle{"AboveOnACylinder", true, 20, 0.03, 0.01},
                                         CrossingBesideCircle{"BelowOnACylinder", true, 5, -3, 0.01}),
                         [](const testing::TestParamInfo<CrossingBesideCircle>& iInfo) { return iInfo.param.name; });

}  // namespace
