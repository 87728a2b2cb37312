#include <gtest/gtest.h>

#include <cmath>

#include "geoops/marching/ZIMCurveTracer.h"

namespace {

/// The hyperbola x y = c, or its two asymptotes.
struct Hyperbola : ZIMMarchSystem {
  explicit Hyperbola(double iProduct) : product(iProduct) {}
  int GetNbUnknowns() const override { return 2; }
  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override {
    oValues[0] = iPoint[0] * iPoint[1] - product;
    oJacobian[0] = {iPoint[1], iPoint[0]};
    return iPoint[0] < definedBelow;
  }

  double product;
  double definedBelow = 1e9;
};

/// The circle of radius 4 in which a sphere meets the plane z = 3.
struct Circle : ZIMMarchSystem {
  int GetNbUnknowns() const override { return 3; }
  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override {
    oValues = {iPoint[0] * iPoint[0] + iPoint[1] * iPoint[1] + iPoint[2] * iPoint[2] - 25, iPoint[2] - 3};
    oJacobian[0] = {2 * iPoint[0], 2 * iPoint[1], 2 * iPoint[2]};
    oJacobian[1] = {0, 0, 1};
    return true;
  }
};

TEST(CurveTracer, ClosesALoopUnlessItGoesBeyondTheMarginOfASide) {
  const Circle circle;
  for (const double top : {5.0, 4.0, 3.9995, 3.99, 1.0}) {
    SCOPED_TRACE(top);
    ZIMMarchSettings settings;
    settings.high[1] = top;
    const ZIMCurveTracer tracer(circle, settings);
    const ZIMMarchPath path = tracer.Trace(*tracer.Correct({4.2, 0, 2.9}, {0, 1, 0}), 100);
    const ZIMMarchVector& end = path.nodes.back().point;
    const bool closes = top > 4 - settings.margin;
    EXPECT_EQ(path.end, closes ? ZIMMarchEnd::kClosed : ZIMMarchEnd::kSide);
    EXPECT_NEAR(end[0], closes ? 4 : std::sqrt(16 - top * top), 1e-9);
    EXPECT_NEAR(end[1], closes ? 0 : top, 1e-9);
    for (const ZIMMarchNode& node : path.nodes) EXPECT_NEAR(std::hypot(node.point[0], node.point[1]), 4, 1e-9);
  }
}

TEST(CurveTracer, EndsOnTheSideThatTheCurveCrossesBetweenTheEndsOfAStep) {
  // A first step given from 0.3 radian before the point of the circle farthest along x to 0.3 after it. Its ends are
  // inside; between them the circle goes beyond the side x = right by 4 - right. Farther than the margin, the path
  // ends where the circle first crosses that side; within it, the circle runs along the side and goes round.
  const Circle circle;
  struct Row {
    double right;
    bool crosses;
  };
  for (const Row& row : {Row{3.95, true}, Row{3.99, true}, Row{4.0005, false}}) {
    SCOPED_TRACE(row.right);
    ZIMMarchSettings settings;
    settings.high[0] = row.right;
    // Bounded across too, so that the sides after the crossed one are measured against the step's moved end.
    settings.low[1] = -10;
    settings.high[1] = 10;
    const ZIMCurveTracer tracer(circle, settings);
    const double angle = 0.3;
    const std::optional<ZIMMarchNode> start = tracer.Correct({4 * std::cos(angle), -4 * std::sin(angle), 3}, {0, 1, 0});
    const std::optional<ZIMMarchNode> second = tracer.Correct({4 * std::cos(angle), 4 * std::sin(angle), 3}, {0, 1, 0});
    ASSERT_TRUE(start && second);
    const ZIMMarchPath path = tracer.Trace(*start, 8 * std::sin(angle), nullptr, second);
    const ZIMMarchVector& end = path.nodes.back().point;
    if (row.crosses) {
      EXPECT_EQ(path.end, ZIMMarchEnd::kSide);
      EXPECT_EQ(path.sideUnknown, 0);
      EXPECT_TRUE(path.sideIsHigh);
      EXPECT_NEAR(end[0], row.right, 1e-9);
      EXPECT_NEAR(end[1], -std::sqrt(16 - row.right * row.right), 1e-9);
    } else {
      EXPECT_EQ(path.end, ZIMMarchEnd::kClosed);
    }
    for (const ZIMMarchNode& node : path.nodes) EXPECT_NEAR(std::hypot(node.point[0], node.point[1]), 4, 1e-9);
  }
}

TEST(CurveTracer, TurnsWithANarrowBendPassesACrossingOnRequestAndStopsWhereItMust) {
  ZIMMarchSettings settings;
  settings.low = {-10, -10};
  settings.high = {10, 10};
  const auto trace = [&](const Hyperbola& iSystem) {
    const ZIMCurveTracer tracer(iSystem, settings);
    return tracer.Trace(*tracer.Correct({-7, 0}, {1, 0}), 3);
  };
  const ZIMMarchPath bend = trace(Hyperbola(1e-6));
  EXPECT_EQ(bend.sideUnknown, 1);
  EXPECT_EQ(bend.nodes.back().point[1], -10);

  settings.keepOrientation = false;
  Hyperbola cross(0);
  EXPECT_EQ(trace(cross).nodes.back().point[0], 10);

  cross.definedBelow = -2;
  const ZIMMarchPath blocked = trace(cross);
  EXPECT_EQ(blocked.end, ZIMMarchEnd::kBlocked);
  EXPECT_NEAR(blocked.nodes.back().point[0], -2, 1e-4);
}

/// A sphere of radius 5 and a second sphere, the first bent by a slope along x: the two meet in a circle unless the
/// slope is too small to tell them apart.
struct Spheres : ZIMMarchSystem {
  explicit Spheres(double iSlope) : slope(iSlope) {}
  int GetNbUnknowns() const override { return 3; }
  bool Evaluate(const ZIMMarchVector& iPoint, ZIMMarchVector& oValues, ZIMMarchMatrix& oJacobian) const override {
    const double sphere = iPoint[0] * iPoint[0] + iPoint[1] * iPoint[1] + iPoint[2] * iPoint[2] - 25;
    oValues = {sphere, sphere + slope * iPoint[0]};
    oJacobian[0] = {2 * iPoint[0], 2 * iPoint[1], 2 * iPoint[2]};
    oJacobian[1] = {2 * iPoint[0] + slope, 2 * iPoint[1], 2 * iPoint[2]};
    return true;
  }

  double slope;
};

TEST(CurveTracer, TellsASingleCurveFromACrossingAndFromASurface) {
  ZIMMarchSettings settings;
  settings.maxStep = 1;
  settings.tolerance = 1e-6;
  const Hyperbola hyperbola(1), cross(0);
  EXPECT_TRUE(ZIMCurveTracer(hyperbola, settings).HasSingleTangent({2, 0.5}));
  EXPECT_FALSE(ZIMCurveTracer(cross, settings).HasSingleTangent({0, 0}));
  const Circle circle;
  EXPECT_TRUE(ZIMCurveTracer(circle, settings).HasSingleTangent({4, 0, 3}));
  // At (0, 0, 5) the first sphere's equation changes by 10 over a step; the slope sets the second apart by 0.1, or by
  // less than the tolerance times that.
  const Spheres apart(0.1), together(1e-9);
  EXPECT_TRUE(ZIMCurveTracer(apart, settings).HasSingleTangent({0, 0, 5}));
  EXPECT_FALSE(ZIMCurveTracer(together, settings).HasSingleTangent({0, 0, 5}));
}

}  // namespace
