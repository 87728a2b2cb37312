// A frozen point on an edge curve may be set to where it is, through any of its curves, and refuses to move.

#include <gtest/gtest.h>

#include "base/ZIMError.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMLine.h"
#include "geometry/ZIMPointOnEdgeCurve.h"

TEST(FrozenPointOnEdgeCurve, TakesItsOwnParameterAndNoOther) {
  ZIMGeoFactory factory;
  // Two copies of one segment, the second backwards: the point at 3 on the first is at 7 on the second.
  ZIMCurve* forward = factory.CreateLine(ZIMMathPoint(0, 0, 0), ZIMMathPoint(10, 0, 0));
  ZIMCurve* backward = factory.CreateLine(ZIMMathPoint(10, 0, 0), ZIMMathPoint(0, 0, 0));
  ZIMEdgeCurve* curve = factory.CreateSimCurve({forward, backward});
  ZIMPointOnEdgeCurve* point = factory.CreatePointOnEdgeCurve(curve, ZIMCrvParam(3));
  ASSERT_TRUE(point);
  point->Freeze();
  ASSERT_FALSE(point->IsModifiable());

  EXPECT_NO_THROW(point->SetParam(curve, point->GetParam(curve)));
  EXPECT_NO_THROW(point->SetParam(backward, point->GetParam(backward)));
  EXPECT_THROW(point->SetParam(curve, ZIMCrvParam(4)), ZIMError);
  EXPECT_THROW(point->SetParam(backward, ZIMCrvParam(1)), ZIMError);
  EXPECT_NEAR(point->GetMathPoint().DistanceTo({3, 0, 0}), 0, 1e-12);
  EXPECT_NEAR(point->GetParam(backward).GetValue(), 7, 1e-12);
}
