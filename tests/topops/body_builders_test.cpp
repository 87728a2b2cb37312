/*
 * Builds bodies from profiles, boxes, point lists and height grids, and compares them with
 * volumes, areas and lengths worked out in closed form or by integration. Small helpers wrap a
 * profile in a deferred builder, so a table can hold solids that are made later, each in a factory
 * of its own. Measures are also taken on copies moved by one shared rigid motion, which must not
 * change them. The last test runs the other way: it makes calls that must throw, matches part of
 * each message, and counts the factory's objects after each attempt.
 */
#include "topops/body_builders.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "base/ZIMError.h"
#include "geometry/ZIMCylinder.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/ZIMMathAxis.h"
#include "math/ZIMMathLine.h"
#include "math/constants.h"
#include "math/quadrature.h"
#include "support/body_checks.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMFace.h"
#include "topology/measures.h"

namespace {

using Builder = std::function<ZIMBody*(ZIMGeoFactory*)>;

// Comparisons with NaN are false, so a size check written as "less than or equal to zero" would
// let it pass; the refusal table has rows for that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The point given is one the arc passes through, not its centre: the arc runs from the corner
// before it to the corner after it, or to the first corner when it comes last. With (60, 0),
// Arc(36, 48), (0, 60) the radius is 60.
const auto Arc = ZIMProfile::Arc;

// Three legs of 6 at right angles: the volume is 6 x 6 x 6 / 6 = 36, and the area is three
// triangles of 18 plus the slanted one of 18 sqrt(3).
const std::vector<ZIMMathPoint> kCorner{{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6}};
/// A cube whose top is pushed in to a point that lies below its bottom.
const std::vector<ZIMMathPoint> kDentedTooFar{{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {0, 6, 0}, {0, 0, 6},
                                              {6, 0, 6}, {6, 6, 6}, {0, 6, 6}, {3, 3, -1}};
// Corners count from 1 and run counter-clockwise seen from outside. Each edge is used twice, once
// in each direction, so the faces close up properly and only their crossing is left to refuse.
const std::vector<std::vector<int>> kDentedFaces{{1, 4, 3, 2}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8},
                                                 {5, 6, 9},    {6, 7, 9},    {7, 8, 9},    {8, 5, 9}};
// A turn and a move keep lengths, areas and volumes, so one expected value serves both a body and
// its copy. The slanted axis takes box faces out of line with the coordinate planes.
const ZIMMathTransformation kFarAway =
    ZIMMathTransformation::Translation({7000, -12000, 3000}) *
    ZIMMathTransformation::Rotation(ZIMMathLine(ZIMMathPoint(), ZIMMathVector(1, 2, -3)), 2.2);

// The capture by value copies the profile into the builder, which outlives the temporary profiles
// of the table; a capture by reference would dangle.
Builder Prism(const ZIMProfile& iProfile) {
  return [=](ZIMGeoFactory* iFactory) { return ZIMCreatePrism(iFactory, iProfile, 40); };
}

// The profile's x is the distance from the axis and its y the height along it: (0, 0), (30, 0),
// (0, 40) gives a cone of 900 pi x 40 / 3 = 12000 pi.
Builder Revolve(const ZIMProfile& iProfile) {
  return [=](ZIMGeoFactory* iFactory) { return ZIMCreateRevolve(iFactory, iProfile); };
}

// The profile lies at height 40, on the top of the box. A positive height adds material and a
// negative one removes it.
Builder BossOnBox(const ZIMProfile& iProfile, double iHeight) {
  return [=](ZIMGeoFactory* iFactory) {
    ZIMBody* box = ZIMCreateBox(iFactory, 100, 60, 40);
    ZIMBody* result = ZIMCreateBoss(box, iProfile, 40, iHeight);
    // The caller only gets the result, so the box has to go here, or the factory would not be
    // empty once the caller removes that result.
    iFactory->Remove(box, ZIMRemoveMode::kWithDependencies);
    return result;
  };
}

/// A top that leans along x, so that its area is known.
ZIMBody* CreateRamp(ZIMGeoFactory* iFactory) {
  // The top climbs from 10 to 40 over a length of 40, so it is a flat 50 x 60 slope. The area is
  // 2400 + 3000 + 600 + 2400 + 2 x 1000 = 10400, and the volume 25 x 2400 = 60000.
  return ZIMCreateWave(iFactory, 40, 60, {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40});
}

struct SolidCase {
  const char* name;
  Builder build;
  // A full circle gives two side faces in a prism. In a revolved body a flat ring or disc is one
  // face, a curved side is two, and a side on the axis gives none: the bowl has 1 + 2 + 1 + 2 = 6.
  int nbFaces;
  double volume;
  double area;
};

std::vector<SolidCase> GetSolidCases() {
  const ZIMProfile disc = ZIMProfile::Circle(50, 30, 12);
  // The lemon's arc through (0, -4), (2, 0) and (0, 4) has radius 5 and its centre at x = -3, so
  // half its opening angle is acos(3 / 5).
  const double lemonAngle = std::acos(0.6);
  return {
      {"box", [](auto* iFactory) { return ZIMCreateBox(iFactory, 100, 60, 40); }, 6, 240000, 24800},
      {"ell", Prism({{0, 0}, {100, 0}, {100, 30}, {50, 30}, {50, 60}, {0, 60}}), 8, 180000, 21800},
      {"cylinder", Prism(ZIMProfile::Circle(3, 4, 30)), 4, 36000 * ZIMPI, 4200 * ZIMPI},
      {"half disc", Prism({{-60, 0}, {60, 0}, Arc(0, 60)}), 4, 72000 * ZIMPI, 6000 * ZIMPI + 4800},
      {"bitten slot", Prism({{0, 0}, {100, 0}, Arc(130, 30), {100, 60}, {0, 60}, Arc(30, 30)}), 6, 240000,
       20000 + 2400 * ZIMPI},
      {"frustum", Revolve({{0, 0}, {60, 0}, {30, 40}, {0, 40}}), 4, 84000 * ZIMPI, 9000 * ZIMPI},
      {"cone", Revolve({{0, 0}, {30, 0}, {0, 40}}), 3, 12000 * ZIMPI, 2400 * ZIMPI},
      {"tube", Revolve(ZIMProfile::Rectangle(10, 0, 20, 5)), 6, 1500 * ZIMPI, 900 * ZIMPI},
      {"dome", Revolve({{0, 0}, {60, 0}, Arc(36, 48), {0, 60}}), 3, 144000 * ZIMPI, 10800 * ZIMPI},
      {"ball", Revolve({{0, -3}, Arc(3, 0), {0, 3}}), 2, 36 * ZIMPI, 36 * ZIMPI},
      {"bowl", Revolve({{0, -5}, {5, -5}, {5, 0}, {3, 0}, Arc(1.8, -2.4), {0, -3}}), 6, 107 * ZIMPI, 109 * ZIMPI},
      {"ring", Revolve(ZIMProfile::Circle(20, 1, 5)), 4, 1000 * ZIMPI * ZIMPI, 400 * ZIMPI * ZIMPI},
      {"lemon", Revolve({{0, -4}, Arc(2, 0), {0, 4}}), 2, ZIMPI * (200 - 128.0 / 3 - 150 * lemonAngle),
       20 * ZIMPI * (4 - 3 * lemonAngle)},
      {"boss", BossOnBox(disc, 10), 9, 240000 + 1440 * ZIMPI, 24800 + 240 * ZIMPI},
      {"pocket", BossOnBox(ZIMProfile::Rectangle(25, 15, 75, 45), -20), 11, 210000, 28000},
      {"hole", BossOnBox(disc, -40), 8, 240000 - 5760 * ZIMPI, 24800 + 672 * ZIMPI},
      {"overlong hole", BossOnBox(disc, -90), 8, 240000 - 5760 * ZIMPI, 24800 + 672 * ZIMPI},
      {"tetrahedron",
       [](auto* iFactory) {
         return ZIMCreatePolyhedron(iFactory, kCorner, {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}});
       },
       4, 36, 54 + 18 * std::sqrt(3.0)},
      {"ramp", CreateRamp, 6, 60000, 10400},
  };
}

TEST(BodyBuilders, SolidsHaveTheirMeasuresWhereverTheyArePlacedAndLeaveNothingBehind) {
  for (const SolidCase& solid : GetSolidCases()) {
    SCOPED_TRACE(solid.name);
    ZIMGeoFactory factory;
    const FactoryLeakCheck leaks(&factory);
    ZIMBody* built = solid.build(&factory);
    const BodySnapshot snapshot(built);
    // The snapshot is taken before this call, so the check after it shows that copying leaves the
    // source as it was.
    ZIMBody* placed = ZIMCreatePlacedCopy(built, kFarAway);
    EXPECT_TRUE(snapshot.IsUnchanged());
    // A bounding box does not turn with its body, so the two boxes cannot be compared directly;
    // only the image of the centre is looked for.
    EXPECT_TRUE(placed->GetBoundingBox().IsContaining(kFarAway * built->GetBoundingBox().GetCenter()));

    // The source is removed at the end of the first pass, so the copy is measured when its source
    // is already gone.
    for (ZIMBody* body : {built, placed}) {
      ExpectValidSolid(body, solid.volume);
      EXPECT_NEAR(ComputeArea(body), solid.area, 1e-9 * solid.area);
      EXPECT_EQ(body->GetFaces().Size(), solid.nbFaces);
      factory.Remove(body, ZIMRemoveMode::kWithDependencies);
    }
    // With both bodies removed, anything still counted is a helper object that a builder left in
    // the factory.
    EXPECT_EQ(factory.GetNbObjects(), 0);
    EXPECT_TRUE(leaks.IsClean());
  }
}

TEST(BodyBuilders, WaveHasTheVolumeOfItsMeanHeight) {
  const std::array<double, 16> heights{40, 48, 33, 42, 43, 50, 38, 39, 37, 36, 47, 44, 41, 34, 45, 40};
  // The 16 heights add up to 657, so the volume is 6000 x 657 / 16 = 246375.
  const double volume = 6000 * std::accumulate(heights.begin(), heights.end(), 0.0) / 16;
  ZIMGeoFactory factory;
  ZIMBody* wave = ZIMCreateWave(&factory, 100, 60, heights);
  ExpectValidSolid(wave, volume);
  ExpectValidSolid(ZIMCreatePlacedCopy(wave, kFarAway), volume);
}

TEST(BodyBuilders, TeeHasTheVolumeOfItsTwoCylinders) {
  // At -17 the branch of radius 12 reaches y = -29, still inside the main radius of 30, which
  // keeps the square root below real.
  for (double offset : {0.0, 5.0, -17.0}) {
    SCOPED_TRACE(offset);
    // The branch adds what lies between the main cylinder and its top, strip by strip across its disc.
    const auto strip = [&](double iAngle) {
      const double y = offset + 12 * std::sin(iAngle);
      // The chord is 24 cos(a) wide and dy is 12 cos(a) da, hence twice the square. Integrating
      // over the angle avoids the steep ends that the chord has as a function of y.
      return 2 * std::pow(12 * std::cos(iAngle), 2) * (60 - std::sqrt(900 - y * y));
    };
    const double volume = 90000 * ZIMPI + IntegrateAdaptive(strip, -ZIMPIBY2, ZIMPIBY2);
    ZIMGeoFactory factory;
    ZIMBody* tee = ZIMCreateTee(&factory, 30, 100, 12, 60, offset);
    EXPECT_EQ(tee->GetFaces().Size(), 7);
    ExpectValidSolid(tee, volume, 0.01);
    ExpectValidSolid(ZIMCreatePlacedCopy(tee, kFarAway), volume, 0.01);
  }
}

TEST(BodyBuilders, BossesStackAndShareTheUntouchedFaces) {
  ZIMGeoFactory factory;
  ZIMBody* plate = ZIMCreateBox(&factory, 100, 60, 10);
  const BodySnapshot snapshot(plate);
  ZIMBody* bossed = ZIMCreateBoss(plate, ZIMProfile::Circle(30, 30, 15), 10, 20);
  // The boss ends at 10 + 20 = 30, so a depth of 30 from there goes through boss and plate alike.
  ZIMBody* drilled = ZIMCreateBoss(bossed, ZIMProfile::Circle(30, 30, 5), 30, -30);

  ExpectValidSolid(drilled, 60000 + 4500 * ZIMPI - 750 * ZIMPI);
  EXPECT_TRUE(snapshot.IsUnchanged());
  // The boss changes the plate's top and the drill pierces its bottom, which leaves the four sides
  // in common.
  EXPECT_EQ(ZIMListPtrZIMFace::Intersection(plate->GetFaces(), drilled->GetFaces()).Size(), 4);
}

TEST(BodyBuilders, OpenShellsAndWiresHaveTheirMeasures) {
  ZIMGeoFactory factory;
  ZIMBody* box = ZIMCreateBox(&factory, 100, 60, 40);
  ZIMBody* corner = ZIMCreateOpenShell(box, {box->GetFaces()[1], box->GetFaces()[6]});
  // The first surface parameter is a length along the arc, not an angle: half a turn at radius 5
  // is 5 pi, times 10 for the area.
  ZIMBody* sheet = ZIMCreateSheet(factory.CreateCylinder(ZIMMathAxis(), 5, 0, 10, 0, ZIMPI), {0, 0, 5 * ZIMPI, 10});
  ZIMBody* bent = ZIMCreatePolyline(&factory, {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}});
  ZIMBody* outline = ZIMCreateProfileWire(&factory, {{0, 0}, {10, 0}, Arc(13, 3), {10, 6}, {0, 6}, Arc(3, 3)});

  for (ZIMBody* body : {corner, sheet, bent, outline}) {
    EXPECT_TRUE(IsValidOpenBody(body));
    EXPECT_TRUE(IsValidOpenBody(ZIMCreatePlacedCopy(body, kFarAway)));
  }
  EXPECT_NEAR(ComputeArea(corner), 10000, 1e-6);
  EXPECT_NEAR(ComputeArea(sheet), 50 * ZIMPI, 1e-8);
  EXPECT_NEAR(ComputeLength(bent), 17, 1e-9);
  EXPECT_NEAR(ComputeLength(ZIMCreatePlacedCopy(outline, kFarAway)), 20 + 6 * ZIMPI, 1e-8);
  // The list has six entries, but the two arc points only shape their arcs and make no vertices.
  EXPECT_EQ(outline->GetVertices().Size(), 4);
}

TEST(BodyBuilders, BadInputIsRefusedAndLeavesTheFactoryAsItWas) {
  ZIMGeoFactory factory;
  ZIMGeoFactory* const f = &factory;
  ZIMBody* plate = ZIMCreateBoss(ZIMCreateBox(f, 100, 60, 40), ZIMProfile::Circle(20, 30, 5), 40, -40);
  // The underside rises from height 0 at radius 10 to 10 at radius 30. Round radius 20 it lies
  // between 4 and 6, so a pocket from 10 down to 2 breaks through it.
  ZIMBody* funnel = ZIMCreateRevolve(f, {{0, 0}, {10, 0}, {30, 10}, {0, 10}});
  const BodySnapshot snapshot(plate);
  const ZIMMathTransformation stretch(ZIMMath3x3Matrix({2, 0, 0}, {0, 1, 0}, {0, 0, 1}), {});

  // Each text is a part of the expected message, so a refusal for another reason fails. The
  // "strictly inside" circles in turn lie at a height without a top face, touch the border,
  // surround the hole, and lie within the hole.
  const std::vector<std::pair<const char*, std::function<void()>>> refusals{
      {"needs a factory", [&] { ZIMCreateBox(nullptr, 1, 1, 1); }},
      {"sizes of a box", [&] { ZIMCreateBox(f, 1, kNaN, 1); }},
      {"sizes of a box", [&] { ZIMCreateBox(f, 1, 1, 0); }},
      {"not a number",
       [&] {
         ZIMProfile{{0, 0}, {kNaN, 0}, {0, 1}};
       }},
      {"no length",
       [&] {
         ZIMProfile{{0, 0}, {1, 0}, {1, 0}, {0, 1}};
       }},
      {"crosses or touches",
       [&] {
         ZIMProfile{{0, 0}, {10, 0}, {0, 4}, {3, 9}};
       }},
      {"crosses or touches",
       [&] {
         ZIMProfile{{0, 0}, {10, 0}, {10, 2}, Arc(5, -1), {0, 2}};
       }},
      {"crosses or touches",
       [&] {
         ZIMProfile{{0, 0}, {10, 0}};
       }},
      // Two sides that leave a corner nearly back along each other and cross again, within the resolution of each
      // other all the way, 0.029 from it (two arcs) and 0.05 from it (a segment and an arc): the outline folds over
      // itself in a sliver.
      {"crosses or touches",
       [&] {
         ZIMProfile{{0.554789191417197, -4.12867161061893},      {0.263713117279051, -4.16632671082732},
                    Arc(-0.006374272543692, -4.50420395641667),  {-0.375705633766544, -4.72937628341444},
                    Arc(-0.0152076997773292, -4.74109434497243), {0.198013771266709, -5.0320113050538},
                    {0.92715400222304, -5.14317243858452},       {1.06646450582653, -4.3553705719364}};
       }},
      {"crosses or touches",
       [&] {
         ZIMProfile{{0.513167896548331, -1.91979321467167},
                    Arc(-0.819610684196881, -1.69540849366813),
                    {-1.44002829169639, -0.494688192924603},
                    Arc(-1.82760695226417, -1.50341902481354),
                    {-1.797398472831, -2.5836238929294}};
       }},
      {"counter-clockwise",
       [&] {
         ZIMProfile{{0, 0}, {0, 1}, {1, 0}};
       }},
      {"is straight",
       [&] {
         ZIMProfile{{0, 0}, Arc(1, 0), {2, 0}, {0, 1}};
       }},
      {"crosses the axis", [&] { ZIMCreateRevolve(f, ZIMProfile::Circle(3, 0, 5)); }},
      {"crosses the axis",
       [&] {
         // The corners all have x of 2 or more; only the closing arc, through (-1, 0), passes the
         // axis.
         ZIMCreateRevolve(f, {{2, -5}, {9, -5}, {9, 5}, {2, 5}, Arc(-1, 0)});
       }},
      {"touches it",
       [&] {
         // Only one corner lies on the axis, so the revolved body would pinch to a point there. A
         // whole side on the axis is accepted, as in the cone.
         ZIMCreateRevolve(f, {{0, 0}, {5, -1}, {5, 1}});
       }},
      {"needs a body", [&] { ZIMCreateBoss(nullptr, ZIMProfile::Circle(0, 0, 1), 0, 1); }},
      {"strictly inside", [&] { ZIMCreateBoss(plate, ZIMProfile::Circle(50, 30, 5), 30, 1); }},
      {"strictly inside", [&] { ZIMCreateBoss(plate, ZIMProfile::Circle(50, 5, 5), 40, 1); }},
      {"strictly inside", [&] { ZIMCreateBoss(plate, ZIMProfile::Circle(20, 30, 9), 40, 1); }},
      {"strictly inside", [&] { ZIMCreateBoss(plate, ZIMProfile::Circle(20, 30, 2), 40, 1); }},
      {"runs into", [&] { ZIMCreateBoss(funnel, ZIMProfile::Circle(20, 0, 2), 10, -8); }},
      {"stand wholly", [&] { ZIMCreateTee(f, 30, 100, 12, 60, 20); }},
      {"faces cross", [&] { ZIMCreatePolyhedron(f, kDentedTooFar, kDentedFaces); }},
      {"does not exist",
       [&] {
         ZIMCreatePolyhedron(f, kCorner, {{1, 3, 2}, {1, 2, 4}, {2, 3, 4}, {3, 1, 5}});
       }},
      {"do not bound",
       [&] {
         // The first face is turned over, so it runs from 1 to 2 just as the second face does, and
         // the orientations disagree.
         ZIMCreatePolyhedron(f, kCorner, {{1, 2, 3}, {1, 2, 4}, {2, 3, 4}, {3, 1, 4}});
       }},
      {"heights of a wave", [&] { ZIMCreateWave(f, 10, 10, {}); }},
      {"no length",
       [&] {
         ZIMCreatePolyline(f, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
       }},
      {"turned and moved", [&] { ZIMCreatePlacedCopy(plate, stretch); }},
  };
  // Counted after the plate and funnel exist, since they stay. An attempt that throws halfway must
  // take back whatever it had created.
  const int nbObjects = factory.GetNbObjects();
  for (const auto& [complaint, attempt] : refusals) {
    try {
      attempt();
      ADD_FAILURE() << "not refused: " << complaint;
    } catch (const ZIMError& error) {
      EXPECT_NE(error.GetMessage().find(complaint), std::string::npos) << complaint << " / " << error.what();
    }
    EXPECT_EQ(factory.GetNbObjects(), nbObjects) << complaint;
  }
  EXPECT_TRUE(snapshot.IsUnchanged());
  // A side that comes to an arc's corner nearly along its tangent, from outside its circle, stays within the resolution
  // of it for a while and never crosses it: no fold.
  EXPECT_NO_THROW((ZIMProfile{{-10, -0.05}, {0, 0}, Arc(-10 * std::sqrt(0.5), 10 - 10 * std::sqrt(0.5)), {-10, 10}}));
}

}  // namespace
