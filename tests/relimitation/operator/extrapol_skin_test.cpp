// The extension of a skin beyond its free edges before trim and sew: a square sheet inside a cube of side 10 reaches
// out by the larger mean distance of each side's corners to the corners of the cube, and a closed skin stays as it is.

#include <gtest/gtest.h>

#include <cmath>

#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "math/ZIMMathAxis.h"
#include "relimitation/operator/ZIMExtrapolSkinForTrimSew.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

// Each side reaches out by the larger of the mean distances of its two corners to (0, 0, 0) and to (10, 10, 10). Of
// the sides that leave the cube, the one farthest out on average is held back to 0.5.
TEST(ExtrapolSkinForTrimSew, SheetReachesOutByItsMeanDistancesToTheReferenceCorners) {
  const auto mean = [](double iA, double iB) { return (std::sqrt(iA) + std::sqrt(iB)) / 2; };
  struct Case {
    double height;
    ZIMSurLimits limits;
    double width;
    double depth;
  };
  const Case cases[] = {
      // All inside at z = 8: x = 0 and y = 0 are nearer to the low corner, x = 10 and y = 10 to the high one.
      {8, ZIMSurLimits(0, 0, 10, 10), 10 + mean(204, 104) + mean(164, 264), 10 + mean(204, 104) + mean(164, 264)},
      // At z = 5 up to y = 14: the side y = 14 lies 4 outside, x = 0 and x = 10 half of theirs.
      {5, ZIMSurLimits(0, 0, 10, 14), 10 + mean(225, 141) + mean(125, 321), 14 + mean(225, 125) + 0.5},
  };
  for (const Case& test : cases) {
    ZIMGeoFactory factory;
    ZIMSoftwareConfiguration config;
    ZIMBody* cube = ZIMCreateBox(&factory, 10, 10, 10);
    ZIMBody* sheet = ZIMCreateSheet(
        factory.CreatePlane(ZIMMathAxis({0, 0, test.height}, {1, 0, 0}, {0, 1, 0}).GetPlane()), test.limits);
    const BodySnapshot sheetSnapshot(sheet);
    ZIMExtrapolSkinForTrimSew extrapolation(ZIMTopData(&config, nullptr), cube, cube->GetFirstShell(), sheet,
                                            sheet->GetFirstShell(), cube->GetFaces());
    extrapolation.Run();
    ZIMBody* result = extrapolation.GetExtrapol();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result, sheet);
    EXPECT_NEAR(ComputeArea(result), test.width * test.depth, 1e-6);
    EXPECT_TRUE(IsValidOpenBody(result));
    EXPECT_TRUE(sheetSnapshot.IsUnchanged());
  }
}

TEST(ExtrapolSkinForTrimSew, ClosedSkinHasNoFreeEdgeAndStaysAsItIs) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* cube = ZIMCreateBox(&factory, 10, 10, 10);
  ZIMBody* box = ZIMCreateBox(&factory, 2, 3, 4);
  const ZIMTopData data(&config, nullptr);
  ZIMExtrapolSkinForTrimSew extrapolation(data, cube, cube->GetFirstShell(), box, box->GetFirstShell(),
                                          cube->GetFaces());
  EXPECT_EQ(extrapolation.GetExtrapol(), nullptr);
  extrapolation.Run();
  EXPECT_EQ(extrapolation.GetExtrapol(), box);
  ExpectValidSolid(box, 24);
}

}  // namespace
