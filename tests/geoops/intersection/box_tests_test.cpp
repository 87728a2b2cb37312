#include <gtest/gtest.h>

#include <numbers>

#include "geometry/ZIMCircle.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/intersection/box_tests.h"
#include "math/ZIMMathPlane.h"

namespace {

/// A quarter of the circle of radius 10 about the origin in z = 0, against small boxes: one on the arc, one off it that
/// the margin reaches, and one that it does not.
TEST(BoxTests, ACurveWidenedByTheMarginMeetsTheBoxesNearIt) {
  ZIMGeoFactory factory;
  ZIMCircle* circle = factory.CreateCircle(10, ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  const ZIMCrvLimits quarter(ZIMCrvParam(0, circle->GetLimits()), ZIMCrvParam(0.25, circle->GetLimits()));
  const auto boxAt = [](double iX, double iY) { return ZIMMathBox({iX - 1, iY - 1, -1}, {iX + 1, iY + 1, 1}); };
  const double side = 10 / std::numbers::sqrt2;
  EXPECT_TRUE(ZIMIsBoxIntersecting(circle, quarter, boxAt(side, side), 0));
  EXPECT_FALSE(ZIMIsBoxIntersecting(circle, quarter, boxAt(-5, -5), 0));
  EXPECT_TRUE(ZIMIsBoxIntersecting(circle, quarter, boxAt(-5, -5), 5));
  EXPECT_FALSE(ZIMIsBoxIntersecting(circle, quarter, ZIMMathBox(), 100));
}

}  // namespace
