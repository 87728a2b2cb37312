// A fillet that twists: on the box [0, 100] x [0, 60] x [0, 40] whose four vertical edges are rounded with radius 4,
// the top-front edge, filleted with radius 8, propagates round the whole top; at each rounded corner the larger ball
// cannot follow the arc, and the section turns over. Each twisted zone is rebuilt by a reconfigured ribbon whose skin
// is zipped onto the body, which needs no filling surface: a reconfiguration fill function that fails changes
// nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "base/ZIMSoftwareConfiguration.h"
#include "frame/ZIMBlendParams.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/measures.h"
#include "topops/body_builders.h"

namespace {

constexpr double kCornerRadius = 4;
constexpr double kTopRadius = 8;

/// Fills nothing.
int FailToFill(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool*, ZIMBody*, ZIMShell*, ZIMTopFillingInput*,
               std::unique_ptr<ZIMTopFillingReport>&) {
  return 1;
}

/// The box with its four vertical edges rounded.
ZIMBody* RoundedBox(ZIMGeoFactory* iFactory, ZIMSoftwareConfiguration* iConfig) {
  ZIMBody* box = ZIMCreateBox(iFactory, 100, 60, 40);
  ZIMListPtrZIMEdge uprights;
  for (const ZIMMathPoint& point :
       {ZIMMathPoint(0, 0, 20), ZIMMathPoint(100, 0, 20), ZIMMathPoint(100, 60, 20), ZIMMathPoint(0, 60, 20)})
    uprights.Append(EdgeAt(box, point));
  std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(iFactory, ZIMTopData(iConfig), box);
  ZIMDynEdgeFilletRibbon ribbon(uprights, {ZIMDynFilletRadius(kCornerRadius)});
  fillet->Append(&ribbon);
  EXPECT_EQ(fillet->Run(), 0);
  return fillet->GetResult();
}

TEST(TwistedFillet, ZonesZippedByTheReconfiguredRibbonNeedNoFill) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* rounded = RoundedBox(&factory, &config);
  ASSERT_TRUE(rounded);
  const double roundedVolume = 100 * 60 * 40 - 4 * (1 - std::numbers::pi / 4) * kCornerRadius * kCornerRadius * 40;
  ExpectValidSolid(rounded, roundedVolume, 1e-6 * roundedVolume);
  const BodySnapshot snapshot(rounded);
  ZIMEdge* topFront = EdgeAt(rounded, {50, 0, 40});
  ASSERT_TRUE(topFront);

  ZIMBody* plain = FilletOneEdge(&factory, &config, rounded, topFront, kTopRadius);
  ASSERT_TRUE(plain);
  ExpectValidSolid(plain);
  const double volume = ComputeVolume(plain);
  // Along the straight parts of the top, at least, the fillet removes its quarter-round section.
  const double straight = 2 * (100 - 2 * kCornerRadius) + 2 * (60 - 2 * kCornerRadius);
  EXPECT_LT(volume, roundedVolume - (1 - std::numbers::pi / 4) * kTopRadius * kTopRadius * straight);

  ZIMBody* withFill = FilletOneEdge(&factory, &config, rounded, topFront, kTopRadius,
                                    [](ZIMBlendParams& ioParams) { ioParams.SetReconfigFillFunction(&FailToFill); });
  ASSERT_TRUE(withFill);
  ExpectValidSolid(withFill, volume, 1e-9 * volume);
  EXPECT_EQ(withFill->GetFaces().Size(), plain->GetFaces().Size());
  EXPECT_TRUE(snapshot.IsUnchanged());
}

}  // namespace
