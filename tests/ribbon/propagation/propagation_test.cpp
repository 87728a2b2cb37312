/*
 * Grows ribbons along the edges of prisms and of a block with a gap, then checks how far they went
 * and what they left behind. A test takes a snapshot of the body, opens a scene on it, starts a
 * ribbon from two supports found by points lying on them, and propagates it. While the ribbon
 * lives, its sections, joints and tracks are compared with figures worked out from the profile.
 * The ribbon and the scene live in an inner block, so the last checks run once both are gone: no
 * cutting record may remain and the body must match its snapshot.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/ZIMEdgeCurve.h"
#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMMacroPoint.h"
#include "geometry/ZIMPointOnEdgeCurve.h"
#include "math/ZIMMathTransformation.h"
#include "math/constants.h"
#include "support/body_checks.h"
#include "support/gapped_bodies.h"
#include "support/offset_ribbon_family.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kTolerance = 1e-6;
// The expected figures of the cases have this distance worked into them, such as the radius 20
// left of an arc of 30 and the ends at y = 10 and y = 50, so a change here means new figures
// there.
constexpr double kDistance = 10;

/// The length of a section's track between its ends.
double TrackLength(const ZIMTopRibNuplet& iSection, int iSupport) {
  const ZIMEdgeCurve* curve = iSection.GetTrackEdge(iSupport)->GetCurve();
  const auto param = [&](int iEnd) {
    // An end vertex is placed on the track through its macro point, which gives the point lying on
    // this very curve and hence its parameter there.
    return iSection.GetEndVertex(iEnd, iSupport)->GetMacroPoint()->GetPointOnCurve(curve)->GetParam(curve);
  };
  return curve->GetLength(param(kAtStart), param(kAtEnd));
}

/// A ribbon started on the top of a prism and one of its sides, 10 from their edge.
struct GrowthCase {
  // Also becomes the suffix of the test's name, so it must be unique and hold no spaces or
  // punctuation.
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory*)> build;
  double volume;
  // Picks the first support, which need not be horizontal: the L gives a point of its wall y = 20.
  ZIMMathPoint top;
  ZIMMathPoint side;
  // One section for each edge followed: 1 on a box, 3 on line, arc, line.
  int nbSections;
  /// Over the effective part, on the top and on the sides.
  double topLength;
  // Differs from the top's where the edge bends: a track on the wall keeps the radius 30 of the
  // slot's arc, while the one on the top is 10 further in, at radius 20.
  double sideLength;
  /// The ends of its track on the top, when it does not close.
  std::optional<std::pair<ZIMMathPoint, ZIMMathPoint>> ends;
  /// Where the prism is placed; the points above are before it.
  ZIMMathTransformation motion{};
  /// The side of the matter on which the ball rolls: +1 along a convex edge, -1 along a concave one.
  int ballSide = 1;
  /// Whether the second support is the edge that holds the side's point, rather than the face.
  bool isAlongEdge = false;
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes of the
// case.
void PrintTo(const GrowthCase& iCase, std::ostream* ioStream) { *ioStream << iCase.name; }

class PropagationTest : public testing::TestWithParam<GrowthCase> {};

TEST_P(PropagationTest, FollowsTheEdgeUntilItClosesOrMeetsASharpEdge) {
  const GrowthCase& growth = GetParam();
  ZIMGeoFactory factory;
  ZIMBody* body = ZIMCreatePlacedCopy(growth.build(&factory), growth.motion);
  const BodySnapshot snapshot(body);
  {
    OffsetScene scene(body, OffsetLaw{kDistance, 20});
    const ZIMMathPoint side = growth.motion * growth.side;
    // The two searches return different pointer types, so one branch is cast to the common base
    // for the conditional to compile.
    ZIMCell* second = growth.isAlongEdge ? static_cast<ZIMCell*>(scene.FindEdge(side)) : scene.FindFace(side);
    std::unique_ptr<OffsetRib> ribbon =
        scene.StartRibbon(scene.FindFace(growth.motion * growth.top), second, growth.ballSide);
    ASSERT_TRUE(ribbon);
    OffsetScene::Propagate(*ribbon);

    const int start = ribbon->GetStartOfRib(), end = ribbon->GetEndOfRib();
    // Both indices belong to the effective part, hence the + 1; the start is read from the ribbon
    // rather than taken to be 1.
    ASSERT_EQ(end - start + 1, growth.nbSections);
    EXPECT_EQ(ribbon->IsClosed(), !growth.ends.has_value());
    double lengths[] = {0, 0};
    for (int index = start; index <= end; ++index) {
      SCOPED_TRACE(index);
      const ZIMTopRibNuplet* section = ribbon->GetNuplet(index);
      for (int support = 1; support <= 2; ++support) {
        EXPECT_EQ(section->GetSolTypeOnSupport(support), kSolIn);
        lengths[support - 1] += TrackLength(*section, support);
        // Each section starts where the one before it ends, round the joint of a closed ribbon.
        const int next = index < end ? index + 1 : ribbon->IsClosed() ? start : 0;
        // Zero means that no section follows, which is so at the last section of an open ribbon.
        // On a closed one the last section is compared with the first. The shared end must be the
        // same vertex object, not just a vertex at the same place.
        if (next) {
          EXPECT_EQ(section->GetEndVertex(kAtEnd, support), ribbon->GetNuplet(next)->GetEndVertex(kAtStart, support));
        }
      }
    }
    EXPECT_NEAR(lengths[0], growth.topLength, kTolerance);
    EXPECT_NEAR(lengths[1], growth.sideLength, kTolerance);
    if (growth.ends) {
      const ZIMMathPoint first = ribbon->GetNuplet(start)->GetEndVertex(kAtStart, 1)->GetMathPoint();
      const ZIMMathPoint last = ribbon->GetNuplet(end)->GetEndVertex(kAtEnd, 1)->GetMathPoint();
      const ZIMMathPoint one = growth.motion * growth.ends->first, other = growth.motion * growth.ends->second;
      // The ribbon may run either way along the edge, so both pairings of its ends with the
      // expected points are tried and the closer one counts.
      EXPECT_LT(
          std::min(first.DistanceTo(one) + last.DistanceTo(other), first.DistanceTo(other) + last.DistanceTo(one)),
          kTolerance);
    }
    // Shows that there was something to clean up, without which the zero counts below would prove
    // nothing.
    EXPECT_GT(CountCuttingRecords(body), 0);
    EXPECT_GT(scene.CountNewEdges(), 0);
    ribbon.reset();
    scene.DeleteMacroTool();
    EXPECT_EQ(scene.CountNewEdges(), 0);
  }
  EXPECT_EQ(CountCuttingRecords(body), 0);
  EXPECT_TRUE(snapshot.IsUnchanged());
  ExpectValidSolid(body, growth.volume);
}

// A rectangle of 100 x 60 and a half disc of radius 30, raised by 40: about 7413.7 x 40 = 296549.
constexpr double kSlotVolume = (100 * 60 + ZIMPI * 30 * 30 / 2) * 40;

// The arc goes from (100, 0) through (130, 30) to (100, 60), so it is centred on (100, 30) and
// tangent to both long sides. The ribbon can therefore pass from line to arc, and stops at the
// sharp corners at x = 0.
ZIMBody* CreateSlot(ZIMGeoFactory* iFactory) {
  return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}}, 40);
}

/// Anywhere.
const ZIMMathTransformation kPlacement =
    ZIMMathTransformation::Translation({310, -120, 45}) *
    ZIMMathTransformation::Rotation(ZIMMathLine(ZIMMathPoint(), ZIMMathVector(1, -2, 3)), 2.1);

INSTANTIATE_TEST_SUITE_P(
    Prisms, PropagationTest,
    testing::Values(
        GrowthCase{"BoxStopsAtItsCorners",
                   [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); },
                   100 * 60 * 40,
                   {50, 30, 40},
                   {50, 0, 20},
                   1,
                   100,
                   100,
                   std::pair(ZIMMathPoint(0, 10, 40), ZIMMathPoint(100, 10, 40))},
        GrowthCase{"SlotRunsAlongLineArcLine",
                   [](ZIMGeoFactory* iFactory) {
                     return ZIMCreatePrism(
                         iFactory, ZIMProfile{{0, 0}, {100, 0}, ZIMProfile::Arc(130, 30), {100, 60}, {0, 60}}, 40);
                   },
                   kSlotVolume,
                   {50, 30, 40},
                   {50, 0, 20},
                   3,
                   200 + ZIMPI * 20,
                   200 + ZIMPI * 30,
                   std::pair(ZIMMathPoint(0, 10, 40), ZIMMathPoint(0, 50, 40))},
        GrowthCase{"SlotFromItsRoundEnd",
                   CreateSlot,
                   kSlotVolume,
                   {50, 30, 40},
                   {130, 30, 20},
                   3,
                   200 + ZIMPI * 20,
                   200 + ZIMPI * 30,
                   std::pair(ZIMMathPoint(0, 10, 40), ZIMMathPoint(0, 50, 40))},
        GrowthCase{"SlotAnywhere",
                   CreateSlot,
                   kSlotVolume,
                   {50, 30, 40},
                   {50, 60, 20},
                   3,
                   200 + ZIMPI * 20,
                   200 + ZIMPI * 30,
                   std::pair(ZIMMathPoint(0, 10, 40), ZIMMathPoint(0, 50, 40)),
                   kPlacement},
        GrowthCase{
            "ConcaveCornerOfAnL",
            [](ZIMGeoFactory* iFactory) {
              // The inner corner is the vertical edge at (20, 20), 40 high. Its track on the wall
              // y = 20 lies 10 away, at x = 30, and the ball rolls on the other side of the
              // matter, hence the -1.
              return ZIMCreatePrism(iFactory, ZIMProfile{{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 60}, {0, 60}}, 40);
            },
            (100 * 20 + 20 * 40) * 40,
            {60, 20, 20},
            {20, 40, 20},
            1,
            40,
            40,
            std::pair(ZIMMathPoint(30, 20, 0), ZIMMathPoint(30, 20, 40)),
            {},
            -1},
        GrowthCase{"BoxEdgeStopsAtItsCorners",
                   [](ZIMGeoFactory* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); },
                   100 * 60 * 40,
                   {50, 30, 40},
                   {50, 0, 40},
                   1,
                   100,
                   100,
                   std::pair(ZIMMathPoint(0, 10, 40), ZIMMathPoint(100, 10, 40)),
                   {},
                   1,
                   true},
        GrowthCase{"SlotEdgesLineArcLine",
                   CreateSlot,
                   kSlotVolume,
                   {50, 30, 40},
                   {50, 0, 40},
                   3,
                   200 + ZIMPI * 20,
                   200 + ZIMPI * 30,
                   std::pair(ZIMMathPoint(0, 10, 40), ZIMMathPoint(0, 50, 40)),
                   {},
                   1,
                   true},
        GrowthCase{"CylinderClosesRoundItsRim",
                   [](ZIMGeoFactory* iFactory) { return ZIMCreatePrism(iFactory, ZIMProfile::Circle(0, 0, 30), 40); },
                   ZIMPI * 30 * 30 * 40,
                   {0, 0, 40},
                   {0, 30, 20},
                   2,
                   2 * ZIMPI * 20,
                   2 * ZIMPI * 30,
                   std::nullopt}),
    [](const testing::TestParamInfo<GrowthCase>& iInfo) { return iInfo.param.name; });

}  // namespace

namespace {

// On a rim that would close after two sections, the closing is turned off, so propagation has no
// natural end and must give up with its own error. The ribbon is declared outside the try block:
// it is still whole when the error is caught, and goes before the scene at the end of the block.
// Even a ribbon broken off in this way must leave the cylinder as it was.
TEST(PropagationGuard, AFamilyThatNeverEndsIsStopped) {
  ZIMGeoFactory factory;
  ZIMBody* cylinder = ZIMCreatePrism(&factory, ZIMProfile::Circle(0, 0, 30), 40);
  const BodySnapshot snapshot(cylinder);
  {
    OffsetScene scene(cylinder, OffsetLaw{kDistance, 20});
    std::unique_ptr<OffsetRib> ribbon = scene.StartRibbon(scene.FindFace({0, 0, 40}), scene.FindFace({0, 30, 20}));
    ASSERT_TRUE(ribbon);
    ribbon->SetNeverCloses();
    try {
      OffsetScene::Propagate(*ribbon);
      // Reached only if propagation returns normally, which is the failure here.
      ADD_FAILURE() << "It went round " << ribbon->GetSize() << " times";
    } catch (const ZIMError& iError) {
      EXPECT_EQ(iError.GetMsgId(), "TopOpInRibbon_InternalErrorForInfiniteLoop_ERR_6135");
    }
  }
  EXPECT_EQ(CountCuttingRecords(cylinder), 0);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

}  // namespace

namespace {

/// Along the top of a block whose front plane stands off its rounded corner by a gap: front, corner, right side.
class JointGapTest : public testing::TestWithParam<std::optional<double>> {};

// Without a parameter the distance is 2 throughout, and the ribbon crosses the gap to cover all
// three sections. With 2.05 the distance changes by 0.05 on top of the gap, and the ribbon stays
// at its first section.
TEST_P(JointGapTest, AGapWithinTheAllowanceIsRecordedAndOneBeyondStops) {
  const std::optional<double> circleDistance = GetParam();
  ZIMGeoFactory factory;
  ZIMBody* block = CreatePartedTangentBlock(&factory, kSampleGap);
  const BodySnapshot snapshot(block);
  {
    OffsetScene scene(block, OffsetLaw{2, 5, circleDistance});
    // The front plane is shifted outwards by the gap, so the point that picks it has to be shifted
    // as well.
    std::unique_ptr<OffsetRib> ribbon =
        scene.StartRibbon(scene.FindFace({10, 5, 10}), scene.FindFace({8, -kSampleGap, 5}));
    ASSERT_TRUE(ribbon);
    OffsetScene::Propagate(*ribbon);
    const int start = ribbon->GetStartOfRib(), end = ribbon->GetEndOfRib();
    // Tests whether a distance was given, not its value.
    if (circleDistance) {
      // The tracks jump by the gap and more where the distance changes.
      EXPECT_EQ(start, end);
    } else {
      ASSERT_EQ(end - start + 1, 3);
      int nbRecords = 0;
      // A joint goes by the index of the section after it, so the loop skips the first section and
      // sees two joints for three sections.
      for (int index = start + 1; index <= end; ++index) {
        const ZIMTopRibNupletConnexion* record = ribbon->GetJointRecord(index);
        // A joint whose tracks meet has no record; of the two, just one is expected to have been
        // parted.
        if (!record) continue;
        ++nbRecords;
        EXPECT_FALSE(record->HasDefGeo());
        // The gap is measured between the tracks, and is held to a looser bound than the lengths
        // above.
        EXPECT_NEAR(record->maxGap, kSampleGap, 1e-3);
      }
      EXPECT_EQ(nbRecords, 1);
    }
    ribbon.reset();
  }
  EXPECT_EQ(CountCuttingRecords(block), 0);
  EXPECT_TRUE(snapshot.IsUnchanged());
}

INSTANTIATE_TEST_SUITE_P(Gaps, JointGapTest, testing::Values(std::nullopt, std::optional<double>(2.05)));

}  // namespace
