// The ends of a fillet ribbon on the box [0, 100] x [0, 60] x [0, 40] with its edge y = 0, z = 40 rounded, radius 8.
// The quarter cylinder's support faces are the top z = 40 and the front y = 0, and its local radius is 8 everywhere.
// A fillet that ends square on the two end faces is not changed by an end strategy: with a reconfiguration fill
// function of its own, the result is the same solid, of volume 100 60 40 - 100 (1 - pi / 4) 8^2.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "base/ZIMSoftwareConfiguration.h"
#include "base/version_levels.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "fillet/blend/ZIMBlendRib.h"
#include "fillet/ends/ZIMSmartRibEnd.h"
#include "frame/ZIMBlendParams.h"
#include "geometry/ZIMFilletSurface.h"
#include "geometry/ZIMGeoFactory.h"
#include "ribbon/propagation/ZIMTopRib.h"
#include "ribbon/utilities/edge_lengths.h"
#include "support/body_checks.h"
#include "support/edge_ball_cases.h"
#include "support/fillet_runs.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMEdge.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMVertex.h"
#include "topops/body_builders.h"

namespace {

constexpr double kRadius = 8;
const double kFilletedVolume = 100 * 60 * 40 - 100 * (1 - std::numbers::pi / 4) * kRadius * kRadius;

/// A fill function that fills nothing: a strategy that needed it would fail.
int FillNothing(ZIMGeoFactory*, const ZIMTopData&, ZIMTopFillingTool*, ZIMBody*, ZIMShell*, ZIMTopFillingInput*,
                std::unique_ptr<ZIMTopFillingReport>&) {
  return 1;
}

ZIMFace* FaceContaining(const ZIMBody* iBody, const ZIMMathPoint& iPoint) {
  for (ZIMFace* face : iBody->GetFaces())
    if (!ZIMCast<ZIMFilletSurface>(face->GetSurface()) && face->GetBoundingBox().IsContaining(iPoint, 1e-3))
      return face;
  return nullptr;
}

TEST(RibEndStrategy, FilletFaceKnowsItsSupportFacesAndRadius) {
  ZIMSoftwareConfiguration config;
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMBody* result = FilletOneEdge(&factory, &config, box, EdgeAt(box, {50, 0, 40}), kRadius);
  ASSERT_TRUE(result);
  ZIMFace* blend = OnlyFilletFace(result);
  ASSERT_TRUE(blend);
  ZIMFace* top = FaceContaining(result, {50, 30, 40});
  ZIMFace* front = FaceContaining(result, {50, 0, 20});
  ASSERT_TRUE(top && front);

  std::array<ZIMFace*, 2> supports{};
  ASSERT_TRUE(ZIMSmartRibEnd::GetAdjacentSupportFaces(blend, result, supports));
  const auto* surface = ZIMCast<ZIMFilletSurface>(blend->GetSurface());
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(supports[k]) << k;
    EXPECT_EQ(supports[k]->GetSurface(), surface->GetSupportSurface(k)) << k;
  }
  EXPECT_TRUE((supports[0] == top && supports[1] == front) || (supports[0] == front && supports[1] == top));

  std::array<ZIMFace*, 2> none{};
  EXPECT_FALSE(ZIMSmartRibEnd::GetAdjacentSupportFaces(top, result, none));
  EXPECT_FALSE(none[0] || none[1]);

  // At each corner of the fillet face, the local radius is the fillet's and the parameter gives the corner back.
  const ZIMListPtrZIMEdge border = blend->GetEdges();
  ASSERT_EQ(border.Size(), 4);
  for (ZIMEdge* edge : border) {
    ZIMVertex* corner = edge->GetStartVertex();
    ZIMSurParam param;
    double radius = 0;
    ZIMIsoDirection kind = ZIMIsoDirection::kBothIso;
    ASSERT_TRUE(ZIMSmartRibEnd::GetFilletRadiusAt(&config, blend, corner, edge, param, radius, kind));
    EXPECT_NEAR(radius, kRadius, 1e-9);
    EXPECT_NEAR((surface->EvalPoint(param) - corner->GetMathPoint()).Norm(), 0, 1e-6);
    EXPECT_NE(kind, ZIMIsoDirection::kBothIso);
  }
  EXPECT_FALSE([&] {
    ZIMSurParam param;
    double radius = 0;
    ZIMIsoDirection kind = ZIMIsoDirection::kNotIso;
    return ZIMSmartRibEnd::GetFilletRadiusAt(&config, top, border[1]->GetStartVertex(), border[1], param, radius, kind);
  }());
}

class RibEndStrategyWithFill : public testing::TestWithParam<int> {};

TEST_P(RibEndStrategyWithFill, FilletEndingOnFacesIsUnchanged) {
  ZIMSoftwareConfiguration config(GetParam());
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMBody* result = FilletOneEdge(&factory, &config, box, EdgeAt(box, {50, 0, 40}), kRadius,
                                  [](ZIMBlendParams& ioParams) { ioParams.SetReconfigFillFunction(&FillNothing); });
  ASSERT_TRUE(result);
  ExpectValidSolid(result, kFilletedVolume, 1e-6 * kFilletedVolume);
  EXPECT_TRUE(OnlyFilletFace(result));
}

INSTANTIATE_TEST_SUITE_P(Levels, RibEndStrategyWithFill,
                         testing::Values(ZIMQRXVersionLevel_Fillet_SmartSnapping,
                                         ZIMSoftwareConfiguration().GetLevel()));

/// A strategy without ribbon, whose indices a test places.
class IndexOnlyEnd : public ZIMSmartRibEnd {
 public:
  IndexOnlyEnd(int iDirection, int iStart, int iLast) : ZIMSmartRibEnd(nullptr, iDirection) {
    _StartIndex = iStart;
    _LastIndices = {iLast, iLast};
  }
  int GetType() const override { return 0; }
  int ComputeTargetDef() override { return 0; }
};

struct ShiftCase {
  int direction;
  int start, last;
  int startAfter, lastAfter;
};

class RibEndShift : public testing::TestWithParam<ShiftCase> {};

// An insertion of one section at 7: the start index on the ribbon's start side and the last indices on its end side
// follow the sections they designate; a registered index moves only with tag 1.
TEST_P(RibEndShift, IndicesFollowAnInsertion) {
  const ShiftCase& row = GetParam();
  IndexOnlyEnd end(row.direction, row.start, row.last);
  end.AddIndexToUpdate(7, -1);
  end.AddIndexToUpdate(7, 1);
  end.AddIndexToUpdate(9, -1);
  end.ShiftIndices(1, 7);
  EXPECT_EQ(end.GetStartIndex(), row.startAfter);
  EXPECT_EQ(end.GetLastIndex(1), row.lastAfter);
  EXPECT_EQ(end.GetLastIndex(2), row.lastAfter);
  EXPECT_EQ(end.GetUpdatedIndex(1), 7);
  EXPECT_EQ(end.GetUpdatedIndex(2), 8);
  EXPECT_EQ(end.GetUpdatedIndex(3), 10);
  int first = 0, last = 0;
  end.GetModifiedRange(first, last);
  EXPECT_LE(first, last);
}

INSTANTIATE_TEST_SUITE_P(Directions, RibEndShift,
                         testing::Values(ShiftCase{-1, 7, 7, 8, 7}, ShiftCase{+1, 7, 7, 7, 8},
                                         ShiftCase{-1, 9, 3, 10, 3}, ShiftCase{+1, 3, 9, 3, 10}));

/// A strategy on a real ribbon whose start index a test places at the ribbon's end.
class StartAtEnd : public ZIMSmartRibEnd {
 public:
  StartAtEnd(ZIMBlendRib* iRib, int iDirection) : ZIMSmartRibEnd(iRib, iDirection) {
    _StartIndex = iRib->GetEndNupletIndex(iDirection);
  }
  int GetType() const override { return 0; }
  int ComputeTargetDef() override { return 0; }
};

class RibEndStartAtLength : public EdgeBallTest {};

// Along the straight edge of the box the two tracks are parallel lines 10 sqrt 2 apart. The start is placed the asked
// length before each end, but no farther than a third of the ribbon: split there, the sections from the new start to
// the end have that mean track length, and the chord across the tracks at the split is the ball's.
TEST_P(RibEndStartAtLength, SplitsAtTheLengthWithinAThirdOfTheRibbon) {
  ASSERT_TRUE(_Edge);
  ZIMBlendRib* ribbon = InitFirstRibbon(10);
  ASSERT_TRUE(ribbon);
  const std::array<int, 2> positions = {ribbon->GetBlendMacroTool()->GetPosRolling(1),
                                        ribbon->GetBlendMacroTool()->GetPosRolling(2)};
  auto meanLength = [&](int iFrom, int iTo) {
    double sum = 0;
    for (int index = std::min(iFrom, iTo); index <= std::max(iFrom, iTo); ++index)
      sum += 0.5 * (GetTrackLengthOnSupport(ribbon->GetNuplet(index), positions[0]) +
                    GetTrackLengthOnSupport(ribbon->GetNuplet(index), positions[1]));
    return sum;
  };
  ASSERT_NEAR(meanLength(ribbon->GetStartOfRib(), ribbon->GetEndOfRib()), 100, 1e-6);

  struct Row {
    int direction;
    double asked, expected;
  };
  for (const Row& row : {Row{kBackward, 5, 5}, Row{kForward, 50, 100.0 / 3}}) {
    const int size = ribbon->GetSize();
    StartAtEnd end(ribbon, row.direction);
    EXPECT_NEAR(end.LocateStartAtLength(row.asked, 1e-6 * row.asked, true), 10 * std::sqrt(2.0), 1e-6) << row.direction;
    ASSERT_EQ(ribbon->GetSize(), size + 1) << row.direction;
    EXPECT_NEAR(meanLength(end.GetStartIndex(), ribbon->GetEndNupletIndex(row.direction)), row.expected, 1e-6)
        << row.direction;
  }
  EXPECT_NEAR(meanLength(ribbon->GetStartOfRib(), ribbon->GetEndOfRib()), 100, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Edges, RibEndStartAtLength, testing::Values(ConvexBoxEdgeBall()), EdgeBallCaseName);

}  // namespace
