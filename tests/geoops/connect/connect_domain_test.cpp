// The domain of a connect makes the current limits of its extendable inputs hold the points of the pieces found, each
// point taken within the input's reach, and leaves the other inputs as they are.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geoops/connect/ZIMConnectDomain.h"
#include "geoops/connect/ZIMConnectInput.h"
#include "math/ZIMMathPlane.h"
#include "math/ZIMTolerance.h"

namespace {

constexpr double kModelSize = ZIMGetDefaultTolerance().GetModelSize();

struct CoverCase {
  std::string name;
  ZIMSurLimits before;
  /// The (u, v) of each point on the floor, the extendable input.
  std::vector<ZIMSurParam> points;
  ZIMSurLimits after;
};

std::vector<CoverCase> GetCoverCases() {
  return {
      {"WithinTheLimits", {-10, -10, 10, 10}, {{-5, 5}, {2, -3}}, {-10, -10, 10, 10}},
      {"PastTheLimits", {-10, -10, 10, 10}, {{20, -5}, {3, 40}, {-15, 0}}, {-15, -10, 20, 40}},
      // The floor reaches as far as the model does.
      {"PastTheReach",
       {-10, -10, 10, 10},
       {{3 * kModelSize, 0}, {0, -2 * kModelSize}},
       {-10, -kModelSize, kModelSize, 10}},
      // A parameter that is not a number adds nothing, the other parameter of its point what it would.
      {"NotANumber", {-10, -10, 10, 10}, {{20, 5}, {std::nan(""), 30}}, {-10, -10, 20, 30}},
      {"NotANumberFirst", {-10, -10, 10, 10}, {{std::nan(""), 30}, {20, 5}}, {-10, -10, 20, 30}},
  };
}

}  // namespace

TEST(ConnectDomain, CoverGrowsAnExtendableInputToItsPointsWithinTheReach) {
  for (const CoverCase& row : GetCoverCases()) {
    SCOPED_TRACE(row.name);
    ZIMGeoFactory factory;
    ZIMSurface* floor = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ZIMSurface* wall = factory.CreatePlane(ZIMMathPlane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    floor->SetLimits(row.before);
    wall->SetLimits({-10, -10, 10, 10});
    const std::vector<ZIMConnectInput> inputs{ZIMConnectInput(floor, 1, 0), ZIMConnectInput(wall, 1, 2)};
    const std::array<ZIMConnectLimits, 2> limits{ZIMConnectLimits{{}, {}, true}, ZIMConnectLimits{}};
    const ZIMConnectDomain domain(inputs, limits);

    // The wall's unknowns lie far outside its limits, which it may not leave.
    ZIMConnectCoverage coverage;
    for (const ZIMSurParam& onFloor : row.points) domain.AddCovered({onFloor[0], onFloor[1], 50, -50}, coverage);
    domain.Cover(coverage);
    EXPECT_EQ(floor->GetLimits(), row.after);
    EXPECT_EQ(wall->GetLimits(), ZIMSurLimits(-10, -10, 10, 10));
  }
}
