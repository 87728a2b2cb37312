// The sorting of vertex-blend specifications answers 0, and reports an incomplete result, when it has nothing that
// meets at one vertex; it runs once.

#include <gtest/gtest.h>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMSortBlendVertexSpecsQRX.h"
#include "geometry/ZIMGeoFactory.h"
#include "topology/ZIMBody.h"
#include "topops/body_builders.h"

TEST(SortBlendVertexSpecs, WithoutSpecificationsThereIsNoCommonVertexAndNoResult) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMSortBlendVertexSpecsQRX sorter(&factory, ZIMTopData(&config));
  sorter.SetBody(ZIMCreateBox(&factory, 100, 60, 40));
  EXPECT_EQ(sorter.Run(), 0);
  // A second run does nothing.
  EXPECT_EQ(sorter.Run(), 0);
  bool complete = true;
  ZIMListPtrZIMDynFilletBlendVertexSpec specs;
  sorter.GetResult(complete, specs);
  EXPECT_FALSE(complete);
  EXPECT_TRUE(specs.IsEmpty());
}
