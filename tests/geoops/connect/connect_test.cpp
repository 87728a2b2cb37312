/*
 * Runs connects of constant radius between two surfaces and checks the blends against positions
 * known in closed form. A table of analytic pairings is run as it stands and again on spline
 * copies; further tests take free-form supports, twisted sections, tangent supports, starting
 * points, borders and the reuse of results in a memo scope. A connect is created from a scene,
 * given its limits, starting points or common curve, and run before its pieces are read. Points of
 * a connect hold (u, v) on the first input, then (u, v) on the second, and the seed places the
 * scene, so positions are compared in local coordinates.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/ZIMError.h"
#include "geometry/ZIMFilletSurface.h"
#include "geoops/connect/connect_memo.h"
#include "support/connect_checks.h"
#include "support/surface_pairs.h"

namespace {

using namespace connect_checks;

// Closed forms, and the same supports as splines

struct Pairing {
  std::string name;
  // The supports are built afresh for each run, since they belong to the factory of one scene and
  // follow its placement.
  std::function<std::array<ZIMSurface*, 2>(ConnectScene&)> build;
  Sides sides;
  double radius;
  int pieces;
  bool isClosed;
  // The type expected on the analytic supports. Spline copies are to give a spline instead, except
  // where the ball is blocked and the blend is a sphere in both cases.
  ZIMGeometricType blend;
  /// How far a centre, in local coordinates, is from where it should be.
  std::function<double(const ZIMMathPoint&)> miss;
};

// A row that expects no pieces has no function for the miss. That holds only while its count is 0,
// because the function is called for each piece found.
std::vector<Pairing> GetPairings() {
  using S = ConnectScene;
  const double root = std::sqrt(0.5);
  return {
      {"Wedge",
       [](S& s) {
         // The planes open at 45 degrees, so the centre is on the bisector at 22.5 degrees: 8
         // above the floor and 8 / tan(22.5°), about 19.31, from the corner.
         return std::array{s.Level(0), s.Plane({}, kAlongX, {0, 1, 1}, {-50, 0, 50, 40})};
       },
       {1, -1},
       8,
       1,
       false,
       kCylinderType,
       [](const ZIMMathPoint& c) { return std::hypot(c[1] - 8 / std::tan(ZIMPI / 8), c[2] - 8); }},
      {"PlaneAlongCylinder",
       [](S& s) {
         // Inside the cylinder the centre is 30 - 8 = 22 from the axis and 8 above the floor, so y
         // = ±sqrt(484 - 64), about ±20.49: one piece on each side.
         return std::array{s.Level(0), s.Lying(30, 50)};
       },
       {1, -1},
       8,
       2,
       false,
       kCylinderType,
       [](const ZIMMathPoint& c) { return std::hypot(std::abs(c[1]) - std::sqrt(22 * 22 - 64.0), c[2] - 8); }},
      {"ParallelCylinders",
       [](S& s) {
         // The axes are at y = -7 and y = 7 and the centre is 10 + 3 = 13 from both, so it lies at
         // y = 0 and x = ±sqrt(169 - 49), about ±10.95.
         return std::array{s.Upright(10, 0, 40, -7), s.Upright(10, 5, 50, 7)};
       },
       {1, 1},
       3,
       2,
       false,
       kCylinderType,
       [](const ZIMMathPoint& c) { return std::hypot(std::abs(c[0]) - std::sqrt(120.0), c[1]); }},
      {"Rim",
       [](S& s) {
         return std::array{s.Level(40), s.Upright(30, 0, 40)};
       },
       {-1, -1},
       8,
       1,
       true,
       kTorusType,
       OnRing(22, 32)},
      {"NarrowRim",
       [](S& s) {
         // The ring's radius of 2 is smaller than the ball's, so the full torus would cross
         // itself. The arc used runs from 10 to 2 from the axis without reaching it, and no twist
         // is expected.
         return std::array{s.Level(40), s.Upright(10, 0, 40)};
       },
       {-1, -1},
       8,
       1,
       true,
       kTorusType,
       OnRing(2, 32)},
      {"BossRoot",
       [](S& s) {
         return std::array{s.Level(0), s.Upright(12, 0, 40)};
       },
       {1, 1},
       8,
       1,
       true,
       kTorusType,
       OnRing(20, 8)},
      {"TinyBall",
       [](S& s) {
         // The post is 240 times as wide as the ball, which tries steps and tolerances that suit
         // the other rows on a very small section.
         return std::array{s.Level(0), s.Upright(12, 0, 40)};
       },
       {1, 1},
       0.05,
       1,
       true,
       kTorusType,
       OnRing(12.05, 0.05)},
      {"ConeRim",
       [](S& s) {
         // The cone narrows by 1 for each 1 of height, so its radius is 32 at the centre's height
         // of 8. A slant distance of 8 to the wall is 8 / cos 45°, about 11.31, across, which
         // leaves a ring of about 20.69.
         return std::array<ZIMSurface*, 2>{s.Level(0),
                                           s.factory.CreateCone(s.Axes({}), 40, -ZIMPIBY4, 0, 40, 0, ZIM2PI)};
       },
       {1, -1},
       8,
       1,
       true,
       kTorusType,
       OnRing(32 - 8 / root, 8)},
      {"DomeRim",
       [](S& s) {
         // The centre is 50 - 8 = 42 from the sphere's centre and 8 above the floor, which gives a
         // ring of sqrt(1764 - 64), about 41.23.
         return std::array<ZIMSurface*, 2>{s.Level(0), s.factory.CreateSphere(s.Axes({}), 50)};
       },
       {1, -1},
       8,
       1,
       true,
       kTorusType,
       OnRing(std::sqrt(42 * 42 - 64.0), 8)},
      {"RingOnPlane",
       [](S& s) {
         // The centre is 9 + 4 = 13 from the circle in the middle of the tube and 4 above it, so
         // sqrt(169 - 16), about 12.37, across. The torus is limited to its outer half, so the
         // matching ring on the inside finds no contact and one piece is left.
         return std::array<ZIMSurface*, 2>{s.Level(0),
                                           s.factory.CreateTorus(s.Axes({}), 30, 9, 0, ZIM2PI, -ZIMPIBY2, ZIMPIBY2)};
       },
       {1, 1},
       4,
       1,
       true,
       kTorusType,
       OnRing(30 + std::sqrt(153.0), 4)},
      {"BallFillsCylinder",
       [](S& s) {
         // The ball is as wide as the cylinder, so its centre stays on the axis at 40 - 8 = 32 and
         // the blend is part of one sphere.
         return std::array{s.Level(40), s.Upright(8, 0, 40)};
       },
       {-1, -1},
       8,
       1,
       true,
       kSphereType,
       OnRing(0, 32)},
      {"BallTooLarge",
       [](S& s) {
         // The room above the floor is 30 high on the axis of the vault, and the ball needs 32.
         return std::array{s.Level(0), s.Lying(30, 50)};
       },
       {1, -1},
       16,
       0,
       false,
       kCylinderType,
       nullptr},
      {"ParallelPlanes",
       [](S& s) {
         // The gap is 20 and the ball spans 16, so it cannot touch both planes at once.
         return std::array{s.Level(0), s.Level(20)};
       },
       {1, -1},
       8,
       0,
       false,
       kCylinderType,
       nullptr},
  };
}

void ExpectPairing(const Pairing& iPairing, unsigned iSeed, bool iAsSplines) {
  SCOPED_TRACE(iPairing.name + ", seed " + std::to_string(iSeed));
  ConnectScene scene(iSeed);
  std::array<ZIMSurface*, 2> surfaces = iPairing.build(scene);
  Sides sides = iPairing.sides;
  if (iAsSplines) surfaces = {CopyAnalyticAsNurbs(surfaces[0]), CopyAnalyticAsNurbs(surfaces[1])};
  // Odd seeds exchange the inputs. The sides must be exchanged with them, or the ball would roll
  // on the wrong side of each support.
  if (iSeed % 2 == 1) {
    std::swap(surfaces[0], surfaces[1]);
    std::swap(sides[0], sides[1]);
  }
  const auto connect = scene.Connect(surfaces[0], sides[0], surfaces[1], sides[1], iPairing.radius);
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
  ASSERT_EQ(std::ssize(pieces), iPairing.pieces);
  const double tolerance = iAsSplines ? kFitted : kExact;
  for (ZIMConnectPiece* piece : pieces) {
    const ZIMSurface* basic = ExpectRolls(*piece, sides, iPairing.radius, tolerance);
    ASSERT_TRUE(basic);
    const bool isBlocked = iPairing.blend == kSphereType;
    EXPECT_TRUE(basic->IsATypeOf(iAsSplines && !isBlocked ? kNurbsSurfaceType : iPairing.blend));
    EXPECT_EQ(piece->GetState(), isBlocked ? ZIMConnectState::kBlockedSphere : ZIMConnectState::kRegular);
    EXPECT_EQ(piece->IsClosed(), iPairing.isClosed);
    EXPECT_TRUE(Twists(*piece).empty() && piece->IsTwistChecked());
    EXPECT_EQ(piece->GetEndStatuses(), (std::array{ZIMConnectEnd::kRegular, ZIMConnectEnd::kRegular}));
    // The ratio -0.02 lies before the start of the piece. It is tried on closed forms only, which
    // go on beyond their ends, and not on fitted splines.
    for (double ratio : {-0.02, 0.0, 0.31, 0.77, 1.0}) {
      if (ratio >= 0 || !iAsSplines) {
        EXPECT_LT(iPairing.miss(scene.ToLocal(Center(*piece, ratio))), tolerance);
      }
    }
    // The track that moves is examined, because a blocked ball can leave the other one standing at
    // a point.
    const ZIMCurve* track = CurveOf(*piece, MovingTrack(*piece));
    if (!iAsSplines) {
      EXPECT_TRUE(iPairing.isClosed ? track->GetMathCircle().has_value() : track->GetMathLine().has_value());
    }
  }
}

TEST(Connect, ClosedFormsAreExact) {
  for (const Pairing& pairing : GetPairings()) {
    for (unsigned seed : kSeeds) ExpectPairing(pairing, seed, false);
  }
}

TEST(Connect, SplineCopiesAgreeWithClosedForms) {
  for (const Pairing& pairing : GetPairings()) {
    // Two seeds are enough to run each pairing with its inputs in either order.
    for (unsigned seed : {0, 1}) ExpectPairing(pairing, seed, true);
  }
}

TEST(Connect, SignsOfAConvexAndAConcaveEdge) {
  // The top and the front of a box, or a floor and a wall. Each natural normal points out of the matter.
  for (bool isConvex : {true, false}) {
    // The bits of the variant are independent: 1 exchanges the inputs, 2 reverses the common curve
    // and 4 changes the placement of the scene.
    for (int variant = 0; variant < 8; ++variant) {
      SCOPED_TRACE(std::to_string(isConvex) + ", variant " + std::to_string(variant));
      const int first = variant & 1;
      const short along = variant & 2 ? -1 : 1, rolling = isConvex ? -1 : 1;
      const double z = isConvex ? 40 : 0;
      ConnectScene scene(variant & 4);
      // The v range from -40 to 0 serves both cases. On the box v points up from z = 40 and the
      // face covers heights 0 to 40; in the corner v points down from z = 0, which gives the same
      // heights.
      const std::array faces{scene.Plane({0, 0, z}, kAlongX, kAlongY, {0, 0, 100, 60}),
                             scene.Plane({0, 0, z}, kAlongX, -rolling * kAlongZ, {0, -40, 100, 0})};
      const ZIMSurParam from(50 - 50 * along, 0), to(50 + 50 * along, 0);
      const auto connect = scene.Connect(faces[first], rolling, faces[1 - first], rolling, 10);
      connect->SetSupportOrder({first, 1 - first, 0, 0});
      // The top lies to the left of the curve when it runs along +x. The side flips when the curve
      // is reversed, and again when the front comes first, because the value is that of the first
      // input.
      const short side = first == 0 ? along : -along;
      connect->SetCommonCurve(scene.Edge(scene.Segment(faces[0], from, to), scene.Segment(faces[1], from, to)),
                              ZIMCrvParam(50), Sides{side, static_cast<short>(-side)});
      const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
      ASSERT_EQ(pieces.size(), 1u);
      ZIMConnectPiece& piece = *pieces[0];
      ASSERT_TRUE(ExpectRolls(piece, {rolling, rolling}, 10, kExact));

      // The support order keeps the top as support 0 whichever input it is, so the checks below
      // need not know the variant.
      const int top = piece.GetInputOfSupport(0), front = piece.GetInputOfSupport(1);
      EXPECT_EQ(connect->GetSupportOfInput(front), 1);
      EXPECT_EQ(connect->GetInputOfSupport(2), -1);
      EXPECT_LT(scene.ToLocal(Center(piece, 0.5)).DistanceTo({50, 10, z + 10 * rolling}), kExact);
      EXPECT_LT(scene.ToLocal(Contact(piece, top, 0.5)).DistanceTo({50, 10, z}), kExact);
      EXPECT_LT(scene.ToLocal(Contact(piece, front, 0.5)).DistanceTo({50, 0, z + 10 * rolling}), kExact);
      // The ribbon runs along the piece times minus the side of its first track: -x on the box, +x in the corner.
      const double run = scene.ToLocal(Contact(piece, top, 1))[0] - scene.ToLocal(Contact(piece, top, 0))[0];
      EXPECT_NEAR(-piece.GetSide(top) * run, isConvex ? -100 : 100, kExact);
      EXPECT_EQ(piece.GetSide(front), -piece.GetSide(top));
      EXPECT_EQ(BlendOf(piece).orientation, -1);
      EXPECT_EQ(piece.GetCutIdentifiers(), (std::array{-1, -1}));
    }
  }
}

// The general path

TEST(Connect, RollsRoundATee) {
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    const auto connect = scene.Connect(scene.Lying(30, 50), 1, scene.Upright(12, 0, 60, seed % 2 * 5), 1, 4);
    if (seed >= 2) StartAt(*connect, {{30 * ZIMPI, 15, 0, 33}});  // roughly, on the seam
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(ExpectRolls(*pieces[0], {1, 1}, 4, kFitted));
    EXPECT_TRUE(pieces[0]->IsClosed() && Twists(*pieces[0]).empty());
    // The loop is closed but its end is one full turn from its start in the post's u, 12 times 2
    // pi, rather than back at the same value.
    EXPECT_NEAR(std::abs(pieces[0]->GetEndPoint()[2] - pieces[0]->GetStartPoint()[2]), 12 * ZIM2PI, 1e-4);
    // The blend is only fitted here, yet the contact must lie on the cylinder of radius 30 to the
    // exact tolerance.
    EXPECT_NEAR(
        std::hypot(scene.ToLocal(Contact(*pieces[0], 0, 0.4))[1], scene.ToLocal(Contact(*pieces[0], 0, 0.4))[2]), 30,
        kExact);
  }
}

TEST(Connect, ExtendsAPatchUntilItsNeighbourIsLeft) {
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    ZIMSurface *patch = scene.Patch(), *front = scene.Plane({}, kAlongX, kAlongZ, {-30, -10, 130, 60});
    const auto connect = scene.Connect(patch, -1, front, -1, 8);
    const bool isExtendable = seed >= 2;
    // The neighbour's cell, from -10 to 110, is wider than the patch, which spans 0 to 100.
    // Without extension the patch ends the piece; with it the piece must go on until the cell is
    // left at both ends.
    connect->SetCellLimits(1, ZIMSurLimits(-10, 0, 110, 50));
    if (isExtendable) connect->AllowExtrapolation(0);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(ExpectRolls(*pieces[0], {-1, -1}, 8, kFitted));
    const ZIMConnectPoint start = pieces[0]->GetStartPoint(), end = pieces[0]->GetEndPoint();
    if (isExtendable) {
      EXPECT_TRUE(std::min(start[2], end[2]) < -10 && std::max(start[2], end[2]) > 110);
      EXPECT_TRUE(patch->GetLimits().IsContaining(ZIMSurParam(start[0], start[1]), 1e-3));
    } else {
      EXPECT_NEAR(std::abs(end[0] - start[0]), 100, kExact);
      EXPECT_EQ(patch->GetMaxLimits(), ZIMSurLimits(0, 0, 100, 60));
      // The surface is still the blend a little beyond the end of the piece.
      const ZIMConnectSurface beyond = BlendOf(*pieces[0], 0.5, 1.05);
      // The far corner of the end border is the contact with the front, where y = 0.
      const ZIMSurParam corner = beyond.end.pcurve->EvalSurParam(beyond.end.limits.GetHigh());
      EXPECT_NEAR(scene.ToLocal(beyond.surface->EvalPoint(corner))[1], 0, kFitted);
      EXPECT_NEAR(
          ZIMCast<ZIMFilletSurface>(beyond.surface)->GetIsoCircle(ZIMIsoDirection::kConstantU, corner)->GetRadius(), 8,
          1e-3);
    }
  }
}

TEST(Connect, ALoopStartsAtItsStartingPoint) {
  ConnectScene scene(5);
  // The middle poles are 60 high, which puts the summit at 60 x 0.75², or 33.75. The level at 20
  // therefore cuts the hill in a loop.
  ZIMSurface* hill = scene.Patch({0, 0, 0, 0, 0, 60, 60, 0, 0, 60, 60, 0, 0, 0, 0, 0});
  const auto connect = scene.Connect(hill, 1, scene.Level(20, 150), 1, 3);
  // Both points are near the same loop, on opposite sides of the hill. One piece must come out,
  // beginning at u = 50 near the first point, on the side v < 30.
  StartAt(*connect, {{50, 12, 50, 10}, {50, 48, 50, 50}});
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(ExpectRolls(*pieces[0], {1, 1}, 3, kFitted));
  EXPECT_TRUE(pieces[0]->IsClosed());
  EXPECT_EQ(pieces[0]->GetStartPoint(), pieces[0]->GetEndPoint());
  EXPECT_NEAR(pieces[0]->GetStartPoint()[0], 50, 1e-6);
  EXPECT_LT(pieces[0]->GetStartPoint()[1], 30);
}

TEST(Connect, ABlendSupportsAnother) {
  ConnectScene scene(6);
  const auto first = scene.Connect(scene.Patch(), -1, scene.Plane({}, kAlongX, kAlongZ, {-30, -10, 130, 60}), -1, 8);
  const ZIMConnectSurface blend = BlendOf(*RunConnect(*first).at(0));
  // With radius 4 the ball rolls in the hollow of the first blend. With 8 it fits that hollow
  // exactly and the wall at x = 70 stops it, which leaves a sphere. The tolerance is doubled
  // because the support is itself a fitted surface.
  for (double radius : {4, 8}) {
    const auto second = scene.Connect(blend.surface, blend.orientation,
                                      scene.Plane({70, 0, 0}, kAlongY, kAlongZ, {-5, 0, 60, 60}), -1, radius);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*second);
    ASSERT_EQ(pieces.size(), 1u);
    const ZIMSurface* basic = ExpectRolls(*pieces[0], {blend.orientation, -1}, radius, 2 * kFitted);
    ASSERT_TRUE(basic);
    EXPECT_TRUE(basic->IsATypeOf(radius == 8 ? kSphereType : kNurbsSurfaceType));
    EXPECT_TRUE(Twists(*pieces[0]).empty());
  }
}

TEST(Connect, AnalyticBlendsWithFittedTracks) {
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    ZIMSurface* slope = scene.Plane({0, 0, 30}, {1, 0, 0.3}, {0, 1, 0.2}, {-80, -80, 80, 80});
    // A ball of 8 in a cylinder of 8 has nowhere to go along the slope, so it touches the slope at
    // one point and that track has dimension 0. Against the sphere of 50 it rolls round a tilted
    // circle, and the blend is a torus.
    const bool isBlocked = seed < 2;
    ZIMSurface* round = isBlocked ? scene.Upright(8, 0, 40) : scene.factory.CreateSphere(scene.Axes({}), 50);
    const auto connect = scene.Connect(slope, isBlocked ? -1 : 1, round, isBlocked ? -1 : 1, 8);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    const ZIMSurface* basic = ExpectRolls(*pieces[0], isBlocked ? Sides{-1, -1} : Sides{1, 1}, 8, kFitted);
    ASSERT_TRUE(basic);
    EXPECT_TRUE(basic->IsATypeOf(isBlocked ? kSphereType : kTorusType));
    EXPECT_EQ(pieces[0]->GetTrack(0)->GetDimension(), isBlocked ? 0 : 1);
  }
}

// Twists and singular points

TEST(Connect, ABallLargerThanACornerIsTwisted) {
  ConnectScene scene(7);
  // The cylinder's radius is 4 and the ball's 8, so the centre would be at 4 - 8 = -4, past the
  // axis. The sections are turned over all along, which is why the zone must cover the whole track
  // and no surface is made.
  const auto connect = scene.Connect(scene.Level(40), -1, scene.Upright(4, 0, 40), -1, 8);
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
  ASSERT_EQ(pieces.size(), 1u);
  const std::vector<ZIMConnectTwist> zones = Twists(*pieces[0]);
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0].kind, ZIMConnectTwistKind::kTrack1);
  EXPECT_EQ(ZIMCrvLimits(zones[0].low, zones[0].high), pieces[0]->GetTrackLimits(1));
  EXPECT_EQ(BlendOf(*pieces[0], 0, 0.25).surface, nullptr);
  // The blend goes on the way of the track on the cylinder, as it does on the faces beside that corner.
  const ZIMMathPoint contact = Contact(*pieces[0], 1, 0.5);
  // The vector from the contact to the centre, crossed with the direction of travel, points to the
  // left of the track as seen from the ball.
  const ZIMMathVector left = Cross(Center(*pieces[0], 0.5) - contact, Contact(*pieces[0], 1, 0.51) - contact);
  EXPECT_GT(pieces[0]->GetSide(1) * Dot(left, scene.place * kAlongZ), 0);
}

TEST(Connect, ReportsWhereASupportIsTighterThanTheBall) {
  // The trough z = (x - 50)² / 10, whose radius of curvature is 5 (1 + (x - 50)² / 25)^1.5, against a wall.
  const std::vector<double> row{250, -250.0 / 3, -250.0 / 3, 250};
  std::vector<double> heights;
  // The four rows of heights are equal, so the trough is the same for every y. In a row, the end
  // height 250 and the end slope -10 over a third of 100 give the second pole: 250 - 1000 / 3 =
  // -250 / 3.
  for (int j = 0; j < 4; ++j) heights.insert(heights.end(), row.begin(), row.end());
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    ZIMSurface* trough = scene.Patch(heights);
    const auto connect = scene.Connect(trough, 1, scene.Plane({}, kAlongX, kAlongZ, {0, 0, 100, 60}), -1, 8);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    ZIMConnectPiece& piece = *pieces[0];
    const std::vector<ZIMConnectTwist> zones = Twists(piece);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].kind, ZIMConnectTwistKind::kTrack0);
    for (const ZIMCrvParam& end : {zones[0].low, zones[0].high}) {
      const double x = scene.ToLocal(CurveOf(piece, 0)->EvalPoint(end))[0];
      // The curvature radius reaches 8 where 1 + (x - 50)² / 25 = (8 / 5)^(2/3), about 1.368, so
      // the zone runs about 3.03 to each side of x = 50.
      EXPECT_NEAR(std::abs(x - 50), 5 * std::sqrt(std::pow(8.0 / 5, 2.0 / 3) - 1), 2e-3);
    }
    // The flag is read after each blend is made, and the order within the condition matters. The
    // stretch from 0.3 to 0.7 spans the twisted zone, and the one from 0 to 0.3 stops short of it.
    EXPECT_TRUE(BlendOf(piece, 0.3, 0.7).surface && !piece.IsTwistChecked());
    EXPECT_TRUE(BlendOf(piece, 0, 0.3).surface && piece.IsTwistChecked());
    // The ratios 0.48 and 0.5 are inside the zone: the ball still touches both supports there,
    // although the trough is too tight for it.
    for (double ratio : {0.1, 0.48, 0.5, 0.9}) ExpectTouches(piece, 0, 1, 8, ratio, kFitted);
  }
}

TEST(Connect, SectionsCrossBetweenTwoDistantSpheres) {
  for (double halfDistance : {11.0, 11.9}) {
    ConnectScene scene(11);
    const auto sphere = [&](double iZ) { return scene.factory.CreateSphere(scene.Axes({0, 0, iZ}), 10); };
    const auto connect = scene.Connect(sphere(-halfDistance), 1, sphere(halfDistance), 1, 2);
    const std::vector<ZIMConnectTwist> zones = Twists(*RunConnect(*connect).at(0));
    // The ball reaches over the axis when its centre is nearer to it than its radius.
    ASSERT_EQ(zones.size(), std::sqrt(12 * 12 - halfDistance * halfDistance) < 2 ? 1u : 0u);
    for (const ZIMConnectTwist& zone : zones) EXPECT_EQ(zone.kind, ZIMConnectTwistKind::kInner);
  }
}

TEST(Connect, PassesJumpsOfCurvature) {
  // A floor that curls up at x = 50 with a radius of 10, and straightens again.
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    std::vector<ZIMMathPoint> poles;
    // Each x is the mean of the two inner knots of its pole, such as 55 for 50 and 60, so u equals
    // x. The slope is 0 up to 50, grows to 1 at 60 and stays there, so the curvature jumps at both
    // knots.
    for (const auto& [x, z] : {std::pair(30, 0), {40, 0}, {55, 0}, {70, 15}, {80, 25}}) {
      for (double y : {-20, 60}) poles.push_back(scene.place * ZIMMathPoint(x, y, z));
    }
    ZIMSurface* floor = scene.factory.CreateNurbsSurface(ZIMKnotVector::Clamped(2, {30, 50, 60, 80}),
                                                         ZIMKnotVector::Clamped(1, {-20, 60}), poles);
    const auto connect =
        scene.Connect(floor, 1, scene.Plane({}, {1, 0.1 * seed, 0}, kAlongZ, {0, -10, 120, 60}), -1, 8);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(ExpectRolls(*pieces[0], {1, -1}, 8, kFitted));
    // The piece must run through both jumps without a cut, over the floor's whole range from 30 to
    // 80.
    EXPECT_NEAR(std::abs(pieces[0]->GetEndPoint()[0] - pieces[0]->GetStartPoint()[0]), 50, kExact);
  }
}

TEST(Connect, BranchesEndWhereTheSupportsAreTangent) {
  // Equal cylinders whose axes cross are tangent at y = ±10: four half-ellipses join those two points.
  for (unsigned seed : kSeeds) {
    ConnectScene scene(seed);
    // The ranges go 0.2 beyond a half turn, so the branches do not stop at a border just where the
    // supports are tangent.
    ZIMSurface* upright = scene.factory.CreateCylinder(scene.Axes({}), 10, -30, 30, -ZIMPIBY2 - 0.2, ZIMPIBY2 + 0.2);
    ZIMSurface* lying =
        scene.factory.CreateCylinder(scene.Axes({}, kAlongZ, -kAlongY), 10, -30, 30, -ZIMPIBY2 - 0.2, ZIMPIBY2 + 0.2);
    const auto connect = scene.Connect(upright, 1, lying, 1, 2);
    const bool isAnnounced = seed >= 2;
    if (isAnnounced) {
      // Only the point y = 10 is announced, and four branches leave it. One crosses both ranges to
      // y = -10; the other three run out of a range soon after the point.
      connect->AddSingularPoint({5 * ZIMPI, 0, -5 * ZIMPI, 0});
    } else {
      StartAt(*connect, {{0, 12, 0, 12}});
    }
    int nbWhole = 0;
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    EXPECT_EQ(pieces.size(), isAnnounced ? 4u : 1u);
    for (ZIMConnectPiece* piece : pieces) {
      EXPECT_TRUE(piece->HasPointedEnd() && ExpectRolls(*piece, {1, 1}, 2, kFitted));
      const ZIMMathPoint start = scene.ToLocal(Contact(*piece, 0, 0)), end = scene.ToLocal(Contact(*piece, 1, 1));
      // A whole branch joins the two tangent points: its ends are 20 apart and lie on the y axis,
      // where x and z vanish.
      nbWhole += std::abs(start.DistanceTo(end) - 20) < kFitted && std::hypot(start[0], start[2], end[0]) < kFitted;
    }
    EXPECT_EQ(nbWhole, 1);
  }
}

TEST(Connect, AnAnnouncedSingularPointIsReachedAcrossAGap) {
  for (double gap : {1e-6, 1e-4, -5e-4}) {
    ConnectScene scene(13);
    ZIMSurface* upright = scene.factory.CreateCylinder(scene.Axes({}), 10, 0, 30, 0, 2);
    ZIMSurface* lying = scene.factory.CreateCylinder(scene.Axes({}, kAlongZ, -kAlongY), 10 + gap, 0, 30, -2, 0);
    const auto connect = scene.Connect(upright, 1, lying, 1, 2);
    StartAt(*connect, {{0, 12, 0, 12}});
    // The two cylinders miss each other by the gap at y = 10. The point is given at a quarter turn
    // on each, with u scaled by that cylinder's own radius.
    connect->AddSingularPoint({10 * ZIMPIBY2, 0, -(10 + gap) * ZIMPIBY2, 0});
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0]->HasPointedEnd());
    const ZIMConnectSurface blend = BlendOf(*pieces[0]);
    // Only the end at the singular point shrinks to a point and has no border curve; the other one
    // keeps its curve.
    EXPECT_NE(blend.start.pcurve == nullptr, blend.end.pcurve == nullptr);
    // The border is compared with the contacts at 201 places, so that a kink close to the gap
    // would show. The bound of 1e-4 is below the largest gap.
    for (int k = 0; k <= 200; ++k) {
      EXPECT_LT(blend.lower.pcurve->EvalPoint(At(*pieces[0], k / 200.0)).DistanceTo(Contact(*pieces[0], 0, k / 200.0)),
                1e-4);
    }
  }
}

// Seeds, domain and misuse

TEST(Connect, TheCommonCurvePicksOneBranch) {
  for (bool asSplines : {false, true}) {
    for (double y : {-30, 30}) {
      ConnectScene scene(8);
      ZIMSurface *floor = scene.Level(0), *vault = scene.Lying(30, 50);
      if (asSplines) floor = CopyAnalyticAsNurbs(floor);
      // The vault meets the floor at y = 30 a quarter turn from its seam and at y = -30 three
      // quarters from it. Without the curve the ball would have a branch beside each.
      const double u = 30 * (y > 0 ? ZIMPIBY2 : 3 * ZIMPIBY2);
      const auto connect = scene.Connect(floor, 1, vault, -1, 8);
      const short side = y > 0 ? -1 : 1;
      connect->SetCommonCurve(
          scene.Edge(scene.Segment(floor, {-50, y}, {50, y}), scene.Segment(vault, {u, -50}, {u, 50})), ZIMCrvParam(50),
          Sides{side, side});
      const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
      ASSERT_EQ(pieces.size(), 1u);
      EXPECT_GT(y * scene.ToLocal(Center(*pieces[0], 0.5))[1], 0);
    }
  }
}

TEST(Connect, CirclesEndAtSeamsAndAtTheSidesOfAPlane) {
  ConnectScene scene(9);
  const auto clipped = scene.Connect(scene.Level(0), 1, scene.Upright(12, 0, 40), 1, 8);
  // The contact on the floor runs on a circle of radius 20, and the limit y = -10 cuts off the 120
  // degrees below it. The remaining two thirds are split in two by the post's seam.
  clipped->SetLimits(0, ZIMSurLimits(-30, -10, 30, 30));
  double sweep = 0;
  for (ZIMConnectPiece* piece : RunConnect(*clipped))
    sweep += std::abs(piece->GetEndPoint()[2] - piece->GetStartPoint()[2]) / 12;
  EXPECT_EQ(clipped->GetNumberOfPieces(), 2);
  EXPECT_NEAR(sweep, ZIM2PI * 2 / 3, kExact);

  // The cone's seam is a quarter turn from that of the post, so the circle is cut into arcs of 90
  // and 270 degrees, whose lengths are as 1 to 3.
  ZIMSurface* cone = scene.factory.CreateCone(scene.Axes({}, kAlongY, -kAlongX), 40, -ZIMPIBY4, 0, 50, 0, ZIM2PI, -1);
  const auto seamed = scene.Connect(cone, -1, scene.Upright(12, 0, 60), 1, 3);
  const std::vector<ZIMConnectPiece*> pieces = RunConnect(*seamed);
  ASSERT_EQ(pieces.size(), 2u);
  for (ZIMConnectPiece* piece : pieces) EXPECT_TRUE(ExpectRolls(*piece, {-1, 1}, 3, kExact));
  const double a = pieces[0]->GetTrackLimits(0).GetLength(), b = pieces[1]->GetTrackLimits(0).GetLength();
  EXPECT_NEAR(std::max(a, b) / std::min(a, b), 3, kExact);
}

TEST(Connect, ReconvergesOntoABorder) {
  ConnectScene scene(10);
  ZIMSurface *patch = scene.Patch(), *front = scene.Plane({}, kAlongX, kAlongZ, {-30, -10, 130, 60});
  const auto connect = scene.Connect(patch, -1, front, -1, 8);
  ZIMPCurve* border = scene.Segment(patch, {40, 0}, {40, 60});
  // The point is off the border, 2 away in u, so the first call has to move it and cannot report a
  // small step. The later calls start from its answer.
  ZIMConnectPoint point{42, 5, 42, 30};
  ZIMCrvParam param(5);
  bool isSmall = true;
  ASSERT_TRUE(connect->Reconverge(border, 0, point, param, isSmall, border->GetLimits()));
  EXPECT_FALSE(isSmall);
  EXPECT_NEAR(point[0], 40, kExact);
  EXPECT_NEAR(point[1], param.GetValue(), kExact);
  // The ball lies on the side -1 of the patch, hence the minus sign. Its centre must be above the
  // front's contact at y = 8.
  const ZIMMathPoint center = border->EvalPoint(param) - 8 * *patch->EvalNormal({point[0], point[1]});
  EXPECT_LT(scene.ToLocal(center).DistanceTo({point[2], 8, point[3]}), kExact);

  EXPECT_TRUE(connect->Reconverge(border, 0, point, param, isSmall, border->GetLimits()) && isSmall);
  // The contact is within 8 of the centre at y = 8, so its v is at most 16 and the limits 30 to 60
  // leave it out.
  EXPECT_TRUE(connect->Reconverge(border, 0, point, param, isSmall, ZIMCrvLimits(30, 60)) && !isSmall);
  EXPECT_TRUE(connect->Reconverge(nullptr, -1, point, param, isSmall) && isSmall);

  const auto straight = scene.Connect(scene.Level(40), -1, front, -1, 8);
  // On the front this ball touches at the height 40 - 8 = 32 all along. A border at 20 is never
  // met, while the one at 32 is the track itself and any point of it will do.
  ZIMPCurve* beside = scene.Segment(front, {0, 20}, {100, 20});
  point = {10, 8, 10, 32};
  EXPECT_FALSE(straight->Reconverge(beside, 1, point, param, isSmall));
  ZIMPCurve* along = scene.Segment(front, {0, 32}, {100, 32});
  // The parameter is set to match the point's u = 10, as the calls before have left another value
  // in it.
  param = ZIMCrvParam(10);
  EXPECT_TRUE(straight->Reconverge(along, 1, point, param, isSmall) && isSmall);
}

TEST(Connect, RefusesNonsenseAndLeavesNothingBehind) {
  ConnectScene scene;
  ZIMSurface *floor = scene.Level(0), *post = scene.Upright(12, 0, 40);
  EXPECT_FALSE(scene.Connect(floor, 1, nullptr, 1, 8));
  EXPECT_FALSE(scene.Connect(floor, 1, post, 0, 8));
  for (double radius : {0.0, -8.0, std::nan("")}) EXPECT_FALSE(scene.Connect(floor, 1, post, 1, radius));
  ZIMSurface* patch = scene.Patch();
  // A surface paired with itself is accepted when the connect is created, and the run then finds
  // nothing.
  EXPECT_TRUE(RunConnect(*scene.Connect(patch, 1, patch, 1, 8)).empty());

  const int objects = scene.factory.GetNbObjects();
  auto connect = scene.Connect(floor, 1, post, 1, 8);
  // Sharing the piece keeps it alive after its connect is removed, and the calls below use it in
  // that state.
  const std::shared_ptr<ZIMConnectPiece> piece = RunConnect(*connect).at(0)->shared_from_this();
  Remove(connect);
  EXPECT_EQ(scene.factory.GetNbObjects(), objects);
  EXPECT_THROW(piece->GetTrack(2), ZIMError);
  EXPECT_EQ(piece->GetTrack(0), piece->GetTrack(0));
  EXPECT_NE(piece->Duplicate()->GetTrack(0), piece->GetTrack(0));
  // Only the border at the end is asked for, so the start has no curve.
  const ZIMConnectSurface blend = piece->ComputeSurface(At(*piece, 0), At(*piece, 0.5), 1, kConnectEndBorder, 1, 0);
  EXPECT_TRUE(blend.lower.pcurve && blend.higher.pcurve && !blend.start.pcurve && blend.end.pcurve);
}

}  // namespace

TEST(Connect, AConnectRunAgainInAMemoScopeSeesWhereItsSurfacesGrew) {
  // In a scope, a connect on the inputs of an earlier one takes the chains that it found, but only while its surfaces
  // are as they were.
  ConnectScene scene;
  const std::array faces{scene.Plane({0, 0, 40}, kAlongX, kAlongY, {0, 0, 100, 60}),
                         scene.Plane({0, 0, 40}, kAlongX, kAlongZ, {0, -40, 100, 0})};
  // Each call makes a new connect on the same two faces, so any result kept between calls comes
  // from the scope and not from the connect.
  const auto rolledLength = [&] {
    const auto connect = scene.Connect(faces[0], -1, faces[1], -1, 10);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    EXPECT_EQ(pieces.size(), 1u);
    return pieces.empty() ? 0.0 : std::abs(pieces[0]->GetEndPoint()[0] - pieces[0]->GetStartPoint()[0]);
  };
  const double alone = rolledLength();
  EXPECT_NEAR(alone, 100, kExact);
  const ZIMConnectMemoScope memo(&scene.factory);
  // The first run in the scope finds the chains and the second can take them over; both must give
  // the length found outside to the last bit.
  EXPECT_EQ(rolledLength(), alone);
  EXPECT_EQ(rolledLength(), alone);
  // Both faces grow by 20 at each end, since the shorter one ends the piece: 100 + 2 x 20 = 140.
  faces[0]->Extend(ZIMSurLimits(-20, 0, 120, 60));
  faces[1]->Extend(ZIMSurLimits(-20, -40, 120, 0));
  EXPECT_NEAR(rolledLength(), 140, kExact);
}

TEST(Connect, AConnectOnGrowingSurfacesWithLimitsWantedRollsInAMemoScopeAsANewRunDoes) {
  // Limits wanted on surfaces that may grow bound the connect whatever limits the surfaces have now: run again in a
  // scope after they grew, it rolls as it does alone.
  ConnectScene scene;
  const std::array faces{scene.Plane({0, 0, 40}, kAlongX, kAlongY, {0, 0, 100, 60}),
                         scene.Plane({0, 0, 40}, kAlongX, kAlongZ, {0, -40, 100, 0})};
  const auto roll = [&] {
    const auto connect = scene.Connect(faces[0], -1, faces[1], -1, 10);
    connect->SetLimits(ZIMSurLimits(10, 0, 90, 60), ZIMSurLimits(10, -40, 90, 0));
    for (int input : {0, 1}) connect->AllowExtrapolation(input);
    const std::vector<ZIMConnectPiece*> pieces = RunConnect(*connect);
    EXPECT_EQ(pieces.size(), 1u);
    return pieces.empty() ? std::array<double, 2>{}
                          : std::array{pieces[0]->GetStartPoint()[0], pieces[0]->GetEndPoint()[0]};
  };
  std::array<double, 2> inScope{};
  {
    const ZIMConnectMemoScope memo(&scene.factory);
    // This run only leaves its chains in the scope, for the surfaces as they are before they grow.
    roll();
    faces[0]->Extend(ZIMSurLimits(-20, 0, 120, 60));
    inScope = roll();
  }
  // The scope has ended, so the run on the right starts from nothing. The limits 10 to 90 still
  // give 80, although the surface of the first face is now 140 long.
  EXPECT_EQ(inScope, roll());
  EXPECT_NEAR(std::abs(inScope[1] - inScope[0]), 80, kExact);
}
