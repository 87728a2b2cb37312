#include <gtest/gtest.h>

#include <memory>

#include "ribbon/model/ZIMArrayOfNupletsLists.h"
#include "support/body_checks.h"
#include "support/offset_ribbon_family.h"
#include "topology/TopologicalBasic.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topology/ZIMWire.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;

/// The straight tracks on the top and front faces of a 100 x 60 x 40 box, 10 from their common edge.
class TrackSplittingTest : public testing::Test {
 protected:
  TrackSplittingTest() : _Box(ZIMCreateBox(&_Factory, 100, 60, 40)), _Snapshot(_Box) {
    _Scene = std::make_unique<OffsetScene>(_Box, OffsetLaw{10, 20});
  }

  ~TrackSplittingTest() override {
    _Scene->DeleteMacroTool();
    EXPECT_EQ(_Scene->CountNewEdges(), 0);
    _Scene.reset();
    EXPECT_EQ(CountCuttingRecords(_Box), 0);
    EXPECT_TRUE(_Snapshot.IsUnchanged());
    ExpectValidSolid(_Box, 100 * 60 * 40);
  }

  /// Where the edge runs along x.
  static std::pair<double, double> AlongX(const ZIMCell* iEdge) {
    const ZIMEdge* edge = ZIMCast<ZIMEdge>(iEdge);
    return {edge->GetStartVertex()->GetMathPoint().GetX(), edge->GetEndVertex()->GetMathPoint().GetX()};
  }

  ZIMGeoFactory _Factory;
  ZIMBody* _Box;
  BodySnapshot _Snapshot;
  std::unique_ptr<OffsetScene> _Scene;
};

TEST_F(TrackSplittingTest, ThePieceBeyondGoesToTheExtraSectionThatLayOnTheWholeTrack) {
  ZIMTopRibNuplet* section = _Scene->MakeSection(_Scene->FindFace({50, 30, 40}), _Scene->FindFace({50, 0, 20}));
  ZIMArrayOfNupletsLists lists;
  section->ComputeNuplets(kForward, lists);
  ASSERT_EQ(lists.GetNbLists(), 1);
  ASSERT_EQ(lists.GetNbNupletsInList(1), 3);
  // The section that is in on both faces, from x = 100 at its start to x = 0 at its end.
  ZIMTopRibNuplet* middle = lists.GetNupletInList(1, 2);
  ZIMEdge* track = middle->GetTrackEdge(1);
  ASSERT_TRUE(track);
  ASSERT_EQ(middle->GetOrientation(), 1);
  ASSERT_NEAR(AlongX(track).first, 100, kTolerance);

  // Beyond its end lie a section that shares none of its tracks, and then one that shares them all.
  ZIMTopRibNuplet* apart = _Scene->MakeSection(_Scene->FindFace({50, 30, 40}), _Scene->FindFace({50, 0, 20}));
  ZIMVertex* mark =
      TopologicalBasic::CreateVertexOnEdge(_Scene->GetCreationBody(), track, ZIMCrvParam(0.5, track->GetLimits()));
  apart->SwapEndVertex(mark, 1, kAtStart);
  ZIMTopRibNuplet* sharing = middle->Clone();
  middle->SetExtraNuplet(kAtEnd, apart);
  middle->SetExtraNuplet(kAtEnd, sharing);
  ASSERT_EQ(sharing->GetTrack(1), track);

  // Cut at x = 25.
  ZIMVertex* cut =
      TopologicalBasic::CreateVertexOnEdge(_Scene->GetCreationBody(), track, ZIMCrvParam(0.25, track->GetLimits()));
  ASSERT_NEAR(cut->GetMathPoint().GetX(), 25, kTolerance);
  ZIMCell* kept = nullptr;
  ZIMCell* beyond = nullptr;
  ZIMWire* wire = nullptr;
  EXPECT_EQ(middle->SplitTrackOnSupport(kAtEnd, 1, kept, beyond, wire, cut), cut);
  EXPECT_FALSE(wire);
  ASSERT_TRUE(ZIMCast<ZIMEdge>(kept));
  EXPECT_NEAR(AlongX(kept).first, 100, kTolerance);
  EXPECT_NEAR(AlongX(kept).second, 25, kTolerance);
  EXPECT_FALSE(beyond);
  ASSERT_TRUE(ZIMCast<ZIMEdge>(sharing->GetTrack(1)));
  EXPECT_NEAR(AlongX(sharing->GetTrack(1)).first, 25, kTolerance);
  EXPECT_NEAR(AlongX(sharing->GetTrack(1)).second, 0, kTolerance);
  // The chain is entered at the cut, so its first section forgets the end that it had there.
  EXPECT_FALSE(apart->GetEndVertex(kAtStart, 1));

  middle->SwapTrack(1, kept);
}

}  // namespace
