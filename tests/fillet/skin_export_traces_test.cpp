// The skin export of the box edge [0, 100] x [0, 60] x [0, 40], y = 0, z = 40, filleted with radius 10, with the
// ribbons' checks and traces on. They change nothing: the result loses 100 x (10 x 10 - pi x 10 x 10 / 4) of matter as
// without them. The face creation analyses the transversal edges of the quarter cylinder, which meet the planar end
// faces without gap, so the analysis finds no defect.

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>
#include <string>

#include "base/ZIMQRXOutput.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "frame/ZIMDynFillet.h"
#include "frame/ZIMTopRibObject.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 10;
const double kMatterOfTheCorner = 100 * (kRadius * kRadius - std::numbers::pi * kRadius * kRadius / 4);

TEST(SkinExport, ChecksAndTracesChangeNothingAndFindNoGapOnTheBoxEdge) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const BodySnapshot snapshot(box);
  ZIMEdge* edge = nullptr;
  for (ZIMEdge* each : box->GetEdges())
    if (each->GetBoundingBox().IsContaining(ZIMMathPoint(50, 0, 40), 1e-3)) edge = each;
  ASSERT_TRUE(edge);

  ZIMBody* result = nullptr;
  std::string trace;
  {
    const RibbonChecksOn traces(kBlendTraceChannel);
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config), box);
    const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{edge}, {ZIMDynFilletRadius(kRadius)});
    fillet->Append(&ribbon);
    EXPECT_EQ(fillet->Run(), 0);
    result = fillet->GetResult();
    trace = traces.GetText();
  }
  ASSERT_TRUE(result);
  ExpectValidSolid(result, 100 * 60 * 40 - kMatterOfTheCorner, 1e-6 * kMatterOfTheCorner);
  EXPECT_EQ(result->GetFaces().Size(), 7);
  EXPECT_TRUE(snapshot.IsUnchanged());

  // Both ends of the one face have a transversal edge, and each is analysed.
  EXPECT_NE(trace.find("ZIMBlendRib::CreateFaces : analysis of the face edges"), std::string::npos);
  EXPECT_NE(trace.find(" Transversal edge 0"), std::string::npos);
  EXPECT_NE(trace.find(" Transversal edge 1"), std::string::npos);
  EXPECT_EQ(trace.find("has a gap higher than"), std::string::npos) << trace.substr(0, 2000);
}

}  // namespace
