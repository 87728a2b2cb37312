// Circles of a radius in the (u, v) of a plane, tangent to two p-curves or through a point and tangent to a p-curve,
// against their closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPNurbs.h"
#include "geometry/ZIMPointOnSurface.h"
#include "geoops/corner/ZIMCornerPCrvPCrv.h"
#include "geoops/corner/ZIMCornerPtPCrv.h"
#include "support/connect_scene.h"

namespace {

constexpr double kAccuracy = 1e-7;

struct ExpectedCircle {
  ZIMSurParam centre;
  ZIMSurParam tangency1;
  ZIMSurParam tangency2;
};

class PlanarCorner : public testing::Test, protected ConnectScene {
 protected:
  PlanarCorner() : ConnectScene(7) {}

  ZIMPCurve* Line(const ZIMSurParam& iFrom, const ZIMSurParam& iTo) { return Segment(_Plane, iFrom, iTo); }
  /// The same segment as a quadratic whose parameter does not grow evenly, so that no closed form serves.
  ZIMPCurve* CurvedParamLine(const ZIMSurParam& iFrom, const ZIMSurParam& iTo) {
    const ZIMSurParam inner = iFrom + (iTo - iFrom) * 0.2;
    return factory.CreatePNurbs(_Plane, ZIMKnotVector::Clamped(2, {0, iFrom.DistanceTo(iTo)}), {iFrom, inner, iTo});
  }
  /// A whole circle, counter-clockwise.
  ZIMPCurve* Circle(const ZIMSurParam& iCentre, double iRadius) {
    return factory.CreatePCircle(iRadius, iCentre, 0, ZIM2PI, _Plane);
  }

  /// The circles found, in order, against those expected; each arc must be the shorter one between its tangencies.
  void ExpectCircles(ZIMPlanarCorner& ioCorner, const ZIMPCurve* iCurve1, const ZIMPCurve* iCurve2,
                     const std::vector<ExpectedCircle>& iExpected) {
    ioCorner.Run();
    EXPECT_FALSE(ioCorner.HasInfiniteSolutions());
    ASSERT_EQ(ioCorner.GetNbOfSolutions(), static_cast<int>(iExpected.size()));
    for (const ExpectedCircle& expected : iExpected) {
      ASSERT_TRUE(ioCorner.Next());
      const ZIMPCircle* circle = ioCorner.GetCircle();
      ASSERT_NE(circle, nullptr);
      EXPECT_NEAR(circle->GetCenter().DistanceTo(expected.centre), 0, kAccuracy);
      EXPECT_NEAR(circle->GetRadius(), ioCorner.GetRadius(), kAccuracy);
      const std::array<const ZIMPCurve*, 2> curves{iCurve1, iCurve2};
      const std::array<ZIMSurParam, 2> tangencies{expected.tangency1, expected.tangency2};
      for (int k = 0; k < 2; ++k) {
        if (!curves[k]) continue;
        const ZIMPointOnSurface* tangency = ioCorner.GetTangencyPoint(curves[k]);
        ASSERT_NE(tangency, nullptr);
        EXPECT_NEAR(tangency->GetParam().DistanceTo(tangencies[k]), 0, kAccuracy);
      }
      const ZIMSurParam start = circle->EvalSurParam(circle->GetStartLimit());
      const ZIMSurParam end = circle->EvalSurParam(circle->GetEndLimit());
      EXPECT_NEAR(std::min(start.DistanceTo(expected.tangency1) + end.DistanceTo(expected.tangency2),
                           start.DistanceTo(expected.tangency2) + end.DistanceTo(expected.tangency1)),
                  0, kAccuracy);
      EXPECT_LE(circle->GetEndAngle() - circle->GetStartAngle(), ZIMPI + kAccuracy);
    }
    EXPECT_FALSE(ioCorner.Next());
  }

  ZIMSurface* _Plane = Level(0, 200);
};

/// Two segments from the origin at an angle: the centre is on the bisector at R / sin(half angle).
ExpectedCircle CornerOfTwoLines(double iAngle, double iRadius) {
  const double half = iAngle / 2;
  const double distance = iRadius / std::sin(half);
  const double foot = iRadius / std::tan(half);
  return {{distance * std::cos(half), distance * std::sin(half)},
          {foot, 0},
          {foot * std::cos(iAngle), foot * std::sin(iAngle)}};
}

TEST_F(PlanarCorner, TwoLinesAtAnAngleInClosedFormAndByNewton) {
  for (double degrees : {30.0, 90.0, 135.0}) {
    const double angle = degrees * ZIMDegreeToRadian;
    const ZIMSurParam far{100 * std::cos(angle), 100 * std::sin(angle)};
    for (bool isCurved : {false, true}) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees, curved parameter " << isCurved);
      ZIMPCurve* first = isCurved ? CurvedParamLine({0, 0}, {100, 0}) : Line({0, 0}, {100, 0});
      ZIMPCurve* second = isCurved ? CurvedParamLine({0, 0}, far) : Line({0, 0}, far);
      // Between the two: left of the first, right of the second.
      std::unique_ptr<ZIMCornerPCrvPCrv> corner = ZIMCreateCornerPCrvPCrv(&factory, nullptr, first, 1, second, -1, 10);
      ASSERT_NE(corner, nullptr);
      ExpectCircles(*corner, first, second, {CornerOfTwoLines(angle, 10)});
    }
  }
}

TEST_F(PlanarCorner, LineAndCircle) {
  // Above y = 0 at 10, outside the circle of radius 20 about (0, 35): two centres at x = -+sqrt(30^2 - 25^2).
  const double x = std::sqrt(30.0 * 30 - 25 * 25);
  const auto expected = [&](double iX) {
    const ZIMSurParam centre{iX, 10};
    const ZIMSurParam onCircle = ZIMSurParam(0, 35) + (centre - ZIMSurParam(0, 35)) * (20.0 / 30);
    return ExpectedCircle{centre, {iX, 0}, onCircle};
  };
  ZIMPCurve* line = Line({-100, 0}, {100, 0});
  ZIMPCurve* circle = Circle({0, 35}, 20);
  std::unique_ptr<ZIMCornerPCrvPCrv> corner = ZIMCreateCornerPCrvPCrv(&factory, nullptr, line, 1, circle, -1, 10);
  ASSERT_NE(corner, nullptr);
  ExpectCircles(*corner, line, circle, {expected(-x), expected(x)});

  // The same circle as an exact rational spline goes through the Newton.
  const std::vector<double> weights{1, std::sqrt(0.5), 1, std::sqrt(0.5), 1, std::sqrt(0.5), 1, std::sqrt(0.5), 1};
  ZIMPCurve* spline = factory.CreatePNurbs(
      _Plane, ZIMKnotVector(2, {0, 1, 2, 3, 4}, {3, 2, 2, 2, 3}),
      {{20, 35}, {20, 55}, {0, 55}, {-20, 55}, {-20, 35}, {-20, 15}, {0, 15}, {20, 15}, {20, 35}}, weights);
  corner = ZIMCreateCornerPCrvPCrv(&factory, nullptr, line, 1, spline, -1, 10);
  ASSERT_NE(corner, nullptr);
  ExpectCircles(*corner, line, spline, {expected(-x), expected(x)});
}

TEST_F(PlanarCorner, TwoCircles) {
  // Outside both circles of radius 10 about (-+30, 0) at 25: centres at (0, +-sqrt(35^2 - 30^2)).
  const double y = std::sqrt(35.0 * 35 - 30 * 30);
  const auto expected = [&](double iY) {
    const ZIMSurParam centre{0, iY};
    return ExpectedCircle{centre, ZIMSurParam(-30, 0) + (centre - ZIMSurParam(-30, 0)) * (10.0 / 35),
                          ZIMSurParam(30, 0) + (centre - ZIMSurParam(30, 0)) * (10.0 / 35)};
  };
  ZIMPCurve* left = Circle({-30, 0}, 10);
  ZIMPCurve* right = Circle({30, 0}, 10);
  std::unique_ptr<ZIMCornerPCrvPCrv> corner = ZIMCreateCornerPCrvPCrv(&factory, nullptr, left, -1, right, -1, 25);
  ASSERT_NE(corner, nullptr);
  // Ordered by the angle on the left circle from +u: the centre above comes first.
  ExpectCircles(*corner, left, right, {expected(y), expected(-y)});
}

TEST_F(PlanarCorner, PointAndLineOrCircle) {
  // Through (0, 5), above y = 0 at 10: centres at x = -+sqrt(10^2 - 5^2).
  const double x = std::sqrt(75.0);
  ZIMPointOnSurface* point = factory.CreatePointOnSurface(_Plane, {0, 5});
  for (bool isCurved : {false, true}) {
    ZIMPCurve* line = isCurved ? CurvedParamLine({-100, 0}, {100, 0}) : Line({-100, 0}, {100, 0});
    std::unique_ptr<ZIMCornerPtPCrv> corner = ZIMCreateCornerPtPCrv(&factory, nullptr, point, line, 1, 10);
    ASSERT_NE(corner, nullptr);
    ExpectCircles(*corner, nullptr, line, {{{-x, 10}, {0, 5}, {-x, 0}}, {{x, 10}, {0, 5}, {x, 0}}});
  }
  // Through (0, 0), inside the circle of radius 30 about (0, 20) at 10: centres where |c - (0, 20)| = 20 and
  // |c| = 10, so c.y = 2.5.
  ZIMPointOnSurface* origin = factory.CreatePointOnSurface(_Plane, {0, 0});
  ZIMPCurve* circle = Circle({0, 20}, 30);
  std::unique_ptr<ZIMCornerPtPCrv> corner = ZIMCreateCornerPtPCrv(&factory, nullptr, origin, circle, 1, 10);
  ASSERT_NE(corner, nullptr);
  const double cx = std::sqrt(100 - 2.5 * 2.5);
  const auto onCircle = [](double iX) {
    return ZIMSurParam(0, 20) + (ZIMSurParam(iX, 2.5) - ZIMSurParam(0, 20)) * 1.5;
  };
  // Ordered by the circle's parameter, which grows with the angle from +u: the tangency below-left comes first.
  corner->Run();
  ASSERT_EQ(corner->GetNbOfSolutions(), 2);
  std::vector<double> centresX;
  while (corner->Next()) {
    const ZIMPCircle* arc = corner->GetCircle();
    ASSERT_NE(arc, nullptr);
    centresX.push_back(arc->GetCenter().GetParamU());
    const ZIMSurParam tangency = corner->GetTangencyPoint(circle)->GetParam();
    EXPECT_NEAR(tangency.DistanceTo(onCircle(arc->GetCenter().GetParamU())), 0, kAccuracy);
    EXPECT_NEAR(arc->GetCenter().DistanceTo({std::copysign(cx, arc->GetCenter().GetParamU()), 2.5}), 0, kAccuracy);
  }
  EXPECT_EQ(centresX.size(), 2u);
  EXPECT_LT(centresX[0], 0);
}

TEST_F(PlanarCorner, ANullArcIsKeptOnlyOnRequestAndThenIsTheWholeCircle) {
  // Above y = 0 and inside the circle of radius 20 about (0, 20), which touches the line at the origin: the circle of
  // radius 10 about (0, 10) touches both there.
  ZIMPCurve* line = Line({-100, 0}, {100, 0});
  ZIMPCurve* circle = Circle({0, 20}, 20);
  for (bool isKept : {false, true}) {
    SCOPED_TRACE(isKept);
    std::unique_ptr<ZIMCornerPCrvPCrv> corner = ZIMCreateCornerPCrvPCrv(&factory, nullptr, line, 1, circle, 1, 10);
    ASSERT_NE(corner, nullptr);
    if (isKept) corner->KeepNullArcs();
    corner->Run();
    ASSERT_EQ(corner->GetNbOfSolutions(), isKept ? 1 : 0);
    if (!isKept) continue;
    ASSERT_TRUE(corner->Next());
    const ZIMPCircle* arc = corner->GetCircle();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetCenter().DistanceTo({0, 10}), 0, kAccuracy);
    EXPECT_NEAR(arc->GetEndAngle() - arc->GetStartAngle(), ZIM2PI, kAccuracy);
    EXPECT_NEAR(arc->EvalSurParam(arc->GetStartLimit()).DistanceTo({0, 0}), 0, kAccuracy);
  }
}

TEST_F(PlanarCorner, NoCircleWhenTheRadiusCannotReach) {
  ZIMPCurve* low = Line({-100, 0}, {100, 0});
  ZIMPCurve* high = Line({100, 50}, {-100, 50});
  struct Case {
    double radius;
    bool isInfinite;
  };
  // Both centres' loci face each other: at 10 they are parallel and apart, at 25 they are one line.
  for (const Case& row : {Case{10, false}, Case{25, true}}) {
    std::unique_ptr<ZIMCornerPCrvPCrv> corner = ZIMCreateCornerPCrvPCrv(&factory, nullptr, low, 1, high, 1, row.radius);
    ASSERT_NE(corner, nullptr);
    corner->Run();
    EXPECT_EQ(corner->GetNbOfSolutions(), 0);
    EXPECT_EQ(corner->HasInfiniteSolutions(), row.isInfinite);
  }
  // A point 30 above the line is out of reach of a circle of radius 10 tangent to it, also for the Newton.
  ZIMPointOnSurface* point = factory.CreatePointOnSurface(_Plane, {0, 30});
  for (ZIMPCurve* line : {low, CurvedParamLine({-100, 0}, {100, 0})}) {
    std::unique_ptr<ZIMCornerPtPCrv> corner = ZIMCreateCornerPtPCrv(&factory, nullptr, point, line, 1, 10);
    ASSERT_NE(corner, nullptr);
    corner->Run();
    EXPECT_EQ(corner->GetNbOfSolutions(), 0);
  }
  // Tangency points beyond the limits are not circles: the corner of two short segments that stop before it.
  ZIMPCurve* shortFirst = Line({0, 0}, {5, 0});
  ZIMPCurve* shortSecond = Line({0, 0}, {0, 5});
  std::unique_ptr<ZIMCornerPCrvPCrv> corner =
      ZIMCreateCornerPCrvPCrv(&factory, nullptr, shortFirst, 1, shortSecond, -1, 10);
  corner->Run();
  EXPECT_EQ(corner->GetNbOfSolutions(), 0);
}

}  // namespace
