// The boundary that the export of a fillet ribbon by fill hands to the fill function, on the edges whose ball is known
// in closed form: the tracks on the two rolling supports run along the ball's two contact lines, and each free end of
// the ribbon is closed by an edge along the section there, an arc of the ball's radius about its centre from one
// contact to the other. A fill that fails leaves the sections as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fillet/blend/ZIMBlendNuplet.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "fillet/untwist/ZIMTopRibUnTwistVFill.h"
#include "geometry/ZIMCrvLimits.h"
#include "geometry/ZIMGeoFactory.h"
#include "support/edge_ball_cases.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMTopData.h"
#include "topology/ZIMVertex.h"
#include "topops/ZIMTopFillingInput.h"
#include "topops/ZIMTopFillingReport.h"
#include "topops/ZIMTopFillingTool.h"

namespace {

constexpr double kRadius = 10;
constexpr int kRefused = 5;

/// What the fill function of the test was handed.
struct HandedBoundary {
  std::vector<ZIMTopFillingInput::Boundary> boundaries;
  int fillType = -1;
};
HandedBoundary gHanded;

/// Records the boundary and refuses to fill.
int RecordAndRefuse(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool* iTool, ZIMBody*, ZIMShell*,
                    ZIMTopFillingInput* iInput, std::unique_ptr<ZIMTopFillingReport>&) {
  gHanded.boundaries = iInput->GetBoundaries();
  gHanded.fillType = iTool->GetFillType();
  return kRefused;
}

class FillBoundary : public EdgeBallTest {
 protected:
  /// The distance of the point from the contact line k (1 or 2) of the ball, at the point's own place along the edge.
  double OffContact(const ZIMMathPoint& iPoint, int iContact) const {
    const double t = GetParam().along(iPoint);
    return iPoint.DistanceTo(iContact == 1 ? GetParam().contact1(t) : GetParam().contact2(t));
  }
};

TEST_P(FillBoundary, TracksRunAlongTheContactsAndFreeEndsAreClosedByArcsOfTheBall) {
  ASSERT_TRUE(_Edge);
  ZIMBlendRib* ribbon = InitFirstRibbon(kRadius);
  ASSERT_TRUE(ribbon);
  const int first = ribbon->GetStartOfRib();
  const int last = ribbon->GetEndOfRib();
  ZIMShell* shell = _Working->CreateShell();
  _Working->AddDomain(shell);

  gHanded = HandedBoundary();
  int failure = -1;
  EXPECT_FALSE(ZIMTopRibUnTwistVFill::ExportRibByFill(ribbon, first, last, _Working, shell, &RecordAndRefuse, nullptr,
                                                      nullptr, true, false, nullptr, nullptr, nullptr, &failure));
  EXPECT_EQ(failure, ZIMTopRibUnTwistVFill::kFillFailed);
  EXPECT_EQ(gHanded.fillType, ZIMTopFillingTool::kTwistZoneFill);
  EXPECT_EQ(shell->GetNbCells(), 0);

  // Which rolling support lies on which face is the initialisation's choice: track 1 follows one contact line and
  // track 2 the other.
  std::vector<ZIMTopFillingInput::Boundary> tracks[2], ends[2];
  for (const ZIMTopFillingInput::Boundary& boundary : gHanded.boundaries) {
    ASSERT_TRUE(boundary.sideIndex == 1 || boundary.sideIndex == 2);
    if (boundary.sideType == ZIMTopFillingInput::kTrackSide)
      tracks[boundary.sideIndex - 1].push_back(boundary);
    else if (boundary.sideType == ZIMTopFillingInput::kTransversalSide)
      ends[boundary.sideIndex - 1].push_back(boundary);
    else
      ADD_FAILURE() << "side type " << boundary.sideType;
  }
  ASSERT_FALSE(tracks[0].empty());
  ASSERT_FALSE(tracks[1].empty());
  const ZIMMathPoint probe = tracks[0].front().edge->GetStartVertex()->GetMathPoint();
  const int contactOfFirst = OffContact(probe, 1) < OffContact(probe, 2) ? 1 : 2;
  for (int side = 0; side < 2; ++side) {
    const int contact = side == 0 ? contactOfFirst : 3 - contactOfFirst;
    for (const ZIMTopFillingInput::Boundary& track : tracks[side])
      for (ZIMVertex* vertex : {track.edge->GetStartVertex(), track.edge->GetEndVertex()})
        EXPECT_LT(OffContact(vertex->GetMathPoint(), contact), kTolerance) << "track " << side + 1;
  }

  // One closing edge at each end, from contact to contact at the same place along the edge, through the arc's middle
  // at the ball's radius from its centre.
  ASSERT_EQ(ends[0].size(), 1u);
  ASSERT_EQ(ends[1].size(), 1u);
  std::vector<ZIMMathPoint> starts;
  for (const auto& side : ends) {
    ZIMEdge* edge = side.front().edge;
    const ZIMMathPoint start = edge->GetStartVertex()->GetMathPoint();
    const ZIMMathPoint end = edge->GetEndVertex()->GetMathPoint();
    const double t = GetParam().along(start);
    EXPECT_NEAR(GetParam().along(end), t, kTolerance);
    EXPECT_LT(std::min(OffContact(start, 1), OffContact(start, 2)), kTolerance);
    EXPECT_LT(std::min(OffContact(end, 1), OffContact(end, 2)), kTolerance);
    EXPECT_GT(start.DistanceTo(end), kRadius);
    const ZIMMathPoint middle = edge->EvalPoint(ZIMCrvParam(0.5, edge->GetLimits()));
    EXPECT_NEAR(middle.DistanceTo(GetParam().center(t)), kRadius, 1e-4);
    EXPECT_EQ(side.front().tangentTo, nullptr);
    starts.push_back(start);
  }
  // The two ends of the ribbon, not one twice.
  EXPECT_GT(starts[0].DistanceTo(starts[1]), kRadius);

  // The refused fill changed no section.
  for (int index = first; index <= last; ++index) {
    auto* section = dynamic_cast<ZIMBlendNuplet*>(ribbon->GetNuplet(index));
    ASSERT_TRUE(section);
    EXPECT_EQ(section->GetNbFaces(), 0);
    int twist = 0;
    section->IsTwisted(&twist);
    EXPECT_NE(twist, -99);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, FillBoundary,
                         testing::Values(ConvexBoxEdgeBall(), ConcavePrismEdgeBall(), ConvexArcEdgeBall()),
                         EdgeBallCaseName);

}  // namespace
