/*
 * Checks three parts of the sweep generator: the measured dihedral angles, the sorting of broken
 * results into classes and keys, and the round trip of a case through its text. The angle tests
 * build small bodies whose angles are known by hand, collect one angle per edge and compare the
 * sorted lists, so the order in which a body lists its edges does not matter. Classification needs
 * only strings, and the round trip compares written text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "cases/case_file.h"
#include "cases/case_writer.h"
#include "cases/sweep_generator.h"
#include "geometry/ZIMGeoFactory.h"
#include "math/constants.h"
#include "topology/ZIMBody.h"
#include "topops/body_builders.h"

namespace {

/// The inside angle along each edge of the body, sorted, each edge's angle the same all along it.
std::vector<double> Dihedrals(const ZIMBody* iBody) {
  std::vector<double> angles;
  for (ZIMEdge* edge : iBody->GetEdges()) {
    const EdgeDihedral dihedral = MeasureDihedral(iBody, edge);
    // These checks do not stop the loop: an edge without two faces fails here, yet its angle is
    // still pushed, so the list keeps one entry per edge.
    EXPECT_TRUE(dihedral.hasTwoFaces && dihedral.isSharp);
    EXPECT_NEAR(dihedral.lowest, dihedral.highest, 1e-9);
    angles.push_back(dihedral.lowest);
  }
  std::ranges::sort(angles);
  return angles;
}

// Angles are paired by rank, so iExpected must be in ascending order. A size mismatch returns from
// this helper before anything is indexed, but the calling test goes on.
void ExpectAngles(const std::vector<double>& iAngles, const std::vector<double>& iExpected) {
  ASSERT_EQ(iAngles.size(), iExpected.size());
  for (std::size_t index = 0; index < iAngles.size(); ++index) EXPECT_NEAR(iAngles[index], iExpected[index], 1e-6);
}

CaseProfile Polygon(const std::vector<std::pair<double, double>>& iCorners) {
  CaseProfile profile;
  for (const auto& [x, y] : iCorners) profile.items.push_back({x, y, false});
  return profile;
}

TEST(SweepGenerator, DihedralOfBlockIsRightAngle) {
  ZIMGeoFactory factory;
  ExpectAngles(Dihedrals(ZIMCreateBox(&factory, 10, 20, 30)), std::vector<double>(12, 90));
}

TEST(SweepGenerator, DihedralOfWedgeIsItsCornerAngle) {
  // A right triangle with 30 and 60 degree corners, raised: its upright edges have the corners' angles.
  ZIMGeoFactory factory;
  const double side = 10;
  const ZIMBody* wedge =
      ZIMCreatePrism(&factory, Polygon({{0, 0}, {side, 0}, {side, side * std::tan(ZIMPI / 6)}}).Make(), 4);
  // Three upright edges give 30, 60 and 90; the three edges around each of the two end faces add
  // six more right angles, nine in all.
  ExpectAngles(Dihedrals(wedge), {30, 60, 90, 90, 90, 90, 90, 90, 90});
}

TEST(SweepGenerator, DihedralOfPocketFloorIsReflex) {
  // The rim of a pocket is convex; its walls and floor meet the rest of the body at 270 degrees inside.
  ZIMGeoFactory factory;
  ZIMBody* block = ZIMCreateBox(&factory, 20, 20, 10);
  const ZIMBody* pocketed = ZIMCreateBoss(block, Polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}}).Make(), 10, -4);
  std::vector<double> expected(16, 90);
  // The 16 right angles are the block's 12 edges and the 4 of the rim. Growing to 24 appends 8
  // reflex ones: 4 upright between the walls and 4 around the floor.
  expected.resize(24, 270);
  ExpectAngles(Dihedrals(pocketed), expected);
}

TEST(SweepGenerator, ClassesBrokenResults) {
  struct Row {
    const char* detail;
    SweepFault fault;
    const char* key;
  };
  // An unbuilt key drops the run prefix and the place, while an internal key keeps its line
  // number. Other reasons have numbers blanked, as in "curve.cpp:#". A leak outranks whatever
  // error its text quotes.
  const Row rows[] = {
      {"Not built yet: void ZIMA::B(int) at a.cpp:3", SweepFault::kUnbuilt, "void ZIMA::B(int)"},
      {"run 2: Not built yet: void F() at a.cpp:3", SweepFault::kUnbuilt, "void F()"},
      {"VovodadezudOdizuduveInternalError 0x20002 at ribbon.cpp:10", SweepFault::kInternal,
       "VovodadezudOdizuduveInternalError 0x20002 at ribbon.cpp:10"},
      {"ZIMTopOpIntError TopOpIntSkinTrim at skin.cpp:7", SweepFault::kInternal,
       "ZIMTopOpIntError TopOpIntSkinTrim at skin.cpp:7"},
      {"ZIMGeometricObjectsInternalError at curve.cpp:1: no intersection", SweepFault::kOther,
       "ZIMGeometricObjectsInternalError at curve.cpp:#: no intersection"},
      {"ZIMQRXInputError changed the input body: face 3 moved", SweepFault::kOther,
       "ZIMQRXInputError changed the input body: face # moved"},
      {"ZIMQRXInputError left 2 objects in the factory", SweepFault::kOther,
       "ZIMQRXInputError left # objects in the factory"},
      {"memory leaked, after: sweep_1_4 broken Not built yet: void F() at a.cpp:3", SweepFault::kOther,
       "memory leaked"},
      {"memory leaked, after: sweep_1_4 broken ZIMTopOpIntError TopOpIntSkinTrim at skin.cpp:7", SweepFault::kOther,
       "memory leaked"},
      {"AssertionFailed:edge != nullptr at ribbon.cpp:12", SweepFault::kOther,
       "AssertionFailed:edge != nullptr at ribbon.cpp:#"},
      {"the result is not sound: faces cross: 3 and 4", SweepFault::kOther, "the result is not sound: faces cross"},
  };
  for (const Row& row : rows) {
    const auto [fault, key] = ClassifySweepBroken(row.detail);
    EXPECT_EQ(fault, row.fault) << row.detail;
    EXPECT_EQ(key, row.key) << row.detail;
  }
}

TEST(SweepGenerator, CaseTextReadsBackToTheSameCase) {
  for (int index = 0; index < 12; ++index) {
    const SweepCase made = GenerateSweepCase(1, index);
    EXPECT_EQ(GenerateSweepCase(1, index).text, made.text) << index;
    const SweepCase read = ReadSweepCase(made.text);
    EXPECT_EQ(WriteCase(read.fillet), WriteCase(made.fillet)) << index;
    EXPECT_EQ(read.isRegular, made.isRegular) << index;
    EXPECT_EQ(read.irregularity, made.irregularity) << index;
    EXPECT_EQ(read.kind, made.kind) << index;
    // The flag and the reason must agree: a regular case has no reason, an irregular one always
    // gives one.
    EXPECT_EQ(made.isRegular, made.irregularity.empty()) << index;
  }
}

}  // namespace
