// Fillets whose ribbons turn over inside (inner twists), given a fill function that looks at the hole and refuses to
// fill it. The hole handed to it is closed: every vertex of its boundary ends exactly two of its edges, no edge comes
// twice even where several sections of the zone share one track edge, and it has tracks on both rolling supports and
// a transversal side at each end. A refused fill leaves the fillet sound: a solid or a clean refusal.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "cases/twist_cases.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopFillingInput.h"
#include "topops/ZIMTopFillingReport.h"

namespace {

constexpr const char* kPrismWithHole = R"(case prism_with_hole
prism 23.7400260729016 : -13.0988319953912 10.8596438004584, -15.3090875107649 -6.07860737626769, arc -12.8124697549124 -12.9901514373755, -5.87460241809786 -15.4126580615633, arc 5.41309352805358 -18.6107729823071, 13.7094974721535 -10.3156117171254, 16.043152684515 5.13745737033182, 5.16436087214138 15.6741374608287
boss 23.7400260729016 -23.7400260729016 : circle 0 0 8.88919930184069
place -0.539256411212582 -0.413316764158755 -0.73373821996095 293.199337717937 -17.7738515636812 -3.87000288419347 9.20448167559055
fillet 17.3692920488542 : 10.6037567783282 10.4057974155803 23.7400260729016
fillet 17.3692920488542 : -12.8124697549124 -12.9901514373755 23.7400260729016
run
expect sound
)";

constexpr const char* kSmallPrism = R"(case small_prism
prism 5.79041471317301 : -2.17265569443888 -3.5421900081336, 2.11217908826755 -1.20171596344873, 1.81317106099025 1.50285599739243, arc 0.634927537674957 2.51011347663445, -0.914593389902214 2.46756556571278
place -0.82271495533108 -0.505878699499108 -0.259281398614844 66.6646740081939 3.99612703955468 0.299373526063362 -3.44915222312209
fillet 5.59424477560834 : 0.634927537674957 2.51011347663445 5.79041471317301
run
expect sound
)";

/// What one call of the fill function was handed.
struct HandedHole {
  int nbEdges = 0;
  int nbRepeatedEdges = 0;
  int nbOpenVertices = 0;
  /// Edges per side type (0 to 2) and index (0 to 2).
  int sides[3][3] = {};
  /// Edges of the transversal sides that are given the face that they bound in the neighbouring section.
  int nbTangentTransversals = 0;
};
std::vector<HandedHole> gHoles;

int LookAndRefuse(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool*, ZIMBody*, ZIMShell*,
                  ZIMTopFillingInput* iInput, std::unique_ptr<ZIMTopFillingReport>&) {
  HandedHole hole;
  std::map<const ZIMEdge*, int> edgeUses;
  std::map<const ZIMVertex*, int> vertexUses;
  for (const ZIMTopFillingInput::Boundary& boundary : iInput->GetBoundaries()) {
    ++hole.nbEdges;
    if (++edgeUses[boundary.edge] > 1) ++hole.nbRepeatedEdges;
    ++vertexUses[boundary.edge->GetStartVertex()];
    ++vertexUses[boundary.edge->GetEndVertex()];
    if (boundary.sideType >= 0 && boundary.sideType <= 2 && boundary.sideIndex >= 0 && boundary.sideIndex <= 2)
      ++hole.sides[boundary.sideType][boundary.sideIndex];
    if (boundary.sideType == ZIMTopFillingInput::kTransversalSide && boundary.tangentTo) ++hole.nbTangentTransversals;
  }
  for (const auto& [vertex, count] : vertexUses)
    if (count != 2) ++hole.nbOpenVertices;
  gHoles.push_back(hole);
  return 1;
}

struct HoleRow {
  const char* name;
  const char* text;
};

class InnerTwistHole : public testing::TestWithParam<HoleRow> {};

TEST_P(InnerTwistHole, IsClosedAndARefusedFillLeavesTheFilletSound) {
  const FilletCase fillet = ParseOneCase(GetParam().text);
  gHoles.clear();
  CaseOptions options;
  options.runner = FilletWithFillFunction(&LookAndRefuse, 1);
  const CaseOutcome outcome = ExecuteCase(fillet, options);
  EXPECT_TRUE(MeetsExpectation(fillet, outcome)) << FormatOutcome(fillet.name, outcome);
  ASSERT_FALSE(gHoles.empty());
  for (std::size_t call = 0; call < gHoles.size(); ++call) {
    const HandedHole& hole = gHoles[call];
    SCOPED_TRACE("fill " + std::to_string(call + 1));
    EXPECT_EQ(hole.nbRepeatedEdges, 0);
    EXPECT_EQ(hole.nbOpenVertices, 0);
    EXPECT_GE(hole.nbEdges, 4);
    // Tracks on both rolling supports, one transversal side at each end, nothing else.
    EXPECT_GE(hole.sides[2][1], 1);
    EXPECT_GE(hole.sides[2][2], 1);
    EXPECT_GE(hole.sides[1][1], 1);
    EXPECT_GE(hole.sides[1][2], 1);
    EXPECT_EQ(hole.sides[2][1] + hole.sides[2][2] + hole.sides[1][1] + hole.sides[1][2], hole.nbEdges);
  }
}

// The inner zone of the plate's small fillet is closed at each end by the transversal edges of the neighbouring
// section, each handed with the face that it bounds there. Before the newer export of the untwisting, the faces are
// given only when the macro tool's own sharpness (rank 0) asks for smooth tracks, which a constant circular fillet's
// does: the older level hands them as the newest does.
TEST(InnerTwistHoleAtOlderLevel, IsClosedByTransversalsTangentToTheNeighbouringFaces) {
  const FilletCase fillet = ParseOneCase(kPlateWithHole);
  for (const int level : {ZIMQRXVersionLevel_Fillet_UnTwistR15SP2 - 1, int(ZIMQRXNewestLevel)}) {
    SCOPED_TRACE("level " + std::to_string(level));
    gHoles.clear();
    ZIMSoftwareConfiguration config(level);
    CaseOptions options;
    const FilletRunner filletWithFill = FilletWithFillFunction(&LookAndRefuse, 1);
    options.runner = [&config, filletWithFill](const FilletRequest& iRequest, double& oMilliseconds) {
      FilletRequest request = iRequest;
      request.data.SetSoftwareConfiguration(&config);
      return filletWithFill(request, oMilliseconds);
    };
    ExecuteCase(fillet, options);
    int nbTangentTransversals = 0;
    for (const HandedHole& hole : gHoles) nbTangentTransversals += hole.nbTangentTransversals;
    EXPECT_GE(nbTangentTransversals, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, InnerTwistHole,
                         testing::Values(HoleRow{"PrismWithHole", kPrismWithHole}, HoleRow{"SmallPrism", kSmallPrism},
                                         HoleRow{"SmallHull", kSmallHull}),
                         [](const testing::TestParamInfo<HoleRow>& iInfo) { return std::string(iInfo.param.name); });

}  // namespace
