// The track smoother. Without a ribbon it refuses a third extremity and has nothing to smooth or replace. On the first
// ribbon of an edge fillet, when the end target of the range is the start's own end vertex, both extremities meet at
// one point: with the geometric check that is refused (the extremities lie closer than ten resolutions) and nothing
// changes; without it the range's tracks on that support collapse to the vertex, and the tracks on the other support
// stay as they were.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "base/ZIMError.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/operator/ZIMFilletEdge.h"
#include "ribbon/model/ZIMTopRibNuplet.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/ZIMRibTrackSmoother.h"
#include "support/edge_ball_cases.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMVertex.h"

namespace {

TEST(RibTrackSmoother, RefusesAThirdExtremityAndNeedsARibbon) {
  ZIMRibTrackSmoother smoother(nullptr, 2);
  try {
    smoother.SetExtremity(2, nullptr, nullptr, nullptr, 2, std::nullopt);
    ADD_FAILURE() << "no error";
  } catch (const VovodadezudOdizuduveInternalError& error) {
    EXPECT_EQ(error.GetCode(), 0x20006u);
  }
  std::unique_ptr<ZIMTopRib> smooth;
  EXPECT_EQ(smoother.ComputeSmoothRib({1, 2}, smooth, true), ZIMRibTrackSmoother::kSmoothed);
  EXPECT_FALSE(smooth);
  EXPECT_EQ(smoother.ReplaceWithSmoothRibTracks({1, 2}, smooth), ZIMRibTrackSmoother::kNothingToReplace);
}

class RibTrackSmootherOnFillet : public EdgeBallTest {
 protected:
  /// Initialises the fillet of the edge and takes its first ribbon, the range of its sections, the support whose
  /// tracks are smoothed and the other one.
  void TakeFirstRibbon() {
    ASSERT_TRUE(_Edge);
    _Ribbon = InitFirstRibbon(10);
    ASSERT_TRUE(_Ribbon);
    _First = _Ribbon->GetStartOfRib();
    _Last = _Ribbon->GetEndOfRib();
    _Smoothed = _Ribbon->GetBlendMacroTool()->GetPosRolling(1);
    _Other = _Ribbon->GetBlendMacroTool()->GetPosRolling(2);
  }

  /// The tracks of the sections first to last on a support.
  static std::vector<ZIMCell*> Tracks(const ZIMTopRib& iRib, int iFirst, int iLast, int iSupport) {
    std::vector<ZIMCell*> tracks;
    for (int index = iFirst; index <= iLast; ++index) tracks.push_back(iRib.GetNuplet(index)->GetTrack(iSupport));
    return tracks;
  }

  ZIMBlendRib* _Ribbon = nullptr;
  int _First = 0;
  int _Last = 0;
  int _Smoothed = 0;
  int _Other = 0;
};

class RibTrackSmootherOnStraightFillet : public RibTrackSmootherOnFillet {};

TEST_P(RibTrackSmootherOnFillet, ExtremitiesAtOneVertexAreRefusedWhenCheckedAndCollapseOtherwise) {
  ASSERT_NO_FATAL_FAILURE(TakeFirstRibbon());
  ZIMBlendRib* ribbon = _Ribbon;
  const int first = _First;
  const int last = _Last;
  ASSERT_GE(last, first);
  const int smoothed = _Smoothed;
  const int other = _Other;
  ZIMVertex* start = ribbon->GetNuplet(first)->GetEndVertex(kBackward, smoothed);
  ASSERT_TRUE(start);

  const std::vector<ZIMCell*> smoothedBefore = Tracks(*ribbon, first, last, smoothed);
  const std::vector<ZIMCell*> otherBefore = Tracks(*ribbon, first, last, other);
  const int size = ribbon->GetSize();

  ZIMRibTrackSmoother::Range range{first, last};
  {
    ZIMRibTrackSmoother checked(ribbon, smoothed);
    checked.SetExtremity(1, start, start, nullptr, 2, std::nullopt);
    EXPECT_EQ(checked.Smooth(range, true), ZIMRibTrackSmoother::kExtremitiesTooClose);
  }
  EXPECT_EQ(range[1], last);
  EXPECT_EQ(Tracks(*ribbon, first, last, smoothed), smoothedBefore);
  EXPECT_EQ(Tracks(*ribbon, first, last, other), otherBefore);

  {
    ZIMRibTrackSmoother unchecked(ribbon, smoothed);
    unchecked.SetExtremity(1, start, start, nullptr, 2, std::nullopt);
    std::unique_ptr<ZIMTopRib> smooth;
    EXPECT_EQ(unchecked.ComputeSmoothRib(range, smooth, false), ZIMRibTrackSmoother::kSmoothed);
    EXPECT_FALSE(smooth);
  }
  EXPECT_EQ(ribbon->GetSize(), size);
  for (int index = first; index <= last; ++index) EXPECT_EQ(ribbon->GetNuplet(index)->GetTrack(smoothed), start);
  EXPECT_EQ(Tracks(*ribbon, first, last, other), otherBefore);
}

// Along a straight edge the track on each face is a segment, and the smooth track that leaves and reaches the
// segment's ends along it is that same segment: a new edge with the old end points, every point of it on the segment,
// while the other support keeps its track.
TEST_P(RibTrackSmootherOnStraightFillet, TheSmoothTrackOfASegmentIsTheSegment) {
  ASSERT_NO_FATAL_FAILURE(TakeFirstRibbon());
  ZIMBlendRib* ribbon = _Ribbon;
  const int first = _First;
  const int last = _Last;
  const int smoothed = _Smoothed;
  const int other = _Other;
  const ZIMMathPoint a = ribbon->GetNuplet(first)->GetEndVertex(kBackward, smoothed)->GetMathPoint();
  const ZIMMathPoint b = ribbon->GetNuplet(last)->GetEndVertex(kForward, smoothed)->GetMathPoint();
  const std::vector<ZIMCell*> smoothedBefore = Tracks(*ribbon, first, last, smoothed);
  const std::vector<ZIMCell*> otherBefore = Tracks(*ribbon, first, last, other);

  ZIMRibTrackSmoother smoother(ribbon, smoothed);
  ZIMRibTrackSmoother::Range range{first, last};
  ASSERT_EQ(smoother.Smooth(range, true), ZIMRibTrackSmoother::kSmoothed);
  EXPECT_EQ(Tracks(*ribbon, first, last, other), otherBefore);
  EXPECT_NE(Tracks(*ribbon, first, last, smoothed), smoothedBefore);

  const ZIMMathVector chord = b - a;
  for (int index = range[0]; index <= range[1]; ++index) {
    ZIMEdge* track = ribbon->GetNuplet(index)->GetTrackEdge(smoothed);
    ASSERT_TRUE(track) << index;
    ZIMCrvParam low, high;
    ASSERT_TRUE(track->GetParams(low, high));
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      const ZIMMathPoint point =
          track->EvalPoint(low.WithValue(low.GetValue() + t * (high.GetValue() - low.GetValue())));
      const ZIMMathVector offset = point - a;
      const double along = Dot(offset, chord) / Dot(chord, chord);
      EXPECT_GE(along, -kTolerance);
      EXPECT_LE(along, 1 + kTolerance);
      EXPECT_LT((offset - along * chord).Norm(), kTolerance) << "off the segment at " << t;
    }
  }
  EXPECT_LT(ribbon->GetNuplet(range[0])->GetEndVertex(kBackward, smoothed)->GetMathPoint().DistanceTo(a), kTolerance);
  EXPECT_LT(ribbon->GetNuplet(range[1])->GetEndVertex(kForward, smoothed)->GetMathPoint().DistanceTo(b), kTolerance);
}

INSTANTIATE_TEST_SUITE_P(Edges, RibTrackSmootherOnStraightFillet,
                         testing::Values(ConvexBoxEdgeBall(), ConcavePrismEdgeBall()), EdgeBallCaseName);

INSTANTIATE_TEST_SUITE_P(Edges, RibTrackSmootherOnFillet,
                         testing::Values(ConvexBoxEdgeBall(), ConcavePrismEdgeBall(), ConvexArcEdgeBall()),
                         EdgeBallCaseName);

}  // namespace
