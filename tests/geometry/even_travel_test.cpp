#include "geometry/even_travel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMCone.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMKnotVector.h"
#include "geometry/ZIMNurbsCurve.h"
#include "geometry/ZIMPCircle.h"
#include "geometry/ZIMPImage.h"
#include "geometry/ZIMPLine.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMTorus.h"
#include "math/constants.h"

namespace {

class EvenTravel : public testing::Test {
 protected:
  /// Leaning, and away from the origin, so that no coordinate is trivial.
  ZIMPlane* Slope() { return factory.CreatePlane(ZIMMathPlane({3, -2, 5}, {0.6, 0, 0.8}, {0, 1, 0})); }
  ZIMMathAxis Axes() const { return ZIMMathAxis({1, 2, -4}, {0, 0.6, 0.8}, {1, 0, 0}); }
  ZIMCylinder* Cylinder(double iRadius) { return factory.CreateCylinder(Axes(), iRadius, -5, 5, -ZIMPI, ZIMPI); }
  /// The plane of the cylinder's parallel at v = 0, with the same frame.
  ZIMPlane* FootPlane() { return factory.CreatePlane(ZIMMathPlane({1, 2, -4}, {0, 0.6, 0.8}, {1, 0, 0})); }

  ZIMGeoFactory factory;
};

TEST_F(EvenTravel, EveryEvenCurveIsWhereItsTravelSays) {
  ZIMTorus* torus = factory.CreateTorus(Axes(), 12, 3, -ZIMPI, ZIMPI, -ZIMPI, ZIMPI);
  ZIMCone* cone = factory.CreateCone(Axes(), 6, 0.4, -3, 3, 0, ZIM2PI);
  const std::vector<std::pair<std::string, ZIMCurve*>> curves{
      {"line on a plane", factory.CreatePLine({1, 2}, {-4, 7}, Slope())},
      {"circle on a plane", factory.CreatePCircle(4, {1, -1}, 0.3, 2.5, Slope())},
      {"clockwise circle", factory.CreatePCircle(4, {1, -1}, 0.3, 2.5, Slope(), ZIMCrvLimits(10, 20), -1)},
      {"parallel of a cylinder", factory.CreatePLine({-3, 1.5}, {9, 1.5}, Cylinder(5))},
      {"parallel run backwards", factory.CreatePLine({9, -2}, {-3, -2}, Cylinder(5))},
      {"ruling of a cone", factory.CreatePLine({2, -3}, {2, 2.5}, cone)},
      {"parallel of a cone", factory.CreatePLine({1, 1}, {10, 1}, cone)},
      {"parallel of a torus", factory.CreatePLine({-20, 2}, {30, 2}, torus)},
      {"meridian of a torus", factory.CreatePLine({7, -8}, {7, 6}, torus)},
  };
  for (const auto& [name, curve] : curves) {
    ASSERT_TRUE(curve) << name;
    const std::optional<ZIMEvenTravel> travel = GetEvenTravel(*curve);
    ASSERT_TRUE(travel) << name;
    for (const double ratio : {0.0, 0.3, 0.77, 1.0}) {
      const double t = ZIMCrvParam(ratio, curve->GetLimits()).GetValue();
      const double angle = travel->phase + travel->rate * t;
      const ZIMMathPoint expected =
          travel->isTurning ? travel->centre + travel->first * std::cos(angle) + travel->second * std::sin(angle)
                            : travel->centre + travel->first * t;
      EXPECT_LT(expected.DistanceTo(curve->EvalPoint(t)), 1e-12) << name << " at " << t;
    }
  }
}

TEST_F(EvenTravel, OnlyEvenCurvesHaveATravel) {
  // A slanting p-line on a cylinder is a helix; a spline follows no travel.
  EXPECT_FALSE(GetEvenTravel(*factory.CreatePLine({0, -2}, {4, 2}, Cylinder(5))));
  const ZIMKnotVector knots = ZIMKnotVector::Clamped(2, {0, 1});
  EXPECT_FALSE(GetEvenTravel(*factory.CreateNurbsCurve(knots, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}})));
}

TEST_F(EvenTravel, AnEvenLineIsNeverClosedWhereAWholeTurnIs) {
  ZIMPLine* ruling = factory.CreatePLine({2, -3}, {2, 4}, Cylinder(5));
  const struct {
    std::string name;
    ZIMCurve* curve;
    bool isEvenLine, isClosed;
  } cases[] = {
      {"line on a plane", factory.CreatePLine({1, 2}, {-4, 7}, Slope()), true, false},
      {"line shorter than the resolution", factory.CreatePLine({1, 2}, {1 + 1e-9, 2}, Slope()), true, false},
      {"ruling of a cylinder", ruling, true, false},
      {"edge curve over the ruling", factory.CreateSimCurve(ruling), false, false},
      {"whole parallel of a cylinder", factory.CreatePLine({-5 * ZIMPI, 1.5}, {5 * ZIMPI, 1.5}, Cylinder(5)), false,
       true},
      {"edge curve over the whole parallel",
       factory.CreateSimCurve(factory.CreatePLine({-5 * ZIMPI, 1.5}, {5 * ZIMPI, 1.5}, Cylinder(5))), false, true},
      {"part of a parallel", factory.CreatePLine({-3, 1.5}, {9, 1.5}, Cylinder(5)), false, false},
  };
  for (const auto& [name, curve, isEvenLine, isClosed] : cases) {
    ASSERT_TRUE(curve) << name;
    EXPECT_EQ(IsEvenLine(*curve), isEvenLine) << name;
    EXPECT_EQ(curve->IsClosed(), isClosed) << name;
  }
}

TEST_F(EvenTravel, BoundsAreTheDistanceApart) {
  // One circle, as a parallel of a cylinder and as a clockwise p-circle on a plane with the opposite second direction.
  const double radius = 5;
  ZIMPLine* parallel = factory.CreatePLine({0, 0}, {radius * 3, 0}, Cylinder(radius));
  const auto circleOfRadius = [&](double iRadius) {
    ZIMPlane* flipped = factory.CreatePlane(ZIMMathPlane({1, 2, -4}, {0, 0.6, 0.8}, {-1, 0, 0}));
    return factory.CreatePCircle(iRadius, {0, 0}, 0, 3, flipped, ZIMCrvLimits(0, radius * 3), -1);
  };
  const std::optional<ZIMEvenTravel> around = GetEvenTravel(*parallel);
  ASSERT_TRUE(around);
  for (const double apart : {0.0, 3e-10, 0.25}) {
    ZIMPCircle* circle = circleOfRadius(radius + apart);
    ASSERT_TRUE(circle);
    const std::optional<double> bound = BoundApart(*around, *GetEvenTravel(*circle), 0, radius * 3);
    ASSERT_TRUE(bound);
    EXPECT_NEAR(*bound, apart, 1e-13) << apart;
    // The gap of an edge curve of the two: in closed form below the least peak it climbs, else sampled.
    EXPECT_NEAR(factory.CreateSimCurve({parallel, circle})->GetGap(), apart, 1e-12) << apart;
  }
  // A parallel above a circle as much wider: their bound adds the two, their gap is the diagonal.
  for (const auto& [size, apart] : {std::pair(radius, 3e-10), std::pair(50.0, 1e-10)}) {
    ZIMPLine* raisedParallel = factory.CreatePLine({0, apart}, {size, apart}, Cylinder(size));
    ZIMPCircle* wider = factory.CreatePCircle(size + apart, {0, 0}, 0, 1, FootPlane(), ZIMCrvLimits(0, size), 1);
    EXPECT_NEAR(factory.CreateSimCurve({raisedParallel, wider})->GetGap(), apart * std::sqrt(2.0), 1e-13) << size;
  }

  // Two lines, 0.2 apart at their start and drifting by one across the planes' direction on the way; a line and a
  // circle.
  const ZIMCrvLimits limits(0, 10);
  const ZIMEvenTravel line = *GetEvenTravel(*factory.CreatePLine({0, 0}, {10, 0}, Slope(), limits));
  ZIMPlane* raised = factory.CreatePlane(ZIMMathPlane({3.16, -2, 4.88}, {0.6, 0, 0.8}, {0, 1, 0}));
  const ZIMEvenTravel skew = *GetEvenTravel(*factory.CreatePLine({0, 0}, {10, 1}, raised, limits));
  EXPECT_NEAR(*BoundApart(line, skew, 0, 10), std::hypot(0.2, 1), 1e-12);
  EXPECT_FALSE(BoundApart(line, *around, 0, 10));

  // The gap of two parallel lines, in closed form when they are nearer than the least peak it climbs, else sampled.
  for (const double apart : {4e-10, 0.2}) {
    ZIMPlane* lifted =
        factory.CreatePlane(ZIMMathPlane({3 - 0.8 * apart, -2, 5 + 0.6 * apart}, {0.6, 0, 0.8}, {0, 1, 0}));
    ZIMPLine* along = factory.CreatePLine({0, 0}, {10, 0}, Slope(), limits);
    ZIMPLine* beside = factory.CreatePLine({0, 0}, {10, 0}, lifted, limits);
    EXPECT_NEAR(factory.CreateSimCurve({along, beside})->GetGap(), apart, 1e-12) << apart;
  }
}

// A component in use over a stretch of the edge curve only is measured there, whether the bound is in closed form or,
// drifting faster, sampled: two lines that part from a common start are farthest apart at the end of that stretch, not
// at the end of the curve.
TEST_F(EvenTravel, AComponentInUseOverAStretchIsMeasuredOverThatStretch) {
  struct Row {
    double drift;  ///< Across the slope, for each unit along it.
    double from;
    double to;
  };
  for (const Row& row : std::vector<Row>{{8e-11, 0, 5}, {8e-11, 2.5, 7.5}, {0.04, 0, 5}}) {
    const ZIMCrvLimits limits(0, 10);
    ZIMPlane* parting = factory.CreatePlane(ZIMMathPlane({3, -2, 5}, {0.6, row.drift, 0.8}, {0, 1, 0}));
    ZIMPLine* along = factory.CreatePLine({0, 0}, {10, 0}, Slope(), limits);
    ZIMPLine* drifting = factory.CreatePLine({0, 0}, {10, 0}, parting, limits);
    ZIMEdgeCurve* curve = factory.CreateSimCurve(along);
    const ZIMCrvLimits stretch(row.from, row.to);
    curve->AddCurve({drifting, stretch, 1}, stretch);
    ASSERT_EQ(curve->GetMembers().size(), 2u);
    ASSERT_TRUE(curve->GetMembers()[1].map.IsIdentity());
    const double apartAtEnd = along->EvalPoint(row.to).DistanceTo(drifting->EvalPoint(row.to));
    EXPECT_NEAR(curve->GetGap(), apartAtEnd, 1e-12) << row.drift << " " << row.from;
  }
}

TEST_F(EvenTravel, ExactImagesOfOneCurveAreNowhereApart) {
  // A circle round the cylinder's axis, on the plane that holds it and on the cylinder, each its exact p-image.
  ZIMCircle* section = factory.CreateCircle(5, ZIMMathPlane({1, 2, -4}, {0, 0.6, 0.8}, {1, 0, 0}), 0.2, 2.9);
  ZIMPImage* onPlane = factory.CreatePImage(section, FootPlane(), {0, 0});
  ZIMPImage* onCylinder = factory.CreatePImage(section, Cylinder(5), {0, 0});
  ASSERT_TRUE(onPlane && onCylinder && onPlane->IsExact() && onCylinder->IsExact());
  EXPECT_EQ(factory.CreateSimCurve({onPlane, onCylinder})->GetGap(), 0);
  // Beside a curve of its own, the gap is measured.
  ZIMPCircle* wider = factory.CreatePCircle(5.25, {0, 0}, 0.2, 2.9, FootPlane());
  EXPECT_NEAR(factory.CreateSimCurve({onPlane, onCylinder, wider})->GetGap(), 0.25, 1e-9);
}

}  // namespace
