// Two fillets on the box [0, 100] x [0, 60] x [0, 40] that meet at a corner, in one packet and without vertex blend.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/operator/ZIMMultiRibbonFillet.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMQRXJournalList.h"
#include "math/ZIMMathBox.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topops/body_builders.h"

namespace {

// Two fillets of radius 10 on the top edges y = 0 and x = 0 of the box, which meet at the corner (0, 0, 40), in one
// packet and without vertex blend: their skins cross, and the self-intersection keeps the two quarter cylinders up to
// their mitre. Each removes (1 - pi/4) r^2 per unit of length; they overlap at the corner in
// the integral over w in [0, r] of (r - sqrt(r^2 - w^2))^2, that is (5/3 - pi/2) r^3.
TEST(FilletsMeetingAtACorner, CrossAndKeepTheQuarterCylindersUpToTheirMitre) {
  ZIMGeoFactory factory;
  ZIMSoftwareConfiguration config;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  const BodySnapshot snapshot(box);
  ZIMQRXJournalList journal(&config);
  ZIMBody* working = factory.CreateBody();
  ZIMBody* result = nullptr;
  {
    const auto fillet = std::make_unique<ZIMMultiRibbonFillet>(box, working, &config, &journal, true);
    for (const ZIMMathPoint& point : {ZIMMathPoint(50, 0, 40), ZIMMathPoint(0, 30, 40)}) {
      ZIMEdge* edge = nullptr;
      for (ZIMEdge* candidate : box->GetEdges())
        if (candidate->GetBoundingBox().IsContaining(point, 1e-3)) edge = candidate;
      ASSERT_TRUE(edge);
      fillet->AppendEdgeFilletLazy(10, edge, ZIMBody::ZIMPropagationTypePr3::kTangency);
    }
    fillet->Run(ZIMTopOpPrevisualization::kOff);
    result = fillet->GetResultBody();
  }
  ASSERT_TRUE(result);
  const double r = 10;
  const double removed = (1 - std::numbers::pi / 4) * r * r * (100 + 60) - (5.0 / 3 - std::numbers::pi / 2) * r * r * r;
  ExpectValidSolid(result, 100 * 60 * 40 - removed, 1e-6 * removed);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

}  // namespace
