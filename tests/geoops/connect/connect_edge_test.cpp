/*
 * Rolls a ball of constant radius along one or two edges and compares the pieces found with
 * centres, lengths and end cuts worked out by hand. An edge input joins a curve shared by two
 * surfaces with two bumpers, the curve on each surface and its signs. It brings one unknown, its
 * parameter, where a surface brings two. Apart from the reconvergence test, each test builds a
 * scene from a seed, creates the connect, gives it starting points where it has any, runs it and
 * measures the pieces in the scene's local coordinates.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "support/connect_checks.h"

namespace {

using namespace connect_checks;

TEST(ConnectOnEdges, RollsOverTheRimOfAHole) {
  // In a box, between the front and the rim of a hole in the top, which the track on the top would cross.
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    ZIMSurface *top = scene.Level(40), *wall = scene.Upright(6.4, 0, 40, 10.4);
    ZIMPCurve* onTop = scene.factory.CreatePCircle(6.4, {0, 10.4}, 0, ZIM2PI, top);
    ZIMPCurve* onWall = scene.Segment(wall, {0, 40}, {6.4 * ZIM2PI, 40});
    const ZIMConnectEdge rim{scene.Edge(onTop, onWall), {{onTop, -1, 1}, {onWall, 1, -1}}, true};
    const ZIMConstantFilletTool law(8);
    const short side = seed % 2 ? 1 : -1;
    const auto connect = CreateConnect(&scene.factory, nullptr, rim,
                                       scene.Plane({}, -side * kAlongX, kAlongZ, {-50, 0, 50, 60}), side, &law);
    // The ball touches the front, so its centre runs along y = 8, 2.4 short of the hole's axis at
    // y = 10.4. That line passes under the rim at x = ±sqrt(6.4² - 2.4²), about 5.93. There the
    // centre is straight below the rim point, at z = 40 - 8 = 32, and the ball just touches the
    // top.
    const double halfChord = std::sqrt(6.4 * 6.4 - 2.4 * 2.4);
    StartAt(*connect, {{6.4 * (ZIM2PI - std::asin(2.4 / 6.4)), -side * halfChord, 32}});
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(ExpectRolls(*pieces[0], {0, side}, 8, kFitted));
    // The curve on the top is the first bumper, and both ends lie where the ball comes to touch
    // the top.
    EXPECT_EQ(pieces[0]->GetCuttingTypes(), (std::array{ZIMConnectCut::kBumper1, ZIMConnectCut::kBumper1}));
    EXPECT_TRUE(rim.curve->IsRelatedTo(CurveOf(*pieces[0], 0)));
    for (double ratio : {0, 1}) EXPECT_NEAR(std::abs(scene.ToLocal(Center(*pieces[0], ratio))[0]), halfChord, kFitted);
    // At x = 0 the nearest point of the rim is 6.4 - 2.4 = 4 away across, which leaves sqrt(64 -
    // 16) for the drop below the top.
    EXPECT_NEAR(scene.ToLocal(Center(*pieces[0], 0.5))[2], 40 - std::sqrt(48.0), kFitted);
  }
}

/// The straight edge y = iY + iSlope x at the top of a wall, beside a level face that lies on the side iSide of it.
ZIMConnectEdge Kerb(ConnectScene& ioScene, double iY, double iSlope, short iSide, bool iIsCovered) {
  const ZIMMathVector along = ZIMMathVector(1, iSlope, 0).Normalized();
  const ZIMSurLimits box(-50, -50, 50, 50);
  // Both segments start at u = -40, so the edge's parameter 0 is there and its parameter 40 is the
  // middle, beside (0, iY).
  ZIMPCurve* onLevel = ioScene.Segment(ioScene.Plane({0, iY, 0}, along, Cross(kAlongZ, along), box), {-40, 0}, {40, 0});
  // The wall's v axis is iSide times z, so the side -iSide of the curve is the part below the edge
  // for either value of iSide.
  ZIMPCurve* onWall = ioScene.Segment(ioScene.Plane({0, iY, 0}, along, iSide * kAlongZ, box), {-40, 0}, {40, 0});
  return {ioScene.Edge(onLevel, onWall), {{onLevel, 1, iSide}, {onWall, 1, static_cast<short>(-iSide)}}, iIsCovered};
}

TEST(ConnectOnEdges, RollsInASlot) {
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    // Parallel edges give an exact cylinder. With a slope the slot widens along x, the centre
    // sinks as it goes, and the blend is a fitted spline.
    const double slope = seed < 2 ? 0 : 0.05;
    const ZIMConstantFilletTool law(10);
    const auto connect =
        CreateConnect(&scene.factory, nullptr, Kerb(scene, -6, -slope, -1, true), Kerb(scene, 6, slope, 1, true), &law);
    StartAt(*connect, {{40, 40}});
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    const ZIMSurface* basic = ExpectRolls(*pieces[0], {0, 0}, 10, slope == 0 ? kExact : kFitted);
    ASSERT_TRUE(basic);
    EXPECT_TRUE(basic->IsATypeOf(slope == 0 ? kCylinderType : kNurbsSurfaceType));
    EXPECT_NEAR(pieces[0]->GetTrackLimits(0).GetLength(), 80, 1e-6);
    // Half the slot is 6 wide at x = 0, so the centre is at sqrt(100 - 36) = 8. With the slope,
    // the ball that touches both edges at their middles has its centre 0.3 along x and at a height
    // of about 7.994, well within the 0.02 allowed.
    EXPECT_NEAR(scene.ToLocal(Center(*pieces[0], 0.5))[2], 8, 0.02);
  }
}

TEST(ConnectOnEdges, ReconvergesWithTheContactHeldOnAnEdge) {
  // The ball leans on the edge y = 4 + 0.1 x, and on the wall y = 0 or the edge y = 14.
  ConnectScene scene(15);
  const ZIMConstantFilletTool law(8);
  const ZIMConnectEdge kerb = Kerb(scene, 4, 0.1, -1, true), opposite = Kerb(scene, 14, 0, 1, true);
  ZIMSurface* wall = scene.Plane({}, kAlongX, kAlongZ, {-50, -50, 50, 50});
  const auto onWall = CreateConnect(&scene.factory, nullptr, kerb, wall, -1, &law);
  const auto onEdges = CreateConnect(&scene.factory, nullptr, opposite, kerb, &law);
  // The edge's parameter 50 is 10 past its middle, and the slope shortens that to x = 9.95 along
  // x, with y = 4.995.
  const double x = 10 / std::sqrt(1.01), y = 4 + 0.1 * x;
  for (int input : {0, 1}) {
    const ZIMConnect& connect = input == 0 ? *onWall : *onEdges;
    ZIMConnectPoint point = input == 0 ? ZIMConnectPoint{48, 8, 7} : ZIMConnectPoint{48, 48};
    ZIMCrvParam held(50);
    bool isSmall = true;
    ASSERT_TRUE(connect.Reconverge(nullptr, input, point, held, isSmall));
    EXPECT_FALSE(isSmall);
    EXPECT_NEAR(point[input], 50, kExact);
    EXPECT_TRUE(connect.Reconverge(nullptr, input, point, held, isSmall) && isSmall);
    if (input == 1) continue;
    // The centre lies in the plane normal to the edge at the contact, so it is shifted by -0.1 (8
    // - y) along x: 9.95 - 0.30 = 9.65. The wall's u is that same x.
    EXPECT_NEAR(point[1], x - 0.1 * (8 - y), kExact);
    EXPECT_NEAR(std::hypot(point[1] - x, 8 - y, point[2]), 8, kExact);
  }
  // There the edge is more than a diameter from the other.
  ZIMConnectPoint point{48, 48};
  // This parameter is 100 before the middle, at y = 4 - 9.95 = -5.95, and the other edge is 19.95
  // away where the ball spans 16. The call must also clear isSmall when it fails.
  ZIMCrvParam held(-60);
  bool isSmall = true;
  EXPECT_FALSE(onEdges->Reconverge(nullptr, 1, point, held, isSmall) || isSmall);
}

TEST(ConnectOnEdges, HoldsOnAnEdgeOnlyBeyondTheCoveredFace) {
  // The ball leans on a wall at some distance from the kerb; at 8 it just touches the level face.
  for (const auto& [distance, count] : {std::pair(4.0, 2), {8.0, 2}, {12.0, 0}}) {
    ConnectScene scene(12);
    const ZIMConstantFilletTool law(8);
    ZIMSurface* wall = scene.Plane({0, -distance, 0}, kAlongX, kAlongZ, {-50, -50, 50, 50});
    const auto connect = CreateConnect(&scene.factory, nullptr, Kerb(scene, 0, 0, -1, true), wall, -1, &law);
    const auto covering = CreateConnect(&scene.factory, nullptr, Kerb(scene, 0, 0, 1, true), wall, -1, &law);
    // The centre lies at y = 8 - distance. For 4 it is at y = 4, clear of a face over y < 0 but
    // above one over y > 0; for 12 it is the reverse. At 8 it is straight over the edge and both
    // kerbs take the ball, once above and once below.
    EXPECT_EQ(RunConnect(*covering).size(), distance >= 8 ? 2u : 0u);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    EXPECT_EQ(std::ssize(pieces), count);
    for (ZIMConnectPiece* piece : pieces) {
      EXPECT_TRUE(ZIMCast<ZIMCylinder>(ExpectRolls(*piece, {0, -1}, 8, kExact)));
      EXPECT_EQ(piece->GetCuttingTypes(), (std::array{ZIMConnectCut::kNone, ZIMConnectCut::kNone}));
    }
  }
}

TEST(ConnectOnEdges, RollsRoundACircularEdge) {
  // The rim of a post, 3 above the floor.
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    ZIMPCurve* onWall = scene.Segment(scene.Upright(12, 0, 3), {0, 3}, {12 * ZIM2PI, 3});
    ZIMPCurve* onTop = scene.factory.CreatePCircle(12, {0, 0}, 0, ZIM2PI, scene.Level(3));
    // The seed swaps the two curves of the edge but not the bumpers, so the order of the bumpers
    // must not depend on that of the edge.
    const ZIMConnectEdge rim{
        seed % 2 ? scene.Edge(onWall, onTop) : scene.Edge(onTop, onWall), {{onWall, 1, -1}, {onTop, 1, 1}}, true};
    const ZIMConstantFilletTool law(5);
    const auto connect = CreateConnect(&scene.factory, nullptr, rim, scene.Level(0), 1, &law);
    StartAt(*connect, {{0, 16, 0}});
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(ZIMCast<ZIMTorus>(ExpectRolls(*pieces[0], {0, 1}, 5, kExact)) && pieces[0]->IsClosed());
    // The centre is 5 above the floor and 2 above the rim, so it is sqrt(25 - 4) outside the
    // post's radius of 12.
    EXPECT_LT(OnRing(12 + std::sqrt(21.0), 5)(scene.ToLocal(Center(*pieces[0], 0.3))), kExact);
  }
}

TEST(ConnectOnEdges, IsCutAtFoldsAndBumpers) {
  // A ball that leans on a straight kerb goes all round it, against a plane that the kerb pierces.
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    const ZIMConstantFilletTool law(5);
    ZIMConnectEdge kerb = Kerb(scene, 0, 0, 1, false);
    // Without bumper curves nothing interrupts the ball, and its way round the kerb closes into a
    // loop.
    if (seed >= 2) kerb.bumpers[0].pcurve = kerb.bumpers[1].pcurve = nullptr;
    const auto connect = CreateConnect(&scene.factory, nullptr, kerb,
                                       scene.Plane({}, {0.3, 1, 0}, {0.2, 0, 1}, {-40, -40, 40, 40}), 1, &law);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_GT(pieces.size(), 1u);
    int folds = 0, bumpers = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      EXPECT_TRUE(ExpectRolls(*pieces[k], {0, 1}, 5, 2 * kFitted));
      const ZIMConnectPiece& next = *pieces[(k + 1) % pieces.size()];
      const bool meets = Center(*pieces[k], 1).DistanceTo(Center(next, 0)) < kFitted;
      // The index wraps round, so the last piece is compared with the first. They meet on the
      // closed loop, but not where bumpers leave the chain open. Cut identifiers must be shared
      // exactly where pieces meet.
      EXPECT_EQ(meets, k + 1 < pieces.size() || seed >= 2);
      EXPECT_EQ(pieces[k]->GetCutIdentifiers()[1] == next.GetCutIdentifiers()[0], meets);
      const ZIMConnectCut cut = pieces[k]->GetCuttingTypes()[1];
      folds += cut == ZIMConnectCut::kFold;
      bumpers += cut == ZIMConnectCut::kBumper1 || cut == ZIMConnectCut::kBumper2;
      if (cut == ZIMConnectCut::kFold) {
        EXPECT_EQ(pieces[k]->GetTrackOrientation(0), -next.GetTrackOrientation(0));
      }
    }
    // The contact on the kerb swings between about x = 3.51 and x = 7.12 as the ball goes round,
    // and turns back once at each extreme. Cuts are counted at the ends of pieces only, so one
    // shared by two pieces counts once.
    EXPECT_EQ(folds, 2);
    EXPECT_EQ(bumpers, seed < 2 ? 2 : 0);
  }
}

}  // namespace
