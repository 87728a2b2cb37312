// A radius too large for the two faces of an edge: 70 on the box [0, 100] x [0, 60] x [0, 40] at its edge y = 0,
// z = 40, and on the re-entrant edge x = 20, y = 20 of the prism of height 100 on the L (0, 0), (60, 0), (60, 20),
// (20, 20), (20, 60), (0, 60). No ball of that radius touches both faces. With implicit keep edges the ball rolls on
// the far edges of the two faces instead; without them nothing starts and the blend operator refuses the fillet.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMConnect.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "ribbon/model/ZIMTopRibSupport.h"
#include "support/body_checks.h"
#include "support/connect_checks.h"
#include "support/edge_ball_cases.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCell.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

// With implicit keep edges, the centre of the ball of radius 70 that rolls on the far edges of the two faces:
// sqrt(70^2 - (chord / 2)^2) from the middle of their chord, across it. On the box the chord, from (y, z) = (0, 0)
// to (60, 40), is sqrt(5200) long; on the prism, from (x, y) = (60, 20) to (20, 60), sqrt(3200), along the diagonal.
const double kHalfChordNormal = std::sqrt(4900 - 5200 / 4.) / std::sqrt(5200.);
const double kAlongDiagonal = std::sqrt(4900 - 3200 / 4.) / std::sqrt(2.);

EdgeBallCase BoxWithKeepCenter() {
  EdgeBallCase row = ConvexBoxEdgeBall();
  row.keepCenter = [](double x) { return ZIMMathPoint(x, 30 + 40 * kHalfChordNormal, 20 - 60 * kHalfChordNormal); };
  return row;
}

EdgeBallCase PrismWithKeepCenter() {
  EdgeBallCase row = ConcavePrismEdgeBall();
  row.keepCenter = [](double z) { return ZIMMathPoint(40 + kAlongDiagonal, 40 + kAlongDiagonal, z); };
  return row;
}

class FilletEdgeRefusal : public EdgeBallTest {};

}  // namespace

// A ball too large for the faces of the edge has no contact on them. Without implicit keep edges nothing starts, and
// the blend operator refuses the fillet with the initialisation's key.

TEST_P(FilletEdgeRefusal, WithoutImplicitKeepEdgesARadiusTooLargeFindsNoInitialSection) {
  ASSERT_TRUE(_Edge);
  ZIMFilletEdge& init = MakeInit(70);
  init.GetKeepEdges()->SetImplicitMode(false);
  EXPECT_FALSE(init.Init());
}

TEST_P(FilletEdgeRefusal, TheBlendOperatorRefusesItWithTheInitialisationKey) {
  ASSERT_TRUE(_Edge);
  MakeInit(70).GetKeepEdges()->SetImplicitMode(false);
  std::string key;
  try {
    _Operator->Run(ZIMBlendTopOp::kCompleteAndFreeze);
  } catch (const ZIMError& error) {
    key = std::string(error.GetMsgId());
  }
  EXPECT_EQ(key, "TopOpIntRibbonInitialization");
}

TEST_P(FilletEdgeRefusal, WithImplicitKeepEdgesTheBallRollsOnTheFarEdgesOfTheFaces) {
  const EdgeBallCase& row = GetParam();
  ASSERT_TRUE(_Edge);
  ZIMFilletEdge& init = MakeInit(70);
  ASSERT_TRUE(init.GetKeepEdges()->GetImplicitMode());
  ASSERT_TRUE(init.Init());
  EXPECT_TRUE(init.IsImplicitKeepInitialisationDone());
  ZIMBlendRib* ribbon = init.GetRib(1) ? init.GetRib(1)->GetAsBlendRib() : nullptr;
  ASSERT_TRUE(ribbon);
  ASSERT_GE(ribbon->GetStartOfRib(), 1);
  for (int index = ribbon->GetStartOfRib(); index <= ribbon->GetEndOfRib(); ++index) {
    auto* section = dynamic_cast<ZIMBlendNuplet*>(ribbon->GetNuplet(index));
    ASSERT_TRUE(section);
    // Both supports are kept edges, which the initialisation made implicit keep edges.
    for (int support = 1; support <= 2; ++support) {
      auto* edge = ZIMCast<ZIMEdge>(section->GetSupp(support)->GetSuppCell());
      ASSERT_TRUE(edge) << index << " " << support;
      EXPECT_NE(init.GetKeepEdges()->Locate(edge), 0) << index << " " << support;
    }
    const ZIMConnectPiece* piece = section->GetConnectPiece();
    ASSERT_TRUE(piece);
    const ZIMMathPoint center = connect_checks::Center(*piece, 0.5);
    EXPECT_LT(center.DistanceTo(row.keepCenter(row.along(center))), kTolerance) << index << " " << center;
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, FilletEdgeRefusal, testing::Values(BoxWithKeepCenter(), PrismWithKeepCenter()),
                         EdgeBallCaseName);
