// The initialisation of an edge fillet finds the initial sections of its ribbon between the two faces of the edge: the
// convex box edge, the concave edge of an L and the top edge of a half cylinder, whose balls are known in closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "base/ZIMError.h"
#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMEdgeRibbon.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "frame/ZIMBlendTopOp.h"
#include "geometry/ZIMGeoFactory.h"
#include "geoops/connect/ZIMConnect.h"
#include "ribbon/model/ZIMTopRibMacroTool.h"
#include "support/body_checks.h"
#include "support/connect_checks.h"
#include "support/edge_ball_cases.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

class FilletEdgeInit : public EdgeBallTest {};

}  // namespace

TEST_P(FilletEdgeInit, FindsTheClosedFormBallBetweenTheTwoFacesOfTheEdge) {
  const EdgeBallCase& row = GetParam();
  ASSERT_TRUE(_Edge);
  ZIMFilletEdge& init = MakeInit(10);
  ASSERT_TRUE(init.Init());
  EXPECT_EQ(init.GetInitialEdge(), _Edge);
  EXPECT_DOUBLE_EQ(init.GetRadius(), 10);
  // The convexity of the edge about the matter orients both supports.
  ASSERT_TRUE(init.GetMacroTool());
  EXPECT_EQ(init.GetMacroTool()->GetSupportOrientation(1), row.orientation);
  EXPECT_EQ(init.GetMacroTool()->GetSupportOrientation(2), row.orientation);

  ZIMTopRib* first = init.GetRib(1);
  ASSERT_TRUE(first);
  ZIMBlendRib* ribbon = first->GetAsBlendRib();
  ASSERT_TRUE(ribbon);
  ASSERT_GE(ribbon->GetStartOfRib(), 1);
  ASSERT_LE(ribbon->GetStartOfRib(), ribbon->GetEndOfRib());
  EXPECT_TRUE(ribbon->HasNupletIn());
  for (int index = ribbon->GetStartOfRib(); index <= ribbon->GetEndOfRib(); ++index) {
    auto* section = dynamic_cast<ZIMBlendNuplet*>(ribbon->GetNuplet(index));
    ASSERT_TRUE(section);
    EXPECT_NE(section->GetGlobalSolType() & kSolIn, 0) << index;
    const ZIMConnectPiece* piece = section->GetConnectPiece();
    ASSERT_TRUE(piece) << index;
    for (const double ratio : {0.0, 0.5, 1.0}) {
      const ZIMMathPoint center = connect_checks::Center(*piece, ratio);
      const double t = row.along(center);
      EXPECT_LT(center.DistanceTo(row.center(t)), kTolerance) << index << " " << ratio;
      // Which face is support 1 is the initialisation's choice; the two contacts are the ball's two.
      const ZIMMathPoint a = connect_checks::Contact(*piece, 0, ratio);
      const ZIMMathPoint b = connect_checks::Contact(*piece, 1, ratio);
      const bool inOrder = a.DistanceTo(row.contact1(t)) < kTolerance && b.DistanceTo(row.contact2(t)) < kTolerance;
      const bool crossed = a.DistanceTo(row.contact2(t)) < kTolerance && b.DistanceTo(row.contact1(t)) < kTolerance;
      EXPECT_TRUE(inOrder || crossed) << index << " " << ratio << " " << a << " " << b;
    }
  }
}

TEST_P(FilletEdgeInit, TheInitialEdgeMovesAlongTheTangentChainUntilEveryEdgeWasTried) {
  ASSERT_TRUE(_Edge);
  ZIMFilletEdge& init = MakeInit(10, ZIMBody::ZIMPropagationTypePr3::kTangency);
  ASSERT_TRUE(init.Init());
  // The adjacent faces were the supports of the section search, and no other face was.
  const ZIMListPtrZIMFace faces = init.GetBoundingFaces();
  ASSERT_EQ(faces.Size(), 2);
  for (ZIMFace* face : _Body->GetFaces()) EXPECT_EQ(init.IsInitCell(face), faces.Contains(face) ? 1 : 0);

  // The box and the L have chains of one edge; the top of the half cylinder is tangent to its two straight neighbours.
  const ZIMListPtrZIMEdge chain = *_Ribbon->GetMacroEdge();
  ASSERT_EQ(chain.Size(), GetParam().name == "convex arc edge" ? 3 : 1);
  ZIMListPtrZIMEdge visited = {init.GetInitialEdge()};
  int trial = 0;
  while (!init.FindNextInitialEdge(++trial)) {
    ASSERT_LE(trial, chain.Size());
    EXPECT_TRUE(chain.Contains(init.GetInitialEdge()));
    EXPECT_TRUE(visited.AppendIfAbsent(init.GetInitialEdge()));
    // The bounding faces follow the new initial edge.
    for (ZIMFace* face : init.GetBoundingFaces()) EXPECT_TRUE(face->GetEdges().Contains(init.GetInitialEdge()));
  }
  EXPECT_EQ(visited.Size(), chain.Size());
}

TEST_P(FilletEdgeInit, TheSameBallStartsTheFilletAtOlderLevels) {
  const EdgeBallCase& row = GetParam();
  ASSERT_TRUE(_Edge);
  for (const int level : std::initializer_list<int>{
           0, ZIMQRXVersionLevel_Fillet_InitWithLimiting, ZIMQRXVersionLevel_Fillet_KeepEdgeInitCorrection,
           ZIMQRXVersionLevel_Fillet_NewInitialisationOfShiftedTracks_3, ZIMQRXVersionLevel_Fillet_R17SP1,
           ZIMQRXVersionLevel_Fillet_R18SP3}) {
    ZIMSoftwareConfiguration config(level);
    ZIMBody* working = _Factory.CreateBody();
    ZIMBlendTopOp blendOperator(&config, nullptr, working);
    ZIMEdgeRibbon ribbon(_Edge, _Body, nullptr, &config, ZIMBody::ZIMPropagationTypePr3::kMinimal, nullptr, nullptr);
    ASSERT_TRUE(ribbon.AddSpec(10, _Edge));
    ZIMFilletEdge init(&ribbon, working, nullptr);
    blendOperator.Append(&init);
    ASSERT_TRUE(init.Init()) << level;
    ZIMBlendRib* rib = init.GetRib(1) ? init.GetRib(1)->GetAsBlendRib() : nullptr;
    ASSERT_TRUE(rib) << level;
    ASSERT_GE(rib->GetStartOfRib(), 1) << level;
    for (int index = rib->GetStartOfRib(); index <= rib->GetEndOfRib(); ++index) {
      auto* section = dynamic_cast<ZIMBlendNuplet*>(rib->GetNuplet(index));
      ASSERT_TRUE(section && section->GetConnectPiece()) << level << " " << index;
      const ZIMMathPoint center = connect_checks::Center(*section->GetConnectPiece(), 0.5);
      EXPECT_LT(center.DistanceTo(row.center(row.along(center))), kTolerance) << level << " " << index;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, FilletEdgeInit,
                         testing::Values(ConvexBoxEdgeBall(), ConcavePrismEdgeBall(), ConvexArcEdgeBall()),
                         EdgeBallCaseName);
