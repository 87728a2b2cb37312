// A skin that passes through a closed shell: the parts of it that end in mid-air are the ones to cut off.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geometry/ZIMGeoFactory.h"
#include "geometry/ZIMPlane.h"
#include "geometry/ZIMSurLimits.h"
#include "math/ZIMMathTransformation.h"
#include "topology/ZIMBody.h"
#include "topology/ZIMCuttingScope.h"
#include "topology/ZIMFace.h"
#include "topology/ZIMShell.h"
#include "topology/ZIMSmartBodyDuplicator.h"
#include "topology/ZIMTopologicalOperator.h"
#include "topology/measures.h"
#include "topology/shell_uses.h"
#include "topops/body_builders.h"
#include "topops/sewing/skin_crossings.h"

namespace {

constexpr double kSide = 10;
constexpr double kNear = 1e-6;

struct CrossingCase {
  std::string name;
  std::function<ZIMBody*(ZIMGeoFactory*)> skin;
  int nbCutOffFaces;
  double cutOffArea;
};

class SkinCrossingsTest : public testing::TestWithParam<CrossingCase> {};

TEST_P(SkinCrossingsTest, ThePartsEndingInMidAirAreCutOff) {
  const CrossingCase& row = GetParam();
  ZIMGeoFactory factory;
  {
    const ZIMCuttingScope scope(&factory);
    ZIMBody* cube = ZIMCreateBox(&factory, kSide, kSide, kSide);
    ZIMBody* skin = row.skin(&factory);
    ZIMBody* work = factory.CreateBody();
    for (ZIMBody* input : {cube, skin}) {
      input->GetFirstShell()->Touch(input);
      work->CreateSmartDuplicator(input)->Run();
    }
    ZIMShell* shell = work->GetShells()[1];
    ZIMShell* skinShell = work->GetShells()[2];
    ZIMTopologicalOperator op(&factory, {}, work);

    // Before the skin is cut along the crossings, no part stands apart.
    std::vector<ZIMScar> scars;
    ZIMBody* crossings = op.IntersectShells(skinShell, shell, work, work, scars);
    ASSERT_NE(crossings, nullptr);
    EXPECT_TRUE(FindSkinPartsCutOffAtCrossings(skinShell, shell).IsEmpty());

    const int nbFaces = skinShell->GetFaces().Size();
    op.DisconnectShell(skinShell, false);
    EXPECT_GT(skinShell->GetFaces().Size(), nbFaces);
    const ZIMListPtrZIMFace cutOff = FindSkinPartsCutOffAtCrossings(skinShell, shell);
    EXPECT_EQ(cutOff.Size(), row.nbCutOffFaces);
    // Some of the edges that the cut skin's faces share are where it crosses the shell.
    int nbCrossings = 0;
    std::vector<ZIMShellUse> uses;
    for (const ZIMEdge* edge : skinShell->GetEdges()) {
      GetUsesInShell(edge, skinShell, uses);
      if (uses.size() >= 2 && IsCrossing(edge, shell)) ++nbCrossings;
    }
    EXPECT_GT(nbCrossings, 0);
    double area = 0;
    for (const ZIMFace* face : cutOff) area += ComputeArea(face);
    EXPECT_NEAR(area, row.cutOffArea, kNear);
    factory.Remove(crossings, ZIMRemoveMode::kWithDependencies);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Skins, SkinCrossingsTest,
    testing::Values(
        // A square sheet of side 30 about the cube at mid-height keeps its square inside.
        CrossingCase{"SheetThroughTheSides",
                     [](ZIMGeoFactory* ioFactory) {
                       ZIMPlane* plane = ioFactory->CreatePlane({-10, -10, 5}, {-10, 20, 5}, {20, -10, 5});
                       return ZIMCreateSheet(plane, ZIMSurLimits(ZIMSurParam(0, 0), ZIMSurParam(30, 30)));
                     },
                     1, 30 * 30 - kSide* kSide},
        // A closed box through the top ends nowhere: both sides of the crossing could stay.
        CrossingCase{
            "ClosedBoxThroughTheTop",
            [](ZIMGeoFactory* ioFactory) {
              ZIMBody* box = ZIMCreateBox(ioFactory, 4, 4, 10);
              ZIMBody* placed = ZIMCreatePlacedCopy(box, ZIMMathTransformation::Translation({3, 3, kSide / 2}));
              ioFactory->Remove(box, ZIMRemoveMode::kWithDependencies);
              return placed;
            },
            0, 0}),
    [](const testing::TestParamInfo<CrossingCase>& iInfo) { return iInfo.param.name; });

}  // namespace
