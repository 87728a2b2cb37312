// A split that cannot tell the side of the faces fails instead of answering an empty body: without a splitting body,
// and when the splitting sheet misses the body, so that no cut bounds its faces.

#include <gtest/gtest.h>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "support/body_checks.h"
#include "support/offset_ribbon_family.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMTopData.h"
#include "topops/ZIMDynSplit.h"
#include "topops/body_builders.h"

TEST(DynSplit, FailsWhereNoSideCanBeTold) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const BodySnapshot boxSnapshot(box);
  // The plane x = 150, beyond the box.
  ZIMBody* sheet = ZIMCreateSheet(factory.CreatePlane(ZIMMathAxis({150, 0, 0}, {0, 1, 0}, {0, 0, 1}).GetPlane()),
                                  ZIMSurLimits(-10, -10, 70, 50));
  for (const int side : {ZIMDynSplit::kKeepSide1, ZIMDynSplit::kKeepSide2}) {
    std::unique_ptr<ZIMDynSplit> split = ZIMCreateDynSplit(&factory, ZIMTopData(&config), box, side);
    EXPECT_THROW(split->Run(), ZIMTopObjInputError) << side;
    split->SetSplittingBody(sheet);
    EXPECT_THROW(split->Run(), ZIMTopObjInternalError) << side;
  }
  EXPECT_TRUE(boxSnapshot.IsUnchanged());
  EXPECT_EQ(CountCuttingRecords(box), 0);
  EXPECT_EQ(CountCuttingRecords(sheet), 0);
}
