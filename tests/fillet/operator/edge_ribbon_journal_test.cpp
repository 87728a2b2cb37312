// The chain of an edge ribbon follows its edges into the result of a fillet of the box [0, 100] x [0, 60] x [0, 40]
// whose edge y = 0, z = 40 was rounded with radius 10.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMEdgeFilletRibbon.h"
#include "frame/ZIMDynFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topops/body_builders.h"

TEST(EdgeRibbonOnAFilletedBox, TheChainFollowsItsEdgeIntoTheResultAndKnowsWhatIsDone) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const BodySnapshot snapshot(box);
  ZIMQRXJournalList journal(&config);
  ZIMBody* result = nullptr;
  {
    std::unique_ptr<ZIMDynFillet> fillet = ZIMCreateDynFillet(&factory, ZIMTopData(&config, &journal), box);
    const ZIMDynEdgeFilletRibbon ribbon(ZIMListPtrZIMEdge{EdgeAt(box, {50, 0, 40})}, {ZIMDynFilletRadius(10)});
    fillet->Append(&ribbon);
    ASSERT_EQ(fillet->Run(), 0);
    result = fillet->GetResult();
  }
  ASSERT_TRUE(result);
  const double removed = 100 * (10 * 10 - std::numbers::pi * 10 * 10 / 4);
  ExpectValidSolid(result, 100 * 60 * 40 - removed, 1e-6 * removed);
  const auto ribbonOn = [&](const ZIMMathPoint& iPoint) {
    return std::make_unique<ZIMEdgeFilletRibbon>(10., EdgeAt(box, iPoint), box, box, &config,
                                                 ZIMBody::ZIMPropagationTypePr3::kTangency, nullptr, nullptr);
  };

  // The rounded edge is gone.
  EXPECT_TRUE(ribbonOn({50, 0, 40})->AllEdgesDone(result, &journal, nullptr));

  // An edge away from it is still to do, and its chain is now in the result.
  auto away = ribbonOn({50, 60, 0});
  EXPECT_FALSE(away->AllEdgesDone(result, &journal, nullptr));
  EXPECT_EQ(away->GetSupportBody(), result);
  ASSERT_EQ(away->GetMacroEdge()->Size(), 1);
  EXPECT_TRUE(result->GetEdges().Contains(away->GetMacroEdge()->First()));
  EXPECT_TRUE(away->GetMacroEdge()->First()->GetBoundingBox().IsContaining({50, 60, 0}, 1e-3));

  // The edge x = 0, z = 40, which the fillet shortened, now meets the end arc of the fillet tangentially at (0, 10,
  // 40), and the arc meets the edge x = 0, y = 0 tangentially at (0, 0, 30): on the result the chain has three edges.
  auto beside = ribbonOn({0, 40, 40});
  EXPECT_FALSE(beside->AllEdgesDone(result, &journal, nullptr));
  const ZIMListPtrZIMEdge* chain = beside->GetMacroEdge();
  ASSERT_EQ(chain->Size(), 3);
  for (const ZIMMathPoint& point : {ZIMMathPoint(0, 40, 40), ZIMMathPoint(0, 0, 15)}) {
    ZIMEdge* edge = EdgeAt(result, point);
    EXPECT_TRUE(edge && chain->Contains(edge));
  }
  for (ZIMEdge* edge : *chain) EXPECT_TRUE(result->GetEdges().Contains(edge));
  EXPECT_TRUE(snapshot.IsUnchanged());
}
