// The section of a ball of radius 5 between the floor z = 0 and the wall x = 0, whose contacts are (5, 0, 0) and
// (0, 0, 5): the arc, or the conic with the same ends and end tangents whose middle lies at the fraction p of the way
// from the middle of the chord (2.5, 0, 2.5) to the corner (0, 0, 0). Between the floor and the ceiling z = 10 the
// tangents at the contacts are parallel, and a conic has no corner to head for.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geoops/connect/ZIMConnectInput.h"
#include "geoops/connect/ZIMCrossSection.h"
#include "geoops/connect/ZIMRollingBallSystem.h"
#include "math/ZIMMathAxis.h"
#include "math/constants.h"

namespace {

constexpr double kRadius = 5;
constexpr double kTolerance = 1e-12;

/// The point at the middle parameter of the rational quadratic from one contact to the other.
ZIMMathPoint Middle(const ZIMCrossSection& iSection) {
  const ZIMWeightedPoint sum = ZIMWeightedPoint::From(iSection.contacts[0].point) + iSection.apex * 2 +
                               ZIMWeightedPoint::From(iSection.contacts[1].point);
  return sum.GetPoint();
}

}  // namespace

TEST(RollingBallSection, AConicHeadsForTheCornerOfTheTangentsAndNeedsOne) {
  ZIMGeoFactory factory;
  ZIMSurface* floor = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  ZIMSurface* wall = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}));
  ZIMSurface* ceiling = factory.CreatePlane(ZIMMathPlane({0, 0, 10}, {1, 0, 0}, {0, 1, 0}));
  // Floor (u, v), wall or ceiling (u, v), centre.
  const ZIMMarchVector atCorner{5, 0, 0, 5, 5, 0, 5}, between{0, 0, 0, 0, 0, 0, 5}, still{};
  const double shoulder = kRadius * (1 - std::sqrt(0.5));  // Where the arc crosses the bisector, on x and on z.

  for (const std::optional<double> fraction : {std::optional<double>(), std::optional(0.3), std::optional(0.5)}) {
    const ZIMRollingBallSystem corner({ZIMConnectInput(floor, 1, 0), ZIMConnectInput(wall, 1, 2)}, kRadius, fraction);
    const ZIMCrossSection section = corner.GetSection(atCorner, still);
    EXPECT_NEAR(section.contacts[0].point.DistanceTo({5, 0, 0}), 0, kTolerance);
    EXPECT_NEAR(section.contacts[1].point.DistanceTo({0, 0, 5}), 0, kTolerance);
    EXPECT_EQ(section.isCircular, !fraction);
    const double expected = fraction ? 2.5 * (1 - *fraction) : shoulder;
    EXPECT_NEAR(Middle(section).DistanceTo({expected, 0, expected}), 0, kTolerance) << fraction.value_or(0);

    const ZIMRollingBallSystem parallel({ZIMConnectInput(floor, 1, 0), ZIMConnectInput(ceiling, -1, 2)}, kRadius,
                                        fraction);
    if (fraction) {
      EXPECT_THROW(parallel.GetSection(between, still), ZIMGeometricObjectsInternalError);
    } else {
      // The half circle has its middle pole at infinity.
      EXPECT_NEAR(parallel.GetSection(between, still).apex.w, 0, kTolerance);
    }
  }
}

// Where a section touches its inputs and its centre, asked alone, are the section's own to the last bit; a conic that
// has no corner to head for is refused alike.
TEST(RollingBallSection, ItsPlacesAloneAreTheSectionsOwn) {
  ZIMGeoFactory factory;
  ZIMSurface* floor = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  ZIMSurface* ceiling = factory.CreatePlane(ZIMMathPlane({0, 0, 10}, {1, 0, 0}, {0, 1, 0}));
  ZIMSurface* column = factory.CreateCylinder(ZIMMathAxis({3, 1, 0}, {1, 0, 0}, {0, 1, 0}), 2.5, -10, 10, 0, ZIM2PI);
  const ZIMMarchVector unknowns{1.3, -0.7, 2.1, 0.6, 0.2, 0.4, 3.3}, rates{0.3, 0.1, -0.2, 0.5, 0, 0, 0.1};
  const auto expectSame = [](const ZIMMathPoint& iAlone, const ZIMMathPoint& iOfSection, const char* iWhat) {
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(iAlone[axis]), std::bit_cast<std::uint64_t>(iOfSection[axis]))
          << iWhat << ' ' << axis;
  };
  for (const std::optional<double> fraction : {std::optional<double>(), std::optional(0.3)}) {
    const ZIMRollingBallSystem ball({ZIMConnectInput(floor, 1, 0), ZIMConnectInput(column, -1, 2)}, kRadius, fraction);
    const ZIMCrossSection section = ball.GetSection(unknowns, rates);
    const ZIMSectionPlaces places = ball.GetPlaces(unknowns, rates);
    expectSame(places.contacts[0], section.contacts[0].point, "floor");
    expectSame(places.contacts[1], section.contacts[1].point, "column");
    expectSame(places.center, section.center.point, "centre");
  }
  const ZIMRollingBallSystem parallel({ZIMConnectInput(floor, 1, 0), ZIMConnectInput(ceiling, -1, 2)}, kRadius, 0.3);
  EXPECT_THROW(parallel.GetPlaces({0, 0, 0, 0, 0, 0, 5}, {}), ZIMGeometricObjectsInternalError);
}
