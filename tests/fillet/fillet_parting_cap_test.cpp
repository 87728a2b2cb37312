// Where a limiting plane stops a fillet, the plane closes the end of the rounded part with the piece that the border of
// the fillet cuts off towards the edge. The border runs from support to support across the plane, and on a convex box
// edge both pieces it bounds are closed by the plane's meeting with the solid: only the side that the fillet covers
// tells them apart, whichever way the plane's normal points. On a concave edge the piece lies outside the solid.

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadius = 10;

struct CapCase {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory*)> body;
  double volume;
  /// The edge, 100 long, runs along this axis from 0 and passes through the point at 50; the plane is there, across it.
  ZIMMathPoint middle;
  ZIMMathVector along;
  /// The sheet's two directions: their cross product is its normal, +along or -along.
  ZIMMathVector first, second;
  /// +1 for a convex edge, which loses matter, -1 for a concave one.
  double convexity;
};

class FilletPartingCap : public testing::TestWithParam<CapCase> {};

TEST_P(FilletPartingCap, ThePlaneClosesTheRoundedHalf) {
  // Side s keeps the fillet where s times the sheet's normal points: the fillet rounds 50 of the edge's 100, and the
  // other half stays sharp. The quarter-round corner r^2 (1 - pi / 4) goes over those 50 only.
  const CapCase& edgeCase = GetParam();
  for (const short side : {short(1), short(-1)}) {
    SCOPED_TRACE(testing::Message() << "side " << side);
    const ZIMSoftwareConfiguration config;
    ZIMGeoFactory factory;
    ZIMBody* body = edgeCase.body(&factory);
    const ZIMMathPoint origin = edgeCase.middle;
    ZIMBody* sheet =
        ZIMCreateSheet(factory.CreatePlane(ZIMMathAxis(origin, edgeCase.first, edgeCase.second).GetPlane()),
                       ZIMSurLimits(-80, -80, 80, 80));
    const BodySnapshot bodySnapshot(body), sheetSnapshot(sheet);
    const double kept = side * Dot(Cross(edgeCase.first, edgeCase.second), edgeCase.along);

    std::unique_ptr<ZIMDynFillet> fillet =
        ZIMCreateDynFillet(&factory, ZIMTopData(const_cast<ZIMSoftwareConfiguration*>(&config)), body);
    ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{EdgeAt(body, origin)}, {ZIMDynFilletRadius(kRadius)});
    fillet->Append(&ribbon);
    fillet->AddLimitingElement(sheet, sheet->GetFirstShell(), side, false);
    try {
      ASSERT_EQ(fillet->Run(), 0);
    } catch (const ZIMError& error) {
      FAIL() << "the fillet threw " << error.GetMsgId() << " (" << error.what() << ")";
    }
    ZIMBody* result = fillet->GetResult();
    ASSERT_TRUE(result);
    ExpectValidSolid(result, edgeCase.volume - edgeCase.convexity * 50 * kRadius * kRadius * (1 - kPi / 4),
                     1e-6 * edgeCase.volume);
    ZIMFace* blend = nullptr;
    for (ZIMFace* face : result->GetFaces())
      if (ZIMCast<ZIMFilletSurface>(face->GetSurface())) blend = face;
    ASSERT_TRUE(blend);
    EXPECT_NEAR(ComputeArea(blend), kPi / 2 * kRadius * 50, 1e-6);
    ZIMEdge* rest = EdgeAt(result, origin - 25 * kept * edgeCase.along);
    ASSERT_TRUE(rest);
    EXPECT_NEAR(rest->GetLength(), 50, 1e-6);
    EXPECT_TRUE(bodySnapshot.IsUnchanged());
    EXPECT_TRUE(sheetSnapshot.IsUnchanged());
  }
}

ZIMBody* Box(ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); }
/// An L prism 100 high whose inner corner at (20, 20) is a concave edge along z.
ZIMBody* LPrism(ZIMGeoFactory* iFactory) {
  return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, 100);
}

const std::vector<CapCase> kCases = {
    // The box [0, 100] x [0, 60] x [0, 40], its edge y = 0, z = 40, the plane x = 50 looking to -x.
    {"ConvexEdgePlaneReversed", Box, 100 * 60 * 40, {50, 0, 40}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1},
    {"ConcaveEdge", LPrism, 2000 * 100, {20, 20, 50}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, -1},
    {"ConcaveEdgePlaneReversed", LPrism, 2000 * 100, {20, 20, 50}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, FilletPartingCap, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CapCase>& iInfo) { return iInfo.param.name; });

}  // namespace
