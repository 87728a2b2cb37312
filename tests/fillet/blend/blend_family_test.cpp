// The shared objects of a fillet family: the macro tool and its connects, the geometric section over a connect's
// piece, and what each keeps when it is copied. The piece rolls a ball of radius 10 along the edge y = 0, z = 40 of
// the box [0, 100] x [0, 60] x [0, 40]: its tracks are the lines y = 10 on the top and z = 30 on the front.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fillet/blend/ZIMBlendGeoNuplet.h"
#include "fillet/blend/ZIMBlendMacroTool.h"
#include "geometry/ZIMCurve.h"
#include "geoops/connect/ZIMConnect.h"
#include "support/connect_checks.h"
#include "support/connect_scene.h"
#include "support/error_codes.h"

namespace {

constexpr double kExact = 1e-6;

/// A family of rolling supports only, as the constant fillet has.
class RollingMacroTool : public ZIMBlendMacroTool {
 public:
  RollingMacroTool(int iNbRolling) : ZIMBlendMacroTool(nullptr), _NbRolling(iNbRolling) {}
  int GetNbRollingSupp() const override { return _NbRolling; }
  int GetNbGuideSupp() const override { return 0; }
  int GetPosRolling(int iRank) const override { return iRank; }
  int GetPosGuide(int /*iRank*/) const override { return 0; }
  ZIMTopRibTool* GetTool(const ZIMListPtrZIMTopRibSupport&) override { return nullptr; }
  bool ShouldExtrapolShortRibbon() override { return true; }

 private:
  int _NbRolling;
};

/// The connect of the box edge, not yet run.
std::unique_ptr<ZIMConnect> BoxEdgeConnect(ConnectScene& ioScene) {
  ZIMSurface* top = ioScene.Plane({0, 0, 40}, kAlongX, kAlongY, {0, 0, 100, 60});
  ZIMSurface* front = ioScene.Plane({0, 0, 40}, kAlongX, kAlongZ, {0, -40, 100, 0});
  auto connect = ioScene.Connect(top, -1, front, -1, 10);
  connect->SetCommonCurve(
      ioScene.Edge(ioScene.Segment(top, {0, 0}, {100, 0}), ioScene.Segment(front, {0, 0}, {100, 0})), ZIMCrvParam(50),
      connect_checks::Sides{1, -1});
  return connect;
}

}  // namespace

TEST(BlendMacroTool, ACopyKeepsTheConnectsAliveAfterItsOriginal) {
  ConnectScene scene;
  auto original = std::make_unique<RollingMacroTool>(2);
  const int position = original->SaveConnect(BoxEdgeConnect(scene));
  ZIMConnect* connect = original->GetConnect(position);
  EXPECT_EQ(position, 1);

  auto copy = std::make_unique<RollingMacroTool>(*original);
  original.reset();
  ASSERT_EQ(copy->GetConnect(1), connect);
  // The copy's connect still runs: the ball rolls on the box edge.
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*copy->GetConnect(1));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0]->GetFilletRadius(0, pieces[0]->GetStartParam(0)), 10, kExact);

  // Assignment lets go of the macro tool's own connect, and shares the other's.
  RollingMacroTool assigned(2);
  assigned.SaveConnect(BoxEdgeConnect(scene));
  assigned = *copy;
  copy.reset();
  EXPECT_EQ(assigned.GetConnect(1), connect);
  EXPECT_EQ(RunConnect(*assigned.GetConnect(1)).size(), 1u);
}

TEST(BlendMacroTool, SidesAndScarsOfThreeRollingSupports) {
  // Two surfaces, between supports 1 and 2 and between 2 and 3; support 2 lays no relimitation ribbon.
  RollingMacroTool macroTool(3);
  const ZIMListPtrZIMDomain noDomains;
  macroTool.Set(nullptr, 3, nullptr, &noDomains, nullptr);
  macroTool.SetSupportRelimMode(2, ZIMTopRibMacroTool::kNoRelimMode);

  EXPECT_EQ(macroTool.GetSideToKeep(1), 1);
  EXPECT_EQ(macroTool.GetSideToKeep(2), kSideUnknown);
  EXPECT_EQ(macroTool.GetSideToKeep(3), -1);

  std::vector<int> scars, supports, surfaces;
  for (const ZIMBlendMacroTool::ScarEntry& entry : macroTool.ComputeNumScars()) {
    scars.push_back(entry.scar);
    supports.push_back(entry.support);
    surfaces.push_back(entry.surface);
  }
  EXPECT_EQ(scars, (std::vector{1, 0, 0, 2}));
  EXPECT_EQ(supports, (std::vector{1, 2, 2, 3}));
  EXPECT_EQ(surfaces, (std::vector{1, 1, 2, 2}));
  EXPECT_EQ(macroTool.GetNumScarFromSupport(3, 2), 2);
  EXPECT_EQ(CodeOf([&] { macroTool.GetNumScarFromSupport(1, 2); }), kCodeBadArgument);
  EXPECT_TRUE(macroTool.GetNumScarFromSupport(0).empty());
}

TEST(BlendGeoNuplet, AnswersThePieceOfTheBoxEdge) {
  ConnectScene scene;
  const auto connect = BoxEdgeConnect(scene);
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
  ASSERT_EQ(pieces.size(), 1u);
  ZIMBlendGeoNuplet section(pieces[0], &scene.factory, 2);

  ZIMGeometry* top = section.GetTrack(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(section.GetTrack(0), top);
  EXPECT_EQ(section.GetTrackDimension(1), 1);
  EXPECT_EQ(section.GetSuppReference(), 0);
  EXPECT_EQ(std::abs(section.GetTrackOrientation(0)), 1);

  // Each end of the top track lies on y = 10, and carried over to the front it lies on z = 30 at the same x.
  for (const int end : kBothEnds) {
    const ZIMCrvParam onTop = *section.GetEndParam(0, end);
    ZIMCrvParam onFront;
    section.GetPointOnTrack(0, onTop, 1, onFront);
    const ZIMMathPoint a = ZIMTopRibObject::ConvertToCurve(top)->EvalPoint(onTop);
    const ZIMMathPoint b = ZIMTopRibObject::ConvertToCurve(section.GetTrack(1))->EvalPoint(onFront);
    EXPECT_NEAR(a[1], 10, kExact);
    EXPECT_NEAR(a[2], 40, kExact);
    EXPECT_NEAR(b[1], 0, kExact);
    EXPECT_NEAR(b[2], 30, kExact);
    EXPECT_NEAR(a[0], b[0], kExact);
    EXPECT_NEAR(section.GetLocalRadius(0, onTop), 10, kExact);
  }
  // Two places are the same on one track, or across both where the piece carries one onto the other.
  const ZIMCrvParam start = *section.GetEndParam(0, kAtStart);
  const ZIMCrvParam end = *section.GetEndParam(0, kAtEnd);
  ZIMCrvParam startOnFront, endOnFront;
  section.GetPointOnTrack(0, start, 1, startOnFront);
  section.GetPointOnTrack(0, end, 1, endOnFront);

  struct Row {
    ZIMCrvParam first;
    int firstTrack;
    ZIMCrvParam second;
    int secondTrack;
    bool isEqual;
  };
  const Row rows[] = {
      {start, 0, start, 0, true},           {start, 0, end, 0, false},        {start, 0, startOnFront, 1, true},
      {startOnFront, 1, start, 0, true},    {start, 0, endOnFront, 1, false}, {endOnFront, 1, start, 0, false},
      {endOnFront, 1, endOnFront, 1, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(section.IsEqual(row.first, row.firstTrack, row.second, row.secondTrack), row.isEqual)
        << row.first.GetValue() << " on " << row.firstTrack << ", " << row.second.GetValue() << " on "
        << row.secondTrack;
  }
  EXPECT_EQ(section.Deform({}), ZIMBlendGeoNuplet::kNotDeformed);
  // Indices past either end of the tracks, and counts of supports below none or above the most, are refused.
  const std::function<void()> misuses[] = {
      [&] { section.GetTrack(2); },
      [&] { section.GetTrack(-1); },
      [&] { section.GetTrackDimension(2); },
      [&] { section.GetTrackDimension(-1); },
      [&] { ZIMBlendGeoNuplet(pieces[0], &scene.factory, 5); },
      [&] { ZIMBlendGeoNuplet(pieces[0], &scene.factory, -1); },
  };
  for (std::size_t misuse = 0; misuse < std::size(misuses); ++misuse)
    EXPECT_EQ(CodeOf(misuses[misuse]), kCodeBadSupportIndex) << "misuse " << misuse;
}

TEST(BlendGeoNuplet, CopiesHoldTheirOwnReferencesOnTheTracks) {
  ConnectScene scene;
  const auto connect = BoxEdgeConnect(scene);
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
  ASSERT_EQ(pieces.size(), 1u);
  // Tracks that only the sections refer to.
  ZIMSurface* top = scene.Plane({0, 0, 40}, kAlongX, kAlongY, {0, 0, 100, 60});
  ZIMGeometry* tracks[2] = {scene.Segment(top, {0, 10}, {100, 10}), scene.Segment(top, {0, 20}, {100, 20})};
  ASSERT_FALSE(tracks[0]->IsReferenced() || tracks[1]->IsReferenced());
  auto original = std::make_unique<ZIMBlendGeoNuplet>(pieces[0], &scene.factory, 2);
  original->SetTrack(0, tracks[0]);
  original->SetTrack(1, tracks[1]);

  for (const bool byPointer : {false, true}) {
    SCOPED_TRACE(byPointer);
    auto copy = byPointer ? std::make_unique<ZIMBlendGeoNuplet>(original.get(), false)
                          : std::make_unique<ZIMBlendGeoNuplet>(*original);
    EXPECT_EQ(copy->GetConnectPiece(), pieces[0]);
    EXPECT_EQ(copy->GetTrack(1), tracks[1]);
    auto assigned = std::make_unique<ZIMBlendGeoNuplet>(pieces[0], &scene.factory, 2);
    *assigned = *copy;
    // The original goes first; the copies still hold the tracks.
    if (byPointer) original.reset();
    copy.reset();
    EXPECT_TRUE(tracks[0]->IsReferenced() && tracks[1]->IsReferenced());
    EXPECT_EQ(assigned->GetTrack(0), tracks[0]);
    assigned.reset();
    EXPECT_EQ(tracks[0]->IsReferenced(), !byPointer);
  }
  EXPECT_FALSE(tracks[0]->IsReferenced() || tracks[1]->IsReferenced());
}
